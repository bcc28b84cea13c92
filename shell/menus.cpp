// The menu bar and the status line. Both are built once and never change: every entry only
// issues a command number, and the command table in rally_app.cpp decides what it does. The
// bar's right end carries a notice the application sets (the printer's state).
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/tv/draw_buffer.h"
#include "platform/tv/menu.h"
#include "platform/tv/status_line.h"
#include "shell/rally_app.h"

namespace {

using tv::TMenuItem;

// The first menu has no word for a title, only the PC's double exclamation mark (code 0x13).
constexpr const char* kFirstMenuTitle = "\x13";

TMenuItem FirstMenu() {
    return TMenuItem::submenu(
        kFirstMenuTitle,
        {
            TMenuItem::item("~A~bout KESBO", cmAbout, tv::kbAltF9, "Alt-F9"),
            TMenuItem::item("~D~os Shell", cmDosShell, tv::kbAltS, "Alt-S"),
            TMenuItem::item("~P~rint Questionaire", cmQuestionnaire, tv::kbAltSpace, "Alt-Space"),
            TMenuItem::item("~C~hange Colours", cmColours),
            TMenuItem::item("Ca~n~cel Printing", cmCancelPrinting),
        });
}

TMenuItem ItemsMenu() {
    return TMenuItem::submenu("~I~tems",
                              {
                                  TMenuItem::item("~N~ew Item", cmNewItem, tv::kbAltF1, "Alt-F1"),
                                  TMenuItem::item("Item ~S~old", cmItemSold, tv::kbAltF2, "Alt-F2"),
                                  TMenuItem::item("Item ~R~eclaimed", cmItemReclaimed, tv::kbAltF3, "Alt-F3"),
                                  TMenuItem::item("~E~dit Item", cmEditItem, tv::kbAltF4, "Alt-F4"),
                                  TMenuItem::item("~C~heck Item", cmCheckItem, tv::kbAltF5, "Alt-F5"),
                                  TMenuItem::item("~L~ist All Items", cmListItems, tv::kbAltL, "Alt-L"),
                                  TMenuItem::separator(),
                                  TMenuItem::item("E~x~it", cmExit, tv::kbAltX, "Alt-X"),
                              });
}

TMenuItem ConfigureMenu() {
    return TMenuItem::submenu("~C~onfigure",
                              {
                                  TMenuItem::item("~K~ESBO", cmConfigure, tv::kbAltF, "Alt-F"),
                                  TMenuItem::item("~P~assword", cmPassword, tv::kbAltP, "Alt-P"),
                                  TMenuItem::item("P~r~inter", cmPrinter, tv::kbAltR, "Alt-R"),
                                  TMenuItem::item("Printer ~C~onnection", cmPrinterConnection),
                              });
}

// "See Accounts" shows Alt-S as its key text although Dos Shell, earlier in the tree, takes
// that key: the entry is reached through this menu only. Reset has no hot letter so that a
// stray keystroke in the open menu cannot start it.
TMenuItem AccountsMenu() {
    return TMenuItem::submenu("~A~ccounts",
                              {
                                  TMenuItem::item("~S~ee Accounts", cmSeeAccounts, tv::kbAltS, "Alt-S"),
                                  TMenuItem::item("Reset Accounts", cmResetAccounts, tv::kbAltZ, "Alt-Z"),
                              });
}

TMenuItem WindowMenu() {
    return TMenuItem::submenu("~W~indow", {
                                              TMenuItem::item("~N~ext", tv::cmNext),
                                              TMenuItem::item("~P~revious", tv::cmPrev),
                                              TMenuItem::item("~C~lose", tv::cmClose),
                                              TMenuItem::item("~Z~oom", tv::cmZoom),
                                              TMenuItem::item("~R~esize/Move", tv::cmResize),
                                              TMenuItem::item("~T~ile", tv::cmTile),
                                              TMenuItem::item("C~a~scade", tv::cmCascade),
                                          });
}

}  // namespace

std::vector<tv::TMenuItem> RallyMenuTree() {
    return {FirstMenu(), ItemsMenu(), ConfigureMenu(), AccountsMenu(), WindowMenu()};
}

// No key opens the menu bar itself (F10 stays unbound): the bar is reached through the Alt
// letters of its titles and the mouse.
std::vector<tv::TStatusItem> RallyStatusItems() {
    return {
        {"~Alt-X~ Exit", tv::kbAltX, cmExit},
        {"~Alt-F1~ New Item", tv::kbAltF1, cmNewItem},
        {"~Alt-F2~ Item Sold", tv::kbAltF2, cmItemSold},
        {"~Alt-F3~ Item Reclaimed", tv::kbAltF3, cmItemReclaimed},
        {"~Alt-F5~ Check Item", tv::kbAltF5, cmCheckItem},
    };
}

std::unique_ptr<tv::TMenuBar> TRallyApp::initMenuBar(tv::TRect r) {
    r.b.y = r.a.y + 1;
    return std::make_unique<TRallyMenuBar>(r, RallyMenuTree());
}

void TRallyMenuBar::SetNotice(std::string text) {
    if (text == notice_) return;
    notice_ = std::move(text);
    drawView();
}

// The notice stands one column in from the right end, in the bar's own colour, and gives way
// to the titles where the bar is too narrow for both.
void TRallyMenuBar::draw() {
    tv::TMenuBar::draw();
    if (notice_.empty() || menus().empty()) return;
    const int titlesEnd = itemRect(static_cast<int>(menus().size()) - 1).b.x;
    const int width = std::min(static_cast<int>(notice_.size()), size.x - titlesEnd - 2);
    if (width <= 0) return;
    tv::TDrawBuffer b(width);
    b.moveStr(0, notice_.substr(0, static_cast<std::size_t>(width)),
              static_cast<std::uint8_t>(getColor(1) & 0xFF));
    writeLine(size.x - width - 1, 0, width, 1, b);
}

std::unique_ptr<tv::TStatusLine> TRallyApp::initStatusLine(tv::TRect r) {
    r.a.y = r.b.y - 1;
    return std::make_unique<tv::TStatusLine>(r, RallyStatusItems());
}
