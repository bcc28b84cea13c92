// Tickets registered in the real program with KESBO_PRINTER_KIND naming an ESC/POS roll and a
// file as the printer: the stream read back by a reader of the test's own, each barcode image
// scanned by zbarimg as exactly its number, "£" as code page 437's 0x9C under ESC t 0, a partial
// cut between the halves and a full cut after each ticket. A handful of numbers go through the
// program at a person's pace; every number from 1 to 499 goes through the same profile in
// shell/tests/ticket_printers_test.cpp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/barcode_images.h"
#include "tests/support/escpos_reader.h"
#include "tests/support/tmux_session.h"

namespace {

using Kind = testutil::EscPosEvent::Kind;

constexpr int kTickets = 3;

int Count(const std::vector<testutil::EscPosEvent>& events, Kind kind) {
    int n = 0;
    for (const auto& e : events) n += e.kind == kind;
    return n;
}

class PrinterKindsE2E : public testing::TestWithParam<const char*> {};

TEST_P(PrinterKindsE2E, RegisteredTicketsScanOnBothHalvesBetweenTheirCuts) {
    shell_e2e::PreparedRun run;
    ASSERT_TRUE(run.tmux.start("exec '" KESBO_BINARY "'", run.dir.path(),
                               {{"KESBO_PRINTER", run.Printer()}, {"KESBO_PRINTER_KIND", GetParam()}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(run.tmux));
    for (int n = 1; n <= kTickets; ++n) {
        const std::string title = " Item [" + std::to_string(n) + "] ";
        run.Open("M-F1", title);
        for (const char* text :
             {"J. Smith", "12 High St", "01234", "G4XYZ", "FT-101 transceiver", "150", "120"})
            run.NextField(text);
        run.PressEnterUntilGone(title);
    }
    std::vector<testutil::EscPosEvent> events;
    ASSERT_TRUE(shell_e2e::WaitUntil([&] {
        events = testutil::ReadEscPos(run.File("lpt1.txt"));
        return Count(events, Kind::FullCut) == kTickets;
    })) << run.tmux.screen();
    ASSERT_TRUE(run.Exit());

    EXPECT_EQ(Count(events, Kind::Unknown), 0);
    EXPECT_EQ(Count(events, Kind::PartialCut), kTickets);
    EXPECT_EQ(Count(events, Kind::Reset), kTickets);
    testutil::TempDir images("kesbo-kinds");
    std::vector<std::string> files;
    std::vector<std::string> expected;
    int ticket = 1;
    bool cutSinceImage = true;
    for (const auto& e : events) {
        if (e.kind == Kind::CodeTable) {
            EXPECT_EQ(e.value, 0);
        }
        if (e.kind == Kind::Image) {
            // One image on each side of each cut.
            EXPECT_TRUE(cutSinceImage) << files.size();
            cutSinceImage = false;
            files.push_back(images.file(std::to_string(files.size()) + ".pbm"));
            expected.push_back(std::to_string(ticket));
            ASSERT_TRUE(testutil::WritePbm(files.back(), testutil::WithBorder(e.image, 8)));
        }
        if (e.kind == Kind::PartialCut || e.kind == Kind::FullCut) cutSinceImage = true;
        if (e.kind == Kind::FullCut) ++ticket;
        if (e.kind == Kind::Line && e.text.rfind("Price:", 0) == 0) {
            EXPECT_EQ(e.text,
                      "Price: \x9C"
                      "150");
        }
    }
    ASSERT_EQ(files.size(), 2u * kTickets);
    const auto read = testutil::ZbarRead(files);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto found = read.find(files[i]);
        ASSERT_NE(found, read.end()) << "nothing read in image " << i;
        EXPECT_EQ(found->second, expected[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rolls, PrinterKindsE2E, testing::Values("escpos58", "escpos80"));

}  // namespace
