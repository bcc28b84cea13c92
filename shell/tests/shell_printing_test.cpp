// The lines still to print: Exit asks before it drops them, and Cancel Printing in the first
// menu drops them once the operator has agreed, saying how many they were.
#include <string>

#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using Screen = tv::THeadlessScreen;

class ShellPrinting : public ::testing::Test {
protected:
    // Printing on, the printer off line (its directory is missing), and `lines` lines waiting.
    void LinesWaiting(int lines) {
        f.state.settings.config.UsePrinter = 0;
        f.printerPath = f.dir.file("spool/printer.txt");
        for (int n = 1; n <= lines; ++n) f.state.printQueue.QueueLine("line " + std::to_string(n));
        f.app().SetExitForTesting([this](int code) {
            exitCodes += std::to_string(code);
            f.screen.pushEvent(tv::TEvent::command(tv::cmQuit));
        });
    }
    void Expect(const char* text) {
        f.screen.pushCheck([text](Screen& s) { EXPECT_TRUE(s.findText(text)) << text << '\n' << s.dump(); });
    }

    AppFixture f;
    std::string exitCodes;  // one digit per end of the program
};

TEST_F(ShellPrinting, ExitWithLinesToPrintAsksFirstAndNoKeepsThem) {
    LinesWaiting(3);
    f.screen.pushKey(tv::kbAltX);
    Expect("3 lines still to print. Exit anyway?");
    f.screen.pushKey(tv::kbEnter);  // No has the focus
    f.screen.pushCheck([&](Screen& s) {
        EXPECT_FALSE(s.findText("Exit anyway?")) << s.dump();
        EXPECT_EQ(exitCodes, "");
        EXPECT_EQ(f.state.printQueue.WaitingCount(), 3u);
    });
    f.screen.pushKey(tv::kbAltX);
    Expect("3 lines still to print. Exit anyway?");
    f.screen.pushKey(tv::kbEsc);
    f.screen.pushKey(tv::kbAltX);
    Expect("3 lines still to print. Exit anyway?");
    f.screen.pushKey('y');
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_EQ(exitCodes, "0");
    EXPECT_TRUE(f.ReadFile("KESBO.CFG").has_value());
}

// Nothing to lose: with nothing waiting, or with printing switched off (nothing was going to be
// printed this run), Exit ends the program at once, as it always did.
TEST_F(ShellPrinting, ExitAsksNothingWhenNothingWouldBeLost) {
    for (const int usePrinter : {0, 1}) {
        SCOPED_TRACE(usePrinter);
        AppFixture g;
        g.state.settings.config.UsePrinter = static_cast<std::int16_t>(usePrinter);
        if (usePrinter == 1) g.state.printQueue.QueueLine("kept for a later run with printing on");
        int code = -1;
        g.app().SetExitForTesting([&](int c) { code = c; });
        g.app().putEvent(tv::TEvent::command(cmExit));
        g.screen.pushCheck([&](Screen& s) {
            EXPECT_FALSE(s.findText("still to print")) << s.dump();
            s.pushEvent(tv::TEvent::command(tv::cmQuit));
        });
        g.app().run();
        EXPECT_EQ(code, 0);
    }
}

TEST_F(ShellPrinting, CancelPrintingDropsTheLinesOnlyOnYesAndSaysHowMany) {
    LinesWaiting(5);
    f.screen.pushEvent(tv::TEvent::command(cmCancelPrinting));
    Expect("5 lines still to print. Cancel them?");
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([&](Screen& s) {
        EXPECT_FALSE(s.findText("Cancel them?")) << s.dump();
        EXPECT_EQ(f.state.printQueue.WaitingCount(), 5u);
    });
    f.screen.pushEvent(tv::TEvent::command(cmCancelPrinting));
    Expect("5 lines still to print. Cancel them?");
    f.screen.pushKey('y');
    Expect("Printing cancelled: 5 lines dropped.");
    f.screen.pushKey(tv::kbEnter);
    // Nothing is left to lose: Exit asks nothing.
    f.screen.pushKey(tv::kbAltX);
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_EQ(exitCodes, "0");
    EXPECT_FALSE(f.state.printQueue.Waiting());
    EXPECT_EQ(f.Printed(), "");
}

// The entry is chosen in the first menu by its hot letter; with nothing waiting it says so.
TEST_F(ShellPrinting, CancelPrintingIsInTheFirstMenuAndSaysWhenNothingWaits) {
    f.app().flushScreen();
    tv::TPoint title;
    ASSERT_TRUE(f.screen.findText("\x13", &title));
    f.screen.pushClick(title);
    Expect("Cancel Printing");
    f.screen.pushKey('n');
    Expect("No lines to print.");
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](Screen& s) {
        EXPECT_FALSE(s.findText("No lines to print.")) << s.dump();
        s.pushEvent(tv::TEvent::command(tv::cmQuit));
    });
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

}  // namespace
