// The idle printer feed: at most one queued line per idle turn goes to the printer, a text line
// with the left margin in front, bytes as they are. A line leaves the queue only once the printer has taken
// it; a printer that could not take it now keeps the line at the head of the queue for a later turn.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/os/printer.h"
#include "printing/print_queue.h"
#include "settings/config.h"

// What the feed needs of a printer; the program's is os::Printer, tests use their own.
class LinePrinter {
public:
    virtual ~LinePrinter() = default;
    // The status in the form of the PC BIOS byte.
    virtual std::uint8_t StatusByte() = 0;
    // Offers the bytes of one line (CR LF follows) without waiting: true when the printer has
    // taken the line, false when it took none of it and the line must be offered again later.
    // A printer that takes every line as it comes only needs WriteLine.
    virtual bool TakeLine(std::string_view bytes) {
        WriteLine(bytes);
        return true;
    }
    // The bytes and CR LF, taken whole.
    virtual void WriteLine(std::string_view) {}
    // The same for bytes that go out exactly as they are, with nothing added.
    virtual bool TakeBytes(std::string_view bytes) {
        WriteBytes(bytes);
        return true;
    }
    virtual void WriteBytes(std::string_view) {}
    // True while the printer holds part of what it took; each status query sends more of it.
    virtual bool Holding() { return false; }
    // The queue has run dry: the end of a job (a spooler prints what it has been given).
    virtual void EndJob() {}
};

class OsLinePrinter : public LinePrinter {
public:
    explicit OsLinePrinter(os::Printer& printer) : printer_(printer) {}
    std::uint8_t StatusByte() override { return printer_.StatusByte(); }
    bool TakeLine(std::string_view bytes) override { return printer_.WriteLine(bytes); }
    bool TakeBytes(std::string_view bytes) override { return printer_.WriteBytes(bytes); }
    bool Holding() override { return printer_.Holding(); }
    void EndJob() override { printer_.EndJob(); }

private:
    os::Printer& printer_;
};

enum class FeedResult {
    Nothing,   // no line waiting (nor held by the printer), or printing is off; the printer was not asked
    Printed,   // one line went out
    NotReady,  // out of paper, off line or in error; the line still waits (post cmPrinterNotReady)
    Busy,      // the printer could not take the line yet; it still waits, ask again shortly
};

FeedResult PrintNextLine(PrintQueue& queue, const TConfig& config, const TPrinterConfig& printerConfig,
                         LinePrinter& printer);
FeedResult PrintNextLine(PrintQueue& queue, const TConfig& config, const TPrinterConfig& printerConfig,
                         os::Printer& printer);

// The margin text as a number of blanks: leading blanks skipped, then a whole number and
// nothing else; 0 for any other text and for a negative number.
int MarginOf(std::string_view margin);
