// The printer profile's side of the queue and the feed: a document laid out for an ESC/POS or
// PDF printer is queued as bytes in bounded slices, fed one slice per turn exactly as made (no
// margin, no line end, not cut at 255), a PDF document ends a job of its own, and a full store
// loses nothing of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/escpos.h"
#include "printing/print_feed.h"
#include "printing/print_queue.h"
#include "printing/printer_profile.h"

namespace {

// Keeps each piece it is given, text and bytes apart, and the job ends between them.
class RecordingPrinter : public LinePrinter {
public:
    std::uint8_t StatusByte() override { return 0x90; }
    void WriteLine(std::string_view bytes) override { taken.push_back("line:" + std::string(bytes)); }
    void WriteBytes(std::string_view bytes) override {
        taken.emplace_back(bytes);
        stream.append(bytes);
    }
    void EndJob() override { taken.emplace_back("<end of job>"); }

    std::vector<std::string> taken;
    std::string stream;
};

PrintDocument Sample(int lines) {
    PrintDocument document;
    for (int n = 1; n <= lines; ++n)
        document.Line("Line " + std::to_string(n) + " of a document for the printer");
    document.Barcode("123");
    document.Tear();
    document.Barcode("123");
    document.End();
    return document;
}

TPrinterConnection Kind(PrinterKind kind) {
    TPrinterConnection connection;
    connection.kind = kind;
    return connection;
}

class Profile : public testing::Test {
protected:
    FeedResult Turn() { return PrintNextLine(queue_, config_, printerConfig_, printer_); }
    int FeedAll() {
        int turns = 0;
        while (Turn() == FeedResult::Printed) ++turns;
        return turns;
    }

    PrintQueue queue_;
    TConfig config_;
    TPrinterConfig printerConfig_{0, "3"};
    RecordingPrinter printer_;
};

TEST_F(Profile, EscPosBytesGoOutAsMadeOneSlicePerTurnWithTheMarginInThem) {
    const PrintDocument document = Sample(5);
    const std::vector<std::string> slices =
        DocumentSlices(document, printerConfig_, Kind(PrinterKind::EscPos80));
    QueueDocument(queue_, document, printerConfig_, Kind(PrinterKind::EscPos80));
    EXPECT_EQ(queue_.WaitingCount(), slices.size());
    std::string whole;
    for (const std::string& slice : slices) {
        EXPECT_LE(slice.size(), PrintQueue::kSliceBytes);
        whole += slice;
    }
    // The two images alone are 2 x 72 x 80 bytes: far more than a text line may hold.
    EXPECT_GT(whole.size(), 2u * 72 * 80);
    EXPECT_EQ(FeedAll(), static_cast<int>(slices.size()));
    EXPECT_EQ(printer_.stream, whole);
    EXPECT_EQ(printer_.taken.back(), "<end of job>");  // only once the queue ran dry
    EXPECT_EQ(printer_.taken.size(), slices.size() + 1);
    // The margin of PRINTER.CFG is in front of each line, once.
    EXPECT_EQ(whole.find(std::string(escpos::kStart) + "   Line 1 of a document"), 0u);
    EXPECT_NE(whole.find("\n   Line 2 of a document"), std::string::npos);
    EXPECT_EQ(whole.find("    Line 1"), std::string::npos);
}

TEST_F(Profile, EachPdfDocumentIsAJobOfItsOwn) {
    const PrintDocument document = Sample(3);
    for (int copy = 0; copy < 3; ++copy)
        QueueDocument(queue_, document, printerConfig_, Kind(PrinterKind::Pdf));
    FeedAll();
    std::vector<std::string> jobs(1);
    for (const std::string& piece : printer_.taken) {
        if (piece == "<end of job>") {
            jobs.emplace_back();
        } else {
            EXPECT_LE(piece.size(), PrintQueue::kSliceBytes);
            jobs.back() += piece;
        }
    }
    ASSERT_EQ(jobs.size(), 4u);  // three jobs, then nothing after the last end
    EXPECT_TRUE(jobs.back().empty());
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(jobs[j].rfind("%PDF-", 0), 0u) << j;
        EXPECT_NE(jobs[j].find("%%EOF"), std::string::npos) << j;
    }
}

// More slices than the 400 slots: they wait in order behind them and none is lost.
TEST_F(Profile, SlicesBeyondFourHundredWaitInOrder) {
    std::string whole;
    const PrintDocument document = Sample(20);
    for (int copy = 0; copy < 40; ++copy) {
        QueueDocument(queue_, document, printerConfig_, Kind(PrinterKind::EscPos58));
        for (const std::string& s : DocumentSlices(document, printerConfig_, Kind(PrinterKind::EscPos58)))
            whole += s;
    }
    ASSERT_GT(queue_.WaitingCount(), static_cast<std::size_t>(PrintQueue::kSlots));
    EXPECT_GT(queue_.OverflowCount(), 0u);
    FeedAll();
    EXPECT_EQ(printer_.stream, whole);
    EXPECT_EQ(queue_.WriteIndex(), queue_.ReadIndex());
}

TEST_F(Profile, TextLinesAndBytesKeepTheirOrderAndTheirForms) {
    queue_.QueueLine("before");
    QueueDocument(queue_, Sample(1), printerConfig_, Kind(PrinterKind::EscPos58));
    queue_.QueueLine("after");
    FeedAll();
    ASSERT_GE(printer_.taken.size(), 3u);
    EXPECT_EQ(printer_.taken.front(), "line:   before");
    EXPECT_EQ(printer_.taken[1], escpos::kStart);
    EXPECT_EQ(printer_.taken[printer_.taken.size() - 2], "line:   after");
}

}  // namespace
