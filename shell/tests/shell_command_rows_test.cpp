// A command added to the program is one row of the command table and its handler. The row
// below, "Owner Items" in the Items menu on Alt-O at the status line's sixth place, reaches the
// menu bar, the status line, the key list and the command router with no other edit; a row
// without a menu or a place stays out of them.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/os/printer.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;

// A copy of the program's command table gets two extra rows, and the tests check what follows from
// them. MenuTreeOf, StatusItemsOf and KeyListOf each derive a view from the table, which is
// compared with the view of the unchanged table plus the entry expected. Other tests hand the rows
// to a TRallyApp and send it commands or keys. The handlers add to two counters shared by the
// whole file, so a test that reads a counter sets it to zero first.
constexpr std::uint16_t cmOwnerItems = 200;
constexpr std::uint16_t cmQuietCommand = 201;
// The handlers are lambdas that capture nothing, so their counts have to live at namespace scope.
int ownerItemsRuns = 0;
int quietRuns = 0;

// The key list shows the text without its tildes, as "Owner Items". The status line puts the
// tildes round the key text instead: "~Alt-O~ Owner Items".
constexpr TCommandRow kOwnerItems = {.number = cmOwnerItems,
                                     .menu = kItemsMenu,
                                     .text = "~O~wner Items",
                                     .key = tv::kbAltO,
                                     .keyText = "Alt-O",
                                     .statusPlace = 6,
                                     .run = [](TCommandHost&, TRallyState&) { ++ownerItemsRuns; }};
// Members not named here keep their defaults, and the tests rely on those meaning no menu, no
// status line place and no key text.
constexpr TCommandRow kQuietCommand = {.number = cmQuietCommand,
                                       .run = [](TCommandHost&, TRallyState&) { ++quietRuns; }};

// The program's rows, Owner Items after List All Items and the quiet one at the end.
std::vector<TCommandRow> RowsWithNewCommands() {
    std::vector<TCommandRow> rows(RallyCommands().begin(), RallyCommands().end());
    auto list =
        std::find_if(rows.begin(), rows.end(), [](const TCommandRow& r) { return r.number == cmListItems; });
    // This needs a cmListItems row in the table, since list + 1 is not valid past the end. The
    // insertion may move the elements, so list must not be used after it.
    rows.insert(list + 1, kOwnerItems);
    rows.push_back(kQuietCommand);
    return rows;
}

// Holds the title of the menu beside the entry's own fields, so an entry that lands in the wrong
// menu compares unequal.
struct Entry {
    std::string menu, text, keyText;
    tv::TKey key;
    std::uint16_t command;
    bool separator;
    bool operator==(const Entry&) const = default;
};

// Goes one level down, menu by menu in order; the children of an entry would not be visited. A
// menu with no entries leaves no trace in the result.
std::vector<Entry> Flattened(const std::vector<tv::TMenuItem>& tree) {
    std::vector<Entry> entries;
    for (const tv::TMenuItem& menu : tree) {
        for (const tv::TMenuItem& item : menu.children) {
            entries.push_back({menu.text, item.text, item.keyText, item.key, item.command, item.isSeparator});
        }
    }
    return entries;
}

TEST(ShellCommandRows, ANewRowIsAnEntryOfItsMenuAfterTheRowBeforeIt) {
    std::vector<Entry> expected = Flattened(RallyMenuTree());
    auto list = std::find_if(expected.begin(), expected.end(),
                             [](const Entry& e) { return e.command == cmListItems; });
    ASSERT_NE(list, expected.end());
    expected.insert(list + 1, {"~I~tems", "~O~wner Items", "Alt-O", tv::kbAltO, cmOwnerItems, false});

    const std::vector<tv::TMenuItem> tree = MenuTreeOf(RowsWithNewCommands());
    EXPECT_EQ(Flattened(tree), expected);
    // The new row joins the existing Items menu. The flattened list could not show an extra empty
    // menu, so the number of menus is compared as well.
    EXPECT_EQ(tree.size(), RallyMenuTree().size());
    EXPECT_EQ(tv::findMenuKey(tree, tv::kbAltO)->command, cmOwnerItems);
}

TEST(ShellCommandRows, ANewRowTakesTheStatusLinePlaceItAsksFor) {
    std::vector<tv::TStatusItem> expected = RallyStatusItems();
    // Place 6 comes after the places already taken, so the new item is expected at the end.
    expected.push_back({"~Alt-O~ Owner Items", tv::kbAltO, cmOwnerItems});
    const std::vector<tv::TStatusItem> items = StatusItemsOf(RowsWithNewCommands());
    // Stops the test on a difference in length, because the loop indexes both lists with the same
    // i.
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].text);
        EXPECT_EQ(items[i].key, expected[i].key);
        EXPECT_EQ(items[i].command, expected[i].command);
    }
    // A place before the others puts it first.
    std::vector<TCommandRow> rows = RowsWithNewCommands();
    // Owner Items goes from place 6 to 1 and the placed rows move up by one, so 1 becomes 2. Rows
    // at 0 stay at 0, otherwise they would gain a place on the line.
    for (TCommandRow& row : rows) {
        if (row.number == cmOwnerItems)
            row.statusPlace = 1;
        else if (row.statusPlace > 0)
            ++row.statusPlace;
    }
    // The row still stands after List All Items in the table, so the order on the line comes from
    // statusPlace and not from the position of the row.
    EXPECT_EQ(StatusItemsOf(rows).front().text, "~Alt-O~ Owner Items");
    EXPECT_EQ(StatusItemsOf(rows).size(), expected.size());
}

TEST(ShellCommandRows, ANewRowsKeyIsInTheKeyList) {
    const std::vector<TKeyEntry> before = KeyListOf(RallyCommands());
    const std::vector<TKeyEntry> after = KeyListOf(RowsWithNewCommands());
    // Two rows were added but the list grows by one: the quiet row has no key to list.
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto owner = std::find_if(after.begin(), after.end(),
                                    [](const TKeyEntry& k) { return k.command == cmOwnerItems; });
    ASSERT_NE(owner, after.end());
    EXPECT_EQ(owner->keyText, "Alt-O");
    EXPECT_EQ(owner->words, "Owner Items");
    // Alt-O was free before, so the entry found above can't be one the program already had.
    EXPECT_TRUE(
        std::none_of(before.begin(), before.end(), [](const TKeyEntry& k) { return k.keyText == "Alt-O"; }));
}

TEST(ShellCommandRows, TheApplicationRunsANewRowByItsNumberAndByItsKey) {
    AppFixture f;
    const std::vector<TCommandRow> rows = RowsWithNewCommands();
    os::Printer printer(f.printerPath);
    // The fixture lends its screen and state, while the table is the extended one. The rows and
    // the printer are declared before the application and so outlive it.
    TRallyApp app(f.screen, f.state, printer, rows);
    ownerItemsRuns = 0;

    tv::TEvent event = tv::TEvent::command(cmOwnerItems);
    app.handleEvent(event);
    // A command that was carried out comes back cleared to evNothing.
    EXPECT_EQ(event.what, tv::evNothing);
    EXPECT_EQ(ownerItemsRuns, 1);

    f.screen.pushKey(tv::kbAltO);
    // The quit is pushed when the script reaches this check, after the key, so that run() returns.
    f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
    app.run();
    EXPECT_TRUE(f.screen.scriptEmpty());
    // One run came from the command event above and one from the key.
    EXPECT_EQ(ownerItemsRuns, 2);

    // The entry is on the open Items menu, with its key text.
    app.flushScreen();
    f.screen.pushKey(tv::kbAltI);
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        tv::TPoint at;
        // Ends this lambda if the text is missing, because the row in at is meaningful only when
        // it was found.
        ASSERT_TRUE(s.findText("Owner Items", &at)) << s.dump();
        EXPECT_NE(s.rowText(at.y).find("Alt-O"), std::string::npos) << s.dump();
    });
    // Closes the menu before the quit command is pushed.
    f.screen.pushKey(tv::kbEsc);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
    app.run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

TEST(ShellCommandRows, TheProgramsOwnTableHoldsNeitherNewRow) {
    AppFixture f;
    ownerItemsRuns = 0;
    quietRuns = 0;
    for (std::uint16_t number : {cmOwnerItems, cmQuietCommand}) {
        tv::TEvent event = tv::TEvent::command(number);
        f.app().handleEvent(event);
        // The event is still a command, so the application did not take it.
        EXPECT_EQ(event.what, tv::evCommand);
    }
    EXPECT_EQ(ownerItemsRuns + quietRuns, 0);
}

TEST(ShellCommandRows, ARowWithoutAMenuOrAPlaceRunsButIsShownNowhere) {
    const std::vector<TCommandRow> rows = RowsWithNewCommands();
    for (const Entry& e : Flattened(MenuTreeOf(rows))) EXPECT_NE(e.command, cmQuietCommand);
    for (const tv::TStatusItem& item : StatusItemsOf(rows)) EXPECT_NE(item.command, cmQuietCommand);
    for (const TKeyEntry& key : KeyListOf(rows)) EXPECT_NE(key.command, cmQuietCommand);

    AppFixture f;
    os::Printer printer(f.printerPath);
    TRallyApp app(f.screen, f.state, printer, rows);
    quietRuns = 0;
    tv::TEvent event = tv::TEvent::command(cmQuietCommand);
    // The number alone is enough to reach the handler.
    app.handleEvent(event);
    EXPECT_EQ(event.what, tv::evNothing);
    EXPECT_EQ(quietRuns, 1);
}

// A row the framework carries out (no handler) is left to it, as a number no row holds.
TEST(ShellCommandRows, ARowWithoutAHandlerIsLeftToTheFramework) {
    const TCommandRow* next = FindCommand(RallyCommands(), tv::cmNext);
    // Guards the dereference on the next line; FindCommand gives null for a number without a row,
    // as the last check shows.
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->run, nullptr);
    EXPECT_EQ(FindCommand(RallyCommands(), kNoCommand), nullptr);
}

}  // namespace
