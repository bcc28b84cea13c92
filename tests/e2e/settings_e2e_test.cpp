// Changing the settings and printing the questionnaire in the real program, in a terminal: a new
// file path takes the next registration, a margin of three shows on the next ticket, and two
// copies of the questionnaire reach the printer; an older password form is stored anew.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

// Printing on, form feed on, no margin.
class SettingsRun : public shell_e2e::PreparedRun {
public:
    // A hot key moves to a line; the typed text replaces what it held.
    void TypeInto(const std::string& hotKey, const std::string& text) {
        ASSERT_TRUE(tmux.sendKeys(hotKey));
        ASSERT_TRUE(tmux.sendText(text));
        ASSERT_TRUE(tmux.waitForText(text));
    }
    // Registers the next item with an owner's name only.
    void RegisterItem(const std::string& number) {
        Open("M-F1", " Item [" + number + "] ");
        ASSERT_TRUE(tmux.sendKeys("Tab"));
        ASSERT_TRUE(tmux.sendText("J. Smith"));
        ASSERT_TRUE(tmux.waitForText("J. Smith"));
        PressEnterUntilGone(" Item [" + number + "] ");
    }
};

constexpr std::size_t kTicketLines = 25;  // with the form feed

TEST(SettingsE2E, ANewFilePathTakesTheNextRegistration) {
    SettingsRun run;
    std::filesystem::create_directory(run.dir.file("STALL2"));
    ASSERT_TRUE(run.StartPastAbout());

    run.Open("M-f", " Configure KESBO ");
    // The trailing backslash goes; the file is rewritten at once.
    run.TypeInto("M-f", "C:\\STALL2\\");
    run.PressEnterUntilGone(" Configure KESBO ");
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(run.File("KESBO.CFG")).size() == 8; }))
        << run.File("KESBO.CFG");
    EXPECT_EQ(CrLfLines(run.File("KESBO.CFG"))[2], "C:\\STALL2");

    run.RegisterItem("1");
    ASSERT_TRUE(WaitUntil([&] { return run.Exists("STALL2/ITEM1.INF"); })) << run.tmux.screen();
    EXPECT_FALSE(run.Exists("ITEM1.INF"));
    EXPECT_EQ(CrLfLines(run.File("STALL2/ITEM1.INF"))[2], "J. Smith");
    ASSERT_TRUE(run.Exit());
    EXPECT_EQ(CrLfLines(run.File("KESBO.CFG"))[2], "C:\\STALL2");
}

TEST(SettingsE2E, AMarginOfThreeStartsEveryLineOfTheNextTicket) {
    SettingsRun run;
    ASSERT_TRUE(run.StartPastAbout());

    run.Open("M-r", " Configure Printer ");
    run.TypeInto("M-m", "3");
    run.PressEnterUntilGone(" Configure Printer ");
    ASSERT_TRUE(WaitUntil([&] { return run.File("PRINTER.CFG") == "0\r\n3\r\n"; }))
        << run.File("PRINTER.CFG");

    run.RegisterItem("1");
    ASSERT_TRUE(run.PrintedAtLeast(kTicketLines)) << run.File("lpt1.txt") << run.tmux.screen();
    const std::vector<std::string> printed = run.Printed();
    ASSERT_EQ(printed.size(), kTicketLines);
    for (std::size_t i = 0; i < printed.size(); ++i) {
        EXPECT_EQ(printed[i].substr(0, 3), "   ") << "line " << i + 1 << ": \"" << printed[i] << "\"";
    }
    EXPECT_EQ(printed.back(), "   \x0C");
    ASSERT_TRUE(run.Exit());
}

TEST(SettingsE2E, TwoCopiesOfTheQuestionnaireReachThePrinter) {
    SettingsRun run;
    e2e::WriteBytes(run.dir.file("FEEDBACK.FRM"), "How did we do?\r\n\r\nName: \x9C\r\n");
    ASSERT_TRUE(run.StartPastAbout());

    // The input line has the focus: the count is typed at once.
    run.Open("M-Space", " Questionaire Print ");
    ASSERT_TRUE(run.tmux.sendText("2"));
    run.PressEnterUntilGone(" Questionaire Print ");

    const std::vector<std::string> copy = {"How did we do?", "", "Name: \x9C", "", "\x0C"};
    std::vector<std::string> expected = copy;
    expected.insert(expected.end(), copy.begin(), copy.end());
    ASSERT_TRUE(run.PrintedAtLeast(expected.size())) << run.File("lpt1.txt") << run.tmux.screen();
    EXPECT_EQ(run.Printed(), expected);
    ASSERT_TRUE(run.Exit());
}

}  // namespace

namespace {

// A stored form of an older file with a count of 999 (the right digest for that count, made
// with Python's hashlib): the password works as it is, and once it has been typed right the
// form is made anew at today's count, written at the next save; the same password still works
// after a restart.
TEST(SettingsE2E, APasswordFormWithALowCountWorksAndIsStoredAnewAtTodaysCount) {
    SettingsRun run;
    const std::string weak =
        "PBKDF2-SHA256:999:000102030405060708090a0b0c0d0e0f:"
        "7771522b71aa37a97aad7d4a4558526fe2d6c3fc95d18ab81e3b1497ffc83305";
    e2e::WriteBytes(run.dir.file("KESBO.CFG"),
                    "G3ABC\r\nDayton\r\nC:\r\n" + weak + "\r\n0\r\n10\r\n0.5\r\n10\r\n");
    ASSERT_TRUE(run.StartPastAbout());
    run.Open("M-z", " Reset Accounts ");
    run.NextField("TOPSAIL");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("Accounts File Reset!")) << run.tmux.screen();
    run.PressEnterUntilGone("Accounts File Reset!");
    ASSERT_TRUE(run.Exit());
    const auto config = CrLfLines(run.File("KESBO.CFG"));
    ASSERT_EQ(config.size(), 8u);
    EXPECT_EQ(config[3].rfind("PBKDF2-SHA256:100000:", 0), 0u) << config[3];

    e2e::TmuxSession again;
    ASSERT_TRUE(again.start("exec '" KESBO_BINARY "'", run.dir.path(), {{"KESBO_PRINTER", run.Printer()}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(again));
    ASSERT_TRUE(again.sendKeys("M-z"));
    ASSERT_TRUE(again.waitForText(" Reset Accounts "));
    ASSERT_TRUE(again.sendKeys("Tab"));
    ASSERT_TRUE(again.sendText("TOPSAIL"));
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForText("Accounts File Reset!")) << again.screen();
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForTextGone("Accounts File Reset!"));
    ASSERT_TRUE(shell_e2e::ExitWithZero(again));
}

}  // namespace
