// New Item, Item Sold and Item Reclaimed in the real program, in a terminal: the record files,
// the accounts and the ticket on the printer with its margin and form feed.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

// The settings of PreparedRun with a printer margin of three by default.
class ItemsRun : public shell_e2e::PreparedRun {
public:
    explicit ItemsRun(const std::string& printerConfig = "0\r\n3\r\n") : PreparedRun(printerConfig) {}

    bool FileHolds(const std::string& name, const std::string& bytes) const { return File(name) == bytes; }
};

TEST(ItemsE2E, ANewItemIsRecordedChargedAndItsTicketPrintedWithMarginAndFormFeed) {
    ItemsRun run("0\r\n3\r\n");
    ASSERT_TRUE(run.StartPastAbout());
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [1] "));
    for (const char* text :
         {"J. Smith", "12 High St", "01234 567890", "G4XYZ", "FT-101 £20 spares", "150", "120"}) {
        run.NextField(text);
    }
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Item [1] "));

    ASSERT_TRUE(WaitUntil([&] { return run.Exists("ITEM1.INF"); })) << run.tmux.screen();
    const auto item = CrLfLines(run.File("ITEM1.INF"));
    ASSERT_EQ(item.size(), 10u) << run.File("ITEM1.INF");
    EXPECT_EQ(item[0], "Bring and Buy at Dayton");
    EXPECT_TRUE(
        std::regex_match(item[1], std::regex("ITEM NUMBER1 Time:[ 0-9]{2}:[0-9]{2}:[0-9]{2} [ap]\\.m\\.")))
        << item[1];
    EXPECT_EQ(std::vector<std::string>(item.begin() + 2, item.end()),
              (std::vector<std::string>{"J. Smith", "12 High St", "01234 567890", "G4XYZ",
                                        "FT-101 \x9C"
                                        "20 spares",
                                        "150", "120", "0"}));
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");

    // The 25 lines reach the printer while the program idles, each behind three blanks.
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(run.File("lpt1.txt")).size() >= 25; }))
        << run.File("lpt1.txt") << run.tmux.screen();
    const auto printed = CrLfLines(run.File("lpt1.txt"));
    ASSERT_EQ(printed.size(), 25u);
    EXPECT_EQ(printed[0], "   Bring and Buy at Dayton");
    EXPECT_TRUE(
        std::regex_match(printed[1], std::regex("   Date:[A-Z][a-z]+day [A-Z][a-z]+ [0-9]{1,2}, [0-9]{4} "
                                                "Time:[ 0-9]{2}:[0-9]{2}:[0-9]{2} [ap]\\.m\\.")))
        << printed[1];
    EXPECT_EQ(printed[2], "   Organised by G3ABC");
    EXPECT_EQ(printed[3], "   Item Number :1");
    EXPECT_EQ(printed[6], "   Name:J. Smith");
    EXPECT_EQ(printed[11], "   " + std::string(80, '-'));
    EXPECT_EQ(printed[18], "   Equipment Data");
    EXPECT_EQ(printed[20],
              "   FT-101 \x9C"
              "20 spares");
    EXPECT_EQ(printed[21],
              "   Price: \x9C"
              "150");
    EXPECT_EQ(printed[24], "   \x0C");
    ASSERT_TRUE(run.Exit());
}

TEST(ItemsE2E, WithoutFormFeedTheTicketHas24Lines) {
    ItemsRun run("1\r\n0\r\n");
    ASSERT_TRUE(run.StartPastAbout());
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [1] "));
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
    EXPECT_EQ(printed[23], "");
    EXPECT_EQ(printed[24], "Bring and Buy at Dayton");
    EXPECT_EQ(printed[27], "Item Number :2");
    ASSERT_TRUE(run.Exit());
}

TEST(ItemsE2E, AnItemIsSoldWithItsCommissionAndOthersReclaimed) {
    ItemsRun run;
    ASSERT_TRUE(run.StartPastAbout());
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
    ASSERT_TRUE(WaitUntil([&] {
        return run.FileHolds(
            "SOLD1.INF",
            "Bring and Buy at Dayton\r\nITEM NUMBER1\r\nA. Buyer\r\n0700 900\r\n3 Low Road\r\n20\r\n");
    })) << run.File("SOLD1.INF");
    // The commission follows the sold file.
    EXPECT_TRUE(WaitUntil([&] {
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
    ASSERT_TRUE(run.tmux.sendKeys("M-F3"));
    ASSERT_TRUE(run.tmux.waitForText(" Reclaim Item "));
    ASSERT_TRUE(run.tmux.sendText("2"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Reclaim Item "));
    const std::regex reclaimed("Reclaimed at [ 0-9]{2}:[0-9]{2}:[0-9]{2} [ap]\\.m\\.\r\n");
    ASSERT_TRUE(WaitUntil([&] { return std::regex_match(run.File("REC2.INF"), reclaimed); }))
        << run.File("REC2.INF");

    // Enter at once reclaims the empty number.
    ASSERT_TRUE(run.tmux.sendKeys("M-F3"));
    ASSERT_TRUE(run.tmux.waitForText(" Reclaim Item "));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Reclaim Item "));
    ASSERT_TRUE(WaitUntil([&] { return std::regex_match(run.File("REC.INF"), reclaimed); }))
        << run.File("REC.INF");
    EXPECT_TRUE(run.Exists("ITEM1.INF"));
    ASSERT_TRUE(run.Exit());
}

}  // namespace
