// The idle step: the printer feed, the reminder of a printer that is not ready, how long the
// loop may sleep, and the low-memory watch.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/tv/memory.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;

class ShellIdle : public ::testing::Test {
protected:
    void PrintingOn() { f.state.settings.config.UsePrinter = 0; }
    // A printer file in a directory that does not exist yet: the target cannot be opened, so
    // the printer reads as off line until the directory is made.
    void PrinterOffLine() { f.printerPath = f.dir.file("spool/printer.txt"); }
    void PrinterBackOnLine() { std::filesystem::create_directory(f.dir.file("spool")); }

    AppFixture f;
};

TEST_F(ShellIdle, EachTurnPrintsOneLineInOrderWhileTheLoopDoesNotSleep) {
    PrintingOn();
    f.state.printQueue.QueueLine("first");
    f.state.printQueue.QueueLine("second");
    EXPECT_EQ(f.app().idleTimeoutMs(), 0);
    f.app().idle();
    EXPECT_EQ(f.Printed(), "first\r\n");
    EXPECT_EQ(f.app().idleTimeoutMs(), 0);
    f.app().idle();
    EXPECT_EQ(f.Printed(), "first\r\nsecond\r\n");
    // Nothing left to do: the loop blocks until the next key.
    EXPECT_EQ(f.app().idleTimeoutMs(), -1);
}

TEST_F(ShellIdle, WithPrintingOffLinesWaitAndTheLoopBlocks) {
    f.state.settings.config.UsePrinter = 1;
    f.state.printQueue.QueueLine("kept");
    f.app().idle();
    EXPECT_EQ(f.Printed(), "");
    EXPECT_EQ(f.app().idleTimeoutMs(), -1);
    EXPECT_TRUE(f.state.printQueue.Waiting());
}

TEST_F(ShellIdle, APrinterNotReadyIsAskedAgainAFewTimesASecond) {
    PrintingOn();
    PrinterOffLine();
    f.state.printQueue.QueueLine("waiting");
    f.app().idle();
    ASSERT_TRUE(f.app().hasPendingEvents());
    tv::TEvent reminder;
    f.app().getEvent(reminder);
    EXPECT_EQ(reminder.what, tv::evCommand);
    EXPECT_EQ(reminder.message.command, cmPrinterNotReady);
    const int timeout = f.app().idleTimeoutMs();
    EXPECT_GE(timeout, 100);
    EXPECT_LE(timeout, 500);
}

// The box comes back after each close while the printer stays off line, the reminders posted
// while it is open do not pile up behind it, and the waiting line prints once the printer is
// back.
TEST_F(ShellIdle, PrinterNotReadyComesBackUntilThePrinterIsReadyThenTheLinePrints) {
    PrintingOn();
    PrinterOffLine();
    f.state.printQueue.QueueLine("ticket line");
    auto boxShown = [](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Printer not ready!!")) << s.dump();
    };
    f.screen.pushCheck(boxShown);
    // Idle turns while the box is open, each of which finds the printer off line.
    for (int i = 0; i < 5; ++i) f.screen.pushKey(tv::kbF10);
    f.screen.pushKey(tv::kbEnter);
    // The box goes for one poll of the printer (here: one turn of the loop), then comes back.
    f.screen.pushCheck(
        [](tv::THeadlessScreen& s) { EXPECT_FALSE(s.findText("Printer not ready!!")) << s.dump(); });
    f.screen.pushKey(tv::kbF10);
    f.screen.pushCheck(boxShown);
    f.screen.pushCheck([&](tv::THeadlessScreen&) {
        EXPECT_EQ(f.Printed(), "");
        PrinterBackOnLine();
    });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([&](tv::THeadlessScreen& s) {
        EXPECT_FALSE(s.findText("Printer not ready!!")) << s.dump();
        EXPECT_EQ(f.Printed(), "ticket line\r\n");
    });
    f.screen.pushEvent(tv::TEvent::command(tv::cmQuit));
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

// Counts idle turns and stops a loop that keeps turning without ever waiting for input (the
// script is only read when the program waits).
class TurnLimitedApp : public TRallyApp {
public:
    using TRallyApp::TRallyApp;
    void idle() override {
        if (++turns_ > kMaxTurns) throw std::runtime_error("the loop turns without reading input");
        TRallyApp::idle();
    }

private:
    static constexpr int kMaxTurns = 10000;
    int turns_ = 0;
};

// A reminder that another dialog swallowed neither stops that dialog from reading keys nor
// stops the next reminder after it.
TEST_F(ShellIdle, AReminderEatenByAnotherDialogIsPostedAgainAfterIt) {
    PrintingOn();
    PrinterOffLine();
    f.state.printQueue.QueueLine("ticket line");
    os::Printer printer(f.printerPath);
    TurnLimitedApp app(f.screen, f.state, printer);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Version 2")) << s.dump(); });
    f.screen.pushKey(tv::kbF10);
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck(
        [](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Printer not ready!!")) << s.dump(); });
    f.screen.pushCheck([&](tv::THeadlessScreen&) { PrinterBackOnLine(); });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushEvent(tv::TEvent::command(tv::cmQuit));
    app.ShowAbout();
    app.run();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_EQ(f.Printed(), "ticket line\r\n");
}

class ShellOutOfMemory : public ShellIdle {
protected:
    void TearDown() override { tv::RestoreSafetyPool(); }
};

// Low memory is reported once, even though every idle turn under the box still sees it; then
// the program quits without saving.
TEST_F(ShellOutOfMemory, IsReportedOnceThenTheProgramQuitsWithoutSaving) {
    f.app();
    tv::SimulateLowMemory();
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Out of Memory!")) << s.dump(); });
    for (int i = 0; i < 3; ++i) f.screen.pushKey(tv::kbF10);
    // One Enter ends the run: a second box stacked on the first would still wait for a key,
    // and the used-up script would fail the test.
    f.screen.pushKey(tv::kbEnter);
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_FALSE(f.ReadFile("KESBO.CFG").has_value());
}

// Low memory found while another dialog is open: that dialog has no use for the quit posted
// after the report, but the program must still end once the operator has closed it.
TEST_F(ShellOutOfMemory, SeenUnderAnotherDialogTheProgramStillQuitsWhenItCloses) {
    f.app().putEvent(tv::TEvent::command(cmAbout));
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Version 2")) << s.dump();
        tv::SimulateLowMemory();
    });
    // A key the About box ignores, so that the loop turns and the idle step sees low memory.
    f.screen.pushKey(tv::kbF10);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Out of Memory!")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_FALSE(s.findText("Out of Memory!")) << s.dump();
        EXPECT_TRUE(s.findText("Version 2")) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    // Without a key more the run must end; a run still waiting would use up the script.
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_FALSE(f.ReadFile("KESBO.CFG").has_value());
}

// A dialog that cannot be built for lack of memory is not shown; the report comes instead.
TEST_F(ShellOutOfMemory, ADialogRefusedForLowMemoryReportsIt) {
    f.app();
    tv::SimulateLowMemory();
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Out of Memory!")) << s.dump();
        EXPECT_FALSE(s.findText("Dialogs")) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().ChangeColours();
    EXPECT_TRUE(f.screen.scriptEmpty());
    ASSERT_TRUE(f.app().hasPendingEvents());
    tv::TEvent quit;
    f.app().getEvent(quit);
    EXPECT_EQ(quit.message.command, tv::cmQuit);
}

}  // namespace
