/*
 * Draws a scrolling list whose rows are computed from the item files on demand, with no cached
 * state. The window creates the scroll bar first and hands it to the list, whose scroll position
 * then selects the item numbers to draw. For each visible row, draw() asks ItemListRowOf for the
 * text and colour that match the item's status.
 */
#include "items/dialogs/item_list_window.h"

#include "items/item_files.h"
#include "platform/os/dos_path.h"
#include "platform/tv/draw_buffer.h"
#include "platform/tv/scroll_bar.h"

ItemListRow ItemListRowOf(std::string_view filePath, int number) {
    const std::string s = std::to_string(number);
    switch (StatusOf(filePath, s)) {
        case ItemStatus::Sold: return {"Item " + s + " Sold!", kSoldAttr};
        case ItemStatus::Reclaimed: return {"Item " + s + " Reclaimed!", kReclaimedAttr};
        case ItemStatus::OnSale: return {"Item " + s + " Still on Sale", kOnSaleAttr};
        case ItemStatus::None: break;
    }
    return {"No Item " + s, kNoItemAttr};
}

TItemListView::TItemListView(const tv::TRect& bounds, tv::TScrollBar* hScrollBar, tv::TScrollBar* vScrollBar,
                             const std::string& filePath)
    : TScroller(bounds, hScrollBar, vScrollBar), filePath_(filePath) {
    // The right and bottom edges follow the window when it is resized, so a larger window shows
    // more rows.
    growMode = tv::gfGrowHiX | tv::gfGrowHiY;
    setLimit(kItemListColumns, kListedItemCount);
}

void TItemListView::draw() {
    const os::LookupBurst burst;  // a busy shared directory is not read whole for every row
    tv::TDrawBuffer line(size.x);
    for (int y = 0; y < size.y; ++y) {
        // One buffer serves all rows, so it is blanked first; otherwise the end of a long text
        // such as "Item 7 Still on Sale" would remain behind a shorter "No Item 8".
        line.moveChar(0, ' ', kRowBlankAttr, size.x);
        // Scrolled down by 10, a view of five rows draws items 10 to 14.
        const int number = delta.y + y;
        // A view taller than the whole list leaves the rows past item 499 blank.
        if (number < kListedItemCount) {
            const ItemListRow row = ItemListRowOf(filePath_, number);
            line.moveStr(0, row.text, row.attr);
        }
        writeLine(0, y, size.x, 1, line);
    }
}

TItemListWindow::TItemListWindow(const tv::TRect& bounds, std::string title, int number,
                                 const std::string& filePath)
    : TWindow(bounds, std::move(title), number) {
    scrollBar = standardScrollBar(tv::sbVertical | tv::sbHandleKeyboard);
    tv::TRect inside = getExtent();
    inside.grow(-1, -1);
    list = make<TItemListView>(inside, nullptr, scrollBar, filePath);
}

tv::TRect ItemListWindowBounds() { return tv::TRect(2, 2, 42, 9); }
