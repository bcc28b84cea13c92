#include "settings/config.h"

#include "common/file_helpers.h"
#include "platform/os/fatal.h"

namespace {

constexpr int kInvalidNumber = 106;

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
