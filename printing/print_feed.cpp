#include "printing/print_feed.h"

#include <string>

#include "common/date_time.h"
#include "common/file_helpers.h"

namespace {

constexpr int kReady = 0;
constexpr int kBusy = 3;

}  // namespace

int MarginOf(std::string_view margin) {
    const std::size_t first = margin.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    const auto value = os::ParseWholeNumber(margin.substr(first));
    if (!value || *value < 0) return 0;
    // More than a whole line of blanks leaves no room for the text anyway.
    return *value > static_cast<long>(PrintQueue::kLineLength) ? static_cast<int>(PrintQueue::kLineLength)
                                                               : static_cast<int>(*value);
}

FeedResult PrintNextLine(PrintQueue& queue, const TConfig& config, const TPrinterConfig& printerConfig,
                         LinePrinter& printer) {
    if (!queue.Waiting() || PrintingSwitchedOff(config)) return FeedResult::Nothing;
    const int status = PrinterStatusFromByte(printer.StatusByte());
    if (status != kReady && status != kBusy) return FeedResult::NotReady;
    const std::string line = queue.TakeNextLine();
    const auto margin = static_cast<std::int16_t>(MarginOf(printerConfig.Margin));
    printer.WriteLine(CutText(RepeatText(" ", margin) + line, PrintQueue::kLineLength));
    return FeedResult::Printed;
}

FeedResult PrintNextLine(PrintQueue& queue, const TConfig& config, const TPrinterConfig& printerConfig,
                         os::Printer& printer) {
    OsLinePrinter port(printer);
    return PrintNextLine(queue, config, printerConfig, port);
}
