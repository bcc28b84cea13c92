// The readers of KESBO.CFG and PRINTER.CFG on any file contents: texts are cut to their fields,
// and a number line either reads or is the fatal error the program stops with.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_files.h"
#include "settings/config.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::InputDirectory();  // the readers open the files by name in the current directory
    fuzz::PutFile(std::string(kConfigFileName), data, size);
    fuzz::PutFile(std::string(kPrinterFileName), data, size);

    TConfig config;
    bool opened = false;
    const bool fatal = fuzz::EndsWithFatalError([&] { opened = ReadConfigFile(config); });
    if (!fatal && !opened) std::abort();  // the file is there, so it must open
    if (config.OrganiserName.size() > 255 || config.RallyName.size() > 255 || config.FilePath.size() > 255 ||
        config.Password.size() > 255 || config.CommissionPercent.size() > kCommissionPercentLength ||
        config.ChargePerItem.size() > kChargeLength || config.ChargeBreak.size() > kChargeLength)
        std::abort();

    TPrinterConfig printer;
    fuzz::EndsWithFatalError([&] { ReadPrinterFile(printer); });
    if (printer.Margin.size() > kMarginLength) std::abort();
    return 0;
}
