// The parts of the printer every host shares: the bytes of a line and the charset setting.
#include <cctype>
#include <cstdlib>

#include "platform/os/cp437.h"
#include "platform/os/printer.h"

namespace os {

std::string PrinterLineBytes(std::string_view line, PrinterCharset charset) {
    std::string bytes = charset == PrinterCharset::Utf8 ? Cp437ToUtf8KeepControls(line) : std::string(line);
    bytes += "\r\n";
    return bytes;
}

PrinterCharset Printer::CharsetFromEnvironment() {
    const char* value = std::getenv("KESBO_PRINTER_CHARSET");
    if (!value) return PrinterCharset::Cp437;
    std::string name;
    for (const char* c = value; *c; ++c) {
        if (*c != '-' && *c != '_') name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return name == "utf8" ? PrinterCharset::Utf8 : PrinterCharset::Cp437;
}

}  // namespace os
