/*
 * Draws a set of choices in columns and turns mouse, wheel and keys into one chosen item. User
 * input that settles on an item goes through choose(), which moves the cursor item sel_ and the
 * chosen value_ together; the two can differ while a mouse button is held and after setValue().
 * Drawing, hit testing and cursor placement share the layout computed by column(), so they must
 * change together.
 */
#include "platform/tv/radio_buttons.h"

#include <algorithm>

#include "platform/tv/draw_buffer.h"
#include "platform/tv/group.h"

namespace tv {

namespace {

constexpr std::uint8_t kMark = 0x07;  // the bullet inside "( )"
constexpr int kMarkWidth = 5;         // " ( ) " in front of each text

}  // namespace

TRadioButtons::TRadioButtons(const TRect& bounds, std::vector<std::string> items)
    : TView(bounds), items_(std::move(items)) {
    // Pre-process for Alt+letter, post-process for the plain letter while another view has
    // the focus.
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evMouseWheel;
    // TProgram::placeCursor shows a cursor only for a view with this flag.
    state |= sfCursorVis;
}

// Adds up the widths of the columns to the left, each its widest text plus the mark and one blank.
// With 2 rows and texts of 3, 5 and 4 cells, item 2 starts at 5 + 5 + 1 = 11. An index past the
// items is allowed, and itemAt relies on that.
int TRadioButtons::column(int item) const {
    // At least 1, as it is used as a divisor.
    const int rows = std::max(1, size.y);
    int x = 0;
    for (int col = 0; col < item / rows; ++col) {
        int widest = 0;
        for (int i = col * rows; i < (col + 1) * rows && i < static_cast<int>(items_.size()); ++i) {
            widest = std::max(widest, cstrLen(items_[static_cast<std::size_t>(i)]));
        }
        x += widest + kMarkWidth + 1;
    }
    return x;
}

int TRadioButtons::itemAt(TPoint p) const {
    if (p.y < 0 || p.y >= size.y || p.x < 0) return -1;
    const int rows = std::max(1, size.y);
    for (int i = p.y; i < static_cast<int>(items_.size()); i += rows) {
        const int x = column(i);
        const int next = column(i + rows);
        // The last item on a row reaches to the right without limit: with 2 rows and 3 items, a
        // click anywhere on row 1 finds item 1.
        const bool last = i + rows >= static_cast<int>(items_.size());
        if (p.x >= x && (last || p.x < next)) return i;
    }
    return -1;
}

void TRadioButtons::draw() {
    const std::uint8_t normal = mapColor(1);
    const std::uint8_t selected = mapColor(2);
    const std::uint8_t hot = mapColor(3);
    const bool focused = getState(sfFocused);
    const int rows = std::max(1, size.y);
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b(size.x);
        b.moveChar(0, ' ', normal, size.x);
        for (int i = y; i < static_cast<int>(items_.size()); i += rows) {
            const int x = column(i);
            const std::uint8_t attr = (focused && i == sel_) ? selected : normal;
            const std::string& text = items_[static_cast<std::size_t>(i)];
            b.moveStr(x, " ( ) ", attr);
            if (i == value_) b.putChar(x + 2, kMark);
            b.moveCStr(x + kMarkWidth, text, attr, hot);
        }
        writeLine(0, y, size.x, 1, b);
    }
    // On the middle cell of the mark, the same place choose() uses.
    setCursor(column(sel_) + 2, sel_ % rows);
}

int TRadioButtons::hotItem(const TEvent& event, bool plainAllowed) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const char c = hotKeyOf(items_[i]);
        if (c != 0 && isHotKey(event, c, plainAllowed)) return static_cast<int>(i);
    }
    return -1;
}

void TRadioButtons::choose(int item) {
    // An index out of range changes nothing.
    if (item < 0 || item >= static_cast<int>(items_.size())) return;
    sel_ = item;
    value_ = static_cast<std::uint16_t>(item);
    setCursor(column(sel_) + 2, sel_ % std::max(1, size.y));
    drawView();
}

void TRadioButtons::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (getState(sfDisabled) || items_.empty()) return;
    const int count = static_cast<int>(items_.size());
    if (event.what == evMouseDown) {
        // The item under the pointer when the button is let go is chosen.
        int item = itemAt(makeLocal(event.mouse.where));
        if (item >= 0) {
            // While the button is held only sel_ moves; value_ waits for the release. Let go off
            // the items, value_ stays as it was and sel_ keeps the last item passed over.
            sel_ = item;
            drawView();
        }
        while (mouseEvent(event, evMouseMove | evMouseAuto)) {
            const int over = itemAt(makeLocal(event.mouse.where));
            if (over >= 0 && over != sel_) {
                sel_ = over;
                drawView();
            }
        }
        item = itemAt(makeLocal(event.mouse.where));
        if (item >= 0) choose(item);
        clearEvent(event);
        return;
    }
    if (event.what == evMouseWheel) {
        // The wheel stops at the ends while the arrows wrap: with 3 items, Down from item 2 goes
        // to 0, and Up from 0 gives (0 + 3 - 1) % 3 = 2.
        choose(std::clamp(sel_ + event.mouse.wheel, 0, count - 1));
        clearEvent(event);
        return;
    }
    if (event.what != evKeyDown) return;

    const TGroup::Phase phase = owner != nullptr ? owner->phase : TGroup::Phase::focused;
    // Both tests are needed: a focused view also gets keys in the pre-process phase, where it must
    // leave arrows and plain letters alone. Without an owner the phase counts as focused.
    const bool focused = phase == TGroup::Phase::focused && getState(sfFocused);
    if (focused) {
        switch (event.keyDown.keyCode) {
            case kbUp:
            case kbLeft:
                choose((sel_ + count - 1) % count);
                clearEvent(event);
                return;
            case kbDown:
            case kbRight:
                choose((sel_ + 1) % count);
                clearEvent(event);
                return;
            case kbSpace:
            case ' ':
                // Matters when sel_ and value_ differ, such as after a value past the items.
                choose(sel_);
                clearEvent(event);
                return;
            default: break;
        }
    }
    // The first item that carries the letter; the plain letter only once the view in focus
    // has had it (or when it is this one).
    const int item = hotItem(event, focused || phase == TGroup::Phase::postProcess);
    if (item >= 0) {
        if (!getState(sfFocused)) focus();
        choose(item);
        clearEvent(event);
    }
}

void TRadioButtons::setState(std::uint16_t flag, bool enable) {
    TView::setState(flag, enable);
    // The colour of the cursor item depends on the focus, so the view is drawn again.
    if ((flag & (sfSelected | sfActive | sfFocused | sfDisabled)) != 0) drawView();
}

TPalette TRadioButtons::getPalette() const {
    // draw() reads entries 1 to 3. They are positions in a dialog's palette, so the owner has to
    // supply one laid out that way.
    return TPalette{dpClusterNormal, dpClusterSelected, dpClusterShortcut, dpClusterNormal};
}

void TRadioButtons::setValue(std::uint16_t value) {
    // A value past the items is kept as it is (no item shows marked), so a caller that reads
    // it back gets what it gave.
    value_ = value;
    // With 3 items, a value of 7 leaves value_ at 7 and puts the cursor on item 0.
    sel_ = value < items_.size() ? value : 0;
    drawView();
}

}  // namespace tv
