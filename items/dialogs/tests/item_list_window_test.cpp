// The item list: each row's text and colour from the record files, and the window that scrolls,
// resizes and zooms over item numbers 0 to 499, drawn afresh from the files at every draw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "items/dialogs/item_list_window.h"
#include "platform/os/dos_path.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/frame.h"
#include "platform/tv/scroll_bar.h"
#include "platform/tv/tests/tv_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

using tv::THeadlessScreen;

// A fresh item file directory, named by its host path (a FilePath without a drive).
class DataDir {
public:
    // Runs before dir_ is destroyed, so that no directory contents remembered from this test are
    // used by a later one.
    ~DataDir() { os::ForgetDirectoryCache(); }
    const std::string& path() const { return dir_.path(); }
    // Creates a record file: "ITEM", "SOLD" or "REC" and the number.
    void Put(const std::string& kind, int number) const {
        // The content is the same for each kind, so the rows under test can differ only by which
        // files exist.
        testutil::WriteBytes(dir_ / (kind + std::to_string(number) + ".INF"), "x\r\n");
    }

private:
    testutil::TempDir dir_;
};

// ---------------------------------------------------------------------------------------------
// Rows

TEST(ItemListRow, StatusOfEveryCombinationOfTheThreeFilesFollowsThePrecedence) {
    // Covers all eight combinations: a SOLD file beats a REC file, which beats an ITEM file, and
    // the default text stands when none exists.
    struct Case {
        bool item, sold, reclaim;
        const char* text;
        std::uint8_t attr;
    };
    const std::vector<Case> cases = {
        {false, false, false, "No Item 7", 0x02},        {true, false, false, "Item 7 Still on Sale", 0x05},
        {false, false, true, "Item 7 Reclaimed!", 0x03}, {true, false, true, "Item 7 Reclaimed!", 0x03},
        {false, true, false, "Item 7 Sold!", 0x02},      {true, true, false, "Item 7 Sold!", 0x02},
        {false, true, true, "Item 7 Sold!", 0x02},       {true, true, true, "Item 7 Sold!", 0x02},
    };
    for (const Case& c : cases) {
        // Several cases share a text, so the trace also names the files that were present.
        SCOPED_TRACE(std::string(c.text) + (c.item ? " item" : "") + (c.sold ? " sold" : "") +
                     (c.reclaim ? " reclaim" : ""));
        // A new directory for each case; files left from the one before would change the status.
        DataDir dir;
        if (c.item) dir.Put("ITEM", 7);
        if (c.sold) dir.Put("SOLD", 7);
        if (c.reclaim) dir.Put("REC", 7);
        const ItemListRow row = ItemListRowOf(dir.path(), 7);
        EXPECT_EQ(row.text, c.text);
        EXPECT_EQ(row.attr, c.attr);
    }
}

// The numbers are chosen to share digits: ITEM12 must not count for item 1, nor SOLD120 for item
// 12.
TEST(ItemListRow, NumbersArePlainDecimalAndOtherNumbersFilesDoNotCount) {
    DataDir dir;
    dir.Put("ITEM", 12);
    dir.Put("SOLD", 120);
    EXPECT_EQ(ItemListRowOf(dir.path(), 0).text, "No Item 0");
    EXPECT_EQ(ItemListRowOf(dir.path(), 1).text, "No Item 1");
    EXPECT_EQ(ItemListRowOf(dir.path(), 12).text, "Item 12 Still on Sale");
    EXPECT_EQ(ItemListRowOf(dir.path(), 120).text, "Item 120 Sold!");
    EXPECT_EQ(ItemListRowOf(dir.path(), 499).text, "No Item 499");
}

// A directory that can't be read is no error here; its items simply count as absent.
TEST(ItemListRow, AMissingDirectoryListsNoItems) {
    EXPECT_EQ(ItemListRowOf("/nonexistent/kesbo-data", 3).text, "No Item 3");
}

// ---------------------------------------------------------------------------------------------
// The window on a headless screen (desktop from screen row 1). A window opened at its place
// has its interior at screen columns 3 to 40, rows 4 to 8, and its scroll bar in column 41.

constexpr int kLeft = 3;
// The desktop starts at row 1, the window at row 2 within it, and the frame takes one more: 1 + 2
// + 1 = 4.
constexpr int kTop = 4;
constexpr int kWidth = 38;

// Text read back from the screen has the full width asked for, so the expected text needs its
// trailing blanks.
std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// The members are in order of dependence: filePath is taken from dir, and app is built on screen.
// They are destroyed in reverse, so the windows go before the directory they read.
class ItemListWindow : public testing::Test {
protected:
    // The desktop takes ownership; the returned pointer is for looking at the window while it
    // stays inserted.
    TItemListWindow* Open(int number = 1) {
        return static_cast<TItemListWindow*>(app.deskTop->insert(std::make_unique<TItemListWindow>(
            ItemListWindowBounds(), std::string(kItemListTitle), number, filePath)));
    }
    // Call it last, once the script is complete. The quit command ends app.run(), and the empty
    // script proves that no queued check was skipped.
    void Play() {
        screen.pushEvent(tv::TEvent::command(tv::cmQuit));
        app.run();
        EXPECT_TRUE(screen.scriptEmpty());
    }
    // The rows the interior shows from screen row `top`, each as wide as the interior.
    static std::vector<std::string> Rows(const THeadlessScreen& s, int left, int top, int width, int count) {
        std::vector<std::string> rows;
        for (int y = 0; y < count; ++y) rows.push_back(s.text(left, top + y, width));
        return rows;
    }
    // The rows of a directory without files, from item `first` on: Expected(5, 5, 38) is items 5
    // to 9.
    static std::vector<std::string> Expected(int first, int count, int width) {
        std::vector<std::string> rows;
        for (int n = first; n < first + count; ++n)
            rows.push_back(Padded("No Item " + std::to_string(n), width));
        return rows;
    }

    DataDir dir;
    std::string filePath = dir.path();
    THeadlessScreen screen{80, 25};
    tv::test::TestProgram app{screen};
};

// The window is 40 by 7, so its frame leaves 38 columns and 5 rows. With 500 items the first row
// can go no further than 500 - 5 = 495, and a page is 5 - 1 = 4.
TEST_F(ItemListWindow, OpensAtItsPlaceWithTitleNumberBarAndInterior) {
    TItemListWindow* w = Open(3);
    EXPECT_EQ(w->getBounds(), tv::TRect(2, 2, 42, 9));
    EXPECT_EQ(w->title, " Item List Window ");
    EXPECT_EQ(w->number, 3);
    EXPECT_NE(w->options & tv::ofTileable, 0);
    EXPECT_EQ(w->flags, tv::wfMove | tv::wfGrow | tv::wfClose | tv::wfZoom);
    EXPECT_TRUE(w->getState(tv::sfShadow));
    ASSERT_NE(w->scrollBar, nullptr);
    EXPECT_EQ(w->scrollBar->getBounds(), tv::TRect(39, 1, 40, 6));
    EXPECT_TRUE(w->scrollBar->handleKeyboard);
    ASSERT_NE(w->list, nullptr);
    EXPECT_EQ(w->list->getBounds(), tv::TRect(1, 1, 39, 6));
    EXPECT_EQ(w->list->limit, (tv::TPoint{128, 500}));
    EXPECT_EQ(w->list->hScrollBar, nullptr);
    EXPECT_EQ(w->list->vScrollBar, w->scrollBar);
    EXPECT_EQ(w->scrollBar->maxVal, 495);
    EXPECT_EQ(w->scrollBar->pgStep, 4);
    // The list has the focus, so the keys reach it (and its bar).
    EXPECT_EQ(w->current, w->list);
}

// The colour of the text ends with the text: "No Item 0" has 9 characters, so columns 0 to 8 are
// 0x02 and the blanks from column 9 on are 0x04.
TEST_F(ItemListWindow, AFreshDirectoryListsNoItemZeroToFourInGreenOnBlack) {
    Open();
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_EQ(Rows(s, kLeft, kTop, kWidth, 5), Expected(0, 5, kWidth)) << s.dump();
        for (int y = 0; y < 5; ++y) {
            const int len = static_cast<int>(("No Item " + std::to_string(y)).size());
            for (int x = 0; x < kWidth; ++x) {
                EXPECT_EQ(s.attrAt(kLeft + x, kTop + y), x < len ? 0x02 : 0x04)
                    << "row " << y << " column " << x;
            }
        }
        EXPECT_TRUE(s.findText(" Item List Window ")) << s.dump();
    });
    Play();
}

// Items 2 and 4 have two files each, which puts the precedence on the screen as well as in
// ItemListRowOf.
TEST_F(ItemListWindow, RowsShowEachStatusInItsFixedColour) {
    dir.Put("ITEM", 1);
    dir.Put("ITEM", 2);
    dir.Put("SOLD", 2);
    dir.Put("REC", 3);
    dir.Put("SOLD", 4);
    dir.Put("REC", 4);
    Open();
    // Other colours of the program leave the rows alone.
    tv::TPalette allWhiteOnBlue = app.appPalette();
    // Palette entries count from 1, so the loop includes size() itself. Each entry becomes a
    // colour that no row uses, and a row that took its colour from the palette would show it.
    for (std::size_t i = 1; i <= allWhiteOnBlue.size(); ++i) allWhiteOnBlue.set(i, 0x1F);
    app.setAppPalette(allWhiteOnBlue);
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_EQ(
            Rows(s, kLeft, kTop, kWidth, 5),
            (std::vector<std::string>{Padded("No Item 0", kWidth), Padded("Item 1 Still on Sale", kWidth),
                                      Padded("Item 2 Sold!", kWidth), Padded("Item 3 Reclaimed!", kWidth),
                                      Padded("Item 4 Sold!", kWidth)}));
        EXPECT_EQ(s.attrAt(kLeft, kTop), 0x02);
        EXPECT_EQ(s.attrAt(kLeft, kTop + 1), 0x05);
        EXPECT_EQ(s.attrAt(kLeft, kTop + 2), 0x02);
        EXPECT_EQ(s.attrAt(kLeft, kTop + 3), 0x03);
        EXPECT_EQ(s.attrAt(kLeft, kTop + 4), 0x02);
        // The last column lies past the text, so it has the filler's colour and not the row's.
        EXPECT_EQ(s.attrAt(kLeft + kWidth - 1, kTop + 1), 0x04);
    });
    Play();
}

// The first row goes 0, 1, 5, then 495 at the end, where Down and Page Down change nothing. Page
// Up gives 491, and after the jump to the top Up stays at 0.
TEST_F(ItemListWindow, KeysScrollByRowsAndPagesAndStopAtItem499) {
    Open();
    screen.pushKey(tv::kbDown);
    screen.pushCheck(
        [](THeadlessScreen& s) { EXPECT_EQ(Rows(s, kLeft, kTop, kWidth, 5), Expected(1, 5, kWidth)); });
    // A page is the view's height less one row: the last row stays in sight as the first.
    screen.pushKey(tv::kbPgDn);
    screen.pushCheck(
        [](THeadlessScreen& s) { EXPECT_EQ(Rows(s, kLeft, kTop, kWidth, 5), Expected(5, 5, kWidth)); });
    screen.pushKey(tv::kbCtrlPgDn);
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_EQ(Rows(s, kLeft, kTop, kWidth, 5), Expected(495, 5, kWidth));
        EXPECT_FALSE(s.findText("No Item 500")) << s.dump();
    });
    screen.pushKey(tv::kbDown);
    screen.pushKey(tv::kbPgDn);
    screen.pushCheck(
        [](THeadlessScreen& s) { EXPECT_EQ(Rows(s, kLeft, kTop, kWidth, 5), Expected(495, 5, kWidth)); });
    screen.pushKey(tv::kbPgUp);
    screen.pushCheck(
        [](THeadlessScreen& s) { EXPECT_EQ(Rows(s, kLeft, kTop, kWidth, 5), Expected(491, 5, kWidth)); });
    screen.pushKey(tv::kbCtrlPgUp);
    screen.pushKey(tv::kbUp);
    screen.pushCheck(
        [](THeadlessScreen& s) { EXPECT_EQ(Rows(s, kLeft, kTop, kWidth, 5), Expected(0, 5, kWidth)); });
    Play();
}

// One wheel step is three rows and one click on an arrow is one, so the first row goes 0, 3, 4
// and, after two clicks up, 2.
TEST_F(ItemListWindow, TheWheelAndTheBarsArrowsScrollToo) {
    Open();
    screen.pushWheel({10, 5}, tv::mwDown);
    screen.pushCheck([](THeadlessScreen& s) { EXPECT_EQ(s.text(kLeft, kTop, 10), "No Item 3 "); });
    screen.pushClick({41, 8});  // the bar's down arrow
    screen.pushCheck([](THeadlessScreen& s) { EXPECT_EQ(s.text(kLeft, kTop, 10), "No Item 4 "); });
    screen.pushClick({41, 4});  // its up arrow
    screen.pushClick({41, 4});
    screen.pushCheck([](THeadlessScreen& s) { EXPECT_EQ(s.text(kLeft, kTop, 10), "No Item 2 "); });
    Play();
}

// The 100 Downs put item 100 first, far enough from the end for 21 rows to fit, so zooming need
// not move the list.
TEST_F(ItemListWindow, ZoomingShowsMoreRowsFromTheSameFirstRow) {
    TItemListWindow* w = Open();
    for (int i = 0; i < 100; ++i) screen.pushKey(tv::kbDown);
    screen.pushEvent(tv::TEvent::command(tv::cmZoom));
    // The whole desktop: the interior is 78 x 21 from screen column 1, row 2.
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_TRUE(w->zoomed());
        EXPECT_EQ(w->list->size, (tv::TPoint{78, 21}));
        EXPECT_EQ(Rows(s, 1, 2, 78, 21), Expected(100, 21, 78)) << s.dump();
        // The limits follow the new height: 500 - 21 = 479, and a page of 20.
        EXPECT_EQ(w->scrollBar->maxVal, 479);
        EXPECT_EQ(w->scrollBar->pgStep, 20);
    });
    // A second zoom command restores the old bounds, and the first row is still item 100.
    screen.pushEvent(tv::TEvent::command(tv::cmZoom));
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(w->getBounds(), ItemListWindowBounds());
        EXPECT_EQ(Rows(s, kLeft, kTop, kWidth, 5), Expected(100, 5, kWidth));
    });
    Play();
}

// The list stands at 495 before the zoom. With 21 rows it would run past item 499, so the first
// row is drawn back to 500 - 21 = 479.
TEST_F(ItemListWindow, ZoomingAtTheEndMovesUpSoTheLastRowIsItem499) {
    TItemListWindow* w = Open();
    screen.pushKey(tv::kbCtrlPgDn);
    screen.pushEvent(tv::TEvent::command(tv::cmZoom));
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(w->list->delta.y, 479);
        EXPECT_EQ(Rows(s, 1, 2, 78, 21), Expected(479, 21, 78)) << s.dump();
        EXPECT_FALSE(s.findText("No Item 500"));
    });
    Play();
}

// Grows the window by 10 columns and 5 rows. The interior grows from 38 by 5 to 48 by 10, and the
// bar's maximum falls to 500 - 10 = 490.
TEST_F(ItemListWindow, ResizingByTheCornerFollowsWithTheInteriorAndTheBar) {
    TItemListWindow* w = Open();
    // The mouse works in screen coordinates and the bounds in the desktop's, one row less: the
    // corner cell at desktop (41, 8) is screen (41, 9).
    screen.pushMouse(tv::evMouseDown, {41, 9});
    screen.pushMouse(tv::evMouseMove, {51, 14});
    screen.pushMouse(tv::evMouseUp, {51, 14});
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(w->getBounds(), tv::TRect(2, 2, 52, 14));
        EXPECT_EQ(w->list->getBounds(), tv::TRect(1, 1, 49, 11));
        EXPECT_EQ(w->scrollBar->getBounds(), tv::TRect(49, 1, 50, 11));
        EXPECT_EQ(Rows(s, kLeft, kTop, 48, 10), Expected(0, 10, 48)) << s.dump();
        EXPECT_EQ(w->scrollBar->maxVal, 490);
    });
    Play();
}

// The drag moves 10 columns and 5 rows, taking the origin from (2, 2) to (12, 7). The frame and
// the desktop's own row then put the first list cell at screen (13, 9).
TEST_F(ItemListWindow, MovingTheWindowKeepsItsRows) {
    TItemListWindow* w = Open();
    screen.pushKey(tv::kbDown);
    screen.pushMouse(tv::evMouseDown, {10, 3});  // the title bar
    screen.pushMouse(tv::evMouseMove, {20, 8});
    screen.pushMouse(tv::evMouseUp, {20, 8});
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(w->origin, (tv::TPoint{12, 7}));
        EXPECT_EQ(Rows(s, 13, 9, kWidth, 5), Expected(1, 5, kWidth)) << s.dump();
    });
    Play();
}

// The list is never told of a change; only drawing it again brings in the new files. The dialog
// serves to cover the rows and uncover them.
TEST_F(ItemListWindow, EveryDrawReadsTheFilesAsTheyAreNow) {
    Open();
    // Paints once without running the event loop, to record the state before any file changes.
    app.flushScreen();
    EXPECT_EQ(screen.text(kLeft, kTop + 2, 20), Padded("No Item 2", 20));

    // Files change while a dialog covers the list; once it has gone, the next paint shows them.
    tv::TDialog over(tv::TRect(0, 2, 40, 10), " Over ");
    // Runs inside execView below, when the dialog is already drawn, so the files change while the
    // list is hidden.
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_FALSE(s.findText("No Item")) << s.dump();
        dir.Put("ITEM", 2);
        dir.Put("SOLD", 3);
    });
    // Queued before execView, which would otherwise wait for a key to close the dialog.
    screen.pushKey(tv::kbEsc);
    app.deskTop->execView(&over);
    app.flushScreen();
    EXPECT_EQ(screen.text(kLeft, kTop + 2, 20), Padded("Item 2 Still on Sale", 20)) << screen.dump();
    EXPECT_EQ(screen.attrAt(kLeft, kTop + 2), 0x05);
    EXPECT_EQ(screen.text(kLeft, kTop + 3, 20), Padded("Item 3 Sold!", 20));

    // And again: the sale of item 2 shows the next time the row is drawn.
    dir.Put("SOLD", 2);
    screen.pushKey(tv::kbEsc);
    app.deskTop->execView(&over);
    app.flushScreen();
    EXPECT_EQ(screen.text(kLeft, kTop + 2, 20), Padded("Item 2 Sold!", 20)) << screen.dump();
    EXPECT_EQ(screen.attrAt(kLeft, kTop + 2), 0x02);
}

// Both windows read the same directory but keep their own scroll position: the first was paged to
// item 4, the second starts at 0.
TEST_F(ItemListWindow, TilingTwoWindowsGivesEachItsHalfAndItsOwnPosition) {
    TItemListWindow* first = Open(1);
    screen.pushKey(tv::kbPgDn);  // window 1 shows from item 4
    screen.pushCheck([&](THeadlessScreen&) {
        // Opened inside the check so that Page Down has already gone to the first window; opened
        // earlier, the second would be in front and take the key.
        TItemListWindow* second = Open(2);
        app.deskTop->tile(app.deskTop->getExtent());
        // Front-most first: window 2 on the left half, window 1 on the right.
        EXPECT_EQ(second->getBounds(), tv::TRect(0, 0, 40, 23));
        EXPECT_EQ(first->getBounds(), tv::TRect(40, 0, 80, 23));
    });
    screen.pushKey(tv::kbAltF10);
    screen.pushCheck([](THeadlessScreen& s) {
        // Each half is 40 by 23, so the frame leaves 38 by 21. The interiors start at screen
        // columns 1 and 41.
        EXPECT_EQ(Rows(s, 1, 2, 38, 21), Expected(0, 21, 38)) << s.dump();
        EXPECT_EQ(Rows(s, 41, 2, 38, 21), Expected(4, 21, 38)) << s.dump();
    });
    Play();
}

// A screen taller than the whole list: zoomed, the rows after item 499 stay blank.
TEST(ItemListTallScreen, RowsPastItem499AreBlank) {
    // Has its own set of objects because the fixture's screen is fixed at 25 rows.
    DataDir dir;
    const std::string filePath = dir.path();
    THeadlessScreen screen{80, 520};
    tv::test::TestProgram app{screen};
    auto* w = static_cast<TItemListWindow*>(app.deskTop->insert(
        std::make_unique<TItemListWindow>(ItemListWindowBounds(), std::string(kItemListTitle), 1, filePath)));
    w->zoom();
    app.flushScreen();
    // Of the 520 rows, two lie outside the desktop and two are the window's frame. The 516 left
    // are more than the 500 items, so there is nothing to scroll.
    ASSERT_EQ(w->list->size.y, 516);
    EXPECT_EQ(w->list->delta.y, 0);
    // Item 0 is on screen row 2, so item n is on row 2 + n.
    EXPECT_EQ(screen.text(1, 2 + 499, 12), "No Item 499 ");
    // The 16 rows left over must be blank and in the filler's colour, not "No Item 500" and on.
    for (int y = 500; y < 516; ++y) {
        EXPECT_EQ(screen.text(1, 2 + y, 78), std::string(78, ' ')) << "row " << y;
        EXPECT_EQ(screen.attrAt(1, 2 + y), 0x04);
    }
}

}  // namespace
