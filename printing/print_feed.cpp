#include "printing/print_feed.h"

#include <string>

#include "common/date_time.h"
#include "common/file_helpers.h"

namespace {

constexpr int kReady = 0;
constexpr int kBusy = 3;

// Ready or busy: a busy printer is written to all the same.
bool TakesLines(LinePrinter& printer) {
    const int status = PrinterStatusFromByte(printer.StatusByte());
    return status == kReady || status == kBusy;
}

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
    if (PrintingSwitchedOff(config)) return FeedResult::Nothing;
    const bool lineWaiting = queue.Waiting();
    if (!lineWaiting && !printer.Holding()) return FeedResult::Nothing;
    // The status query also sends on what the printer holds; the queue's lines come after.
    if (!TakesLines(printer)) return FeedResult::NotReady;
    if (!lineWaiting) return printer.Holding() ? FeedResult::Busy : FeedResult::Printed;
    const auto margin = static_cast<std::int16_t>(MarginOf(printerConfig.Margin));
    const bool taken =
        queue.NextIsBytes()
            ? printer.TakeBytes(queue.NextLine())
            : printer.TakeLine(CutText(RepeatText(" ", margin) + queue.NextLine(), PrintQueue::kLineLength));
    if (!taken) {
        // The line stays at the head of the queue. Asked again, a printer that failed on it
        // reads as not ready; one that only has no room yet reads as busy.
        return TakesLines(printer) ? FeedResult::Busy : FeedResult::NotReady;
    }
    const bool endsJob = queue.NextEndsJob();
    queue.DropNextLine();
    if (endsJob || !queue.Waiting()) printer.EndJob();
    return FeedResult::Printed;
}

FeedResult PrintNextLine(PrintQueue& queue, const TConfig& config, const TPrinterConfig& printerConfig,
                         os::Printer& printer) {
    OsLinePrinter port(printer);
    return PrintNextLine(queue, config, printerConfig, port);
}
