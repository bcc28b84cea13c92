// The command table of the application: which commands it takes, and what it leaves alone.
#include <optional>
#include <string>

#include "platform/tv/desktop.h"
#include "platform/tv/window.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;

// Command events go straight to the application's handleEvent, and the tests look at what becomes
// of the event, the screen and the state. A command that was carried out comes back as evNothing,
// while one the table does not hold keeps its contents. Dialogs take their keys from the screen's
// script, so checks and keys are pushed before handleEvent is called, and an empty script
// afterwards shows that they were used.
tv::TEvent Command(std::uint16_t number) { return tv::TEvent::command(number); }

TEST(ShellCommandTable, ACommandItDoesNotHoldPassesUntouched) {
    AppFixture f;
    // Its address serves as a marker: the event must come back with the same pointer.
    int info = 0;
    tv::TEvent event = tv::TEvent::command(kNoCommand, &info);
    f.app().handleEvent(event);
    EXPECT_EQ(event.what, tv::evCommand);
    EXPECT_EQ(event.message.command, kNoCommand);
    EXPECT_EQ(event.message.infoPtr, &info);
    // Nothing ran: no dialog asked the script for a key.
    EXPECT_EQ(f.screen.flushCount(), 0);
}

TEST(ShellCommandTable, AboutOpensTheAboutBoxAndIsCleared) {
    AppFixture f;
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Version 2")) << s.dump(); });
    // Closes the box; without a key in the script the dialog would have nothing to end it.
    f.screen.pushKey(tv::kbEnter);
    tv::TEvent event = Command(cmAbout);
    f.app().handleEvent(event);
    EXPECT_EQ(event.what, tv::evNothing);
    EXPECT_TRUE(f.screen.scriptEmpty());
}

TEST(ShellCommandTable, PrinterNotReadyShowsItsMessage) {
    AppFixture f;
    f.screen.pushCheck(
        [](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Printer not ready!!")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    tv::TEvent event = Command(cmPrinterNotReady);
    f.app().handleEvent(event);
    EXPECT_EQ(event.what, tv::evNothing);
    EXPECT_TRUE(f.screen.scriptEmpty());
}

TEST(ShellCommandTable, ColoursOpensTheColourDialog) {
    AppFixture f;
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Desktop")) << s.dump();
        EXPECT_TRUE(s.findText("Dialogs")) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    tv::TEvent event = Command(cmColours);
    f.app().handleEvent(event);
    EXPECT_EQ(event.what, tv::evNothing);
    EXPECT_TRUE(f.screen.scriptEmpty());
}

TEST(ShellCommandTable, ExitSavesAndEndsTheProgram) {
    AppFixture f;
    // Starts at a value other than the expected 0, so an exit that never happens fails the test.
    int exitCode = -1;
    // Stands in for the real exit, so the test goes on and can look for the saved file.
    f.app().SetExitForTesting([&](int code) { exitCode = code; });
    tv::TEvent event = Command(cmExit);
    f.app().handleEvent(event);
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(f.ReadFile("KESBO.CFG").has_value());
}

// Edit and Check run the same operation; the table says which of the two it is. Whatever the
// operation then asks, Esc cancels it.
TEST(ShellCommandTable, EditAndCheckSetTheModeBeforeTheLookUp) {
    struct Case {
        std::uint16_t command;
        bool editMode;
    };
    for (const Case c : {Case{cmEditItem, true}, Case{cmCheckItem, false}}) {
        SCOPED_TRACE(c.command);
        AppFixture f;
        // Starts in the opposite mode, so the command itself has to change it: for cmEditItem the
        // state begins as false and must become true.
        f.state.EditMode = !c.editMode;
        // The mode as the look-up's first dialog sees it.
        std::optional<bool> seen;
        f.screen.pushCheck([&](tv::THeadlessScreen&) { seen = f.state.EditMode; });
        // Keys left over do no harm, as this test does not require an empty script.
        for (int i = 0; i < 4; ++i) f.screen.pushKey(tv::kbEsc);
        tv::TEvent event = Command(c.command);
        f.app().handleEvent(event);
        EXPECT_EQ(seen.value_or(f.state.EditMode), c.editMode);
        EXPECT_EQ(event.what, tv::evNothing);
    }
}

TEST(ShellCommandTable, TileAndCascadeArrangeTheWindowsOverTheWholeDesktop) {
    AppFixture f;
    tv::TDeskTop& desk = *f.app().deskTop;
    for (int i = 0; i < 2; ++i) {
        // Both windows start on the same rectangle, 25 columns by 7 rows, and are marked tileable
        // so that the arranging commands include them.
        auto* w = desk.make<tv::TWindow>(tv::TRect(5, 5, 30, 12), "Window", i + 1);
        w->options |= tv::ofTileable;
    }
    const tv::TRect area = desk.getExtent();

    tv::TEvent tile = Command(tv::cmTile);
    f.app().handleEvent(tile);
    EXPECT_EQ(tile.what, tv::evNothing);
    std::vector<tv::TView*> windows = desk.windows();
    ASSERT_EQ(windows.size(), 2u);
    tv::TRect covered = windows[0]->getBounds();
    // The union is the smallest rectangle round both windows. Its being equal to the desktop shows
    // that they reach all four edges, not that there is no gap between them.
    covered.unite(windows[1]->getBounds());
    EXPECT_EQ(covered, area);

    tv::TEvent cascade = Command(tv::cmCascade);
    f.app().handleEvent(cascade);
    EXPECT_EQ(cascade.what, tv::evNothing);
    for (tv::TView* w : desk.windows()) {
        tv::TRect inside = w->getBounds();
        // Cutting a rectangle to the desktop leaves it unchanged just when it lies wholly inside.
        inside.intersect(area);
        EXPECT_EQ(inside, w->getBounds());
    }
    EXPECT_NE(desk.windows()[0]->getBounds(), desk.windows()[1]->getBounds());
}

TEST(ShellCommandTable, TileWithNoWindowChangesNothing) {
    AppFixture f;
    // Flushed before each dump, so that two fully drawn screens are compared.
    f.app().flushScreen();
    const std::string before = f.screen.dump();
    f.app().TileWindows();
    f.app().CascadeWindows();
    f.app().flushScreen();
    EXPECT_EQ(f.screen.dump(), before);
}

}  // namespace
