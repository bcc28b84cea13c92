// New Item, Item Sold and Item Reclaimed in the real program, in a terminal: the record files,
// the accounts and the ticket on the printer with its margin and form feed.
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;
using testutil::ClockCase;
using testutil::PinnedClock;

// What was written at some moment of a window: one of the texts the clock gave meanwhile.
::testing::AssertionResult OneOf(const std::string& text, const std::set<std::string>& texts) {
    // The set holds each text the clock could have given in the window, so a minute or second
    // turning over during the step doesn't fail the test. An empty set matches nothing.
    if (texts.count(text) != 0) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "\"" << text << "\" is none of:";
    for (const auto& expected : texts) failure << " \"" << expected << "\"";
    return failure;
}

// The settings of PreparedRun with a printer margin of three by default.
class ItemsRun : public shell_e2e::PreparedRun {
public:
    // The first line switches the form feed, 0 for on and 1 for off. The second is the left margin
    // in blanks, so "0\r\n3\r\n" gives tickets of 25 lines indented by three.
    explicit ItemsRun(const std::string& printerConfig = "0\r\n3\r\n") : PreparedRun(printerConfig) {}

    bool FileHolds(const std::string& name, const std::string& bytes) const { return File(name) == bytes; }
};

// The tests that see the time of day run at each hour of the table, the clock pinned.
class ItemsAtHour : public ::testing::TestWithParam<ClockCase> {
protected:
    // Built with the fixture, before the test body runs, so that Tz() is ready to be passed to the
    // program when it starts.
    PinnedClock clock{GetParam().hour, GetParam().minute, GetParam().second};
};

TEST_P(ItemsAtHour, ANewItemIsRecordedChargedAndItsTicketPrintedWithMarginAndFormFeed) {
    ItemsRun run("0\r\n3\r\n");
    // Taken before the program starts, while `written` is taken only once the item file exists.
    // Whatever time the program stamps on the item must lie between the two.
    const std::time_t started = std::time(nullptr);
    ASSERT_TRUE(run.StartPastAbout({{"TZ", clock.Tz()}}));
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [1] "));
    // The first text goes through NextField too, because the dialog doesn't open with the name
    // focused. The pay kind is not reached and keeps its default, the "0" that ends the item file.
    for (const char* text :
         {"J. Smith", "12 High St", "01234 567890", "G4XYZ", "FT-101 £20 spares", "150", "120"}) {
        run.NextField(text);
    }
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Item [1] "));

    ASSERT_TRUE(WaitUntil([&] { return run.Exists("ITEM1.INF"); })) << run.tmux.screen();
    const std::time_t written = std::time(nullptr);
    const auto item = CrLfLines(run.File("ITEM1.INF"));
    // Stops the test here if the count is wrong, since the indexing and the `begin() + 2` below
    // need the lines to be there.
    ASSERT_EQ(item.size(), 10u) << run.File("ITEM1.INF");
    EXPECT_EQ(item[0], "Bring and Buy at Dayton");
    EXPECT_TRUE(OneOf(item[1], clock.Between(started, written, [&](std::time_t at) {
        return "ITEM NUMBER1 Time:" + clock.TimeTextAt(at);
    })));
    // The pound sign is typed as UTF-8 but stored as the single byte 9C. The literal is split
    // after \x9C because a hex escape takes in every hex digit that follows, and "20" would become
    // part of it.
    EXPECT_EQ(std::vector<std::string>(item.begin() + 2, item.end()),
              (std::vector<std::string>{"J. Smith", "12 High St", "01234 567890", "G4XYZ",
                                        "FT-101 \x9C"
                                        "20 spares",
                                        "150", "120", "0"}));
    // The commissions come first, still zero as nothing is sold; the second line is the charge of
    // 0.5 for one registration.
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");

    // The 25 lines reach the printer while the program idles, each behind three blanks.
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(run.File("lpt1.txt")).size() >= 25; }))
        << run.File("lpt1.txt") << run.tmux.screen();
    const auto printed = CrLfLines(run.File("lpt1.txt"));
    // The wait accepts 25 lines or more; this also rejects a surplus line.
    ASSERT_EQ(printed.size(), 25u);
    EXPECT_EQ(printed[0], "   Bring and Buy at Dayton");
    // The window still ends at `written`, although the lines may reach the printer later: the
    // ticket must carry the time of registration, not of printing.
    EXPECT_TRUE(OneOf(printed[1], clock.Between(started, written, [&](std::time_t at) {
        return "   Date:" + clock.LongDateAt(at) + " Time:" + clock.TimeTextAt(at);
    })));
    EXPECT_EQ(printed[2], "   Organised by G3ABC");
    EXPECT_EQ(printed[3], "   Item Number :1");
    EXPECT_EQ(printed[6], "   Name:J. Smith");
    // The margin is added to the rule of 80 dashes, not taken from it, so the line is 83
    // characters long.
    EXPECT_EQ(printed[11], "   " + std::string(80, '-'));
    EXPECT_EQ(printed[18], "   Equipment Data");
    EXPECT_EQ(printed[20],
              "   FT-101 \x9C"
              "20 spares");
    EXPECT_EQ(printed[21],
              "   Price: \x9C"
              "150");
    // The form feed is a line of its own, the 25th, and gets the margin like the others.
    EXPECT_EQ(printed[24], "   \x0C");
    ASSERT_TRUE(run.Exit());
}

TEST(ItemsE2E, WithoutFormFeedTheTicketHas24Lines) {
    ItemsRun run("1\r\n0\r\n");
    ASSERT_TRUE(run.StartPastAbout());
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [1] "));
    // Enter at once registers an item with its fields left empty, which is enough to get a ticket.
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(run.File("lpt1.txt")).size() >= 24; })) << run.tmux.screen();
    // The program has nothing more to print: a second item's ticket starts right after.
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [2] "));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(run.File("lpt1.txt")).size() >= 48; })) << run.tmux.screen();
    const auto printed = CrLfLines(run.File("lpt1.txt"));
    ASSERT_EQ(printed.size(), 48u);
    EXPECT_EQ(printed[0], "Bring and Buy at Dayton");
    // The ticket ends in an empty 24th line. With no form feed line after it, the second ticket
    // starts at index 24 and its item number is at 24 + 3 = 27.
    EXPECT_EQ(printed[23], "");
    EXPECT_EQ(printed[24], "Bring and Buy at Dayton");
    EXPECT_EQ(printed[27], "Item Number :2");
    ASSERT_TRUE(run.Exit());
}

TEST_P(ItemsAtHour, AnItemIsSoldWithItsCommissionAndOthersReclaimed) {
    ItemsRun run;
    ASSERT_TRUE(run.StartPastAbout({{"TZ", clock.Tz()}}));
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [1] "));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Item [1] "));
    ASSERT_TRUE(WaitUntil([&] { return run.Exists("ITEM1.INF"); }));

    ASSERT_TRUE(run.tmux.sendKeys("M-F2"));
    ASSERT_TRUE(run.tmux.waitForText(" Sold Item "));
    for (const char* text : {"1", "A. Buyer", "0700 900", "3 Low Road", "20"}) run.NextField(text);
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Sold Item "));
    // Waits for the complete bytes rather than for the file to exist, so a file caught half
    // written is simply read again.
    ASSERT_TRUE(WaitUntil([&] {
        return run.FileHolds(
            "SOLD1.INF",
            "Bring and Buy at Dayton\r\nITEM NUMBER1\r\nA. Buyer\r\n0700 900\r\n3 Low Road\r\n20\r\n");
    })) << run.File("SOLD1.INF");
    // The commission follows the sold file.
    EXPECT_TRUE(WaitUntil([&] {
        // A sale at 20 adds a commission of 2, a tenth of the price, while the 0.5 charged at
        // registration stays as it was.
        return run.FileHolds("ACCOUNTS.KES", " 2.0000000000E+00\r\n 5.0000000000E-01\r\n");
    })) << run.File("ACCOUNTS.KES");

    // A number never registered: the message, and nothing written.
    ASSERT_TRUE(run.tmux.sendKeys("M-F2"));
    ASSERT_TRUE(run.tmux.waitForText(" Sold Item "));
    run.NextField("9");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("Item doesn't exist!"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone("Item doesn't exist!"));
    EXPECT_FALSE(run.Exists("SOLD9.INF"));

    // The number can be typed at once: the input line has the focus.
    const auto reclaimedAt = [&](std::time_t from, std::time_t to) {
        // Gives the whole content of a reclaim file, line end included, for each time in the
        // window.
        return clock.Between(from, to,
                             [&](std::time_t at) { return "Reclaimed at " + clock.TimeTextAt(at) + "\r\n"; });
    };
    std::time_t from = std::time(nullptr);
    ASSERT_TRUE(run.tmux.sendKeys("M-F3"));
    ASSERT_TRUE(run.tmux.waitForText(" Reclaim Item "));
    // Item 2 was never registered, yet it is reclaimed: unlike a sale, a reclaim doesn't ask for
    // an existing item.
    ASSERT_TRUE(run.tmux.sendText("2"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Reclaim Item "));
    ASSERT_TRUE(WaitUntil([&] { return run.Exists("REC2.INF"); }));
    EXPECT_TRUE(OneOf(run.File("REC2.INF"), reclaimedAt(from, std::time(nullptr))));

    // Enter at once reclaims the empty number.
    from = std::time(nullptr);
    // `from` is taken anew just before this, so that the time of the first reclaim isn't accepted
    // for the second.
    ASSERT_TRUE(run.tmux.sendKeys("M-F3"));
    ASSERT_TRUE(run.tmux.waitForText(" Reclaim Item "));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Reclaim Item "));
    // The number goes into the file name as typed, so an empty one leaves just REC.INF.
    ASSERT_TRUE(WaitUntil([&] { return run.Exists("REC.INF"); }));
    EXPECT_TRUE(OneOf(run.File("REC.INF"), reclaimedAt(from, std::time(nullptr))));
    EXPECT_TRUE(run.Exists("ITEM1.INF"));
    ASSERT_TRUE(run.Exit());
}

// Runs both TEST_P tests once for each clock case. The case's name becomes part of the test name,
// so it must be unique and made of characters GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(ItemsE2E, ItemsAtHour, ::testing::ValuesIn(testutil::kClockCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
