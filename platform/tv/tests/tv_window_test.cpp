// Windows on the desktop: frame, numbers, moving and resizing by mouse and keys, zoom, close,
// tile and cascade; scroll bars and the scroller.
#include <gtest/gtest.h>

#include "platform/tv/frame.h"
#include "platform/tv/scroll_bar.h"
#include "platform/tv/scroller.h"
#include "platform/tv/tests/tv_test_support.h"

namespace tv {
namespace {

using test::TestProgram;

// The declaration order matters: app is built on screen and win is made on app's desktop, so
// screen has to come first. The desktop starts at screen row 1, so desktop row 5 is screen row 6.
class TvWindow : public ::testing::Test {
protected:
    THeadlessScreen screen;
    TestProgram app{screen};
    // 30 x 10 at (10,5) of the desktop: screen columns 10-39, rows 6-15.
    TWindow* win = app.deskTop->make<TWindow>(TRect(10, 5, 40, 15), "Items", 3);

    // Queues cmQuit behind whatever the test has scripted so far, so the run ends once that script
    // is used up. Call it after the pushes. A test can call it again to run a second script on the
    // same program.
    void play() {
        screen.pushEvent(TEvent::command(cmQuit));
        app.run();
    }
};

TEST_F(TvWindow, FrameShowsTitleNumberAndIconsWhileActive) {
    screen.pushCheck([](THeadlessScreen& s) {
        // Reads the window's whole top row, so index 0 in top is screen column 10 and the offsets
        // below are relative to the window.
        const std::string top = s.text(10, 6, 30);
        // The cast is needed because char may be signed, and 0xC9 would then compare as a negative
        // number.
        EXPECT_EQ(static_cast<std::uint8_t>(top[0]), 0xC9);
        EXPECT_EQ(top.substr(2, 3), "[\xFE]");
        EXPECT_NE(top.find(" Items "), std::string::npos);
        EXPECT_EQ(top.substr(25, 3), "[\x18]");
        EXPECT_EQ(top[23], '3');
        // Centred: " Items " is 7 wide in 30.
        EXPECT_EQ(top.find(" Items "), 11u);
    });
    screen.pushEvent(TEvent::command(cmQuit));
    app.run();
}

// The second window is made later and becomes the active one, so win turns passive without any
// event being sent. The new window's row 0 on the desktop is row 1 on the screen.
TEST_F(TvWindow, PassiveFrameIsSingleLineWithoutIcons) {
    app.deskTop->make<TWindow>(TRect(50, 0, 70, 8), "Other", 4);
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_EQ(s.charAt(10, 6), 0xDA);
        EXPECT_EQ(s.text(12, 6, 3), "\xC4\xC4\xC4");
        EXPECT_EQ(s.charAt(50, 1), 0xC9);
    });
    play();
}

// The mouse goes from (20,6) to (30,9), an offset of (10,3), which takes the corner from (10,5) to
// (20,8). The stop at (25,8) shows that offsets count from the start of the drag. Added up step by
// step, they would carry the window further.
TEST_F(TvWindow, DraggingTheTitleBarMovesTheWindow) {
    screen.pushMouse(evMouseDown, {20, 6});
    screen.pushMouse(evMouseMove, {25, 8});
    screen.pushMouse(evMouseMove, {30, 9});
    screen.pushMouse(evMouseUp, {30, 9});
    play();
    EXPECT_EQ(win->getBounds(), TRect(20, 8, 50, 18));
}

TEST_F(TvWindow, DraggingStopsAtTheTopOfTheDesktop) {
    screen.pushMouse(evMouseDown, {20, 6});
    // The offset is -6 rows, which would put the window at row 5 - 6 = -1. The limit holds it at
    // 0.
    screen.pushMouse(evMouseMove, {20, 0});  // over the menu row
    screen.pushMouse(evMouseUp, {20, 0});
    play();
    EXPECT_EQ(win->origin.y, 0);
}

TEST_F(TvWindow, DraggingTheCornerResizesWithinTheLimits) {
    // The grip is the last cell of the frame, column 10 + 30 - 1 = 39 and row 6 + 10 - 1 = 15.
    // Moving it by (5,2) makes the window 35 x 12, with its corner at (44,17), where the next drag
    // starts.
    screen.pushMouse(evMouseDown, {39, 15});
    screen.pushMouse(evMouseMove, {44, 17});
    screen.pushMouse(evMouseUp, {44, 17});
    // Far too small: the minimum size holds.
    screen.pushMouse(evMouseDown, {44, 17});
    screen.pushMouse(evMouseMove, {0, 0});
    screen.pushMouse(evMouseUp, {0, 0});
    // Checked in the middle of the script, because the next drag changes the size again. At 16 x 6
    // the corner lies at column 10 + 16 - 1 = 25 and row 6 + 6 - 1 = 11, and the last drag adds
    // (5,2) to give 21 x 8.
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(win->size, (TPoint{16, 6})); });
    screen.pushMouse(evMouseDown, {25, 11});  // the new corner
    screen.pushMouse(evMouseMove, {30, 13});
    screen.pushMouse(evMouseUp, {30, 13});
    play();
    EXPECT_EQ(win->size, (TPoint{21, 8}));
}

TEST_F(TvWindow, KeyboardMoveAndResizeModeEndsWithEnterAndEscRestores) {
    const struct {
        const char* what;
        std::vector<TEvent> keys;
        TRect expected;
    } cases[] = {
        {"arrows move",
         {TEvent::key(kbRight), TEvent::key(kbRight), TEvent::key(kbDown), TEvent::key(kbEnter)},
         TRect(12, 6, 42, 16)},
        {"shift+arrows resize",
         {TEvent::key(kbShiftRight), TEvent::key(kbShiftDown), TEvent::key(kbShiftDown),
          TEvent::key(kbEnter)},
         TRect(10, 5, 41, 17)},
        {"shift as a modifier",
         {TEvent::key(kbLeft, kbShiftMod), TEvent::key(kbEnter)},
         TRect(10, 5, 39, 15)},
        {"esc puts it back",
         {TEvent::key(kbRight), TEvent::key(kbShiftDown), TEvent::key(kbEsc)},
         TRect(10, 5, 40, 15)},
    };
    for (const auto& c : cases) {
        // Puts the window back, since the cases share it. Each key list has to end the mode with
        // Enter or Esc: the drag loop skips events that are not keys or mouse presses, so it would
        // swallow the cmQuit that play() adds.
        win->locate(TRect(10, 5, 40, 15));
        screen.pushEvent(TEvent::command(cmResize));
        for (const TEvent& k : c.keys) screen.pushEvent(k);
        play();
        EXPECT_EQ(win->getBounds(), c.expected) << c.what;
    }
}

TEST_F(TvWindow, ZoomTogglesToTheWholeDesktopAndBack) {
    screen.pushEvent(TEvent::command(cmZoom));
    // The check runs between the command and the click, while the window is still zoomed. Its icon
    // takes three cells from column 80 - 5 = 75, just as it starts at 30 - 5 = 25 in the small
    // window, so the middle is column 76.
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(win->getBounds(), app.deskTop->getExtent());
        EXPECT_EQ(s.charAt(76, 1), 0x12) << "the zoom icon shows the way back";
    });
    screen.pushClick({76, 1});  // the zoom icon of the zoomed window
    play();
    EXPECT_EQ(win->getBounds(), TRect(10, 5, 40, 15));
}

TEST_F(TvWindow, CloseIconClosesTheWindow) {
    // The flag lives outside the window, because the window itself can't be asked once it has been
    // destroyed.
    bool gone = false;
    struct Watched : TWindow {
        Watched(bool* g) : TWindow(TRect(0, 0, 20, 8), "W", 5), gone(g) {}
        ~Watched() override { *gone = true; }
        bool* gone;
    };
    auto* w = app.deskTop->make<Watched>(&gone);
    // This window sits at the desktop's top-left corner, so its close icon covers columns 2 to 4
    // of screen row 1.
    screen.pushClick({3, 1});
    screen.pushCheck([&](THeadlessScreen&) {
        EXPECT_TRUE(gone);
        EXPECT_EQ(app.deskTop->current, win);
    });
    play();
    (void)w;
}

// The handler goes on using its own object after close(), even while a dialog runs a nested event
// loop. So the window may be destroyed only after the handler has returned, not from within the
// dialog's loop.
TEST_F(TvWindow, AWindowThatClosesItselfCanStillRunADialogInTheSameHandler) {
    struct SelfClosing : TWindow {
        SelfClosing(bool* g, bool* a) : TWindow(TRect(0, 0, 20, 8), "W", 5), gone(g), alive(a) {}
        ~SelfClosing() override { *gone = true; }
        void handleEvent(TEvent& e) override {
            if (e.what == evKeyDown && e.keyDown.keyCode == kbF8) {
                clearEvent(e);
                close();
                TDialog d(TRect(0, 0, 20, 6), "After");
                // The nested loop takes the Esc that the test queued behind F8. The flag is read
                // right after it, when a window destroyed too early would already have set it.
                const bool cancelled = TProgram::application->deskTop->execView(&d) == cmCancel;
                *alive = cancelled && !*gone;
                title = "still here";  // touches the window after its close
                return;
            }
            TWindow::handleEvent(e);
        }
        bool* gone;
        bool* alive;
    };
    bool gone = false;
    bool alive = false;
    app.deskTop->make<SelfClosing>(&gone, &alive);
    screen.pushKey(kbF8);
    screen.pushKey(kbEsc);  // ends the dialog
    // The other half of the rule: the window does go away once its handler is done, before the
    // program quits.
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_TRUE(gone); });
    play();
    EXPECT_TRUE(alive);
}

TEST_F(TvWindow, AWindowThatRefusesToCloseStays) {
    struct Stubborn : TWindow {
        Stubborn() : TWindow(TRect(0, 0, 20, 8), "W", 5) {}
        // Refuses cmClose alone, so other commands, such as the cmQuit from play(), still get a
        // yes.
        bool valid(std::uint16_t c) override { return c != cmClose; }
    };
    auto* w = app.deskTop->make<Stubborn>();
    screen.pushEvent(TEvent::command(cmClose));
    play();
    EXPECT_EQ(app.deskTop->current, w);
}

TEST_F(TvWindow, NextAndPrevCycleTheWindows) {
    auto* w4 = app.deskTop->make<TWindow>(TRect(0, 0, 20, 8), "Four", 4);
    auto* w5 = app.deskTop->make<TWindow>(TRect(5, 5, 25, 13), "Five", 5);
    EXPECT_EQ(app.deskTop->current, w5);
    std::vector<TView*> seen;
    for (int i = 0; i < 3; ++i) {
        // From w5, the front window, the first step wraps round to win at the back, then w4 and w5
        // follow. The single cmPrev steps back from w5 to w4.
        screen.pushEvent(TEvent::command(cmNext));
        screen.pushCheck([&](THeadlessScreen&) { seen.push_back(app.deskTop->current); });
    }
    screen.pushEvent(TEvent::command(cmPrev));
    screen.pushCheck([&](THeadlessScreen&) { seen.push_back(app.deskTop->current); });
    play();
    EXPECT_EQ(seen, (std::vector<TView*>{win, w4, w5, w4}));
    EXPECT_EQ(app.deskTop->first(), app.deskTop->background) << "the background stays at the back";
}

// Five windows need 3 columns and 2 rows. The first row's edges fall at 80 / 3 = 26 and 160 / 3 =
// 53, rounded down, and the two windows left share the second row at 40 cells each. The 23 rows
// split into 11 and 12.
TEST(TvTile, TileRectanglesShareTheAreaWithoutGapsOrOverlap) {
    const TRect area(0, 0, 80, 23);
    const struct {
        int count;
        std::vector<TRect> rects;
    } cases[] = {
        {1, {TRect(0, 0, 80, 23)}},
        {2, {TRect(0, 0, 40, 23), TRect(40, 0, 80, 23)}},
        {3, {TRect(0, 0, 40, 11), TRect(40, 0, 80, 11), TRect(0, 11, 80, 23)}},
        {4, {TRect(0, 0, 40, 11), TRect(40, 0, 80, 11), TRect(0, 11, 40, 23), TRect(40, 11, 80, 23)}},
        {5,
         {TRect(0, 0, 26, 11), TRect(26, 0, 53, 11), TRect(53, 0, 80, 11), TRect(0, 11, 40, 23),
          TRect(40, 11, 80, 23)}},
    };
    for (const auto& c : cases) {
        // A grid of ceil(sqrt(n)) columns; the last row shares its width among what is left.
        int cells = 0;
        for (int i = 0; i < c.count; ++i) {
            const TRect r = tileRect(area, i, c.count);
            cells += r.width() * r.height();
            EXPECT_EQ(r, c.rects[static_cast<std::size_t>(i)]) << c.count << " #" << i;
        }
        // Together with the exact rectangles above, a sum of 80 x 23 = 1840 cells confirms that
        // the whole area is covered.
        EXPECT_EQ(cells, 80 * 23) << c.count;
    }
}

TEST_F(TvWindow, TileAndCascadeArrangeOnlyTileableWindows) {
    auto* w4 = app.deskTop->make<TWindow>(TRect(0, 0, 20, 8), "Four", 4);
    auto* fixed = app.deskTop->make<TWindow>(TRect(3, 3, 23, 11), "Fixed", 5);
    // The cast narrows the result of ~, which is an int, back to the width of the flags.
    fixed->options &= static_cast<std::uint16_t>(~ofTileable);
    screen.pushEvent(TEvent::command(cmTile));
    screen.pushCheck([&](THeadlessScreen&) {
        // Front-most first: w4 (fixed is in front but not tileable), then win.
        EXPECT_EQ(w4->getBounds(), TRect(0, 0, 40, 23));
        EXPECT_EQ(win->getBounds(), TRect(40, 0, 80, 23));
        EXPECT_EQ(fixed->getBounds(), TRect(3, 3, 23, 11));
    });
    screen.pushEvent(TEvent::command(cmCascade));
    play();
    // The back-most keeps the whole area; each one in front is one cell further in.
    EXPECT_EQ(win->getBounds(), TRect(0, 0, 80, 23));
    EXPECT_EQ(w4->getBounds(), TRect(1, 1, 80, 23));
    EXPECT_EQ(fixed->getBounds(), TRect(3, 3, 23, 11));
}

// Both calls must cope with a count of zero. The desktop's background is a view too, but windows()
// does not count it.
TEST(TvTileNone, NothingHappensWithoutWindows) {
    THeadlessScreen screen;
    TestProgram app(screen);
    app.deskTop->tile(app.deskTop->getExtent());
    app.deskTop->cascade(app.deskTop->getExtent());
    EXPECT_EQ(app.deskTop->windows().size(), 0u);
}

TEST_F(TvWindow, WindowsFollowTheDesktopWhenTheScreenGrows) {
    // Two rows of the screen lie outside the desktop, so it grows from 80 x 23 to 160 x 46,
    // exactly double both ways, and the window's edges need no rounding.
    screen.pushResize(160, 48);
    play();
    EXPECT_EQ(app.deskTop->size, (TPoint{160, 46}));
    // In proportion: twice as wide, twice as high.
    EXPECT_EQ(win->getBounds(), TRect(20, 10, 80, 30));
}

// ---------------------------------------------------------------------------------------------
// Scroll bars and the scroller

class Rows : public TScroller {
public:
    using TScroller::TScroller;
    void draw() override {
        for (int y = 0; y < size.y; ++y) {
            const std::string t = "row " + std::to_string(delta.y + y);
            TDrawBuffer b(size.x);
            // Fills the whole row first, so the cells behind the text get the view's colour as
            // well.
            b.moveChar(0, ' ', mapColor(1), size.x);
            b.moveStr(0, t.substr(0, static_cast<std::size_t>(size.x)), mapColor(1));
            writeLine(0, y, size.x, 1, b);
        }
    }
};

class TvScroller : public TvWindow {
protected:
    // bar has to be declared before rows, because the scroller is given it as its vertical bar
    // when it is built. The nullptr means there is no horizontal one.
    TScrollBar* bar = win->standardScrollBar(sbVertical | sbHandleKeyboard);
    // Inside the frame: 28 x 8.
    Rows* rows = static_cast<Rows*>(win->insert(std::make_unique<Rows>(TRect(1, 1, 29, 9), nullptr, bar)));
};

TEST_F(TvScroller, LimitsKeepDeltaBetweenZeroAndLimitLessSize) {
    rows->setLimit(0, 500);
    // The largest offset is 500 - 8 = 492, which puts the last row at the bottom of the view. A
    // page is 8 - 1 = 7 rows, so one row stays in sight.
    EXPECT_EQ(bar->maxVal, 492);
    EXPECT_EQ(bar->pgStep, 7);
    const struct {
        int to;
        int expected;
    } cases[] = {{10, 10}, {-5, 0}, {492, 492}, {10000, 492}};
    for (const auto& c : cases) {
        rows->scrollTo(0, c.to);
        EXPECT_EQ(rows->delta.y, c.expected) << c.to;
        EXPECT_EQ(bar->value, c.expected) << c.to;
    }
    // The last case left the offset at 492, so this also shows that a smaller limit pulls an
    // existing offset back.
    rows->setLimit(0, 3);  // fewer rows than the view: nothing to scroll
    EXPECT_EQ(rows->delta.y, 0);
    EXPECT_EQ(bar->maxVal, 0);
}

TEST_F(TvScroller, ArrowAndPageKeysScrollByOneRowAndByAViewLessOneRow) {
    rows->setLimit(0, 500);
    // The cases build on one another: PgDn goes from 2 to 2 + 7 = 9, and the second PgUp from 1
    // stops at 0 instead of -6.
    const struct {
        TKey key;
        int expected;
    } cases[] = {{kbDown, 1}, {kbDown, 2},       {kbPgDn, 9},     {kbUp, 8},    {kbPgUp, 1},
                 {kbPgUp, 0}, {kbCtrlPgDn, 492}, {kbCtrlPgUp, 0}, {kbEnd, 492}, {kbHome, 0}};
    std::vector<int> seen;
    for (const auto& c : cases) {
        screen.pushKey(c.key);
        screen.pushCheck([&](THeadlessScreen&) { seen.push_back(rows->delta.y); });
    }
    play();
    std::vector<int> expected;
    for (const auto& c : cases) expected.push_back(c.expected);
    EXPECT_EQ(seen, expected);
}

TEST_F(TvScroller, ScrollBarArrowsPageAreasAndWheelByMouse) {
    rows->setLimit(0, 100);
    // The bar is at screen column 39, rows 7-14: up arrow row 7, down arrow row 14.
    screen.pushClick({39, 14});
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(rows->delta.y, 1);
        EXPECT_EQ(s.text(11, 7, 5), "row 1");
    });
    // One page on from 1 gives 8. The up arrow then takes one row back, to 7, and the wheel,
    // turned over the rows and not over the bar, adds three to reach 10.
    screen.pushClick({39, 13});  // page area below the thumb
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(rows->delta.y, 8); });
    screen.pushClick({39, 7});
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(rows->delta.y, 7); });
    screen.pushWheel({20, 10}, mwDown);
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(rows->delta.y, 10); });
    play();
}

TEST_F(TvScroller, DraggingTheThumbScrollsInProportion) {
    rows->setLimit(0, 106);                  // max 98: the 5 free cells of the track stand for 0..98
    screen.pushMouse(evMouseDown, {39, 8});  // the thumb at the top of the track
    // Five rows down is the full way: the track has 6 cells, rows 8 to 13, and the thumb fills one
    // of them.
    screen.pushMouse(evMouseMove, {39, 13});
    screen.pushMouse(evMouseUp, {39, 13});
    play();
    EXPECT_EQ(rows->delta.y, 98);
    EXPECT_EQ(bar->thumbPos(), 5);
}

TEST_F(TvScroller, ScrollBarDrawsArrowsTrackAndThumb) {
    rows->setLimit(0, 100);
    // At value 0 the thumb lies in the first track cell, row 8, so row 9 shows the bare track.
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_EQ(s.charAt(39, 7), 0x1E);
        EXPECT_EQ(s.charAt(39, 8), 0xFE);
        EXPECT_EQ(s.charAt(39, 9), 0xB1);
        EXPECT_EQ(s.charAt(39, 14), 0x1F);
        EXPECT_EQ(s.attrAt(39, 9), defaultAppPalette().at(apBlueWindow + 3));
    });
    play();
}

}  // namespace
}  // namespace tv
