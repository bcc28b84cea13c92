// The menu bar and the status line, built from the command table. Both are built once and never
// change: every entry only issues a command number, and the table decides what it does. The
// bar's right end carries a notice the application sets (the printer's state).
#include "shell/menus.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/tv/draw_buffer.h"

namespace {

std::vector<tv::TMenuItem>* MenuOf(std::vector<tv::TMenuItem>& tree, std::string_view title) {
    for (tv::TMenuItem& menu : tree) {
        if (menu.text == title) return &menu.children;
    }
    tree.push_back(tv::TMenuItem::submenu(std::string(title), {}));
    return &tree.back().children;
}

}  // namespace

std::vector<tv::TMenuItem> MenuTreeOf(std::span<const TCommandRow> rows) {
    std::vector<tv::TMenuItem> tree;
    for (const TCommandRow& row : rows) {
        if (row.menu == nullptr || row.text == nullptr) continue;
        std::vector<tv::TMenuItem>& entries = *MenuOf(tree, row.menu);
        if (row.separatorBefore) entries.push_back(tv::TMenuItem::separator());
        entries.push_back(tv::TMenuItem::item(row.text, row.number, row.key, row.keyText));
    }
    return tree;
}

std::vector<tv::TStatusItem> StatusItemsOf(std::span<const TCommandRow> rows) {
    std::vector<const TCommandRow*> placed;
    for (const TCommandRow& row : rows) {
        if (row.statusPlace > 0) placed.push_back(&row);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const TCommandRow* a, const TCommandRow* b) {
        return a->statusPlace < b->statusPlace;
    });
    std::vector<tv::TStatusItem> items;
    for (const TCommandRow* row : placed) {
        items.push_back(
            {"~" + std::string(row->keyText) + "~ " + EntryWords(row->text), row->key, row->number});
    }
    return items;
}

std::vector<TKeyEntry> KeyListOf(std::span<const TCommandRow> rows) {
    std::vector<TKeyEntry> keys;
    std::vector<tv::TKey> taken;
    for (const TCommandRow& row : rows) {
        if (row.key == 0 || row.menu == nullptr || row.text == nullptr) continue;
        if (std::find(taken.begin(), taken.end(), row.key) != taken.end()) continue;
        taken.push_back(row.key);
        keys.push_back({row.keyText, EntryWords(row.text), row.number});
    }
    return keys;
}

std::string EntryWords(const char* text) {
    std::string words;
    for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
        if (*c != '~') words += *c;
    }
    return words;
}

std::vector<tv::TMenuItem> RallyMenuTree() { return MenuTreeOf(RallyCommands()); }

// No key opens the menu bar itself (F10 stays unbound): the bar is reached through the Alt
// letters of its titles and the mouse.
std::vector<tv::TStatusItem> RallyStatusItems() { return StatusItemsOf(RallyCommands()); }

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
