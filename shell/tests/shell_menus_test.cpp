// The menu tree and the status line: every text, key and command, and the keys that reach them
// through the running program.
#include <optional>
#include <string>
#include <vector>

#include "platform/os/console.h"
#include "platform/tv/desktop.h"
#include "platform/tv/draw_buffer.h"
#include "platform/tv/menu.h"
#include "platform/tv/status_line.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;

// One row of the expected tree below, and also the shape the first test flattens the real tree
// into, so the two can be compared field by field. The strings are borrowed pointers: rows built
// from a tree are good only while that tree lives. An entry without a key has an empty keyText and
// key 0.
struct Entry {
    const char* menu;
    const char* text;
    const char* keyText;
    tv::TKey key;
    std::uint16_t command;
};

// The whole tree, top to bottom, separators left out.
const Entry kEntries[] = {
    {"\x13", "~A~bout KESBO", "Alt-F9", 0x7000, 108},
    {"\x13", "~D~os Shell", "Alt-S", 0x1F00, 107},
    {"\x13", "~P~rint Questionaire", "Alt-Space", 0x0200, 110},
    {"\x13", "~C~hange Colours", "", 0, 115},
    {"\x13", "Ca~n~cel Printing", "", 0, 302},
    {"~I~tems", "~N~ew Item", "Alt-F1", 0x6800, 100},
    {"~I~tems", "Item ~S~old", "Alt-F2", 0x6900, 101},
    {"~I~tems", "Item ~R~eclaimed", "Alt-F3", 0x6A00, 102},
    {"~I~tems", "~E~dit Item", "Alt-F4", 0x6B00, 103},
    {"~I~tems", "~C~heck Item", "Alt-F5", 0x6C00, 104},
    {"~I~tems", "Sales ~D~esk", "Alt-F6", 0x6D00, 117},
    {"~I~tems", "~L~ist All Items", "Alt-L", 0x2600, 109},
    {"~I~tems", "~O~wner Intake", "Alt-F7", 0x6E00, 120},
    {"~I~tems", "Owner Sta~t~ement", "Alt-F8", 0x6F00, 121},
    {"~I~tems", "~V~oid Sale", "", 0, 118},
    {"~I~tems", "~U~ndo Reclaim", "", 0, 119},
    {"~I~tems", "E~x~it", "Alt-X", 0x2D00, 301},
    {"~C~onfigure", "~K~ESBO", "Alt-F", 0x2100, 105},
    {"~C~onfigure", "~P~assword", "Alt-P", 0x1900, 106},
    {"~C~onfigure", "P~r~inter", "Alt-R", 0x1300, 111},
    {"~C~onfigure", "Printer ~C~onnection", "", 0, 116},
    {"~A~ccounts", "~S~ee Accounts", "Alt-S", 0x1F00, 113},
    {"~A~ccounts", "Reset Accounts", "Alt-Z", 0x2C00, 112},
    {"~W~indow", "~N~ext", "", 0, 7},
    {"~W~indow", "~P~revious", "", 0, 8},
    {"~W~indow", "~C~lose", "", 0, 4},
    {"~W~indow", "~Z~oom", "", 0, 5},
    {"~W~indow", "~R~esize/Move", "", 0, 6},
    {"~W~indow", "~T~ile", "", 0, 25},
    {"~W~indow", "C~a~scade", "", 0, 26},
};

// Flattens the tree menu by menu into rows and compares them with kEntries by position, so moving
// an entry fails here as surely as changing its text, key or command number.
TEST(ShellMenus, TheTreeHoldsEveryEntryInOrder) {
    // Kept in a named local because `found` points into its strings.
    const std::vector<tv::TMenuItem> tree = RallyMenuTree();
    std::vector<Entry> found;
    for (const tv::TMenuItem& menu : tree) {
        for (const tv::TMenuItem& item : menu.children) {
            if (item.isSeparator) continue;
            // The walk goes one level deep; an entry that opened a further menu would have
            // children nobody compares, so it is refused here.
            EXPECT_FALSE(item.isSubmenu()) << item.text;
            EXPECT_EQ(item.helpCtx, 0) << item.text;
            found.push_back(
                {menu.text.c_str(), item.text.c_str(), item.keyText.c_str(), item.key, item.command});
        }
    }
    // Fatal on purpose: the loop below indexes kEntries by the size of `found`.
    ASSERT_EQ(found.size(), std::size(kEntries));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(kEntries[i].text);
        // One side is made a std::string so that the characters are compared; two char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(found[i].menu), kEntries[i].menu);
        EXPECT_EQ(std::string(found[i].text), kEntries[i].text);
        EXPECT_EQ(std::string(found[i].keyText), kEntries[i].keyText);
        EXPECT_EQ(found[i].key, kEntries[i].key);
        EXPECT_EQ(found[i].command, kEntries[i].command);
    }
    // The separator stands between Undo Reclaim and Exit, and nowhere else.
    const std::vector<tv::TMenuItem>& items = tree[1].children;
    // Twelve entries and the separator make 13. Undo Reclaim is the eleventh entry, at index 10,
    // so the separator is at 11 and Exit at 12. The size has to hold before items[11] is read.
    ASSERT_EQ(items.size(), 13u);
    EXPECT_TRUE(items[11].isSeparator);
}

// Alt-S is carried by two entries, Dos Shell (107) in the first menu and See Accounts (113) in the
// fourth; the search must stop at the earlier one. Reordering the menus would therefore change
// what the key does.
TEST(ShellMenus, AKeyIssuesTheFirstEntryInTreeOrderThatCarriesIt) {
    const std::vector<tv::TMenuItem> tree = RallyMenuTree();
    // The result points into `tree`, which must outlive it, and is null when no entry carries the
    // key, hence the fatal check before each use.
    const tv::TMenuItem* altS = tv::findMenuKey(tree, tv::kbAltS);
    ASSERT_NE(altS, nullptr);
    EXPECT_EQ(altS->command, cmDosShell);
    const tv::TMenuItem* altZ = tv::findMenuKey(tree, tv::kbAltZ);
    ASSERT_NE(altZ, nullptr);
    EXPECT_EQ(altZ->command, cmResetAccounts);
    EXPECT_EQ(tv::findMenuKey(tree, tv::kbF10), nullptr);
}

// The codes and commands are written as numbers, the same ones kEntries gives these five entries,
// so the line and the menus cannot drift apart unnoticed.
TEST(ShellMenus, TheStatusLineHoldsItsFiveKeys) {
    struct Item {
        const char* text;
        tv::TKey key;
        std::uint16_t command;
    };
    const Item expected[] = {
        {"~Alt-X~ Exit", 0x2D00, 301},        {"~Alt-F1~ New Item", 0x6800, 100},
        {"~Alt-F2~ Item Sold", 0x6900, 101},  {"~Alt-F3~ Item Reclaimed", 0x6A00, 102},
        {"~Alt-F5~ Check Item", 0x6C00, 104},
    };
    const std::vector<tv::TStatusItem> items = RallyStatusItems();
    ASSERT_EQ(items.size(), std::size(expected));
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].text);
        EXPECT_EQ(items[i].key, expected[i].key);
        EXPECT_EQ(items[i].command, expected[i].command);
    }
}

TEST(ShellMenus, BarOnTheTopRowAndStatusLineOnTheBottomRow) {
    AppFixture f;
    // Brings the drawn views to the headless screen; the rows are read directly here, without
    // running the event loop.
    f.app().flushScreen();
    const std::string top = f.screen.rowText(0);
    const auto mark = top.find('\x13');
    ASSERT_NE(mark, std::string::npos) << f.screen.dump();
    const auto items = top.find("Items");
    const auto configure = top.find("Configure");
    const auto accounts = top.find("Accounts");
    const auto window = top.find("Window");
    // A missing title gives npos, the largest value, which passes as the right side of one
    // comparison but fails as the left side of the next. Window is last and has no next
    // comparison, so it gets its own npos check.
    EXPECT_LT(mark, items);
    EXPECT_LT(items, configure);
    EXPECT_LT(configure, accounts);
    EXPECT_LT(accounts, window);
    EXPECT_NE(window, std::string::npos);
    // The fifth item does not fit in 80 columns; its key works all the same (below).
    const std::string bottom = f.screen.rowText(24);
    // The first four texts take 10 + 15 + 16 + 21 = 62 characters and fit with their gaps; the
    // fifth adds 17, which makes 79 before any gap is counted.
    EXPECT_NE(bottom.find("Alt-X Exit"), std::string::npos) << bottom;
    EXPECT_NE(bottom.find("Alt-F3 Item Reclaimed"), std::string::npos) << bottom;
    // The right and bottom edges are exclusive: rows 1 to 23 belong to the desktop, row 0 to the
    // bar and row 24 to the status line.
    EXPECT_EQ(f.app().deskTop->getBounds(), tv::TRect(0, 1, 80, 24));
}

TEST(ShellMenus, TheOpenItemsMenuShowsItsKeyTexts) {
    AppFixture f;
    f.screen.pushKey(tv::kbAltI);
    // Keys and checks are queued and take their turn inside run(), so this check sees the screen
    // after Alt-I has opened the menu. findText gives the place of the entry, and its key text
    // must stand on that same row.
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        tv::TPoint at;
        ASSERT_TRUE(s.findText("New Item", &at)) << s.dump();
        EXPECT_NE(s.rowText(at.y).find("Alt-F1"), std::string::npos) << s.dump();
        ASSERT_TRUE(s.findText("List All Items", &at)) << s.dump();
        EXPECT_NE(s.rowText(at.y).find("Alt-L"), std::string::npos) << s.dump();
    });
    // The open menu has to be closed before the quit command is sent, so that the command reaches
    // the program and ends run().
    f.screen.pushKey(tv::kbEsc);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
    f.app().run();
    // An empty script shows that every queued check had its turn; a check that never ran could not
    // fail by itself.
    EXPECT_TRUE(f.screen.scriptEmpty());
}

// Keys through the running program: F10 is bound to nothing, Alt-S is the DOS shell (first in
// the tree), Alt-F9 opens About.
TEST(ShellMenus, F10DoesNothing) {
    AppFixture f;
    std::string before;
    // The picture is taken as a scripted step, so that both dumps come from the running program.
    // `before` is captured by reference and filled during run().
    f.screen.pushCheck([&](tv::THeadlessScreen& s) { before = s.dump(); });
    f.screen.pushKey(tv::kbF10);
    f.screen.pushCheck([&](tv::THeadlessScreen& s) { EXPECT_EQ(s.dump(), before); });
    // Had F10 opened the bar, this Enter would choose the first entry of the first menu (About).
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([&](tv::THeadlessScreen& s) {
        // "Version 2" is the text by which the Alt-F9 test recognises the About box.
        EXPECT_FALSE(s.findText("Version 2")) << s.dump();
        s.pushEvent(tv::TEvent::command(tv::cmQuit));
    });
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

TEST(ShellMenus, AltSRunsTheDosShellNotSeeAccounts) {
    AppFixture f;
    std::string console;
    // Collects what is written to the console into the string. COMSPEC names a program that ends
    // at once, so the shell returns without anybody typing EXIT.
    os::console::SetOutputForTesting(&console);
    ::setenv("COMSPEC", "/bin/true", 1);
    f.screen.pushKey(tv::kbAltS);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
    f.app().run();
    ::unsetenv("COMSPEC");
    // The hook was given the address of a local string, so it is cleared before that string goes
    // out of scope.
    os::console::SetOutputForTesting(nullptr);
    EXPECT_EQ(f.screen.suspendCount(), 1);
    EXPECT_NE(console.find("Type EXIT to return..."), std::string::npos);
}

// Alt-F5 (status line, also off its right edge) and Alt-F4 (menu only) reach the look-up in
// its two modes; whatever the look-up then asks, Esc cancels it.
TEST(ShellMenus, AltF4AndAltF5ReachEditAndCheck) {
    struct Case {
        tv::TKey key;
        bool editMode;
    };
    for (const Case c : {Case{tv::kbAltF5, false}, Case{tv::kbAltF4, true}}) {
        SCOPED_TRACE(c.key);
        AppFixture f;
        // Starts from the opposite mode so that the key itself has to set it: for Alt-F5 EditMode
        // begins true and must be seen false, for Alt-F4 the reverse.
        f.state.EditMode = !c.editMode;
        f.screen.pushKey(c.key);
        std::optional<bool> seen;
        f.screen.pushCheck([&](tv::THeadlessScreen&) { seen = f.state.EditMode; });
        for (int i = 0; i < 4; ++i) f.screen.pushKey(tv::kbEsc);
        f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
        f.app().run();
        // If the check never ran, `seen` is empty and the fallback is the wrong mode, so the
        // comparison fails instead of passing by luck.
        EXPECT_EQ(seen.value_or(!c.editMode), c.editMode);
    }
}

TEST(ShellMenus, AltF9OpensAbout) {
    AppFixture f;
    f.screen.pushKey(tv::kbAltF9);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Version 2")) << s.dump(); });
    // Enter closes the About box, after which the quit command can end the program.
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

// Change Colours has no key: the first menu is opened by mouse and the entry chosen by its
// hot letter.
TEST(ShellMenus, ChangeColoursIsChosenFromTheFirstMenu) {
    AppFixture f;
    f.app().flushScreen();
    tv::TPoint title;
    // The click needs the title's real position, so the screen was flushed first; without a title
    // there is nothing to click and the test stops.
    ASSERT_TRUE(f.screen.findText("\x13", &title));
    f.screen.pushClick(title);
    // Only Change Colours answers to c in this menu: Cancel Printing has its mark on the n.
    f.screen.pushKey('c');
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Foreground")) << s.dump(); });
    f.screen.pushKey(tv::kbEsc);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

// Reset Accounts has no hot letter: in the open Accounts menu its first letter chooses nothing.
TEST(ShellMenus, ResetAccountsHasNoHotLetter) {
    // Menu 3 is Accounts and child 1 its second entry. Its text has no ~ marks, for which hotKeyOf
    // gives 0.
    EXPECT_EQ(tv::hotKeyOf(RallyMenuTree()[3].children[1].text), 0);
    AppFixture f;
    f.screen.pushKey(tv::kbAltA);
    f.screen.pushKey('r');
    // The entry is still on the screen because the menu is still open; had r chosen it, the menu
    // would have closed.
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Reset Accounts")) << s.dump(); });
    f.screen.pushKey(tv::kbEsc);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

// With no window open the Window menu's commands change nothing on the screen.
TEST(ShellMenus, WindowCommandsWithoutAWindowDoNothing) {
    // The hot letters of Next, Previous, Close, Zoom, Resize/Move, Tile and Cascade, in menu
    // order. Each gets a fresh program, so one command cannot hide the effect of another.
    for (char letter : std::string("npczrta")) {
        SCOPED_TRACE(letter);
        AppFixture f;
        std::string before;
        f.screen.pushCheck([&](tv::THeadlessScreen& s) { before = s.dump(); });
        f.screen.pushKey(tv::kbAltW);
        f.screen.pushKey(static_cast<tv::TKey>(letter));
        f.screen.pushCheck([&](tv::THeadlessScreen& s) {
            // The whole screen is compared, so this also shows that the menu closed again after
            // the choice.
            EXPECT_EQ(s.dump(), before);
            s.pushEvent(tv::TEvent::command(tv::cmQuit));
        });
        f.app().run();
        EXPECT_TRUE(f.screen.scriptEmpty());
    }
}

}  // namespace
