/*
 * Tests the feed from the queue to the printer one turn at a time, mostly against fake printers
 * and twice against os::Printer on a file path. The Feed fixture uses a printer that takes every
 * line and reports a status set by the test; FeedToAFullPrinter passes in printers that refuse
 * lines, fail on them or hold them back. Each test queues lines, calls Turn and checks the result
 * together with what the printer received or what still waits. The count of status queries shows
 * whether the printer was asked at all.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/os/printer.h"
#include "printing/print_feed.h"
#include "printing/print_queue.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

// A printer that reports the status it is told and keeps what it is given.
class FakePrinter : public LinePrinter {
public:
    std::uint8_t StatusByte() override {
        ++statusQueries;
        return status;
    }
    // Only WriteLine is overridden, so the inherited TakeLine passes each line here and reports it
    // as taken.
    void WriteLine(std::string_view bytes) override { lines.emplace_back(bytes); }

    std::uint8_t status = 0x90;  // selected, not busy
    int statusQueries = 0;
    std::vector<std::string> lines;
};

// Ready is 0x80 and 0x10 together. Busy lacks the 0x80 and off line lacks the 0x10, while out of
// paper adds 0x20 to ready and error adds 0x08.
constexpr std::uint8_t kReady = 0x90;
constexpr std::uint8_t kBusy = 0x10;
constexpr std::uint8_t kOutOfPaper = 0xB0;
constexpr std::uint8_t kOffLine = 0x80;
constexpr std::uint8_t kError = 0x98;

class Feed : public testing::Test {
protected:
    FeedResult Turn() { return PrintNextLine(queue_, config_, printerConfig_, printer_); }

    PrintQueue queue_;
    TConfig config_;
    // The second value is the margin text; "0" lets lines arrive just as they were queued.
    TPrinterConfig printerConfig_{0, "0"};
    FakePrinter printer_;
};

TEST_F(Feed, PrintsOneLinePerTurnInOrder) {
    for (int n = 1; n <= 20; ++n) queue_.QueueLine("ticket " + std::to_string(n));
    for (int n = 1; n <= 20; ++n) {
        ASSERT_EQ(Turn(), FeedResult::Printed);
        ASSERT_EQ(printer_.lines.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(printer_.lines.back(), "ticket " + std::to_string(n));
    }
    // The 21st turn finds nothing waiting or held and returns before the status query, which keeps
    // the count at 20.
    EXPECT_EQ(Turn(), FeedResult::Nothing);
    EXPECT_EQ(printer_.statusQueries, 20);  // an empty queue does not ask the printer
}

TEST_F(Feed, PrintingOffNeverAsksTheStatusAndKeepsTheLines) {
    // 1 is the value that switches printing off. The feed checks it before it looks at the queue,
    // so the lines stay for later.
    config_.UsePrinter = 1;
    queue_.QueueLine("a");
    queue_.QueueLine("b");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Turn(), FeedResult::Nothing);
    EXPECT_EQ(printer_.statusQueries, 0);
    EXPECT_TRUE(printer_.lines.empty());

    config_.UsePrinter = 0;
    EXPECT_EQ(Turn(), FeedResult::Printed);
    EXPECT_EQ(Turn(), FeedResult::Printed);
    EXPECT_EQ(printer_.lines, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Feed, EveryValueButOneCountsAsPrintingOn) {
    config_.UsePrinter = 2;
    queue_.QueueLine("a");
    EXPECT_EQ(Turn(), FeedResult::Printed);
    config_.UsePrinter = 65535;
    queue_.QueueLine("b");
    EXPECT_EQ(Turn(), FeedResult::Printed);
}

TEST_F(Feed, ABusyPrinterIsWrittenToAllTheSame) {
    // The feed accepts ready and busy alike before it offers a line; only a refusal by the printer
    // itself would give Busy here, and this one takes everything.
    printer_.status = kBusy;
    queue_.QueueLine("a");
    EXPECT_EQ(Turn(), FeedResult::Printed);
    EXPECT_EQ(printer_.lines.size(), 1u);
}

TEST_F(Feed, APrinterNotReadyKeepsTheLineUntilItIs) {
    queue_.QueueLine("first");
    queue_.QueueLine("second");
    // The status is read before the line is offered, so none of these turns touches the queue, and
    // both lines still wait after eight of them.
    for (std::uint8_t status : {kOutOfPaper, kOffLine, kError, static_cast<std::uint8_t>(0x00)}) {
        printer_.status = status;
        EXPECT_EQ(Turn(), FeedResult::NotReady) << int(status);
        EXPECT_EQ(Turn(), FeedResult::NotReady) << int(status);  // asked again every turn
    }
    EXPECT_TRUE(printer_.lines.empty());
    EXPECT_EQ(queue_.WaitingCount(), 2u);
    printer_.status = kReady;
    EXPECT_EQ(Turn(), FeedResult::Printed);
    EXPECT_EQ(printer_.lines, std::vector<std::string>{"first"});
}

TEST_F(Feed, PrintsEachLineOnceAcrossSlot400) {
    std::vector<std::string> expected;
    // 400 lines fill the slots and the 401st goes to the overflow. The first drop moves it into
    // the first slot, where the reader finds it after passing slot 400.
    for (int n = 1; n <= 401; ++n) {
        queue_.QueueLine(std::to_string(n));
        expected.push_back(std::to_string(n));
    }
    // Ends on the first turn that prints nothing, here because the queue is empty.
    while (Turn() == FeedResult::Printed) {
    }
    EXPECT_EQ(printer_.lines, expected);
}

struct MarginCase {
    const char* margin;
    const char* line;
    std::string printed;
};
// GoogleTest calls this to show a parameter; the form feed is spelled out so that no control
// character lands in the output.
void PrintTo(const MarginCase& c, std::ostream* os) {
    *os << '"' << c.margin << "\" " << (c.line[0] == '\x0C' ? "form feed" : c.line);
}

class Margins : public Feed, public testing::WithParamInterface<MarginCase> {};

TEST_P(Margins, GoInFrontOfEveryLine) {
    // The margin is read afresh on every turn, so setting it before Turn is enough.
    printerConfig_.Margin = GetParam().margin;
    queue_.QueueLine(GetParam().line);
    ASSERT_EQ(Turn(), FeedResult::Printed);
    EXPECT_EQ(printer_.lines.at(0), GetParam().printed) << '"' << GetParam().margin << '"';
}

// Blanks before the number are skipped, but one after it, as in "3 ", makes the text invalid and
// the margin 0. Blanks and text together are cut at 255: "250" leaves room for five letters of
// eight, and "300" is first lowered to 255 and leaves room for none.
INSTANTIATE_TEST_SUITE_P(Texts, Margins,
                         testing::Values(MarginCase{"3", "text", "   text"},
                                         MarginCase{"3", "\x0C", "   \x0C"}, MarginCase{"0", "text", "text"},
                                         MarginCase{" 3", "text", "   text"},
                                         MarginCase{"+3", "text", "   text"},
                                         MarginCase{"003", "text", "   text"},
                                         MarginCase{"-2", "text", "text"}, MarginCase{"abc", "text", "text"},
                                         MarginCase{"", "text", "text"}, MarginCase{"   ", "text", "text"},
                                         MarginCase{"3 ", "text", "text"}, MarginCase{"3a", "text", "text"},
                                         MarginCase{"300", "text", std::string(255, ' ')},
                                         MarginCase{"99999", "text", std::string(255, ' ')},
                                         MarginCase{"250", "abcdefgh", std::string(250, ' ') + "abcde"}),
                         [](const auto& info) {
                             // The name needs both fields, since margin "3" occurs with two
                             // different lines and names within a suite must be unique.
                             return testutil::CaseName({testutil::CaseName(info.param.margin),
                                                        testutil::CaseName(info.param.line)});
                         });

TEST(MarginOf, IsAWholeNumberOrNothing) {
    EXPECT_EQ(MarginOf("12"), 12);
    EXPECT_EQ(MarginOf("-0"), 0);
    EXPECT_EQ(MarginOf("1 2"), 0);
    // Only blanks are skipped in front of the number, so a tab makes the text invalid.
    EXPECT_EQ(MarginOf("\t3"), 0);
}

TEST(FeedToAFile, AppendsEachLineWithCrLf) {
    testutil::TempDir dir;
    // Not "LPT1.TXT": on Windows every LPT1 name, whatever its extension, is the port itself.
    const std::string target = dir / "PRINTER.TXT";
    os::Printer printer(target);
    PrintQueue queue;
    TConfig config;
    // The margin of 2 shows up as two blanks in the file, before the form feed as well.
    TPrinterConfig printerConfig{0, "2"};
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the 5 would become part of it.
    queue.QueueLine(
        "Bring and Buy at Elvaston \x9C"
        "5");
    queue.QueueLine("\x0C");
    // This overload wraps the os::Printer in an OsLinePrinter for the one call, so anything kept
    // between turns has to live in the printer or the queue.
    EXPECT_EQ(PrintNextLine(queue, config, printerConfig, printer), FeedResult::Printed);
    EXPECT_EQ(PrintNextLine(queue, config, printerConfig, printer), FeedResult::Printed);
    EXPECT_EQ(PrintNextLine(queue, config, printerConfig, printer), FeedResult::Nothing);
    EXPECT_EQ(testutil::ReadBytes(target),
              "  Bring and Buy at Elvaston \x9C"
              "5\r\n  \x0C\r\n");
}

TEST(FeedToAFile, APrinterThatCannotBeOpenedIsNotReady) {
    testutil::TempDir dir;
    // The test never creates the directory "missing", so the file cannot be opened.
    os::Printer printer(dir / "missing/PRINTER.TXT");
    PrintQueue queue;
    TConfig config;
    TPrinterConfig printerConfig{0, "0"};
    queue.QueueLine("waits");
    EXPECT_EQ(PrintNextLine(queue, config, printerConfig, printer), FeedResult::NotReady);
    EXPECT_TRUE(queue.Waiting());
}

// A printer with room for a set number of lines, then none, and a status that says why.
class FillingPrinter : public LinePrinter {
public:
    // Failure comes first, whatever room is left. Without room the status is busy, which the feed
    // still accepts, so the refusal comes from TakeLine.
    std::uint8_t StatusByte() override { return failed ? 0x00 : room > 0 ? 0x90 : 0x10; }
    bool TakeLine(std::string_view bytes) override {
        // A refusal changes nothing, as the feed will offer the same line again.
        if (room == 0) return false;
        --room;
        lines.emplace_back(bytes);
        return true;
    }

    int room = 0;
    bool failed = false;
    std::vector<std::string> lines;
};

// The feed against the printers below, each of which refuses or holds lines its own way.
class FeedToAFullPrinter : public testing::Test {
protected:
    FeedResult Turn(LinePrinter& printer) { return PrintNextLine(queue_, config_, printerConfig_, printer); }
    // Stops at the first result other than Printed, be it Nothing, Busy or NotReady, so a caller
    // has to check the lines to know that all went out.
    void PrintAll(LinePrinter& printer) {
        while (Turn(printer) == FeedResult::Printed) {
        }
    }

    PrintQueue queue_;
    TConfig config_;
    TPrinterConfig printerConfig_{0, "0"};
};

// A line the printer cannot take stays at the head of the queue: busy while there is no room,
// not ready when the printer failed on it, and printed once, in order, when room comes.
TEST_F(FeedToAFullPrinter, KeepsTheLineUntilThePrinterTakesIt) {
    // With a margin, repeated offers of one line can be checked: the blank is added to a copy on
    // each turn, so "b" still arrives with one blank after two refusals.
    printerConfig_.Margin = "1";
    FillingPrinter printer;
    for (const char* line : {"a", "b", "c"}) queue_.QueueLine(line);
    printer.room = 1;
    EXPECT_EQ(Turn(printer), FeedResult::Printed);
    EXPECT_EQ(Turn(printer), FeedResult::Busy);
    EXPECT_EQ(Turn(printer), FeedResult::Busy);
    // Now the first status query already stops the turn, and the line is not offered at all.
    printer.failed = true;
    EXPECT_EQ(Turn(printer), FeedResult::NotReady);
    EXPECT_EQ(queue_.WaitingCount(), 2u);
    printer.failed = false;
    // More room than the two lines left, so PrintAll ends on an empty queue.
    printer.room = 5;
    PrintAll(printer);
    EXPECT_EQ(printer.lines, (std::vector<std::string>{" a", " b", " c"}));
}

// A refusal read back as off line: the write failed (a broken pipe, a full disk).
class FailingPrinter : public FillingPrinter {
public:
    bool TakeLine(std::string_view) override {
        failed = true;
        return false;
    }
};

TEST_F(FeedToAFullPrinter, APrinterThatFailsOnTheLineIsNotReady) {
    FailingPrinter printer;
    // Room for one line makes the first status ready, so the turn gets as far as TakeLine. That
    // sets failed, and the second query turns the refusal into NotReady instead of Busy.
    printer.room = 1;
    queue_.QueueLine("kept");
    EXPECT_EQ(Turn(printer), FeedResult::NotReady);
    EXPECT_EQ(queue_.NextLine(), "kept");
}

// A printer still holding bytes it took: each status query sends a part of them.
class HoldingPrinter : public FillingPrinter {
public:
    std::uint8_t StatusByte() override {
        ++statusQueries;
        // The part is sent before the feed asks Holding, so the query that sends the last one
        // already reads as finished.
        if (held > 0) --held;
        return 0x90;
    }
    bool Holding() override { return held > 0; }

    int held = 0;
    int statusQueries = 0;
};

TEST_F(FeedToAFullPrinter, WhatThePrinterHoldsGoesOnOnceTheQueueIsEmpty) {
    HoldingPrinter printer;
    // The first query leaves one part held, hence Busy. The second leaves none and gives Printed,
    // though no line came from the queue. The third turn finds nothing held and does not query.
    printer.held = 2;
    EXPECT_EQ(Turn(printer), FeedResult::Busy);
    EXPECT_EQ(Turn(printer), FeedResult::Printed);
    EXPECT_EQ(Turn(printer), FeedResult::Nothing);
    EXPECT_EQ(printer.statusQueries, 2);
    config_.UsePrinter = 1;  // printing off: nothing is sent, held or queued
    printer.held = 1;
    EXPECT_EQ(Turn(printer), FeedResult::Nothing);
    EXPECT_EQ(printer.statusQueries, 2);
}

// The end of each job is told once the queue has run dry, and only then.
class JobPrinter : public FillingPrinter {
public:
    // Notes how many lines had been taken by then, which places each job end among the lines.
    void EndJob() override { jobEnds.push_back(lines.size()); }
    std::vector<std::size_t> jobEnds;  // the lines printed by each end
};

TEST_F(FeedToAFullPrinter, TellsTheEndOfEachJob) {
    JobPrinter printer;
    printer.room = 100;
    for (const char* line : {"ticket 1", "ticket 2", "ticket 3"}) queue_.QueueLine(line);
    PrintAll(printer);
    queue_.QueueLine("receipt 1");
    queue_.QueueLine("receipt 2");
    PrintAll(printer);
    // Text lines carry no end-of-job mark, so these ends come from the queue running empty: after
    // three tickets, and again after two receipts, at five lines in all.
    EXPECT_EQ(printer.jobEnds, (std::vector<std::size_t>{3, 5}));
}

}  // namespace
