// The idle step: the printer feed, the reminder of a printer that is not ready, how long the
// loop may sleep, and the low-memory watch.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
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
    const int timeout = f.app().idleTimeoutMs();
    EXPECT_GE(timeout, 100);
    EXPECT_LE(timeout, 500);
    // That wait ran out with no key: the next idle step reminds the operator.
    f.app().idle();
    ASSERT_TRUE(f.app().hasPendingEvents());
    tv::TEvent reminder;
    f.app().getEvent(reminder);
    EXPECT_EQ(reminder.what, tv::evCommand);
    EXPECT_EQ(reminder.message.command, cmPrinterNotReady);
}

using Screen = tv::THeadlessScreen;
using namespace std::chrono_literals;

bool ReminderShown(const Screen& s) { return s.findText("Printer not ready!!"); }

// The waits of a person who reads the screen and types nothing: from now on each wait for
// input brings no key (an empty event), and `done` is asked at each, until it holds; then
// `then` runs (it pushes what comes next). A test that `done` never satisfies within
// `deadline` fails, and the run ends.
struct QuietWaits {
    std::function<bool(Screen&)> done;
    std::function<void(Screen&)> then;
    std::chrono::steady_clock::time_point end;

    void operator()(Screen& s) const {
        if (done(s)) {
            then(s);
            return;
        }
        if (std::chrono::steady_clock::now() >= end) {
            ADD_FAILURE() << "the screen never came to what the test waits for:\n" << s.dump();
            s.pushEvent(tv::TEvent::command(tv::cmQuit));
            return;
        }
        s.pushEvent(tv::TEvent{});
        s.pushCheck(*this);
    }
};

void WaitQuietly(Screen& s, std::function<bool(Screen&)> done, std::function<void(Screen&)> then,
                 std::chrono::milliseconds deadline = 10s) {
    s.pushCheck(QuietWaits{std::move(done), std::move(then), std::chrono::steady_clock::now() + deadline});
}

// `turns` waits without a key, each of which must satisfy `holds`.
std::function<bool(Screen&)> ForTurns(int turns, std::function<bool(Screen&)> holds) {
    auto left = std::make_shared<int>(turns);
    return [left, holds = std::move(holds)](Screen& s) {
        EXPECT_TRUE(holds(s)) << s.dump();
        return --*left <= 0;
    };
}

void Quit(Screen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); }

// Once closed, the box stays away for the quiet time while the printer stays off line; the
// menu bar tells the state meanwhile, the box comes back after it, and the waiting line
// prints once the printer is back, with the notice gone.
TEST_F(ShellIdle, AClosedReminderStaysAwayForTheQuietTimeWhileTheMenuBarTellsTheState) {
    PrintingOn();
    PrinterOffLine();
    f.state.printQueue.QueueLine("ticket line");
    constexpr auto kQuiet = 300ms;
    f.app().SetReminderQuietForTesting(static_cast<int>(kQuiet.count()));
    std::chrono::steady_clock::time_point closed;
    WaitQuietly(f.screen, ReminderShown, [&](Screen& s) {
        closed = std::chrono::steady_clock::now();
        s.pushKey(tv::kbEnter);
        WaitQuietly(
            s,
            [&](Screen& s) {
                EXPECT_TRUE(!ReminderShown(s) || std::chrono::steady_clock::now() - closed >= kQuiet)
                    << "back before the quiet time:\n"
                    << s.dump();
                return ReminderShown(s);
            },
            [&](Screen& s) {
                EXPECT_NE(s.rowText(0).find("Printer not ready: 1 line waiting"), std::string::npos)
                    << s.dump();
                EXPECT_EQ(f.Printed(), "");
                PrinterBackOnLine();
                s.pushKey(tv::kbEnter);
                WaitQuietly(
                    s,
                    [&](Screen& s) {
                        return f.Printed() == "ticket line\r\n" &&
                               s.rowText(0).find("Printer") == std::string::npos;
                    },
                    Quit);
            });
    });
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

// A document queued while the fault lasts brings the reminder at once, however long the quiet
// time.
TEST_F(ShellIdle, ANewDocumentBringsTheReminderAtOnce) {
    PrintingOn();
    PrinterOffLine();
    f.state.printQueue.QueueLine("ticket line");
    f.app().SetReminderQuietForTesting(3600 * 1000);
    WaitQuietly(f.screen, ReminderShown, [&](Screen& s) {
        s.pushKey(tv::kbEnter);
        WaitQuietly(s, ForTurns(100, [](Screen& s) { return !ReminderShown(s); }), [&](Screen& s) {
            f.state.printQueue.QueueLine("receipt line");
            WaitQuietly(s, ReminderShown, [](Screen& s) {
                EXPECT_NE(s.rowText(0).find("Printer not ready: 2 lines waiting"), std::string::npos)
                    << s.dump();
                s.pushKey(tv::kbEnter);
                Quit(s);
            });
        });
    });
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

// The reminder never covers a dialog (its keys would go to the box) nor an open menu, and a
// menu opened when the reminder is due wins; each time the reminder comes once the operator
// is back at the desktop.
struct Engagement {
    const char* name;
    std::function<void(Screen&)> open;    // pushes the keys that engage the operator
    std::function<bool(Screen&)> isOpen;  // what the screen shows meanwhile
};

class ShellReminder : public ShellIdle, public ::testing::WithParamInterface<Engagement> {};

TEST_P(ShellReminder, WaitsUntilTheOperatorIsBackAtTheDesktop) {
    PrintingOn();
    PrinterOffLine();
    f.state.printQueue.QueueLine("ticket line");
    const Engagement& engaged = GetParam();
    engaged.open(f.screen);
    WaitQuietly(f.screen, ForTurns(200, [&](Screen& s) { return engaged.isOpen(s) && !ReminderShown(s); }),
                [&](Screen& s) {
                    s.pushKey(tv::kbEsc);
                    WaitQuietly(s, ReminderShown, [&](Screen& s) {
                        EXPECT_FALSE(engaged.isOpen(s)) << s.dump();
                        s.pushKey(tv::kbEnter);
                        Quit(s);
                    });
                });
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Engagements, ShellReminder,
    ::testing::Values(Engagement{"ADialog", [](Screen& s) { s.pushEvent(tv::TEvent::command(cmAbout)); },
                                 [](Screen& s) { return s.findText("Version 2"); }},
                      // Alt-I is the first thing the loop reads: typed as the reminder falls due.
                      Engagement{"AMenu", [](Screen& s) { s.pushKey(tv::kbAltI); },
                                 [](Screen& s) { return s.findText("List All Items"); }}),
    [](const auto& info) { return std::string(info.param.name); });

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
