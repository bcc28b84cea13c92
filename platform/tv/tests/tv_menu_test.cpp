// The menu bar and its boxes: key lookup through the tree, keyboard and mouse navigation,
// disabled entries and the look.
#include <gtest/gtest.h>

#include "platform/tv/tests/tv_test_support.h"

namespace tv {
namespace {

using test::Probe;
using test::TestProgram;

// Values run on from cmAbout, 100 to cmPrint, 106, so none is 0, which the lookup test uses for
// "no entry".
enum : std::uint16_t { cmAbout = 100, cmExit, cmNew, cmSell, cmDeep, cmSummary, cmPrint };

// Alt-S is on both Sell and Summary so that tests can tell which entry wins, and Deep lies one
// level further down. The screen columns and rows in the tests below follow from these titles and
// labels, so a changed text or entry moves them.
std::vector<TMenuItem> sampleMenus() {
    return {
        TMenuItem::submenu("\x13", {TMenuItem::item("~A~bout", cmAbout), TMenuItem::separator(),
                                    TMenuItem::item("E~x~it", cmExit, kbAltX, "Alt-X")}),
        TMenuItem::submenu("~I~tems",
                           {TMenuItem::item("~N~ew Item", cmNew, kbAltF1, "Alt-F1"),
                            TMenuItem::item("~S~ell", cmSell, kbAltS, "Alt-S"),
                            TMenuItem::submenu("~M~ore", {TMenuItem::item("~D~eep", cmDeep, kbF5, "F5")})}),
        TMenuItem::submenu("~R~eports", {TMenuItem::item("~S~ummary", cmSummary, kbAltS, "Alt-S"),
                                         TMenuItem::item("~P~rint", cmPrint, kbCtrlV, "Ctrl-V")}),
    };
}

// Alt-S gives cmSell because Items comes before Reports, and F5 is found inside the nested More.
// The kbNoKey case guards entries made without a key, such as About: looking up "no key" must not
// match them.
TEST(TvMenuTree, TheFirstEntryCarryingAKeyWinsDepthFirst) {
    const auto menus = sampleMenus();
    const struct {
        TKey key;
        std::uint16_t command;  // 0: no entry
    } cases[] = {{kbAltX, cmExit},   {kbAltS, cmSell}, {kbF5, cmDeep}, {kbAltF1, cmNew},
                 {kbCtrlV, cmPrint}, {kbF10, 0},       {kbNoKey, 0}};
    for (const auto& c : cases) {
        const TMenuItem* m = findMenuKey(menus, c.key);
        EXPECT_EQ(m != nullptr ? m->command : 0, c.command) << std::hex << c.key;
    }
}

// The members depend on their order: app is built on screen, win is made in app's desktop and
// probe in win, so each must be declared after the one it uses.
class TvMenu : public ::testing::Test {
protected:
    THeadlessScreen screen;
    TestProgram app{screen, sampleMenus()};
    TWindow* win = app.deskTop->make<TWindow>(TRect(30, 10, 70, 20), "W", 1);
    Probe* probe = win->make<Probe>(TRect(1, 1, 30, 2), "probe");

    // Queues cmQuit behind whatever the test has pushed, runs the program to its end and returns
    // the commands that reached the probe. It does not empty probe->commands, so a test that calls
    // it repeatedly clears them first.
    std::vector<std::uint16_t> run() {
        screen.pushEvent(TEvent::command(cmQuit));
        app.run();
        // The cmQuit that ends the run passes the probe on its way too.
        std::vector<std::uint16_t> seen;
        for (std::uint16_t c : probe->commands) {
            if (c != cmQuit) seen.push_back(c);
        }
        return seen;
    }
    bool boxOpen() const { return app.menuBar->isOpen(); }
};

TEST_F(TvMenu, KeysNoViewTakesIssueTheirEntrysCommand) {
    screen.pushKey(kbAltS);
    screen.pushKey(kbF5);
    screen.pushKey(kbF10);  // carried by no entry, and no key for the bar itself
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_FALSE(boxOpen()); });
    EXPECT_EQ(run(), (std::vector<std::uint16_t>{cmSell, cmDeep}));
}

// The probe notes the key in lastKey and then clears the event, which leaves nothing for the menu
// to look up: no cmSell arrives.
TEST_F(TvMenu, AViewThatTakesTheKeyKeepsItFromTheMenu) {
    probe->takeKeys = true;
    screen.pushKey(kbAltS);
    EXPECT_TRUE(run().empty());
    EXPECT_EQ(probe->lastKey, kbAltS);
}

// Opening a menu makes its first entry current, so Alt-I, Down, Enter goes from New Item to Sell.
// Two Lefts from Items pass the first menu and wrap to Reports, where Enter takes Summary. One
// Left and an Up wrap from About to Exit, the last entry.
TEST_F(TvMenu, KeyboardNavigationChoosesEntries) {
    const struct {
        const char* what;
        std::vector<TEvent> keys;
        std::vector<std::uint16_t> commands;
    } cases[] = {
        {"Alt+title, Down, Enter",
         {TEvent::key(kbAltI), TEvent::key(kbDown), TEvent::key(kbEnter)},
         {cmSell}},
        {"hot letter alone in the box", {TEvent::key(kbAltI), TEvent::key('n')}, {cmNew}},
        {"hot letter in either case", {TEvent::key(kbAltR), TEvent::key('P')}, {cmPrint}},
        {"Right to the next menu",
         {TEvent::key(kbAltI), TEvent::key(kbRight), TEvent::key(kbEnter)},
         {cmSummary}},
        {"Left wraps to the last menu",
         {TEvent::key(kbAltI), TEvent::key(kbLeft), TEvent::key(kbLeft), TEvent::key(kbEnter)},
         {cmSummary}},
        {"Up wraps past the separator",
         {TEvent::key(kbAltI), TEvent::key(kbLeft), TEvent::key(kbUp), TEvent::key(kbEnter)},
         {cmExit}},
        {"submenu by its letter", {TEvent::key(kbAltI), TEvent::key('m'), TEvent::key(kbEnter)}, {cmDeep}},
        {"Esc closes without a command", {TEvent::key(kbAltI), TEvent::key(kbEsc)}, {}},
        {"Alt+another title switches",
         {TEvent::key(kbAltI), TEvent::key(kbAltR), TEvent::key(kbEnter)},
         {cmSummary}},
        {"an entry's key while open", {TEvent::key(kbAltR), TEvent::key(kbAltF1)}, {cmNew}},
    };
    for (const auto& c : cases) {
        // The same program and probe serve all cases, so commands left from the previous one would
        // be counted again.
        probe->commands.clear();
        for (const TEvent& k : c.keys) screen.pushEvent(k);
        // Queued after the keys but ahead of the cmQuit that run() adds, so it sees the box closed
        // by the choice itself and not by the program ending.
        screen.pushCheck([&](THeadlessScreen&) { EXPECT_FALSE(boxOpen()) << c.what; });
        EXPECT_EQ(run(), c.commands) << c.what;
    }
}

// The first Esc takes away only the More box: Deep is gone while New Item still shows. The second
// closes Items, and neither issues a command.
TEST_F(TvMenu, EscInANestedBoxGoesBackToItsParent) {
    screen.pushKey(kbAltI);
    screen.pushKey('m');
    screen.pushKey(kbEsc);
    screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_TRUE(boxOpen());
        EXPECT_FALSE(s.findText("Deep"));
        EXPECT_TRUE(s.findText("New Item"));
    });
    screen.pushKey(kbEsc);
    EXPECT_TRUE(run().empty());
}

// The box fills columns 4 to 23 and rows 1 to 5: a border row, New Item, Sell, More and a border
// row. Column 6 holds each entry's hot letter and column 7 its next letter, hence the two
// attributes checked per row. The corner values are code page 437 line characters.
TEST_F(TvMenu, BoxShowsEntriesKeyTextsSeparatorsAndColours) {
    screen.pushKey(kbAltI);
    screen.pushCheck([](THeadlessScreen& s) {
        // The Items title is at columns 4-10; its box opens below it, 20 wide.
        const TPalette pal = defaultAppPalette();
        EXPECT_EQ(s.text(4, 0, 7), " Items ");
        EXPECT_EQ(s.attrAt(5, 0), pal.at(apMenuShortcutSelected));
        EXPECT_EQ(s.attrAt(6, 0), pal.at(apMenuSelected));
        EXPECT_EQ(s.charAt(4, 1), 0xDA);
        EXPECT_EQ(s.charAt(23, 1), 0xBF);
        EXPECT_EQ(s.text(5, 2, 18), " New Item  Alt-F1 ");
        EXPECT_EQ(s.attrAt(6, 2), pal.at(apMenuShortcutSelected));  // first entry current
        EXPECT_EQ(s.attrAt(7, 2), pal.at(apMenuSelected));
        EXPECT_EQ(s.attrAt(6, 3), pal.at(apMenuShortcut));
        EXPECT_EQ(s.attrAt(7, 3), pal.at(apMenuNormal));
        EXPECT_EQ(s.charAt(21, 4), 0x10) << "a submenu shows its mark";
        EXPECT_EQ(s.charAt(4, 5), 0xC0);
        // Column 24 is the first one right of the box, whose last column is 23.
        EXPECT_EQ(s.attrAt(24, 3), 0x08) << "the box has a shadow";
    });
    screen.pushKey(kbAltX);  // an entry's key in another menu, while the box is open
    screen.pushKey(kbEsc);
    EXPECT_EQ(run(), (std::vector<std::uint16_t>{cmExit}));
}

// The one-character title stands at column 2 with a blank on each side, which is where the click
// goes. Its box starts at column 1, with About on row 2 and the separator on row 3.
TEST_F(TvMenu, FirstMenuTitledWithASingleCharacterWorks) {
    screen.pushCheck([](THeadlessScreen& s) { EXPECT_EQ(s.text(0, 0, 4), "  \x13 "); });
    screen.pushClick({2, 0});
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("About"));
        EXPECT_EQ(s.charAt(1, 3), 0xC3) << "the separator row";
    });
    screen.pushKey(kbEnter);
    EXPECT_EQ(run(), (std::vector<std::uint16_t>{cmAbout}));
}

// Positions follow the sample menus: Items covers columns 4 to 10 of the bar and Reports starts at
// 11, so column 13 is on Reports. In an open box row 1 is the border, row 2 the first entry, row 3
// the second and row 4 the third.
TEST_F(TvMenu, MouseClicksAndDragsChooseEntries) {
    const struct {
        const char* what;
        std::function<void(THeadlessScreen&)> script;
        std::vector<std::uint16_t> commands;
    } cases[] = {
        {"click title, click entry",
         [](THeadlessScreen& s) {
             s.pushClick({6, 0});
             s.pushClick({8, 3});
         },
         {cmSell}},
        {"press on title, drag to entry, release",
         [](THeadlessScreen& s) {
             // The button stays down from the title to the entry, and the release chooses. The
             // move through row 1 crosses the border, which must not end the drag.
             s.pushMouse(evMouseDown, {6, 0});
             s.pushMouse(evMouseMove, {7, 1});
             s.pushMouse(evMouseMove, {8, 2});
             s.pushMouse(evMouseUp, {8, 2});
         },
         {cmNew}},
        {"drag along the bar to another title",
         [](THeadlessScreen& s) {
             s.pushMouse(evMouseDown, {6, 0});
             s.pushMouse(evMouseMove, {13, 0});
             s.pushMouse(evMouseMove, {13, 2});
             s.pushMouse(evMouseUp, {13, 2});
         },
         {cmSummary}},
        {"click outside closes",
         [](THeadlessScreen& s) {
             s.pushClick({6, 0});
             s.pushClick({60, 20});
         },
         {}},
        {"drag released outside closes",
         [](THeadlessScreen& s) {
             s.pushMouse(evMouseDown, {6, 0});
             s.pushMouse(evMouseMove, {60, 20});
             s.pushMouse(evMouseUp, {60, 20});
         },
         {}},
        {"open the nested box by clicking its entry",
         [](THeadlessScreen& s) {
             s.pushClick({6, 0});
             s.pushClick({8, 4});
             s.pushClick({26, 5});
         },
         {cmDeep}},
    };
    for (const auto& c : cases) {
        probe->commands.clear();
        c.script(screen);
        screen.pushCheck([&](THeadlessScreen&) { EXPECT_FALSE(boxOpen()) << c.what; });
        EXPECT_EQ(run(), c.commands) << c.what;
    }
}

// Alt-S is also on Summary, yet nothing is issued: the lookup stops at Sell, the first entry with
// that key, although it is disabled. Down can still make Sell current, in its own colour, but
// Enter there leaves the box open. Up then shows it in the plain disabled colour.
TEST_F(TvMenu, DisabledEntriesAreDrawnDisabledAndCannotBeChosen) {
    app.disableCommand(cmSell);
    screen.pushKey(kbAltS);  // its key does nothing either
    screen.pushKey(kbAltI);
    screen.pushKey(kbDown);
    screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_EQ(s.attrAt(7, 3), defaultAppPalette().at(apMenuSelectedDisabled));
    });
    screen.pushKey(kbEnter);
    screen.pushCheck([&](THeadlessScreen&) { EXPECT_TRUE(boxOpen()); });
    screen.pushKey(kbUp);
    screen.pushCheck(
        [](THeadlessScreen& s) { EXPECT_EQ(s.attrAt(7, 3), defaultAppPalette().at(apMenuDisabled)); });
    screen.pushKey(kbEsc);
    EXPECT_TRUE(run().empty());
}

// Needs its own screen and program, as the fixture's has no status line. No menu entry carries F2,
// so cmPrint can only come from the status item. app2.run() is called directly, without the filter
// in the fixture's run(), so cmQuit appears in the expected list.
TEST_F(TvMenu, ACommandFromTheStatusLineClosesTheMenuAndGoesThrough) {
    THeadlessScreen s2;
    TestProgram app2(s2, sampleMenus(), {{"~F2~ Save", kbF2, cmPrint}});
    auto* w = app2.deskTop->make<TWindow>(TRect(30, 10, 70, 20), "W", 1);
    auto* p = w->make<Probe>(TRect(1, 1, 30, 2), "p");
    s2.pushKey(kbAltI);
    s2.pushKey(kbF2);
    s2.pushCheck([&](THeadlessScreen&) { EXPECT_FALSE(app2.menuBar->isOpen()); });
    s2.pushEvent(TEvent::command(cmQuit));
    app2.run();
    EXPECT_EQ(p->commands, (std::vector<std::uint16_t>{cmPrint, cmQuit}));
}

}  // namespace
}  // namespace tv
