// The program's command table. A row's handler adapts the command's function to what it needs
// of the state.
#include "shell/command_table.h"

#include <algorithm>

#include "platform/tv/commands.h"
#include "shell/commands.h"

namespace {

using Host = TCommandHost;
using State = TRallyState;

// Fields that a row leaves out keep the defaults of TCommandRow: the printer message has no menu
// or text, and several window rows have no run. The handlers capture nothing, so whatever a
// command needs must reach it through the host or the state. The tildes enclose the hot letter,
// and within one menu no letter is used twice: Change Colours has C, so Cancel Printing marks its
// n. statusPlace runs from 1 to 5 independently of the row order; Exit holds place 1 though it
// stands last in its menu.
constexpr TCommandRow kRows[] = {
    {.number = cmAbout,
     .menu = kFirstMenu,
     .text = "~A~bout KESBO",
     .key = tv::kbAltF9,
     .keyText = "Alt-F9",
     .run = [](Host& host, State&) { commands::ShowAbout(host); }},
    {.number = cmDosShell,
     .menu = kFirstMenu,
     .text = "~D~os Shell",
     .key = tv::kbAltS,
     .keyText = "Alt-S",
     .run = [](Host& host, State&) { commands::DosShell(host); }},
    {.number = cmQuestionnaire,
     .menu = kFirstMenu,
     .text = "~P~rint Questionaire",
     .key = tv::kbAltSpace,
     .keyText = "Alt-Space",
     .run = [](Host& host,
               State& state) { commands::PrintQuestionnaire(host, state.settings, state.printQueue); }},
    {.number = cmColours,
     .menu = kFirstMenu,
     .text = "~C~hange Colours",
     .run = [](Host& host, State&) { commands::ChangeColours(host); }},
    {.number = cmCancelPrinting,
     .menu = kFirstMenu,
     .text = "Ca~n~cel Printing",
     .run = [](Host& host, State&) { host.CancelPrinting(); }},

    {.number = cmNewItem,
     .menu = kItemsMenu,
     .text = "~N~ew Item",
     .key = tv::kbAltF1,
     .keyText = "Alt-F1",
     .statusPlace = 2,
     .run = [](Host& host, State& state) { commands::NewItem(host, state); }},
    {.number = cmItemSold,
     .menu = kItemsMenu,
     .text = "Item ~S~old",
     .key = tv::kbAltF2,
     .keyText = "Alt-F2",
     .statusPlace = 3,
     .run = [](Host& host, State& state) { commands::SellItem(host, state); }},
    {.number = cmItemReclaimed,
     .menu = kItemsMenu,
     .text = "Item ~R~eclaimed",
     .key = tv::kbAltF3,
     .keyText = "Alt-F3",
     .statusPlace = 4,
     .run = [](Host& host, State& state) { commands::ReclaimItem(host, state); }},
    // Edit and Check run the same look-up; the row says which of the two it is.
    {.number = cmEditItem,
     .menu = kItemsMenu,
     .text = "~E~dit Item",
     .key = tv::kbAltF4,
     .keyText = "Alt-F4",
     .run =
         [](Host& host, State& state) {
             // The flag must be set before the call, since EditOrCheckItem is given just the host
             // and the state and has no other sign of which row started it.
             state.EditMode = true;
             commands::EditOrCheckItem(host, state);
         }},
    {.number = cmCheckItem,
     .menu = kItemsMenu,
     .text = "~C~heck Item",
     .key = tv::kbAltF5,
     .keyText = "Alt-F5",
     .statusPlace = 5,
     .run =
         [](Host& host, State& state) {
             // Clearing the flag matters as much as setting it. It lives in the shared state, so a
             // true left over from Alt-F4 would turn this Alt-F5 look-up into an edit.
             state.EditMode = false;
             commands::EditOrCheckItem(host, state);
         }},
    {.number = cmSalesDesk,
     .menu = kItemsMenu,
     .text = "Sales ~D~esk",
     .key = tv::kbAltF6,
     .keyText = "Alt-F6",
     .run = [](Host& host, State& state) { commands::SalesDesk(host, state); }},
    {.number = cmListItems,
     .menu = kItemsMenu,
     .text = "~L~ist All Items",
     .key = tv::kbAltL,
     .keyText = "Alt-L",
     .run = [](Host& host, State& state) { commands::OpenItemListWindow(host, state); }},
    {.number = cmOwnerIntake,
     .menu = kItemsMenu,
     .text = "~O~wner Intake",
     .key = tv::kbAltF7,
     .keyText = "Alt-F7",
     .run = [](Host& host, State& state) { commands::OwnerIntake(host, state); }},
    {.number = cmOwnerStatement,
     .menu = kItemsMenu,
     .text = "Owner Sta~t~ement",
     .key = tv::kbAltF8,
     .keyText = "Alt-F8",
     .run = [](Host& host, State& state) { commands::OwnerStatement(host, state); }},
    // The corrections ask for the password, as Edit Item does; they have no key of their own.
    {.number = cmVoidSale,
     .menu = kItemsMenu,
     .text = "~V~oid Sale",
     .run = [](Host& host, State& state) { commands::VoidSale(host, state); }},
    {.number = cmUndoReclaim,
     .menu = kItemsMenu,
     .text = "~U~ndo Reclaim",
     .run = [](Host& host, State& state) { commands::UndoReclaim(host, state); }},
    {.number = cmExit,
     .menu = kItemsMenu,
     .text = "E~x~it",
     .key = tv::kbAltX,
     .keyText = "Alt-X",
     .statusPlace = 1,
     .separatorBefore = true,
     .run =
         [](Host& host, State&) {
             // The question comes before the saving: when MayExit returns false, nothing is saved
             // and the program goes on as if the command had not been given.
             if (host.MayExit()) host.SaveAndExit();
         }},

    {.number = cmConfigure,
     .menu = kConfigureMenu,
     .text = "~K~ESBO",
     .key = tv::kbAltF,
     .keyText = "Alt-F",
     .run = [](Host& host, State& state) { commands::Configure(host, state.settings); }},
    {.number = cmPassword,
     .menu = kConfigureMenu,
     .text = "~P~assword",
     .key = tv::kbAltP,
     .keyText = "Alt-P",
     .run = [](Host& host, State& state) { commands::ChangePassword(host, state.settings); }},
    {.number = cmPrinter,
     .menu = kConfigureMenu,
     .text = "P~r~inter",
     .key = tv::kbAltR,
     .keyText = "Alt-R",
     .run = [](Host& host, State& state) { commands::PrinterSetup(host, state.settings); }},
    {.number = cmPrinterConnection,
     .menu = kConfigureMenu,
     .text = "Printer ~C~onnection",
     .run = [](Host& host, State& state) { commands::PrinterConnection(host, state.settings); }},

    // "See Accounts" shows Alt-S as its key text although Dos Shell, earlier in the table, takes
    // that key: the entry is reached through this menu only. Reset has no hot letter so that a
    // stray keystroke in the open menu cannot start it.
    {.number = cmSeeAccounts,
     .menu = kAccountsMenu,
     .text = "~S~ee Accounts",
     .key = tv::kbAltS,
     .keyText = "Alt-S",
     .run = [](Host& host, State&) { commands::ShowAccounts(host); }},
    {.number = cmResetAccounts,
     .menu = kAccountsMenu,
     .text = "Reset Accounts",
     .key = tv::kbAltZ,
     .keyText = "Alt-Z",
     .run = [](Host& host, State& state) { commands::ResetAccounts(host, state); }},

    // The framework moves, closes and zooms the windows itself.
    {.number = tv::cmNext, .menu = kWindowMenu, .text = "~N~ext"},
    {.number = tv::cmPrev, .menu = kWindowMenu, .text = "~P~revious"},
    {.number = tv::cmClose, .menu = kWindowMenu, .text = "~C~lose"},
    {.number = tv::cmZoom, .menu = kWindowMenu, .text = "~Z~oom"},
    {.number = tv::cmResize, .menu = kWindowMenu, .text = "~R~esize/Move"},
    {.number = tv::cmTile,
     .menu = kWindowMenu,
     .text = "~T~ile",
     .run = [](Host& host, State&) { commands::TileWindows(host); }},
    {.number = tv::cmCascade,
     .menu = kWindowMenu,
     .text = "C~a~scade",
     .run = [](Host& host, State&) { commands::CascadeWindows(host); }},

    // Posted by the idle printer feed, at most once per wait for input.
    {.number = cmPrinterNotReady, .run = [](Host& host, State&) { host.PrinterNotReady(); }},
};

// Being constexpr, this can run over the table while the program is being built, which needs kRows
// to be constexpr as well.
constexpr bool NoRowHolds(std::uint16_t number) {
    return std::none_of(std::begin(kRows), std::end(kRows),
                        [number](const TCommandRow& row) { return row.number == number; });
}
// A row with this number could not be told apart from "no command", so such a row stops the build
// instead of turning up as a menu entry that misbehaves.
static_assert(NoRowHolds(kNoCommand), "kNoCommand is the number no command holds");

// FindCommand stops at the first match, so a second row with the same number could never be
// reached through it. The program's own commands and those of the tv namespace share one range of
// numbers, and a clash between the two groups is caught here as well.
constexpr bool EachNumberOnce() {
    // Starting j one past i keeps a row from being compared with itself and takes each pair once:
    // three rows give the pairs 0-1, 0-2 and 1-2.
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        for (std::size_t j = i + 1; j < std::size(kRows); ++j)
            if (kRows[i].number == kRows[j].number) return false;
    return true;
}
static_assert(EachNumberOnce(), "two rows of the command table hold one number");

}  // namespace

// The span refers to the table itself, which exists for the whole run, so callers may keep it and
// pointers to its rows. The rows come in table order, which matters where two of them name one
// key, as Dos Shell and See Accounts do with Alt-S.
std::span<const TCommandRow> RallyCommands() { return kRows; }

// Works on whatever rows it is handed, and the check for repeated numbers covers kRows alone; in
// another table with a repeated number the earlier row wins. The result points into the caller's
// rows and is valid for as long as they are. A row that is found need not have a handler:
// tv::cmNext gives a row whose run was left out, so a caller has to look at run before using it.
const TCommandRow* FindCommand(std::span<const TCommandRow> rows, std::uint16_t number) {
    // The loop variable has to be a reference, because the address returned below must be that of
    // the row in the table and not of a copy that ends with the pass.
    for (const TCommandRow& row : rows) {
        if (row.number == number) return &row;
    }
    // An empty span ends here too, so null means just that no row holds the number.
    return nullptr;
}
