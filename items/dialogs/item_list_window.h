// The item list: windows beside the counter work that show the status of every item number
// from 0 to 499. Nothing is kept between two drawings; each row is worked out from the record
// files at the moment it is drawn, so the list is never behind the files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "items/item_files.h"
#include "platform/tv/scroller.h"
#include "platform/tv/window.h"

namespace tv {
class TScrollBar;
}

// Item numbers 0 to 499 are listed, one per row, row r showing item r: kListedItemCount rows
// (items/item_files.h). The list scrolls over this many columns, though only the rows are used: there is no
// horizontal scroll bar and rows are drawn from their first column.
inline constexpr int kItemListColumns = 128;

// Screen attributes of the rows. They are fixed on purpose, not colours of the palette: a
// stall that changes its screen colours still reads the status by the colour it knows.
inline constexpr std::uint8_t kSoldAttr = 0x02;       // green on black
inline constexpr std::uint8_t kReclaimedAttr = 0x03;  // cyan on black
inline constexpr std::uint8_t kOnSaleAttr = 0x05;     // magenta on black
inline constexpr std::uint8_t kNoItemAttr = 0x02;     // green on black
inline constexpr std::uint8_t kRowBlankAttr = 0x04;   // the rest of a row: blanks, so black

inline constexpr std::string_view kItemListTitle = " Item List Window ";

struct ItemListRow {
    std::string text;
    std::uint8_t attr = kNoItemAttr;
};

// The row of item `number` as its files stand now in the item file directory `filePath`:
// "Item 7 Sold!", "Item 7 Reclaimed!", "Item 7 Still on Sale" or "No Item 7".
ItemListRow ItemListRowOf(std::string_view filePath, int number);

// The scrolling interior. Its only own behaviour is how it draws: each visible row afresh from
// the files. `filePath` is the program's FilePath setting, read at every draw (so a new setting
// shows at once); it must outlive the view, as the program's settings do.
class TItemListView : public tv::TScroller {
public:
    TItemListView(const tv::TRect& bounds, tv::TScrollBar* hScrollBar, tv::TScrollBar* vScrollBar,
                  const std::string& filePath);

    void draw() override;

private:
    const std::string& filePath_;
};

// A numbered, movable, resizable, zoomable window holding the list and a vertical scroll bar on
// its right edge; the bar also takes the arrow and page keys.
class TItemListWindow : public tv::TWindow {
public:
    TItemListWindow(const tv::TRect& bounds, std::string title, int number, const std::string& filePath);

    tv::TScrollBar* scrollBar = nullptr;
    TItemListView* list = nullptr;
};

// Where every new list window opens: 40 x 7 with its top-left corner at column 2, row 2 of the
// desktop, so it shows five rows of 38 characters.
tv::TRect ItemListWindowBounds();
