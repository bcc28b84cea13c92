// New Item, Item Sold and Item Reclaimed in the real program, in a terminal: the record files,
// the accounts and the ticket on the printer with its margin and form feed.
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/tmux_session.h"

namespace {

using namespace std::chrono_literals;

// Polls `condition` until it holds or the deadline passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline = 10s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (auto end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

// kesbo in a fresh directory with its settings written beforehand: printing on (line 5 "0"),
// the item files beside the settings ("C:"), 10 % above a break of 10, 0.5 per item; the
// printer is a file.
class ItemsRun {
public:
    explicit ItemsRun(const std::string& printerConfig = "0\r\n3\r\n") {
        e2e::WriteFileBytes(dir.file("KESBO.CFG"),
                            "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n");
        e2e::WriteFileBytes(dir.file("PRINTER.CFG"), printerConfig);
        e2e::WriteFileBytes(dir.file("ACCOUNTS.KES"), "0\r\n0\r\n");
    }

    ::testing::AssertionResult StartPastAbout() {
        if (auto started = tmux.start("exec '" KESBO_BINARY "'", dir.path(), {{"KESBO_PRINTER", Printer()}});
            !started)
            return started;
        if (auto about = tmux.waitForText("Version 2"); !about) return about;
        if (auto enter = tmux.sendKeys("Enter"); !enter) return enter;
        return tmux.waitForTextGone("Version 2");
    }

    // Moves on to the next field of a dialog and types into it.
    void NextField(const std::string& text) {
        ASSERT_TRUE(tmux.sendKeys("Tab"));
        if (!text.empty()) {
            ASSERT_TRUE(tmux.sendText(text));
        }
    }

    std::string Printer() const { return dir.file("lpt1.txt"); }
    std::string File(const std::string& name) const { return e2e::ReadFileBytes(dir.file(name)).value_or(""); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    bool FileHolds(const std::string& name, const std::string& bytes) const { return File(name) == bytes; }

    ::testing::AssertionResult Exit() {
        if (auto keys = tmux.sendKeys("M-x"); !keys) return keys;
        int status = -1;
        if (auto ended = tmux.waitForExit(&status); !ended) return ended;
        if (status != 0) return ::testing::AssertionFailure() << "exit status " << status;
        return ::testing::AssertionSuccess();
    }

    e2e::TempDir dir;
    e2e::TmuxSession tmux;
};

TEST(ItemsE2E, ANewItemIsRecordedChargedAndItsTicketPrintedWithMarginAndFormFeed) {
    ItemsRun run("0\r\n3\r\n");
    ASSERT_TRUE(run.StartPastAbout());
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [1] "));
    for (const char* text : {"J. Smith", "12 High St", "01234 567890", "G4XYZ", "FT-101 £20 spares", "150", "120"}) {
        run.NextField(text);
    }
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Item [1] "));

    ASSERT_TRUE(WaitUntil([&] { return run.Exists("ITEM1.INF"); })) << run.tmux.screen();
    const auto item = Lines(run.File("ITEM1.INF"));
    ASSERT_EQ(item.size(), 10u) << run.File("ITEM1.INF");
    EXPECT_EQ(item[0], "Bring and Buy at Dayton");
    EXPECT_TRUE(std::regex_match(item[1], std::regex("ITEM NUMBER1 Time:[ 0-9]{2}:[0-9]{2}:[0-9]{2} [ap]\\.m\\.")))
        << item[1];
    EXPECT_EQ(std::vector<std::string>(item.begin() + 2, item.end()),
              (std::vector<std::string>{"J. Smith", "12 High St", "01234 567890", "G4XYZ", "FT-101 \x9C" "20 spares",
                                        "150", "120", "0"}));
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");

    // The 25 lines reach the printer while the program idles, each behind three blanks.
    ASSERT_TRUE(WaitUntil([&] { return Lines(run.File("lpt1.txt")).size() >= 25; }))
        << run.File("lpt1.txt") << run.tmux.screen();
    const auto printed = Lines(run.File("lpt1.txt"));
    ASSERT_EQ(printed.size(), 25u);
    EXPECT_EQ(printed[0], "   Bring and Buy at Dayton");
    EXPECT_TRUE(std::regex_match(printed[1], std::regex("   Date:[A-Z][a-z]+day [A-Z][a-z]+ [0-9]{1,2}, [0-9]{4} "
                                                        "Time:[ 0-9]{2}:[0-9]{2}:[0-9]{2} [ap]\\.m\\.")))
        << printed[1];
    EXPECT_EQ(printed[2], "   Organised by G3ABC");
    EXPECT_EQ(printed[3], "   Item Number :1");
    EXPECT_EQ(printed[6], "   Name:J. Smith");
    EXPECT_EQ(printed[11], "   " + std::string(80, '-'));
    EXPECT_EQ(printed[18], "   Equipment Data");
    EXPECT_EQ(printed[20], "   FT-101 \x9C" "20 spares");
    EXPECT_EQ(printed[21], "   Price: \x9C" "150");
    EXPECT_EQ(printed[24], "   \x0C");
    ASSERT_TRUE(run.Exit());
}

TEST(ItemsE2E, WithoutFormFeedTheTicketHas24Lines) {
    ItemsRun run("1\r\n0\r\n");
    ASSERT_TRUE(run.StartPastAbout());
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [1] "));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(WaitUntil([&] { return Lines(run.File("lpt1.txt")).size() >= 24; })) << run.tmux.screen();
    // The program has nothing more to print: a second item's ticket starts right after.
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [2] "));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(WaitUntil([&] { return Lines(run.File("lpt1.txt")).size() >= 48; })) << run.tmux.screen();
    const auto printed = Lines(run.File("lpt1.txt"));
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
        return run.FileHolds("SOLD1.INF",
                             "Bring and Buy at Dayton\r\nITEM NUMBER1\r\nA. Buyer\r\n0700 900\r\n3 Low Road\r\n20\r\n");
    })) << run.File("SOLD1.INF");
    // The commission follows the sold file.
    EXPECT_TRUE(WaitUntil([&] { return run.FileHolds("ACCOUNTS.KES", " 2.0000000000E+00\r\n 5.0000000000E-01\r\n"); }))
        << run.File("ACCOUNTS.KES");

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
    ASSERT_TRUE(WaitUntil([&] { return std::regex_match(run.File("REC2.INF"), reclaimed); })) << run.File("REC2.INF");

    // Enter at once reclaims the empty number.
    ASSERT_TRUE(run.tmux.sendKeys("M-F3"));
    ASSERT_TRUE(run.tmux.waitForText(" Reclaim Item "));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Reclaim Item "));
    ASSERT_TRUE(WaitUntil([&] { return std::regex_match(run.File("REC.INF"), reclaimed); })) << run.File("REC.INF");
    EXPECT_TRUE(run.Exists("ITEM1.INF"));
    ASSERT_TRUE(run.Exit());
}

}  // namespace
