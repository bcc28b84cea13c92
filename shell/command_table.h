// The commands of the program, one row each: its number, where it stands in the menus, its key
// and key text, its place on the status line and what runs it. The menu bar, the status line,
// the key list of the documents and TRallyApp's command router all read the rows, so a new
// command is one row (in command_table.cpp) and its handler (shell/commands.h).
#pragma once
#include <cstdint>
#include <span>

#include "platform/tv/keys.h"
#include "shell/command_host.h"
#include "shell/rally_state.h"

// Command numbers of the program's own commands; the framework's own (tv::cmTile ...) lie
// below 100.
enum : std::uint16_t {
    cmNewItem = 100,
    cmItemSold = 101,
    cmItemReclaimed = 102,
    cmEditItem = 103,
    cmCheckItem = 104,
    cmConfigure = 105,
    cmPassword = 106,
    cmDosShell = 107,
    cmAbout = 108,
    cmListItems = 109,
    cmQuestionnaire = 110,
    cmPrinter = 111,
    cmResetAccounts = 112,
    cmSeeAccounts = 113,
    cmPrinterNotReady = 114,
    cmColours = 115,
    cmPrinterConnection = 116,
    cmSalesDesk = 117,
    cmVoidSale = 118,
    cmUndoReclaim = 119,
    cmOwnerIntake = 120,
    cmOwnerStatement = 121,
    cmExit = 301,
    cmCancelPrinting = 302,
};

// The one number no row holds, nor any command of the framework: "a command nobody holds".
inline constexpr std::uint16_t kNoCommand = 0xFFFF;

// The menus' titles. The first menu has no word for a title, only the PC's double exclamation
// mark (code 0x13).
inline constexpr const char* kFirstMenu = "\x13";
inline constexpr const char* kItemsMenu = "~I~tems";
inline constexpr const char* kConfigureMenu = "~C~onfigure";
inline constexpr const char* kAccountsMenu = "~A~ccounts";
inline constexpr const char* kWindowMenu = "~W~indow";

using TCommandHandler = void (*)(TCommandHost& host, TRallyState& state);

struct TCommandRow {
    std::uint16_t number = 0;
    // The menu it is an entry of (the menus stand on the bar in the order they first appear),
    // and the entry's text with its hot letter between tildes; none for a command the program
    // posts to itself.
    const char* menu = nullptr;
    const char* text = nullptr;
    // The key that issues it from anywhere (0: none) and the key text its entry shows. Of two
    // rows with one key the first issues it; the other still shows the text.
    tv::TKey key = 0;
    const char* keyText = "";
    // Its place on the status line, from 1 at the left (0: not there); the item reads
    // "~Alt-X~ Exit", the key text and the entry's words.
    int statusPlace = 0;
    // A separator line stands before the entry in its menu.
    bool separatorBefore = false;
    // What the command does; none for a command the framework carries out itself.
    TCommandHandler run = nullptr;
};

// The program's rows, in the order of the menus.
std::span<const TCommandRow> RallyCommands();

// The row of `number` among `rows`; none when no row holds it.
const TCommandRow* FindCommand(std::span<const TCommandRow> rows, std::uint16_t number);
