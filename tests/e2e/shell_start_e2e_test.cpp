// The real program in a terminal: the first start in an empty directory, and every way out.
#include <filesystem>
#include <regex>
#include <string>

#include "tests/e2e/shell_e2e_support.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::KesboRun;
using shell_e2e::ReplaceWatch;
using shell_e2e::ScreenIsClear;

const std::regex kStoredForm("PBKDF2-SHA256:[0-9]{1,9}:[0-9a-f]{32}:[0-9a-f]{64}");

TEST(ShellStartE2E, AFirstStartCreatesTheFilesThenShowsTheAboutBoxBeforeAnyKey) {
    KesboRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.tmux.waitForText("Version 2"));
    const std::string screen = run.tmux.screen();
    EXPECT_NE(screen.find("KESBO"), std::string::npos) << screen;
    EXPECT_TRUE(std::regex_search(screen, std::regex("[0-9]{1,2}:[0-9]{2}:[0-9]{2} [ap]\\.m\\."))) << screen;
    EXPECT_NE(screen.find("About"), std::string::npos) << screen;

    // The console phase went by in this order before the interface took the screen.
    const std::string output = run.OutputWith("Version 2");
    const auto config = output.find("Cannot Open KESBO.CFG, Creating a new one");
    const auto printer = output.find("Cannot open PRINTER.CFG, Creating New One");
    const auto accounts = output.find("ACCOUNTS.KES doesn't exist creating new one");
    const auto scan = output.find("Checking ITEM DataBase, Please Wait.");
    const auto about = output.find("Version 2");
    ASSERT_NE(config, std::string::npos) << output;
    ASSERT_NE(printer, std::string::npos) << output;
    ASSERT_NE(accounts, std::string::npos) << output;
    ASSERT_NE(scan, std::string::npos) << output;
    EXPECT_LT(config, printer);
    EXPECT_LT(printer, accounts);
    EXPECT_LT(accounts, scan);
    EXPECT_LT(scan, about);

    const std::vector<std::string> lines = CrLfLines(run.File("KESBO.CFG").value_or(""));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Unknown Name");
    EXPECT_EQ(lines[1], "Unknown");
    EXPECT_EQ(lines[2], "C:");
    EXPECT_TRUE(std::regex_match(lines[3], kStoredForm)) << lines[3];
    EXPECT_EQ(lines[4], "1");
    EXPECT_EQ(lines[5], "10");
    EXPECT_EQ(lines[6], "0.5");
    EXPECT_EQ(lines[7], "10");
    EXPECT_EQ(run.File("PRINTER.CFG"), "0\r\n0\r\n");
    EXPECT_EQ(run.File("ACCOUNTS.KES"), "0\r\n0\r\n");
}

// Alt-X, Exit in the Items menu and the status line's item clicked: the configuration is
// written once, with the name held in memory ("Unknown"), the screen is left clear and the
// program ends with 0.
TEST(ShellStartE2E, EveryWayOfChoosingExitSavesOnceClearsTheScreenAndEndsWithZero) {
    struct Case {
        const char* name;
        std::function<::testing::AssertionResult(e2e::TmuxSession&)> choose;
    };
    const Case cases[] = {
        {"Alt-X", [](e2e::TmuxSession& t) { return t.sendKeys("M-x"); }},
        {"Items menu",
         [](e2e::TmuxSession& t) {
             if (auto open = t.sendKeys("M-i"); !open) return open;
             if (auto shown = t.waitForText("List All Items"); !shown) return shown;
             return t.sendKeys("x");
         }},
        {"status line", [](e2e::TmuxSession& t) { return t.clickOn("Alt-X Exit"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KesboRun run;
        ASSERT_TRUE(run.StartPastAbout());
        ReplaceWatch watch(run.dir.path(), "KESBO.CFG");
        ASSERT_TRUE(watch.Ok());
        const std::string before = run.File("KESBO.CFG").value_or("");
        ASSERT_TRUE(c.choose(run.tmux));
        int status = -1;
        ASSERT_TRUE(run.tmux.waitForExit(&status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(watch.Count(), 1);
        const std::vector<std::string> lines = CrLfLines(run.File("KESBO.CFG").value_or(""));
        ASSERT_EQ(lines.size(), 8u);
        EXPECT_EQ(lines[0], "Unknown");
        // Everything else is as the first start wrote it.
        std::vector<std::string> old = CrLfLines(before);
        ASSERT_EQ(old.size(), 8u);
        for (std::size_t i = 1; i < 8; ++i) EXPECT_EQ(lines[i], old[i]) << "line " << i + 1;
        const std::string screen = run.tmux.screen();
        EXPECT_TRUE(ScreenIsClear(screen)) << screen;
    }
}

TEST(ShellStartE2E, AConfigurationThatCannotBeWrittenIsReportedAndTheExitIsStillZero) {
    KesboRun run;
    ASSERT_TRUE(run.StartPastAbout());
    // A directory where the file should be: it can be neither replaced nor created.
    std::filesystem::remove(run.dir.file("KESBO.CFG"));
    std::filesystem::create_directory(run.dir.file("KESBO.CFG"));
    ASSERT_TRUE(run.tmux.sendKeys("M-x"));
    ASSERT_TRUE(run.tmux.waitForText("Cannot Create KESBO.CFG"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    int status = -1;
    ASSERT_TRUE(run.tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_directory(run.dir.file("KESBO.CFG")));
    const std::string screen = run.tmux.screen();
    EXPECT_TRUE(ScreenIsClear(screen)) << screen;
}

}  // namespace
