/*
 * Turns the lines of PRINTCON.CFG into a TPrinterConnection and back, and lays the environment's
 * values over it. Reading splits a line at its '=' and hands both halves to SetField, which looks
 * the value up by name; a word from the file that is not known leaves the field alone and adds a
 * message to `problems`. PrinterKindName serves both directions, so a kind is read by the same
 * word it is saved with. Reading and applying both overwrite fields, so the environment wins only
 * when it is applied after the file is read.
 */
#include "settings/printer_connection.h"

#include <cctype>
#include <cstdlib>

#include "common/file_helpers.h"

namespace {

std::string Lowered(std::string_view text) {
    std::string lowered;
    // std::tolower is undefined for a negative argument other than EOF, and a byte such as 0x9C is
    // negative where char is signed; hence the cast.
    for (char c : text) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// Strips spaces only; a tab stays part of the text. The result is a view into the caller's text
// and lives no longer than that.
std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // For an empty or all-space text `first` is npos, and substr would throw.
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    // For "  ab " first is 2 and last is 3, so 2 characters are taken.
    return text.substr(first, last - first + 1);
}

std::string FieldProblem(std::string_view field, std::string_view value, std::string_view choices) {
    return std::string(kPrinterConnectionFileName) + ": " + std::string(field) + " \"" + std::string(value) +
           "\" is not one of " + std::string(choices) + "; left as it was";
}

constexpr std::string_view kKindChoices = "text, escpos58, escpos80, pdf";
constexpr std::string_view kCharsetChoices = "cp437, utf-8";

// Sets one field from one line. Nothing records which fields were set, so when a name comes twice
// the last usable value stands.
void SetField(TPrinterConnection& connection, std::string_view name, std::string_view value,
              std::vector<std::string>& problems) {
    const std::string key = Lowered(Trimmed(name));
    value = Trimmed(value);
    if (key == "target") {
        // A longer target is cut to 60 bytes without a message. An empty value is accepted and
        // gives an empty target.
        connection.target = std::string(value.substr(0, kPrinterTargetLength));
    } else if (key == "kind") {
        const auto kind = PrinterKindNamed(value);
        if (kind)
            connection.kind = *kind;
        else
            problems.push_back(FieldProblem("Kind", value, kKindChoices));
    } else if (key == "charset") {
        const auto charset = PrinterCharsetNamed(value);
        if (charset)
            connection.charset = *charset;
        else
            problems.push_back(FieldProblem("Charset", value, kCharsetChoices));
    } else if (key == "barcode") {
        const std::string mode = Lowered(value);
        if (mode == "image")
            connection.barcode = BarcodeMode::Image;
        else if (mode == "printer")
            connection.barcode = BarcodeMode::PrinterCommand;
        else
            problems.push_back(FieldProblem("Barcode", value, "image, printer"));
    } else {
        problems.push_back(std::string(kPrinterConnectionFileName) + ": unknown line \"" + std::string(name) +
                           "\"; left out");
    }
}

}  // namespace

// Decided when compiling. PrinterKindNamed asks here, so a kind this build lacks is refused just
// as an unknown word is.
bool PrinterKindBuilt(PrinterKind kind) {
#ifdef KESBO_NO_PDF
    return kind != PrinterKind::Pdf;
#else
    (void)kind;
    return true;
#endif
}

std::string_view PrinterKindName(PrinterKind kind) {
    switch (kind) {
        case PrinterKind::Text: return "text";
        case PrinterKind::EscPos58: return "escpos58";
        case PrinterKind::EscPos80: return "escpos80";
        case PrinterKind::Pdf: return "pdf";
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new kind has no name.
    return "text";
}

std::optional<PrinterKind> PrinterKindNamed(std::string_view name) {
    const std::string lowered = Lowered(Trimmed(name));
    for (PrinterKind kind :
         {PrinterKind::Text, PrinterKind::EscPos58, PrinterKind::EscPos80, PrinterKind::Pdf}) {
        if (lowered == PrinterKindName(kind) && PrinterKindBuilt(kind)) return kind;
    }
    return std::nullopt;
}

std::optional<os::PrinterCharset> PrinterCharsetNamed(std::string_view name) {
    std::string plain;
    // Dashes and underscores are dropped before comparing, so "UTF-8", "utf_8" and "Utf8" all
    // become "utf8", and "CP-437" passes too.
    for (char c : Lowered(Trimmed(name))) {
        if (c != '-' && c != '_') plain += c;
    }
    if (plain == "cp437") return os::PrinterCharset::Cp437;
    if (plain == "utf8") return os::PrinterCharset::Utf8;
    return std::nullopt;
}

void ReadPrinterConnection(TPrinterConnection& connection, std::vector<std::string>& problems) {
    // A missing file is normal and gives no message; one that exists but cannot be opened does.
    if (!FileExists(kPrinterConnectionFileName)) return;
    os::TextFile file;
    if (!OpenForReading(file, kPrinterConnectionFileName)) {
        problems.push_back("Cannot read " + std::string(kPrinterConnectionFileName) +
                           "; the printer is LPT1");
        return;
    }
    std::string line;
    while (file.ReadLine(line)) {
        if (Trimmed(line).empty()) continue;
        // The first '=' divides the line, so a target may itself contain one: "Target=a=b" gives
        // "a=b".
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problems.push_back(std::string(kPrinterConnectionFileName) + ": \"" + line +
                               "\" is not Name=value; left out");
            continue;
        }
        // Both halves are views into `line` and hold only until the next ReadLine; SetField copies
        // what it keeps.
        SetField(connection, std::string_view(line).substr(0, equals),
                 std::string_view(line).substr(equals + 1), problems);
    }
    file.Close();
}

bool SavePrinterConnection(const TPrinterConnection& connection) {
    os::TextFile file;
    if (!OpenForWriting(file, kPrinterConnectionFileName)) return false;
    file.WriteLine("Target=" + connection.target);
    file.WriteLine("Kind=" + std::string(PrinterKindName(connection.kind)));
    file.WriteLine(connection.charset == os::PrinterCharset::Utf8 ? "Charset=utf-8" : "Charset=cp437");
    file.WriteLine(connection.barcode == BarcodeMode::PrinterCommand ? "Barcode=printer" : "Barcode=image");
    file.Close();
    return true;
}

// A variable that is unset or empty leaves its field alone. The overrides go straight into
// `connection`, so saving that same object afterwards would write them to the file.
void ApplyPrinterEnvironment(TPrinterConnection& connection, std::vector<std::string>& problems) {
    if (const char* target = std::getenv("KESBO_PRINTER"); target && *target) connection.target = target;
    if (const char* kind = std::getenv("KESBO_PRINTER_KIND"); kind && *kind) {
        const auto named = PrinterKindNamed(kind);
        if (named)
            connection.kind = *named;
        else
            problems.push_back("KESBO_PRINTER_KIND \"" + std::string(kind) + "\" is not one of " +
                               std::string(kKindChoices) + "; not used");
    }
    // As before: a charset that is not UTF-8 is code page 437.
    if (const char* charset = std::getenv("KESBO_PRINTER_CHARSET"); charset && *charset) {
        // "latin1" gives nullopt and so Cp437, even over a utf-8 taken from the file, and without
        // a message.
        connection.charset = PrinterCharsetNamed(charset).value_or(os::PrinterCharset::Cp437);
    }
}
