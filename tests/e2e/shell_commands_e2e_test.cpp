// The real program in a terminal: the DOS shell, the colour dialog and a printer that is not
// ready.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/e2e/shell_e2e_support.h"

namespace {

using shell_e2e::CountOf;
using shell_e2e::CrLfLines;
using shell_e2e::KesboRun;
using shell_e2e::WaitUntil;

// A command interpreter that leaves a marker and ends at once.
std::string MarkerInterpreter(const e2e::TempDir& dir, const std::string& marker) {
    const std::string path = dir.file(marker + ".sh");
    e2e::WriteBytes(path, "#!/bin/sh\necho ran > '" + dir.file(marker) + "'\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

class ShellCommandsE2E : public ::testing::Test {
protected:
    shell_e2e::WithoutComspec noComspec_;
    e2e::TempDir scripts_{"kesbo-e2e-scripts"};
};

TEST_F(ShellCommandsE2E, AltSRunsComspecAndTheScreenComesBackAsItWas) {
    KesboRun run({{"COMSPEC", MarkerInterpreter(scripts_, "comspec")},
                  {"SHELL", MarkerInterpreter(scripts_, "shell")}});
    ASSERT_TRUE(run.StartPastAbout());
    const std::string before = run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("M-s"));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(scripts_.file("comspec")); }));
    EXPECT_TRUE(WaitUntil([&] { return run.tmux.screen() == before; })) << run.tmux.screen();
    EXPECT_FALSE(std::filesystem::exists(scripts_.file("shell")));
    EXPECT_NE(run.OutputWith("Type EXIT to return...").find("Type EXIT to return..."), std::string::npos);
    // The program goes on: Exit still works.
    ASSERT_TRUE(run.tmux.sendKeys("M-x"));
    int status = -1;
    ASSERT_TRUE(run.tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
}

TEST_F(ShellCommandsE2E, WithoutComspecTheShellNamedBySHELLRuns) {
    KesboRun run({{"SHELL", MarkerInterpreter(scripts_, "shell")}});
    ASSERT_TRUE(run.StartPastAbout());
    const std::string before = run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("M-s"));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(scripts_.file("shell")); }));
    EXPECT_TRUE(WaitUntil([&] { return run.tmux.screen() == before; })) << run.tmux.screen();
}

// The first menu has no Alt letter: it is opened with the mouse on its title.
::testing::AssertionResult OpenColourDialog(e2e::TmuxSession& tmux) {
    if (auto click = tmux.clickOn("\u203c"); !click) return click;
    if (auto menu = tmux.waitForText("Change Colours"); !menu) return menu;
    if (auto choose = tmux.sendKeys("c"); !choose) return choose;
    return tmux.waitForText("Foreground");
}

TEST_F(ShellCommandsE2E, AColourChangedWithOkRedrawsTheScreenInIt) {
    KesboRun run;
    ASSERT_TRUE(run.StartPastAbout());
    const std::string text = run.tmux.screen();
    const std::string colours = run.tmux.screenWithAttributes();
    ASSERT_TRUE(OpenColourDialog(run.tmux));
    // The dialog opens on the desktop's colour: one step along the foreground colours, then OK.
    ASSERT_TRUE(run.tmux.sendKeys("M-f"));
    ASSERT_TRUE(run.tmux.sendKeys("Right"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone("Foreground"));
    EXPECT_TRUE(WaitUntil([&] { return run.tmux.screen() == text; })) << run.tmux.screen();
    EXPECT_NE(run.tmux.screenWithAttributes(), colours);
}

TEST_F(ShellCommandsE2E, CancelLeavesEveryColourAsItWas) {
    KesboRun run;
    ASSERT_TRUE(run.StartPastAbout());
    const std::string colours = run.tmux.screenWithAttributes();
    ASSERT_TRUE(OpenColourDialog(run.tmux));
    ASSERT_TRUE(run.tmux.sendKeys("M-f"));
    ASSERT_TRUE(run.tmux.sendKeys("Right"));
    ASSERT_TRUE(run.tmux.sendKeys("M-b"));
    ASSERT_TRUE(run.tmux.sendKeys("Right"));
    ASSERT_TRUE(run.tmux.sendKeys("Escape"));
    ASSERT_TRUE(run.tmux.waitForTextGone("Foreground"));
    EXPECT_TRUE(WaitUntil([&] { return run.tmux.screenWithAttributes() == colours; }))
        << run.tmux.screenWithAttributes();
}

// Printing on, a ticket waiting and a printer target that cannot be opened yet: the message
// comes up, and once closed it stays away while the menu bar tells the state (the operator can
// work on); once the target is there the ticket prints, each line once, and the notice goes.
TEST_F(ShellCommandsE2E, PrinterNotReadyIsToldOnceThenTheMenuBarTellsItUntilTheTicketPrints) {
    KesboRun run(std::map<std::string, std::string>{{"KESBO_PRINTER", "spool/lpt1.txt"}});
    // Printing on (line 5 "0"), no form feed, and an old file's password in the clear.
    e2e::WriteBytes(run.dir.file("KESBO.CFG"),
                    "Stall Organiser\r\nTest Rally\r\nC:\r\nTOPSAIL\r\n0\r\n10\r\n0.5\r\n10\r\n");
    e2e::WriteBytes(run.dir.file("PRINTER.CFG"), "1\r\n0\r\n");
    e2e::WriteBytes(run.dir.file("ACCOUNTS.KES"), "0\r\n0\r\n");
    ASSERT_TRUE(run.StartPastAbout());

    // New Item, accepted as it stands: its ticket is queued.
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText("Item [1]"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("Printer not ready!!"));

    // Closed, it stays away; the menu bar says what waits.
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone("Printer not ready!!"));
    ASSERT_TRUE(run.tmux.waitForText("Printer not ready: 24 lines waiting"));
    // Recorded up to the menu bar's text, so every drawing of the box before it is counted.
    const std::size_t drawn =
        CountOf(run.OutputWith("Printer not ready: 24 lines waiting"), "Printer not ready!!");
    EXPECT_FALSE(run.File("spool/lpt1.txt").has_value());

    // The printer is switched on: the ticket goes out, and the notice with it.
    std::filesystem::create_directory(run.dir.file("spool"));
    ASSERT_TRUE(WaitUntil([&] { return CrLfLines(run.File("spool/lpt1.txt").value_or("")).size() >= 24; }));
    ASSERT_TRUE(run.tmux.waitForTextGone("Printer not ready"));
    EXPECT_EQ(CountOf(run.Output(), "Printer not ready!!"), drawn);
    // The ticket has 24 lines without a form feed: a line printed twice would make more.
    const std::vector<std::string> printed = CrLfLines(run.File("spool/lpt1.txt").value_or(""));
    EXPECT_EQ(printed.size(), 24u);
    ASSERT_TRUE(run.tmux.sendKeys("M-x"));
    int status = -1;
    ASSERT_TRUE(run.tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
    // Nothing was printed twice.
    EXPECT_EQ(CrLfLines(run.File("spool/lpt1.txt").value_or("")), printed);
}

}  // namespace
