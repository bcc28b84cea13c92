// The menu bar, the status line and the key list of the documents, each built from the rows of
// a command table (shell/command_table.h), and the program's own menu bar.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/tv/menu.h"
#include "platform/tv/status_line.h"
#include "shell/command_table.h"

// The menus of the rows that have one, in the order they first appear, each with its entries
// in row order.
std::vector<tv::TMenuItem> MenuTreeOf(std::span<const TCommandRow> rows);
// The status line: the rows with a place on it, by place.
std::vector<tv::TStatusItem> StatusItemsOf(std::span<const TCommandRow> rows);

// A key that issues a command, as the documents list it: the key text and the entry's words.
struct TKeyEntry {
    std::string keyText;  // "Alt-F1"
    std::string words;    // "New Item": the entry's text without its tildes
    std::uint16_t command = 0;
};
// Every key that issues a command from anywhere, in row order: of two rows with one key only the
// first (the one the key reaches).
std::vector<TKeyEntry> KeyListOf(std::span<const TCommandRow> rows);

// The entry's text without the tildes around its hot letter.
std::string EntryWords(const char* text);

// The menu bar, with a notice at its right end that takes no key (the printer's state).
class TRallyMenuBar : public tv::TMenuBar {
public:
    using tv::TMenuBar::TMenuBar;
    void draw() override;
    void SetNotice(std::string text);
    const std::string& Notice() const { return notice_; }

private:
    std::string notice_;
};

// The program's own menu tree and status line.
std::vector<tv::TMenuItem> RallyMenuTree();
std::vector<tv::TStatusItem> RallyStatusItems();
