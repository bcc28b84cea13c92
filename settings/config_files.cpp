#include "settings/config.h"

#include "common/file_helpers.h"
#include "platform/os/fatal.h"
#include "settings/password.h"

namespace {

constexpr int kInvalidNumber = 106;
constexpr int kPasswordLine = 4;
constexpr std::string_view kStoredFormStart = "PBKDF2-SHA256:";

// A settings file broken off while it was written (a crash, a full disk, a copy stopped half
// way) has fewer lines than it always holds, or a last line without its line end; in
// KESBO.CFG a password line that begins like a stored form but is not a whole one is cut too
// (taken as a plain password, the cut text would become the password). Such a file's settings
// cannot be trusted, and writing it anew would make the loss permanent.
std::optional<std::string> DamageOf(std::string_view name, int wholeLines, bool hasPassword) {
    os::TextFile file;
    if (!OpenForReading(file, name)) return std::nullopt;
    std::string line;
    int lines = 0;
    while (lines < wholeLines && file.ReadLine(line)) {
        ++lines;
        if (!file.LastLineEnded()) return "its line " + std::to_string(lines) + " is cut short";
        if (hasPassword && lines == kPasswordLine && line.starts_with(kStoredFormStart) &&
            !IsStoredForm(line))
            return "its line 4 (the password) is cut short";
    }
    if (lines < wholeLines)
        return "it holds " + std::to_string(lines) + " of its " + std::to_string(wholeLines) + " lines";
    return std::nullopt;
}

void ReadText(os::TextFile& file, std::string& field, std::size_t length = 255) {
    file.ReadLine(field, length);
}

}  // namespace

std::uint16_t ReadNumberLine(os::TextFile& file) {
    const auto token = file.ReadToken();
    if (!token) return 0;
    const auto value = os::ParseWholeNumber(*token);
    if (!value) os::FatalFileError(kInvalidNumber, file.Name());
    return static_cast<std::uint16_t>(*value);  // kept in 16 bits, as the field is
}

void ReadConfig(os::TextFile& file, TConfig& config) {
    ReadText(file, config.OrganiserName);
    ReadText(file, config.RallyName);
    ReadText(file, config.FilePath);
    ReadText(file, config.Password);
    config.UsePrinter = ReadNumberLine(file);
    ReadText(file, config.CommissionPercent, kCommissionPercentLength);
    ReadText(file, config.ChargePerItem, kChargeLength);
    ReadText(file, config.ChargeBreak, kChargeLength);
}

std::optional<std::string> ConfigFileDamage() { return DamageOf(kConfigFileName, kConfigLines, true); }

std::optional<std::string> PrinterFileDamage() { return DamageOf(kPrinterFileName, kPrinterLines, false); }

bool ReadConfigFile(TConfig& config) {
    os::TextFile file;
    if (!OpenForReading(file, kConfigFileName)) return false;
    ReadConfig(file, config);
    file.Close();
    return true;
}

void WriteConfig(os::TextFile& file, const TConfig& config) {
    file.WriteLine(config.OrganiserName);
    file.WriteLine(config.RallyName);
    file.WriteLine(config.FilePath);
    file.WriteLine(config.Password);
    file.WriteLine(std::to_string(config.UsePrinter));
    file.WriteLine(config.CommissionPercent);
    file.WriteLine(config.ChargePerItem);
    file.WriteLine(config.ChargeBreak);
}

bool SaveConfig(const TConfig& config) { return SaveConfigAs(kConfigFileName, config); }

bool SaveConfigAs(std::string_view fileName, const TConfig& config) {
    os::TextFile file;
    if (!OpenForWriting(file, fileName)) return false;
    WriteConfig(file, config);
    file.Close();
    return true;
}

bool ReadPrinterFile(TPrinterConfig& printer) {
    os::TextFile file;
    if (!OpenForReading(file, kPrinterFileName)) return false;
    printer.FormFeed = ReadNumberLine(file);
    ReadText(file, printer.Margin, kMarginLength);
    file.Close();
    return true;
}

bool SavePrinterConfig(const TPrinterConfig& printer) {
    os::TextFile file;
    if (!OpenForWriting(file, kPrinterFileName)) return false;
    file.WriteLine(std::to_string(printer.FormFeed));
    file.WriteLine(printer.Margin);
    file.Close();
    return true;
}
