// The core of the framework: palettes, drawing, focus, event phases, the modal loop, the event
// loop and the headless screen.
#include <gtest/gtest.h>

#include <new>

#include "platform/tv/memory.h"
#include "platform/tv/tests/tv_test_support.h"
#include "tests/support/sanitizers.h"

namespace tv {
namespace {

using test::Probe;
using test::PushView;
using test::TestProgram;

// ---------------------------------------------------------------------------------------------
// Keys and draw buffers

TEST(TvKeys, AltCodesOfLettersAndDigitsGoBothWays) {
    // Letters in both cases are listed because the code is found for either, while the way back
    // gives the capital.
    const struct {
        char c;
        TKey code;
    } cases[] = {{'a', kbAltA}, {'X', kbAltX}, {'m', kbAltM}, {'q', kbAltQ},
                 {'1', kbAlt1}, {'9', kbAlt9}, {'0', kbAlt0}, {'z', kbAltZ}};
    for (const auto& c : cases) {
        EXPECT_EQ(altCodeOf(c.c), c.code) << c.c;
        EXPECT_EQ(altCharOf(c.code), static_cast<char>(std::toupper(static_cast<unsigned char>(c.c)))) << c.c;
    }
    // What has no counterpart gives a null value instead of a near match: kbNoKey for the
    // character, 0 for the keys.
    EXPECT_EQ(altCodeOf('-'), kbNoKey);
    EXPECT_EQ(altCharOf(kbEnter), 0);
    EXPECT_EQ(altCharOf(kbF1), 0);
}

TEST(TvDrawBuffer, TildesSwitchToTheHotColourAndAreNotShown) {
    TDrawBuffer b(20);
    const int n = b.moveCStr(1, "~E~xit", 0x70, 0x74);
    // The result counts the cells written, without the tildes and without the starting column: 4,
    // not 5.
    EXPECT_EQ(n, 4);
    EXPECT_EQ(b[1].ch, 'E');
    EXPECT_EQ(b[1].attr, 0x74);
    EXPECT_EQ(b[2].ch, 'x');
    EXPECT_EQ(b[2].attr, 0x70);
    EXPECT_EQ(cstrLen("~A~lt-X Exit"), 10);
    // The marked letter is lower case in the text and comes back as a capital, so callers can
    // compare without regard to case.
    EXPECT_EQ(hotKeyOf("Owners ~c~allsign"), 'C');
    EXPECT_EQ(hotKeyOf("No hot key"), 0);
    EXPECT_EQ(stripTildes("~O~K"), "OK");
}

TEST(TvDrawBuffer, GrowsInsteadOfCuttingOnAWideScreen) {
    TDrawBuffer b(4);
    // The write starts in a buffer of 4 cells and ends at cell 299, so the buffer has to grow to
    // exactly 300.
    b.moveChar(0, 'x', 0x07, 300);
    EXPECT_EQ(b.size(), 300);
    EXPECT_EQ(b[299].ch, 'x');
}

// ---------------------------------------------------------------------------------------------
// Palettes

class TvPalette : public ::testing::Test {
protected:
    THeadlessScreen screen;
    TestProgram app{screen};
};

// A colour index is translated on its way up the owners: the dialog turns its entry into an
// application position, and the application palette there gives the attribute. Both frame entries
// share position 33; from dpFrameIcon on, entry i is at 31 + i.
TEST_F(TvPalette, DialogEntriesMapToTheirApplicationPositions) {
    auto* d = app.deskTop->make<TDialog>(TRect(0, 0, 30, 10), "P");
    auto* v = d->make<TView>(TRect(1, 1, 5, 2));
    const TPalette pal = defaultAppPalette();
    // The view has no palette of its own: its indices are the dialog's entries.
    EXPECT_EQ(v->mapColor(dpFramePassive), pal.at(33));
    EXPECT_EQ(v->mapColor(dpFrameActive), pal.at(33));
    for (std::uint8_t i = dpFrameIcon; i <= dpInfoPane; ++i) {
        EXPECT_EQ(v->mapColor(i), pal.at(static_cast<std::size_t>(31 + i))) << int(i);
    }
}

TEST_F(TvPalette, WindowColourSetsUseTheirOwnEightEntries) {
    // Each set is a run of eight application entries. Entry 3 of the cyan window, for example, is
    // at 16 + 3 - 1 = 18.
    const struct {
        std::uint8_t set;
        std::size_t first;
    } cases[] = {{wpBlueWindow, 8}, {wpCyanWindow, 16}, {wpGrayWindow, 24}};
    const TPalette pal = defaultAppPalette();
    for (const auto& c : cases) {
        auto* w = app.deskTop->make<TWindow>(TRect(0, 0, 20, 8), "W", 1);
        w->palette = c.set;
        auto* v = w->make<TView>(TRect(1, 1, 3, 2));
        for (std::uint8_t i = 1; i <= 8; ++i)
            EXPECT_EQ(v->mapColor(i), pal.at(c.first + i - 1)) << int(c.set);
        // The view made inside goes with its window, so neither w nor v may be used after this.
        app.deskTop->destroy(w);
    }
}

TEST_F(TvPalette, ChangedApplicationPaletteIsUsedAtTheNextDraw) {
    // A copy: changing it has no effect on the program until it is handed back with setAppPalette.
    TPalette p = app.appPalette();
    p.set(apDeskTop, 0x4E);
    screen.pushKey(kbF1);
    // Placed between the two keys so that it runs inside the second getEvent, after the new
    // palette was set and the screen drawn again.
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_EQ(s.attrAt(0, 5), 0x4E);
        EXPECT_EQ(s.charAt(0, 5), TDeskTop::defaultPattern);
    });
    screen.pushKey(kbF2);
    TEvent e;
    app.getEvent(e);
    EXPECT_EQ(e.keyDown.keyCode, kbF1);
    // The first getEvent has drawn with the old palette, so the colour seen by the check can only
    // come from the later redraw.
    EXPECT_EQ(screen.attrAt(0, 5), defaultAppPalette().at(apDeskTop));
    app.setAppPalette(p);
    app.getEvent(e);
    EXPECT_EQ(e.keyDown.keyCode, kbF2);
}

TEST_F(TvPalette, UnknownIndexShowsTheErrorColour) {
    auto* v = app.deskTop->make<TView>(TRect(0, 0, 1, 1));
    // Indices count from 1, so 0 is never a valid entry.
    EXPECT_EQ(v->mapColor(0), kErrorAttr);
    struct Small : TView {
        using TView::TView;
        // A palette of one entry, which puts index 2 just past its end.
        TPalette getPalette() const override { return TPalette{1}; }
    };
    auto* s = app.deskTop->make<Small>(TRect(0, 0, 1, 1));
    EXPECT_EQ(s->mapColor(2), kErrorAttr);
}

TEST(TvPaletteBytes, IndexFromOneAndGrowOnSet) {
    TPalette p{0x10, 0x20};
    EXPECT_EQ(p.at(1), 0x10);
    EXPECT_EQ(p[2], 0x20);
    // Reading outside the palette, before the first entry or after the last, gives 0 and does not
    // grow it; only set does.
    EXPECT_EQ(p.at(0), 0);
    EXPECT_EQ(p.at(3), 0);
    p.set(5, 0x55);
    EXPECT_EQ(p.size(), 5u);
    EXPECT_EQ(p.at(5), 0x55);
    EXPECT_GE(defaultAppPalette().size(), 61u);
}

// ---------------------------------------------------------------------------------------------
// Drawing

class TvDraw : public ::testing::Test {
protected:
    THeadlessScreen screen;
    TestProgram app{screen};
    // Brings the screen up to date. The key is there because waiting on an empty script throws; by
    // the time getEvent returns it, the tree has been drawn.
    void show() {
        TEvent e;
        screen.pushKey(kbF12);
        app.getEvent(e);
    }
};

TEST_F(TvDraw, DesktopShowsItsPatternBetweenMenuRowAndStatusRow) {
    show();
    // On a screen of 25 rows the menu has row 0 and the status line row 24, which leaves rows 1 to
    // 23. Both outer columns are read to show that the pattern spans the full width.
    for (int y = 1; y < 24; ++y) {
        EXPECT_EQ(screen.charAt(0, y), 0xB0) << y;
        EXPECT_EQ(screen.charAt(79, y), 0xB0) << y;
    }
    EXPECT_EQ(screen.attrAt(40, 10), defaultAppPalette().at(apDeskTop));
}

TEST_F(TvDraw, ViewsInFrontCoverViewsBehindAndShadowsDarkenWithoutReplacing) {
    auto* back = app.deskTop->make<TWindow>(TRect(0, 0, 30, 10), "Back", 1);
    // Rectangles leave out their right and bottom edge, and the desktop is one row down, so this
    // window covers screen columns 10 to 39 and rows 4 to 12. Its shadow therefore falls on
    // columns 40 and 41 and on row 13.
    auto* front = app.deskTop->make<TWindow>(TRect(10, 3, 40, 12), "Front", 2);
    show();
    // The front window's frame corner sits where the back window's inside was.
    EXPECT_EQ(screen.charAt(10, 4), 0xC9);  // active: double line
    EXPECT_NE(screen.rowText(1).find("Back"), std::string::npos);
    // Shadow: two columns right of the front window and one row below, characters kept.
    EXPECT_EQ(screen.attrAt(40, 5), 0x08);
    EXPECT_EQ(screen.attrAt(41, 5), 0x08);
    EXPECT_EQ(screen.charAt(40, 5), 0xB0);
    EXPECT_EQ(screen.attrAt(12, 13), 0x08);
    EXPECT_NE(screen.attrAt(11, 13), 0x08);  // the shadow starts two columns in
    EXPECT_NE(screen.attrAt(42, 5), 0x08);
    (void)back;
    (void)front;
}

TEST_F(TvDraw, AViewCannotWriteOutsideItsOwner) {
    auto* w = app.deskTop->make<TWindow>(TRect(5, 5, 25, 10), "", 1);
    struct Wide : TView {
        using TView::TView;
        // Starts five cells left of the view and runs far past its right side, so both ends have
        // to be clipped.
        void draw() override { writeChar(-5, 0, 'Z', 1, 100); }
    };
    // The window covers screen columns 5 to 24 from row 6 on. The view starts at column 6 of row 7
    // and is wider than its owner, so the owner's edge is the one that limits it.
    w->make<Wide>(TRect(1, 1, 60, 2));
    show();
    const std::string row = screen.rowText(7);
    // Clipped to its own left edge and to the window's right edge.
    EXPECT_EQ(row.find('Z'), 6u);
    // Column 24 is the window's own right frame column: the limit is the owner's whole rectangle,
    // not the space inside its frame.
    EXPECT_EQ(row.rfind('Z'), 24u);
    // The left frame cell is outside the view and keeps its line.
    EXPECT_EQ(screen.charAt(5, 7), 0xBA);
}

// ---------------------------------------------------------------------------------------------
// Focus and Tab order

class TvFocus : public ::testing::Test {
protected:
    THeadlessScreen screen;
    TestProgram app{screen};
    std::vector<std::string> log;
};

TEST_F(TvFocus, StartsOnTheLastSelectableViewInserted) {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "F");
    auto* a = d->make<Probe>(TRect(1, 1, 10, 2), "A");
    auto* b = d->make<Probe>(TRect(1, 2, 10, 3), "B");
    auto* label = d->make<TView>(TRect(1, 3, 10, 4));  // not selectable: does not take the focus
    EXPECT_EQ(d->current, b);
    (void)a;
    (void)label;
}

TEST_F(TvFocus, TabGoesForwardInInsertionOrderAndWrapsShiftTabBack) {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "F");
    auto* a = d->make<Probe>(TRect(1, 1, 10, 2), "A", &log);
    // Not selectable, so Tab has to step over it on the way from A to B.
    d->make<TView>(TRect(1, 2, 10, 3));
    auto* b = d->make<Probe>(TRect(1, 3, 10, 4), "B", &log);
    auto* c = d->make<Probe>(TRect(1, 4, 10, 5), "C", &log);
    // A probe that takes keys keeps them from travelling on to other views.
    for (auto* p : {a, b, c}) p->takeKeys = true;
    // Focus starts on C; each probe logs the F1 that follows each move.
    const TKey moves[] = {kbTab, kbTab, kbTab, kbShiftTab, kbShiftTab};
    // From C the first Tab wraps round to A, the next two reach B and C, and the two Shift-Tabs go
    // back to B and A. The F1 after each move makes the probe now in focus write its name.
    for (TKey k : moves) {
        screen.pushKey(k);
        screen.pushKey(kbF1);
    }
    screen.pushKey(kbEsc);
    EXPECT_EQ(app.deskTop->execView(d.get()), cmCancel);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C", "B", "A"}));
}

TEST_F(TvFocus, FocusedViewIsSelectedInEveryOwnerUpToTheProgram) {
    auto* w = app.deskTop->make<TWindow>(TRect(0, 0, 30, 10), "W", 1);
    auto* p = w->make<Probe>(TRect(1, 1, 10, 2), "P");
    EXPECT_TRUE(p->getState(sfFocused));
    EXPECT_TRUE(w->getState(sfActive));
    auto* w2 = app.deskTop->make<TWindow>(TRect(5, 5, 30, 15), "W2", 2);
    EXPECT_FALSE(p->getState(sfFocused));
    // Selected and focused are separate states. The probe stays its window's choice while another
    // window is active, but it is focused only when the whole chain of owners is.
    EXPECT_TRUE(p->getState(sfSelected));
    EXPECT_FALSE(w->getState(sfActive));
    w->select();
    // Only the window was selected; the probe gets the focus back because the window still
    // remembers it as selected.
    EXPECT_TRUE(p->getState(sfFocused));
    EXPECT_EQ(app.deskTop->last(), w) << "a selected window comes to the front";
    (void)w2;
}

TEST_F(TvFocus, RemovingTheCurrentViewPassesTheFocusOn) {
    auto* w1 = app.deskTop->make<TWindow>(TRect(0, 0, 30, 10), "W1", 1);
    auto* w2 = app.deskTop->make<TWindow>(TRect(5, 5, 30, 15), "W2", 2);
    EXPECT_EQ(app.deskTop->current, w2);
    // The removed window is handed over to the caller, so it stays alive in gone and its owner can
    // still be read below.
    auto gone = app.deskTop->remove(w2);
    EXPECT_EQ(app.deskTop->current, w1);
    EXPECT_TRUE(w1->getState(sfActive));
    EXPECT_EQ(gone->owner, nullptr);
}

TEST_F(TvFocus, ExposedWhileInTheProgramsTreeAndVisible) {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "F");
    auto* p = d->make<Probe>(TRect(1, 1, 10, 2), "p");
    EXPECT_FALSE(p->getState(sfExposed));
    // The check runs inside the modal loop, the only time this dialog is part of the program's
    // tree. Hiding and showing the probe there tests visibility apart from membership of the tree.
    screen.pushCheck([&](THeadlessScreen&) {
        EXPECT_TRUE(p->getState(sfExposed));
        p->hide();
        EXPECT_FALSE(p->getState(sfExposed));
        p->show();
        EXPECT_TRUE(p->getState(sfExposed));
    });
    screen.pushKey(kbEsc);
    app.deskTop->execView(d.get());
    // execView only borrows the dialog, so the probe still exists here, but it is out of the tree
    // again.
    EXPECT_FALSE(p->getState(sfExposed));
}

// ---------------------------------------------------------------------------------------------
// Event phases

TEST_F(TvFocus, KeysPassPreProcessFocusedThenPostProcessViewsInOrder) {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "F");
    // Inserted in the order post, pre, focused, so the order in the log can only come from the
    // phases and not from insertion.
    auto* post = d->make<Probe>(TRect(1, 1, 10, 2), "post", &log);
    // Assigned and not or-ed in, so the probe loses every other option it had.
    post->options = ofPostProcess;
    auto* pre = d->make<Probe>(TRect(1, 2, 10, 3), "pre", &log);
    pre->options = ofPreProcess;
    auto* focused = d->make<Probe>(TRect(1, 3, 10, 4), "focused", &log);
    screen.pushKey(kbF2);
    // Runs between the two keys: F2 is taken by nobody and visits all three probes, while F3 stops
    // at the focused one and never reaches post.
    screen.pushCheck([&](THeadlessScreen&) { focused->takeKeys = true; });
    screen.pushKey(kbF3);
    screen.pushKey(kbEsc);
    app.deskTop->execView(d.get());
    EXPECT_EQ(log, (std::vector<std::string>{"pre", "focused", "post", "pre", "focused"}));
}

TEST_F(TvFocus, DisabledViewsGetNoKeys) {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 40, 10), "F");
    auto* pre = d->make<Probe>(TRect(1, 2, 10, 3), "pre", &log);
    pre->options = ofPreProcess;
    // The probe still asks for keys in the first phase, so its absence from the log is due to the
    // disabled state alone.
    pre->setState(sfDisabled, true);
    d->make<Probe>(TRect(1, 3, 10, 4), "focused", &log);
    screen.pushKey(kbF2);
    screen.pushKey(kbEsc);
    app.deskTop->execView(d.get());
    EXPECT_EQ(log, (std::vector<std::string>{"focused"}));
}

TEST_F(TvFocus, MouseGoesToTheFrontMostViewUnderThePointer) {
    auto* w1 = app.deskTop->make<TWindow>(TRect(0, 0, 30, 10), "W1", 1);
    auto* p1 = w1->make<Probe>(TRect(1, 1, 29, 9), "P1");
    auto* w2 = app.deskTop->make<TWindow>(TRect(40, 0, 70, 10), "W2", 2);
    auto* p2 = w2->make<Probe>(TRect(1, 1, 29, 9), "P2");
    EXPECT_EQ(app.deskTop->current, w2);
    screen.pushClick({5, 5});  // desktop row 4 is screen row 5
    screen.pushKey(kbF5);
    TEvent e;
    // Three turns are needed because the click is two events, press and release, followed by F5.
    // Both calls are made by hand because nothing in the script would end run().
    for (int i = 0; i < 3; ++i) {
        app.getEvent(e);
        app.handleEvent(e);
    }
    EXPECT_EQ(app.deskTop->current, w1);
    EXPECT_TRUE(p1->getState(sfFocused));
    EXPECT_EQ(p1->lastKey, kbF5);
    EXPECT_EQ(p2->lastKey, kbNoKey);
}

// ---------------------------------------------------------------------------------------------
// The modal loop of dialogs

class TvDialog : public ::testing::Test {
protected:
    THeadlessScreen screen;
    TestProgram app{screen};

    // A dialog of 40 x 10 at (10,5) of the desktop (screen row 6), with a default OK
    // stand-in and a Yes stand-in; the focus starts on the one inserted last.
    std::unique_ptr<TDialog> build(bool yesLast) {
        auto d = std::make_unique<TDialog>(TRect(10, 5, 50, 15), "Question");
        // Both branches make the same two views in the same places. Only the insertion order
        // differs, and with it the starting focus and the Tab order.
        if (yesLast) {
            d->make<PushView>(TRect(2, 7, 12, 8), cmOK, true);
            d->make<PushView>(TRect(14, 7, 24, 8), cmYes, false);
        } else {
            d->make<PushView>(TRect(14, 7, 24, 8), cmYes, false);
            d->make<PushView>(TRect(2, 7, 12, 8), cmOK, true);
        }
        return d;
    }
};

TEST_F(TvDialog, EndingKeysAndCommandsGiveTheirCommand) {
    const struct {
        const char* what;
        std::function<void(THeadlessScreen&)> script;
        std::uint16_t expected;
    } cases[] = {
        {"Esc", [](THeadlessScreen& s) { s.pushKey(kbEsc); }, cmCancel},
        {"Enter on the default while it has the focus", [](THeadlessScreen& s) { s.pushKey(kbEnter); }, cmOK},
        {"Tab to Yes, Enter presses Yes",
         [](THeadlessScreen& s) {
             // OK was inserted last and has the focus, so one Tab wraps round to Yes, the first
             // view.
             s.pushKey(kbTab);
             s.pushKey(kbEnter);
         },
         cmYes},
        {"close icon",
         [](THeadlessScreen& s) {
             // The dialog's corner is at screen (10, 6), so this is its cell (3, 0), on the top
             // frame row.
             s.pushClick({13, 6});
         },
         cmCancel},
        {"a cmNo event", [](THeadlessScreen& s) { s.pushEvent(TEvent::command(cmNo)); }, cmNo},
    };
    for (const auto& c : cases) {
        auto d = build(false);
        c.script(screen);
        EXPECT_EQ(app.deskTop->execView(d.get()), c.expected) << c.what;
        EXPECT_EQ(d->owner, nullptr) << "the borrowed dialog is taken out again";
        // The modal state belongs to the run, not to the dialog, and must be gone once execView
        // returns.
        EXPECT_FALSE(d->getState(sfModal));
    }
}

TEST_F(TvDialog, EnterWithAnotherViewFocusedReachesTheDefault) {
    auto d = build(true);
    d->make<Probe>(TRect(2, 2, 20, 3), "text");  // focused, leaves Enter alone
    screen.pushKey(kbEnter);
    EXPECT_EQ(app.deskTop->execView(d.get()), cmOK);
}

TEST_F(TvDialog, FocusedNonDefaultButtonAnswersEnter) {
    // With the focus on Yes, Enter could go to the focused button or to the default one; the
    // focused button wins.
    auto d = build(true);  // Yes inserted last: it has the focus
    screen.pushKey(kbEnter);
    EXPECT_EQ(app.deskTop->execView(d.get()), cmYes);
}

TEST_F(TvDialog, CheckRunsInTheMiddleOfTheModalLoopWithTheDialogOnScreen) {
    auto d = build(false);
    // Expectations inside the check count for nothing if it never runs, so the test also records
    // that it did.
    bool ran = false;
    screen.pushCheck([&](THeadlessScreen& s) {
        ran = true;
        TPoint at;
        // A failed ASSERT here leaves only the lambda; the loop goes on and still gets its Esc.
        ASSERT_TRUE(s.findText(" Question ", &at));
        EXPECT_EQ(at.y, 6);
        EXPECT_EQ(s.charAt(10, 6), 0xC9);
        EXPECT_EQ(s.attrAt(10, 6), defaultAppPalette().at(33));
    });
    screen.pushKey(kbEsc);
    app.deskTop->execView(d.get());
    EXPECT_TRUE(ran);
}

TEST_F(TvDialog, ExecuteDialogReadsBackBeforeTheDialogGoes) {
    auto d = std::make_unique<TDialog>(TRect(0, 0, 30, 8), "R");
    auto* probe = d->make<Probe>(TRect(1, 1, 10, 2), "p");
    probe->takeKeys = true;
    screen.pushKey(kbF4);
    screen.pushEvent(TEvent::command(cmOK));
    // Holds the value outside the dialog, since the probe is gone once executeDialog returns.
    TKey seen = kbNoKey;
    // The dialog is given away here and d is empty afterwards. The callback is the last chance to
    // read the controls: it runs after the loop has ended with its command and before the dialog
    // is destroyed.
    const auto r = app.executeDialog(std::move(d), [&](TDialog& dlg, std::uint16_t cmd) {
        EXPECT_EQ(cmd, cmOK);
        seen = static_cast<Probe*>(dlg.current)->lastKey;
    });
    EXPECT_EQ(r, cmOK);
    EXPECT_EQ(seen, kbF4);
}

TEST_F(TvDialog, DialogKeepsItsPlaceWhenTheScreenChangesSize) {
    auto d = build(false);
    screen.pushResize(100, 30);
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(s.size(), (TPoint{100, 30}));
        EXPECT_EQ(d->origin, (TPoint{10, 5}));
        // The menu and status rows come off the new height: 30 - 2 = 28.
        EXPECT_EQ(app.deskTop->size, (TPoint{100, 28}));
        // The bottom right cell of the grown desktop, which did not exist on the screen of 80 x
        // 25.
        EXPECT_EQ(s.charAt(99, 28), 0xB0);
    });
    screen.pushKey(kbEsc);
    app.deskTop->execView(d.get());
}

// ---------------------------------------------------------------------------------------------
// The event loop and the headless screen

TEST(TvHeadless, WaitingWithTheScriptUsedUpFailsAtOnceWithTheScreen) {
    THeadlessScreen screen;
    TestProgram app(screen);
    app.deskTop->make<TWindow>(TRect(0, 0, 30, 8), "Visible Title", 1);
    // Caught by hand and not with EXPECT_THROW because the message matters: it has to contain the
    // screen, here recognised by the window title.
    try {
        app.run();
        FAIL() << "run() returned";
    } catch (const HeadlessScriptExhausted& e) {
        EXPECT_NE(std::string(e.what()).find("Visible Title"), std::string::npos);
    }
}

TEST(TvHeadless, IdleTurnsWithATimeoutEndInAnErrorWhenNothingComes) {
    THeadlessScreen screen;
    screen.maxIdleTurns = 50;
    TestProgram app(screen);
    // With a zero timeout a wait comes back at once, so an empty script does not throw by itself.
    // The limit of 50 idle turns is what ends the loop.
    app.idleTimeout = 0;
    EXPECT_THROW(app.run(), HeadlessScriptExhausted);
    EXPECT_GE(app.idleCalls, 50);
}

TEST(TvHeadless, TextBecomesOneKeyPerByteWithEnterAndEscMapped) {
    THeadlessScreen screen;
    TestProgram app(screen);
    screen.pushText("a\x9C \r\x1b");
    // The byte 0x9C must come through with its own value; sign extension, where char is signed,
    // would turn it into a different key code.
    const TKey expected[] = {'a', 0x9C, ' ', kbEnter, kbEsc};
    for (TKey k : expected) {
        TEvent e;
        app.getEvent(e);
        ASSERT_EQ(e.what, evKeyDown);
        EXPECT_EQ(e.keyDown.keyCode, k);
    }
}

TEST(TvLoop, QueuedEventsComeBeforeInputAndCmQuitEndsRun) {
    THeadlessScreen screen;
    TestProgram app(screen);
    auto* w = app.deskTop->make<TWindow>(TRect(0, 0, 30, 8), "W", 1);
    auto* p = w->make<Probe>(TRect(1, 1, 10, 2), "p");
    screen.pushKey(kbF7);
    screen.pushEvent(TEvent::command(cmQuit));
    // Queued after F7 was scripted, yet it must be delivered first. The probe's last key is then
    // F7; in the other order it would be F6.
    app.putEvent(TEvent::key(kbF6));
    app.run();
    EXPECT_EQ(p->lastKey, kbF7);
    EXPECT_TRUE(screen.scriptEmpty());
}

TEST(TvLoop, OneFlushPerTurnAndIdleBeforeEachWait) {
    THeadlessScreen screen;
    TestProgram app(screen);
    screen.pushKey(kbF1);
    screen.pushKey(kbF2);
    screen.pushEvent(TEvent::command(cmQuit));
    app.run();
    // Three events were read, F1, F2 and the command, each in a turn of its own. Nothing is drawn
    // or idled after the command that ends the loop.
    EXPECT_EQ(screen.flushCount(), 3);
    EXPECT_EQ(app.idleCalls, 3);
}

// Work due at once (a zero idle timeout): the idle step runs many times per flush, and a key
// typed meanwhile is read after the step that was running, not after the work.
TEST(TvLoop, WorkDueAtOnceRunsInSlicesThatStillReadEveryKey) {
    THeadlessScreen screen;
    // The script has no quit command, so this limit is what ends run(), by way of the exception
    // expected below.
    screen.maxIdleTurns = 2000;
    TestProgram app(screen);
    app.idleTimeout = 0;
    auto* w = app.deskTop->make<TWindow>(TRect(0, 0, 30, 8), "W", 1);
    auto* p = w->make<Probe>(TRect(1, 1, 10, 2), "p");
    screen.pushKey(kbF7);
    // Starts at a value no count can have, so a check that never ran cannot pass.
    int idleAtKey = -1;
    screen.pushCheck([&](THeadlessScreen&) { idleAtKey = app.idleCalls; });
    EXPECT_THROW(app.run(), HeadlessScriptExhausted);
    EXPECT_EQ(p->lastKey, kbF7);
    // One idle step came before F7 was read and one more before the check: the key waited for a
    // single step only.
    EXPECT_EQ(idleAtKey, 2);
    EXPECT_GE(app.idleCalls, 2000);
    // Drawing must not follow each idle step: with 2000 steps, fewer than 200 flushes are allowed.
    EXPECT_LT(screen.flushCount(), app.idleCalls / 10);
}

TEST(TvLoop, AltDigitSelectsTheWindowWithThatNumber) {
    THeadlessScreen screen;
    TestProgram app(screen);
    auto* w1 = app.deskTop->make<TWindow>(TRect(0, 0, 30, 8), "One", 1);
    auto* w2 = app.deskTop->make<TWindow>(TRect(5, 5, 35, 13), "Two", 2);
    // Inserted last and so current at the start, which makes the switch to window 1 a real change.
    auto* w3 = app.deskTop->make<TWindow>(TRect(10, 8, 40, 16), "Three", 3);
    screen.pushKey(kbAlt1);
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(app.deskTop->current, w1); });
    screen.pushKey(kbAlt2);
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(app.deskTop->current, w2); });
    screen.pushKey(kbAlt9);  // no such window: nothing changes
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(app.deskTop->current, w2); });
    screen.pushEvent(TEvent::command(cmQuit));
    app.run();
    (void)w3;
}

TEST(TvLoop, SuspendAndResumeHandTheScreenOverAndRedrawAfter) {
    THeadlessScreen screen;
    TestProgram app(screen);
    app.suspend();
    EXPECT_TRUE(screen.suspended());
    app.resume();
    EXPECT_FALSE(screen.suspended());
    // Read after the resume, so it also shows that coming back does not count as another suspend.
    EXPECT_EQ(screen.suspendCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Status line

TEST(TvStatusLine, KeysAndClicksIssueCommandsAlsoInAModalDialog) {
    THeadlessScreen screen;
    TestProgram app(screen, {},
                    {{"~F3~ Accept", kbF3, cmOK}, {"~Alt-X~ Exit", kbAltX, cmQuit}, {"", kbF9, cmYes}});
    screen.pushCheck([](THeadlessScreen& s) {
        // Each item has a blank on either side, hence the two between the captions. The third item
        // has no text and takes no room.
        EXPECT_EQ(s.text(0, 24, 26), " F3 Accept  Alt-X Exit    ");
        // Column 1 is the F of the marked "F3" and column 4 the A of "Accept", so the two colours
        // change within one item.
        EXPECT_EQ(s.attrAt(1, 24), defaultAppPalette().at(apMenuShortcut));
        EXPECT_EQ(s.attrAt(4, 24), defaultAppPalette().at(apMenuNormal));
    });
    screen.pushKey(kbF3);
    TDialog d1(TRect(0, 0, 30, 8), "D");
    EXPECT_EQ(app.deskTop->execView(&d1), cmOK);
    TDialog d2(TRect(0, 0, 30, 8), "D");
    // Column 3 is the blank between "F3" and "Accept": the whole width of an item can be clicked,
    // not only its letters.
    screen.pushClick({3, 24});
    EXPECT_EQ(app.deskTop->execView(&d2), cmOK);
    TDialog d3(TRect(0, 0, 30, 8), "D");
    screen.pushKey(kbF9);  // an item without text is still a key binding
    EXPECT_EQ(app.deskTop->execView(&d3), cmYes);
}

// ---------------------------------------------------------------------------------------------
// Validity, memory and commands

TEST(TvValidView, LowMemoryOrAnInvalidViewIsDestroyed) {
    THeadlessScreen screen;
    TestProgram app(screen);
    struct Refuses : TDialog {
        Refuses(bool* gone) : TDialog(TRect(0, 0, 20, 6), "X"), gone(gone) {}
        // Reports the destruction through a flag of the test, which has to outlive the dialog.
        ~Refuses() override { *gone = true; }
        // Refuses only cmValid, the question asked before a dialog is run.
        bool valid(std::uint16_t c) override { return c != cmValid; }
        bool* gone;
    };
    bool gone = false;
    // The script is empty, so entering the modal loop would throw. Getting cmCancel back shows
    // that the dialog was turned down before it ran.
    EXPECT_EQ(app.executeDialog(std::make_unique<Refuses>(&gone)), cmCancel);
    EXPECT_TRUE(gone);
    // A view that refuses is not a memory shortage, so the out-of-memory hook must stay quiet.
    EXPECT_EQ(app.outOfMemoryCalls, 0);

    SimulateLowMemory();
    auto* w = app.deskTop->make<TWindow>(TRect(0, 0, 20, 6), "W", 1);
    // validView has destroyed the window when it returns null, so w must not be used after this.
    EXPECT_EQ(app.validView(w), nullptr);
    EXPECT_EQ(app.outOfMemoryCalls, 1);
    EXPECT_EQ(app.deskTop->windows().size(), 0u);
    // The low state is not tied to this program. Without restoring the pool the next window would
    // be turned down too.
    EXPECT_TRUE(RestoreSafetyPool());
    auto* w2 = app.deskTop->make<TWindow>(TRect(0, 0, 20, 6), "W", 1);
    EXPECT_EQ(app.validView(w2), w2);
}

// AddressSanitizer has its own operator new: it never calls the new-handler and dies on a
// failed allocation instead of throwing (allocator_may_return_null does not change that for
// new), so the reserve cannot be tested under it.

TEST(TvMemory, AFailedAllocationUsesTheReserveAndLowMemoryTellsSo) {
#ifdef KESBO_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer's operator new never calls the new-handler";
#endif
    InitMemory(64 * 1024);
    EXPECT_FALSE(LowMemory());
    // 2 to the power of 62 bytes is more than any machine can give, so the request fails even
    // after the reserve is released. Being volatile, the size is not known to the compiler.
    volatile std::size_t huge = static_cast<std::size_t>(1) << 62;
    bool threw = false;
    try {
        // Kept in a volatile sink so the allocation cannot be optimised away.
        static char* volatile sink = nullptr;
        // The first failure calls the new-handler, which gives up the reserve; the repeated
        // attempt fails as well and new throws. That is why both the exception and LowMemory are
        // expected below.
        sink = new char[huge];
        delete[] sink;
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    EXPECT_TRUE(LowMemory());
    // The huge request took nothing, so there is room to fill the reserve again and the low state
    // ends.
    EXPECT_TRUE(RestoreSafetyPool());
    EXPECT_FALSE(LowMemory());
    DoneMemory();
}

TEST(TvCommands, DisabledCommandsAreReportedAndAnnounced) {
    THeadlessScreen screen;
    TestProgram app(screen);
    auto* p = app.deskTop->make<Probe>(TRect(0, 0, 5, 1), "p");
    EXPECT_TRUE(TView::commandEnabled(200));
    TView::disableCommand(200);
    EXPECT_FALSE(TView::commandEnabled(200));
    // The set of enabled commands is static and shared by all views, so the command must be
    // switched on again or later tests would find it disabled.
    TView::enableCommand(200);
    EXPECT_TRUE(app.commandEnabled(200));
    // One broadcast for the disable and one for the enable. No event loop has run, so they reach
    // the probe at once and do not wait in a queue.
    EXPECT_EQ(std::count(p->broadcasts.begin(), p->broadcasts.end(), cmCommandSetChanged), 2);
}

// ---------------------------------------------------------------------------------------------
// The cursor

TEST(TvCursor, ShownAtTheFocusedViewUnlessCovered) {
    THeadlessScreen screen;
    TestProgram app(screen);
    auto* w = app.deskTop->make<TWindow>(TRect(0, 0, 30, 8), "W", 1);
    auto* p = w->make<Probe>(TRect(2, 2, 20, 3), "p");
    p->setCursor(3, 0);
    p->showCursor();
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_TRUE(s.cursorVisible());
        // The probe starts at (2, 2) in a window at the desktop's corner, which is screen (2, 3);
        // three columns on gives (5, 3).
        EXPECT_EQ(s.cursor(), (TPoint{5, 3}));
    });
    screen.pushKey(kbF1);
    TEvent e;
    app.getEvent(e);
    // A view put in front of the cursor hides it, though the probe keeps the focus.
    app.deskTop->make<TView>(TRect(0, 0, 10, 5));
    EXPECT_TRUE(p->getState(sfFocused));
    // A further getEvent is needed for the new view to be drawn. It covers screen columns 0 to 9
    // and rows 1 to 5, and so the cursor's cell (5, 3).
    screen.pushKey(kbF2);
    app.getEvent(e);
    EXPECT_FALSE(screen.cursorVisible());
}

}  // namespace
}  // namespace tv
