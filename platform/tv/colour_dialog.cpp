/*
 * Lets the operator recolour palette entries through two linked name lists, two colour grids and a
 * sample. Focus moves drive the display: a focused group fills the item list, whose first name
 * gets the focus in turn, and a focused item loads its attribute into the grids and the sample. A
 * pick in a grid goes the other way, through setColour() into pal_, the dialog's own palette copy.
 * The views know nothing of the dialog and report through onFocus and onChange, which have to be
 * set before the first setItems() call starts the chain.
 */
#include "platform/tv/colour_dialog.h"

#include <algorithm>
#include <functional>

#include "platform/tv/button.h"
#include "platform/tv/draw_buffer.h"
#include "platform/tv/label.h"
#include "platform/tv/scroll_bar.h"

namespace tv {

namespace {

// Like TDrawBuffer::moveChar, but attribute 0 (black on black, a colour the operator may pick)
// is written too instead of keeping what the cells had.
void fillCells(TDrawBuffer& b, int x, std::uint8_t ch, std::uint8_t attr, int count) {
    b.moveChar(x, ch, attr, count);
    for (int i = 0; i < count; ++i) b.putAttribute(x + i, attr);
}

}  // namespace

// A column of names, one of them focused; a vertical scroll bar beside it follows the focus.
class TColorList : public TView {
public:
    TColorList(const TRect& bounds, TScrollBar* bar) : TView(bounds), bar_(bar) {
        options |= ofSelectable | ofFirstClick;
        eventMask |= evBroadcast | evMouseWheel;
        state |= sfCursorVis;
    }

    std::function<void(int)> onFocus;  // runs when another name gets the focus

    // An empty list never reaches onFocus, because focusItem() returns at once; the caller has to
    // deal with that case itself.
    void setItems(std::vector<std::string> names) {
        names_ = std::move(names);
        // With no name focused, the focusItem(0) below counts as a change, so onFocus runs even if
        // row 0 had the focus in the old list.
        focused_ = -1;
        top_ = 0;
        if (bar_ != nullptr) bar_->setParams(0, 0, std::max(0, count() - 1), std::max(1, size.y - 1), 1);
        focusItem(count() > 0 ? 0 : -1);
        drawView();
    }
    int focused() const { return focused_; }

    // The way to move the focus for keys, mouse, wheel and scroll bar. Out-of-range items are
    // clamped, so callers may pass focused_ - 1 or focused_ + page unchecked.
    void focusItem(int item) {
        if (count() == 0) return;
        item = std::clamp(item, 0, count() - 1);
        if (item < top_) top_ = item;
        // Scrolls just far enough to make the item the last row: with 12 rows and top_ 0, item 12
        // gives top_ 1.
        if (item >= top_ + size.y) top_ = item - size.y + 1;
        setCursor(1, item - top_);
        if (item == focused_) return;
        // Stored before the bar is set: the bar's change broadcast leads back here with the same
        // item and ends at the test above.
        focused_ = item;
        if (bar_ != nullptr && bar_->value != item) bar_->setValue(item);
        drawView();
        // Runs last, when focus, cursor and bar already agree, since the callback may rebuild
        // other views.
        if (onFocus) onFocus(item);
    }

    void draw() override {
        const std::uint8_t normal = mapColor(1);
        // The focused name shows brighter while the list itself has the focus.
        const std::uint8_t mark = mapColor(getState(sfFocused) ? 2 : 3);
        for (int y = 0; y < size.y; ++y) {
            const int i = top_ + y;
            const std::uint8_t attr = i == focused_ ? mark : normal;
            TDrawBuffer b(size.x);
            b.moveChar(0, ' ', attr, size.x);
            if (i < count()) b.moveStr(1, names_[static_cast<std::size_t>(i)], attr);
            writeLine(0, y, size.x, 1, b);
        }
    }

    void handleEvent(TEvent& event) override {
        TView::handleEvent(event);
        switch (event.what) {
            case evMouseDown:
                // The press itself is handled before waiting for more mouse events. While the
                // button is held above or below the list, each further event moves the focus by
                // one name; blank rows under the last name do nothing.
                do {
                    const TPoint p = makeLocal(event.mouse.where);
                    if (p.y < 0)
                        focusItem(focused_ - 1);
                    else if (p.y >= size.y)
                        focusItem(focused_ + 1);
                    else if (top_ + p.y < count())
                        focusItem(top_ + p.y);
                } while (mouseEvent(event, evMouseMove | evMouseAuto));
                clearEvent(event);
                break;
            case evMouseWheel:
                focusItem(focused_ + event.mouse.wheel);
                clearEvent(event);
                break;
            case evKeyDown:
                // Keys the list has no use for stay uncleared, so other views can still get them.
                if (getState(sfFocused) && handleKey(event.keyDown.keyCode)) clearEvent(event);
                break;
            case evBroadcast:
                // The infoPtr test matters because the dialog has two scroll bars, and each list
                // must follow its own.
                if (event.message.command == cmScrollBarChanged && bar_ != nullptr &&
                    event.message.infoPtr == bar_) {
                    focusItem(bar_->value);
                }
                break;
            default: break;
        }
    }

    // draw() picks the mark's colour by sfFocused, so a focus change needs a repaint.
    void setState(std::uint16_t flag, bool enable) override {
        TView::setState(flag, enable);
        if ((flag & (sfFocused | sfActive | sfSelected)) != 0) drawView();
    }

    TPalette getPalette() const override {
        return TPalette{dpListNormal, dpListFocused, dpListSelected, dpListDivider};
    }

private:
    int count() const { return static_cast<int>(names_.size()); }

    bool handleKey(TKey key) {
        // One row less than the height, so a row of the old page stays in view: 12 rows move by
        // 11. A one-row list still moves by 1.
        const int page = std::max(1, size.y - 1);
        switch (key) {
            case kbUp: focusItem(focused_ - 1); return true;
            case kbDown: focusItem(focused_ + 1); return true;
            case kbPgUp: focusItem(focused_ - page); return true;
            case kbPgDn: focusItem(focused_ + page); return true;
            case kbHome:
            case kbCtrlPgUp: focusItem(0); return true;
            case kbEnd:
            case kbCtrlPgDn: focusItem(count() - 1); return true;
            default: return false;
        }
    }

    // May be null, and is not deleted here.
    TScrollBar* bar_;
    std::vector<std::string> names_;
    // Index into names_, or -1 while there are no names.
    int focused_ = -1;
    // Index of the name shown in the first row.
    int top_ = 0;
};

// A grid of colour cells, four to a row, three characters each; the chosen one is marked.
class TColorSelector : public TView {
public:
    static constexpr int kPerRow = 4;
    static constexpr int kCellWidth = 3;

    // The view should be 12 columns wide and colours / 4 rows high: 4 rows for 16 colours, 2 for
    // 8.
    TColorSelector(const TRect& bounds, int colours) : TView(bounds), colours_(colours) {
        options |= ofSelectable | ofFirstClick;
        state |= sfCursorVis;
    }

    std::function<void(int)> onChange;  // runs when the operator picks another colour

    int colour() const { return colour_; }
    // Shows a colour without telling anyone (the item changed).
    void display(int colour) {
        colour_ = std::clamp(colour, 0, colours_ - 1);
        // The cursor sits on the middle column of the cell: colour 6 is at column 7 of row 1.
        setCursor(cellX(colour_) + 1, colour_ / kPerRow);
        drawView();
    }

    void draw() override {
        const std::uint8_t frame = mapColor(1);
        for (int y = 0; y < size.y; ++y) {
            TDrawBuffer b(size.x);
            b.moveChar(0, ' ', frame, size.x);
            for (int x = 0; x < kPerRow; ++x) {
                const int c = y * kPerRow + x;
                if (c >= colours_) break;
                // The colour number serves directly as the attribute, a foreground on black, and
                // the full block fills the cell with it. Colour 0 gives attribute 0, hence
                // fillCells().
                const auto attr = static_cast<std::uint8_t>(c);
                fillCells(b, cellX(c), 0xDB, attr, kCellWidth);
                // The mark stays visible on black: there it is drawn dark on grey.
                if (c == colour_) b.moveChar(cellX(c) + 1, 0x08, c == 0 ? 0x70 : attr, 1);
            }
            writeLine(0, y, size.x, 1, b);
        }
    }

    void handleEvent(TEvent& event) override {
        TView::handleEvent(event);
        if (event.what == evMouseDown) {
            do {
                const TPoint p = makeLocal(event.mouse.where);
                // Columns outside the grid must be refused before dividing: x 12 in row 0 would
                // give cell 4, the start of row 1, and x -1 would round to column 0. Rows below
                // the grid fail the colours_ test instead.
                if (p.x >= 0 && p.y >= 0 && p.x < kPerRow * kCellWidth) {
                    const int c = p.y * kPerRow + p.x / kCellWidth;
                    if (c < colours_) pick(c);
                }
            } while (mouseEvent(event, evMouseMove | evMouseAuto));
            clearEvent(event);
        } else if (event.what == evKeyDown && getState(sfFocused)) {
            int c = colour_;
            switch (event.keyDown.keyCode) {
                // Adding colours_ first keeps the remainder from going negative: Left from 0 gives
                // 15 of 16, and Up from 1 gives 13, the same column in the last row.
                case kbLeft: c = (c + colours_ - 1) % colours_; break;
                case kbRight: c = (c + 1) % colours_; break;
                case kbUp: c = (c + colours_ - kPerRow) % colours_; break;
                case kbDown: c = (c + kPerRow) % colours_; break;
                default: return;
            }
            pick(c);
            clearEvent(event);
        }
    }

    void setState(std::uint16_t flag, bool enable) override {
        TView::setState(flag, enable);
        if ((flag & sfFocused) != 0) drawView();
    }

    TPalette getPalette() const override { return TPalette{dpFramePassive}; }

private:
    static int cellX(int c) { return (c % kPerRow) * kCellWidth; }

    // The operator's path, unlike display(). Dragging within one cell reports nothing new.
    void pick(int c) {
        if (c == colour_) return;
        display(c);
        if (onChange) onChange(c);
    }

    // Must be at least 1: it is a divisor for the arrow keys and sets the upper bound of the clamp
    // in display().
    int colours_;
    int colour_ = 0;
};

// Sample text in the attribute being edited.
class TColorSample : public TView {
public:
    explicit TColorSample(const TRect& bounds) : TView(bounds) {}

    void setAttr(std::uint8_t attr) {
        attr_ = attr;
        drawView();
    }

    void draw() override {
        TDrawBuffer b(size.x);
        fillCells(b, 0, ' ', attr_, size.x);
        // Whole words only: a width of 12 takes two, at columns 0 and 5, and leaves the last two
        // columns blank.
        for (int x = 0; x + 5 <= size.x; x += 5) b.moveStr(x, "Text ", attr_);
        for (int y = 0; y < size.y; ++y) writeLine(0, y, size.x, 1, b);
    }

private:
    std::uint8_t attr_ = 0x07;
};

namespace {

constexpr int kDialogWidth = 61;
constexpr int kDialogHeight = 18;

std::vector<std::string> groupNames(const std::vector<TColorGroup>& groups) {
    std::vector<std::string> names;
    for (const TColorGroup& g : groups) names.push_back(g.name);
    return names;
}

}  // namespace

TColorDialog::TColorDialog(std::string title, std::vector<TColorGroup> groups)
    : TDialog(TRect(0, 0, kDialogWidth, kDialogHeight), std::move(title)), groups_(std::move(groups)) {
    options |= ofCentered;

    // The bar is made before its list, and the list before its label, because each takes a pointer
    // to the one before.
    auto* groupBar = make<TScrollBar>(TRect(18, 3, 19, 15));
    groupList_ = make<TColorList>(TRect(3, 3, 18, 15), groupBar);
    make<TLabel>(TRect(2, 2, 18, 3), "~G~roup", groupList_);

    auto* itemBar = make<TScrollBar>(TRect(39, 3, 40, 15));
    itemList_ = make<TColorList>(TRect(21, 3, 39, 15), itemBar);
    make<TLabel>(TRect(20, 2, 39, 3), "~I~tem", itemList_);

    foreground_ = make<TColorSelector>(TRect(43, 3, 55, 7), 16);
    make<TLabel>(TRect(42, 2, 58, 3), "~F~oreground", foreground_);
    background_ = make<TColorSelector>(TRect(43, 9, 55, 11), 8);
    make<TLabel>(TRect(42, 8, 58, 9), "~B~ackground", background_);
    sample_ = make<TColorSample>(TRect(43, 12, 55, 14));

    make<TButton>(TRect(37, 15, 47, 17), "~O~K", cmOK, bfDefault);
    make<TButton>(TRect(48, 15, 59, 17), "Cancel", cmCancel, bfNormal);

    // These callbacks use the lists, grids and sample, so they are set once those exist.
    groupList_->onFocus = [this](int g) { showGroup(g); };
    itemList_->onFocus = [this](int i) { showItem(i); };
    foreground_->onChange = [this](int c) { setColour(c, -1); };
    background_->onChange = [this](int c) { setColour(-1, c); };
    // Focuses the first group, which runs showGroup(0) and, if that group has items, showItem(0).
    // The palette has not been supplied yet; setPalette() refreshes the colours later.
    groupList_->setItems(groupNames(groups_));
    // The work starts in the groups list, with OK answering Enter.
    groupList_->select();
}

void TColorDialog::handleEvent(TEvent& event) { TDialog::handleEvent(event); }

void TColorDialog::showGroup(int group) {
    group_ = group;
    // Marks that no item has been shown yet; the test at the end relies on it.
    item_ = -1;
    std::vector<std::string> names;
    if (group >= 0 && group < static_cast<int>(groups_.size())) {
        for (const TColorItem& item : groups_[static_cast<std::size_t>(group)].items)
            names.push_back(item.name);
    }
    itemList_->setItems(std::move(names));
    // A group with items has already run showItem(0) from within setItems(). An empty one has not,
    // so the grids and sample are reset here.
    if (item_ < 0) showItem(-1);
}

void TColorDialog::showItem(int item) {
    item_ = item;
    const std::uint8_t attr = pal_.at(currentEntry());
    // display() does not call onChange, so showing an item never writes to pal_. Attribute 0x1E
    // shows foreground 14 and background 1; 0x9E shows the same, as bit 7 is masked off.
    foreground_->display(attr & 0x0F);
    background_->display((attr >> 4) & 0x07);
    sample_->setAttr(currentEntry() != 0 ? attr : 0x07);
}

// Since 0 stands for no item, an item whose index is 0 is treated as not editable.
std::uint8_t TColorDialog::currentEntry() const {
    if (group_ < 0 || group_ >= static_cast<int>(groups_.size())) return 0;
    const auto& items = groups_[static_cast<std::size_t>(group_)].items;
    if (item_ < 0 || item_ >= static_cast<int>(items.size())) return 0;
    return items[static_cast<std::size_t>(item_)].index;
}

void TColorDialog::setColour(int foreground, int background) {
    const std::uint8_t entry = currentEntry();
    if (entry == 0) return;
    // Each grid replaces its own half. From 0x9E, foreground 2 gives 0x92, while background 4
    // gives 0xCE with bit 7 kept.
    int attr = pal_.at(entry);
    if (foreground >= 0) attr = (attr & 0xF0) | foreground;
    // Bit 7 (blink on the PC) is left as it was.
    if (background >= 0) attr = (attr & 0x8F) | (background << 4);
    pal_.set(entry, static_cast<std::uint8_t>(attr));
    sample_->setAttr(static_cast<std::uint8_t>(attr));
}

// Replaces the working copy, edits included, and shows the current item again so the grids and
// sample match it. The focused group and item stay.
void TColorDialog::setPalette(const TPalette& palette) {
    pal_ = palette;
    showItem(item_);
}

}  // namespace tv
