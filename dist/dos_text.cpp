/*
 * Works through the text a line at a time: each line loses its line end, is checked, converted and
 * given CR LF, and the first one refused ends the run.
 */
#include "dist/dos_text.h"

#include <optional>

#include "platform/os/cp437.h"

namespace {

std::string LineError(std::size_t lineNumber, std::string_view what) {
    return "line " + std::to_string(lineNumber) + ": " + std::string(what);
}

bool HasControlCharacter(std::string_view line) {
    // Unsigned, because where char is signed the bytes of a multi-byte UTF-8 character would be
    // negative and count as below 0x20.
    for (unsigned char c : line) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

}  // namespace

DosTextResult ToDosText(std::string_view utf8) {
    DosTextResult result;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < utf8.size()) {
        ++lineNumber;
        std::size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view line = utf8.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // After a last line without LF, end is the size, so start passes it and the loop stops.
        start = end + 1;

        if (HasControlCharacter(line)) {
            result.error = LineError(lineNumber, "control character (or a lone CR)");
            return result;
        }
        std::optional<std::string> bytes = os::Utf8ToCp437(line);
        if (!bytes) {
            result.error = LineError(lineNumber, "not UTF-8, or a character without a code page 437 form");
            return result;
        }
        result.text += *bytes;
        result.text += "\r\n";
    }
    result.ok = true;
    return result;
}
