// Looking items up in the real program, in a terminal: a sold item checked and its receipt
// printed, an item edited under the password, and a changed password that holds after a restart.
#include <chrono>
#include <filesystem>
#include <functional>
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

// kesbo in a fresh directory with its settings written beforehand: printing on, form feed on,
// no margin, the item files beside the settings ("C:"), 10 % above a break of 10, the password
// "secret" (taken in its stored form at the start); the printer is a file.
class LookupRun {
public:
    LookupRun() {
        e2e::WriteFileBytes(dir.file("KESBO.CFG"), "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n");
        e2e::WriteFileBytes(dir.file("PRINTER.CFG"), "0\r\n0\r\n");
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

    // Opens a dialog with a key and waits for its title.
    void Open(const std::string& key, const std::string& title) {
        ASSERT_TRUE(tmux.sendKeys(key));
        ASSERT_TRUE(tmux.waitForText(title));
    }
    // Moves on to the next field of a dialog and types into it.
    void NextField(const std::string& text) {
        ASSERT_TRUE(tmux.sendKeys("Tab"));
        if (!text.empty()) {
            ASSERT_TRUE(tmux.sendText(text));
        }
    }
    void PressEnterUntilGone(const std::string& text) {
        ASSERT_TRUE(tmux.sendKeys("Enter"));
        ASSERT_TRUE(tmux.waitForTextGone(text));
    }

    std::string Printer() const { return dir.file("lpt1.txt"); }
    std::string File(const std::string& name) const { return e2e::ReadFileBytes(dir.file(name)).value_or(""); }
    std::vector<std::string> Printed() const { return Lines(File("lpt1.txt")); }
    bool PrintedAtLeast(std::size_t count) const {
        return WaitUntil([&] { return Printed().size() >= count; });
    }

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

constexpr std::size_t kTicketLines = 25;  // with the form feed
constexpr std::size_t kReceiptLines = 13;

std::string ItemFileOfOne() {
    return "Bring and Buy at Dayton\r\nITEM NUMBER1 Time: 9:00:00 a.m.\r\nJ. Smith\r\n12 High St\r\n01234\r\n"
           "G4XYZ\r\nFT-101\r\n150\r\n120\r\n0\r\n";
}

TEST(LookupE2E, ASoldItemIsCheckedAndItsReceiptPrinted) {
    LookupRun run;
    ASSERT_TRUE(run.StartPastAbout());

    run.Open("M-F1", " Item [1] ");
    for (const char* text : {"J. Smith", "12 High St", "01234", "G4XYZ", "FT-101", "150", "120"}) run.NextField(text);
    run.PressEnterUntilGone(" Item [1] ");
    ASSERT_TRUE(run.PrintedAtLeast(kTicketLines)) << run.File("lpt1.txt") << run.tmux.screen();

    run.Open("M-F2", " Sold Item ");
    for (const char* text : {"1", "A. Buyer", "0700 900", "3 Low Road", "20"}) run.NextField(text);
    run.PressEnterUntilGone(" Sold Item ");
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(run.dir.file("SOLD1.INF")); }));

    // The request opens on its button: Tab leads round to the number.
    run.Open("M-F5", " Check Item ");
    run.NextField("1");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText(" Item Info "));
    ASSERT_TRUE(run.tmux.waitForText("See Sale"));
    ASSERT_TRUE(run.tmux.waitForText("FT-101"));
    // The focus is on See Sale, and then on Reciept: two Enters print the receipt.
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("Customer Balance: £  18.00")) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.waitForText("Commission: £   2.00"));
    ASSERT_TRUE(run.tmux.waitForText("Reciept"));
    run.PressEnterUntilGone("Customer Balance");

    ASSERT_TRUE(run.PrintedAtLeast(kTicketLines + kReceiptLines)) << run.File("lpt1.txt") << run.tmux.screen();
    const auto printed = run.Printed();
    ASSERT_EQ(printed.size(), kTicketLines + kReceiptLines);
    EXPECT_EQ(std::vector<std::string>(printed.begin() + kTicketLines, printed.end()),
              (std::vector<std::string>{"Dayton", "Bring and Buy", "Organised by G3ABC", std::string(80, '-'), "",
                                        " Item Number 1", " Sold for \x9C" "20", " To A. Buyer",
                                        " Customer Balance = \x9C  18.00", " Commission = \x9C   2.00", "", "",
                                        "\x0C"}));
    ASSERT_TRUE(run.Exit());
}

TEST(LookupE2E, AnItemEditedUnderThePasswordIsRewrittenAndItsTicketPrinted) {
    LookupRun run;
    e2e::WriteFileBytes(run.dir.file("ITEM1.INF"), ItemFileOfOne());
    ASSERT_TRUE(run.StartPastAbout());

    run.Open("M-F4", " Edit Item ");
    run.NextField("1");
    run.NextField("secret");
    ASSERT_TRUE(run.tmux.waitForText("******"));
    EXPECT_EQ(run.tmux.screen().find("secret"), std::string::npos);
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText(" Item Info "));
    ASSERT_TRUE(run.tmux.waitForText("FT-101"));
    ASSERT_TRUE(run.tmux.sendKeys("M-d"));
    ASSERT_TRUE(run.tmux.sendText("FT-101 with mic"));
    ASSERT_TRUE(run.tmux.waitForText("FT-101 with mic"));
    run.PressEnterUntilGone(" Item Info ");

    ASSERT_TRUE(WaitUntil([&] { return Lines(run.File("ITEM1.INF")).size() == 10 &&
                                       Lines(run.File("ITEM1.INF"))[6] == "FT-101 with mic"; }))
        << run.File("ITEM1.INF");
    const auto item = Lines(run.File("ITEM1.INF"));
    EXPECT_EQ(item[0], "Bring and Buy at Dayton");
    EXPECT_EQ(item[2], "J. Smith");
    EXPECT_EQ(item[9], "0");
    ASSERT_TRUE(run.PrintedAtLeast(kTicketLines)) << run.File("lpt1.txt") << run.tmux.screen();
    const auto printed = run.Printed();
    ASSERT_EQ(printed.size(), kTicketLines);
    EXPECT_EQ(printed[3], "Item Number :1");
    EXPECT_EQ(printed[20], "FT-101 with mic");
    ASSERT_TRUE(run.Exit());
}

TEST(LookupE2E, AChangedPasswordHoldsAfterARestart) {
    LookupRun run;
    e2e::WriteFileBytes(run.dir.file("ITEM1.INF"), ItemFileOfOne());
    ASSERT_TRUE(run.StartPastAbout());

    run.Open("M-p", " Configure Password ");
    run.NextField("secret");
    run.NextField("Mast 2");
    EXPECT_EQ(run.tmux.screen().find("Mast"), std::string::npos);
    run.PressEnterUntilGone(" Configure Password ");
    ASSERT_TRUE(run.Exit());
    const std::string config = run.File("KESBO.CFG");
    EXPECT_EQ(config.find("Mast"), std::string::npos) << config;
    EXPECT_EQ(config.find("secret"), std::string::npos) << config;

    e2e::TmuxSession again;
    ASSERT_TRUE(again.start("exec '" KESBO_BINARY "'", run.dir.path(), {{"KESBO_PRINTER", run.Printer()}}));
    ASSERT_TRUE(again.waitForText("Version 2"));
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForTextGone("Version 2"));
    // The old password turns the edit into a check...
    ASSERT_TRUE(again.sendKeys("M-F4"));
    ASSERT_TRUE(again.waitForText(" Edit Item "));
    for (const char* text : {"1", "secret"}) {
        ASSERT_TRUE(again.sendKeys("Tab"));
        ASSERT_TRUE(again.sendText(text));
    }
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForText("Incorrect Password! (EDIT DISABLED)"));
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForText(" GO "));
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForTextGone(" Item Info "));
    // ... the new one opens the edit.
    ASSERT_TRUE(again.sendKeys("M-F4"));
    ASSERT_TRUE(again.waitForText(" Edit Item "));
    for (const char* text : {"1", "Mast 2"}) {
        ASSERT_TRUE(again.sendKeys("Tab"));
        ASSERT_TRUE(again.sendText(text));
    }
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForText(" Item Info "));
    ASSERT_TRUE(again.waitForText(" OK "));
    EXPECT_EQ(again.screen().find("EDIT DISABLED"), std::string::npos);
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForTextGone(" Item Info "));
    ASSERT_TRUE(again.sendKeys("M-x"));
    int status = -1;
    ASSERT_TRUE(again.waitForExit(&status));
    EXPECT_EQ(status, 0);
}

}  // namespace
