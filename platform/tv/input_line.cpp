/*
 * Edits one line of single-byte text with a cursor, a selection and sideways scrolling. Keys and
 * mouse actions reach handleEvent, change data_ or the positions, and are followed by updateCursor
 * and a redraw. curPos_ and firstPos_ are offsets into data_, and the selection runs from
 * selStart_ up to but not including selEnd_, with anchor_ as its fixed end. Code that moves
 * curPos_ has to call makeCursorVisible or updateCursor afterwards, or the cursor can end up
 * outside the cells shown.
 */
#include "platform/tv/input_line.h"

#include <algorithm>

#include "platform/tv/draw_buffer.h"

namespace tv {

namespace {

constexpr std::uint8_t kLeftMark = 0x11;   // more text to the left
constexpr std::uint8_t kRightMark = 0x10;  // more text to the right

// A key that types a character: code page 437 bytes from 32 up. Control characters (and 127,
// which some terminals send for Backspace) never enter the text, nor do Alt or Ctrl
// combinations. The BIOS codes of Shift+arrows carry a digit in their low byte; they move.
bool typedChar(const KeyDownEvent& key) {
    const std::uint8_t c = key.charCode();
    if (c < 0x20 || c == 0x7F) return false;
    if ((key.modifiers & (kbAltMod | kbCtrlMod)) != 0) return false;
    switch (key.keyCode) {
        case kbShiftUp:
        case kbShiftDown:
        case kbShiftLeft:
        case kbShiftRight: return false;
        default: return true;
    }
}

bool isWordChar(char c) { return c != ' '; }

}  // namespace

TInputLine::TInputLine(const TRect& bounds, std::size_t maxLen) : TView(bounds), maxLen_(maxLen) {
    options |= ofSelectable | ofFirstClick;
    state |= sfCursorVis;
}

// The first and last columns are kept for the arrow marks. At least 1, so the scrolling sums also
// hold in a very narrow field.
int TInputLine::room() const { return std::max(1, size.x - 2); }

void TInputLine::makeCursorVisible() {
    if (curPos_ < firstPos_) firstPos_ = curPos_;
    // The smallest firstPos_ that still shows the cursor: with room for 10 and the cursor at 15 it
    // is 6, showing offsets 6 to 15.
    const int lowest = curPos_ - (room() - 1);
    if (firstPos_ < lowest) firstPos_ = lowest;
    firstPos_ = std::max(0, firstPos_);
}

void TInputLine::updateCursor() {
    makeCursorVisible();
    setCursor(curPos_ - firstPos_ + 1, 0);
    if (overwrite_)
        blockCursor();
    else
        normalCursor();
}

void TInputLine::draw() {
    const bool focused = getState(sfFocused);
    const std::uint8_t attr = mapColor(focused ? 2 : 1);
    const std::uint8_t selAttr = mapColor(3);
    const std::uint8_t arrow = mapColor(4);
    const std::string shown = displayText();
    const int len = static_cast<int>(shown.size());
    // substr throws when it starts past the end, so the offset is held to the length of the text
    // actually shown.
    const int first = std::min(firstPos_, len);

    TDrawBuffer b(size.x);
    b.moveChar(0, ' ', attr, size.x);
    b.moveStr(
        1, std::string_view(shown).substr(static_cast<std::size_t>(first), static_cast<std::size_t>(room())),
        attr);
    // Colours just the part of the selection inside the window: with first = 4 and a selection
    // from 2 to 7, cells 1 to 3 change.
    for (int i = std::max(selStart_, first); i < std::min(selEnd_, first + room()); ++i) {
        b.putAttribute(1 + i - first, selAttr);
    }
    if (first > 0) b.moveChar(0, kLeftMark, arrow, 1);
    if (len - first > room() && size.x > 1) b.moveChar(size.x - 1, kRightMark, arrow, 1);
    writeLine(0, 0, size.x, size.y, b);
    setCursor(curPos_ - firstPos_ + 1, 0);
}

void TInputLine::placeCursor(int pos, bool extend) {
    pos = std::clamp(pos, 0, static_cast<int>(data_.size()));
    // A new selection is anchored where the cursor was, and an existing one keeps its anchor. From
    // 5, Shift+Left twice selects 4 to 5 and then 3 to 5.
    if (!extend || selStart_ == selEnd_) anchor_ = extend ? curPos_ : pos;
    curPos_ = pos;
    if (extend) {
        selStart_ = std::min(anchor_, curPos_);
        selEnd_ = std::max(anchor_, curPos_);
    } else {
        selStart_ = selEnd_ = 0;
    }
}

void TInputLine::deleteSelection() {
    if (selStart_ >= selEnd_) return;
    data_.erase(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selEnd_ - selStart_));
    curPos_ = anchor_ = selStart_;
    selStart_ = selEnd_ = 0;
}

void TInputLine::typeChar(char c) {
    // Typing replaces a selection (all of the text right after the line got the focus).
    deleteSelection();
    const auto pos = static_cast<std::size_t>(curPos_);
    // Overwriting keeps the length, so it also works when the line is full. At the end of the text
    // there is nothing to replace, and the character is inserted if it fits.
    if (overwrite_ && pos < data_.size()) {
        data_[pos] = c;
    } else if (data_.size() < maxLen_) {
        data_.insert(pos, 1, c);
    } else {
        return;  // full: the character is refused
    }
    ++curPos_;
    anchor_ = curPos_;
}

// False means the key has no use here; handleEvent then leaves the event uncleared for other
// views.
bool TInputLine::handleKey(const KeyDownEvent& key) {
    const bool shift = (key.modifiers & kbShiftMod) != 0;
    const int len = static_cast<int>(data_.size());
    switch (key.keyCode) {
        case kbLeft:
        case kbShiftLeft: placeCursor(curPos_ - 1, shift); break;
        case kbRight:
        case kbShiftRight: placeCursor(curPos_ + 1, shift); break;
        case kbHome: placeCursor(0, shift); break;
        case kbEnd: placeCursor(len, shift); break;
        case kbCtrlLeft: {
            // Skips the spaces before the cursor, then the word before them: in "ab  cd" the
            // cursor goes from 4 to 0.
            int p = curPos_;
            while (p > 0 && !isWordChar(data_[static_cast<std::size_t>(p - 1)])) --p;
            while (p > 0 && isWordChar(data_[static_cast<std::size_t>(p - 1)])) --p;
            placeCursor(p, false);
            break;
        }
        case kbCtrlRight: {
            // The other way round, first the rest of the word and then the spaces, so it stops at
            // the start of the next word: in "ab  cd" from 0 to 4.
            int p = curPos_;
            while (p < len && isWordChar(data_[static_cast<std::size_t>(p)])) ++p;
            while (p < len && !isWordChar(data_[static_cast<std::size_t>(p)])) ++p;
            placeCursor(p, false);
            break;
        }
        case kbBack:
            // A selection goes as a whole, and the character beside the cursor is then spared.
            if (selStart_ < selEnd_) {
                deleteSelection();
            } else if (curPos_ > 0) {
                data_.erase(static_cast<std::size_t>(curPos_ - 1), 1);
                placeCursor(curPos_ - 1, false);
            }
            break;
        case kbDel:
            if (selStart_ < selEnd_) {
                deleteSelection();
            } else if (curPos_ < len) {
                data_.erase(static_cast<std::size_t>(curPos_), 1);
            }
            break;
        case kbIns: overwrite_ = !overwrite_; break;
        default:
            if (!typedChar(key)) return false;
            typeChar(static_cast<char>(key.charCode()));
            break;
    }
    return true;
}

void TInputLine::scrollBy(int delta) {
    const int len = static_cast<int>(data_.size());
    // The extra 1 leaves an empty cell for the cursor behind the last character: 20 characters
    // with room for 10 scroll as far as 11.
    const int maxFirst = std::max(0, len - room() + 1);
    // The upper limit includes the present offset, so a line already scrolled further is not
    // pulled back by the limit alone.
    firstPos_ = std::clamp(firstPos_ + delta, 0, std::max(maxFirst, firstPos_));
    // The cursor stays among the cells shown.
    curPos_ = std::clamp(curPos_, firstPos_, std::min(len, firstPos_ + room() - 1));
    anchor_ = curPos_;
    selStart_ = selEnd_ = 0;
}

void TInputLine::handleMouse(TEvent& event) {
    if (event.mouse.doubleClick) {
        selectAll(true);
        return;
    }
    const int x = makeLocal(event.mouse.where).x;
    const int len = static_cast<int>(data_.size());
    // The edge column scrolls only while text is hidden on that side; otherwise the click places
    // the cursor like any other.
    if (x <= 0 && firstPos_ > 0) {
        // Held on an arrow mark: scroll one character per repeat.
        do {
            scrollBy(-1);
            drawView();
        } while (mouseEvent(event, evMouseAuto));
        return;
    }
    if (x >= size.x - 1 && len - firstPos_ > room()) {
        do {
            scrollBy(1);
            drawView();
        } while (mouseEvent(event, evMouseAuto));
        return;
    }
    // The reverse of draw, where cell 1 shows offset firstPos_. placeCursor brings clicks beyond
    // the text back to its end.
    placeCursor(firstPos_ + x - 1, false);
    drawView();
    // Dragging selects; past either end it scrolls.
    while (mouseEvent(event, evMouseMove | evMouseAuto)) {
        const int px = makeLocal(event.mouse.where).x;
        int pos = firstPos_ + px - 1;
        if (px < 1 && firstPos_ > 0) pos = firstPos_ - 1;
        // One past the last cell shown, so makeCursorVisible scrolls by a single character per
        // event, however far out the pointer is.
        if (px > size.x - 2) pos = firstPos_ + room();
        placeCursor(pos, true);
        makeCursorVisible();
        drawView();
    }
}

void TInputLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    // Repeated here because a direct call to handleEvent does not pass through the group's own
    // test.
    if (getState(sfDisabled)) return;
    if (event.what == evMouseDown) {
        handleMouse(event);
        updateCursor();
        drawView();
        clearEvent(event);
    } else if (event.what == evKeyDown && getState(sfFocused)) {
        if (handleKey(event.keyDown)) {
            updateCursor();
            drawView();
            clearEvent(event);
        }
    }
}

void TInputLine::setState(std::uint16_t flag, bool enable) {
    TView::setState(flag, enable);
    if ((flag & sfFocused) != 0) {
        if (enable) {
            // With everything selected, the first character typed replaces the old value. Losing
            // the focus drops the selection but leaves the cursor position.
            selectAll(true);
            showCursor();
        } else {
            selStart_ = selEnd_ = 0;
            anchor_ = curPos_;
            hideCursor();
        }
        drawView();
    }
}

TPalette TInputLine::getPalette() const {
    // The order matters: draw asks for 1 when unfocused, 2 when focused, 3 for the selection and 4
    // for the arrow marks.
    return TPalette{dpInputNormal, dpInputSelected, dpInputSelected, dpInputArrow};
}

void TInputLine::setValue(std::string_view text) {
    // Text beyond maxLen_ is cut off silently. A line without the focus then shows its beginning,
    // with the cursor at 0.
    data_ = std::string(text.substr(0, maxLen_));
    if (getState(sfFocused)) {
        selectAll(true);
    } else {
        curPos_ = firstPos_ = selStart_ = selEnd_ = anchor_ = 0;
    }
    drawView();
}

void TInputLine::selectAll(bool enable) {
    const int len = static_cast<int>(data_.size());
    curPos_ = enable ? len : 0;
    anchor_ = 0;
    selStart_ = 0;
    selEnd_ = enable ? len : 0;
    // Reset first, then updateCursor scrolls just far enough: 30 characters with room for 10 end
    // up at offset 21.
    firstPos_ = 0;
    updateCursor();
    drawView();
}

}  // namespace tv
