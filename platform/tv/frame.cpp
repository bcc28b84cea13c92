/*
 * Draws a window's border and turns mouse presses on it into window actions. The owning TWindow
 * supplies the flags, title, number and size limits; the frame keeps no copy of them. Closing and
 * zooming are posted as commands carrying the window, while moving and resizing run directly
 * through its dragView. The icon rectangles used for hit tests must match the columns draw()
 * writes.
 */
#include "platform/tv/frame.h"

#include <string>

#include "platform/tv/window.h"

namespace tv {

namespace {

struct Lines {
    std::uint8_t tl, tr, bl, br, h, v;
};
// Initialised by position, so the order of the fields in Lines matters.
constexpr Lines kDouble{0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};
constexpr Lines kSingle{0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};

constexpr std::uint8_t kCloseMark = 0xFE;   // small square
constexpr std::uint8_t kZoomMark = 0x18;    // arrow up
constexpr std::uint8_t kUnzoomMark = 0x12;  // arrow up and down

// Null when the owner is not a TWindow; draw() then gives a bare frame and handleEvent() ignores
// the press.
TWindow* windowOf(const TFrame& f) { return dynamic_cast<TWindow*>(f.owner); }

}  // namespace

TFrame::TFrame(const TRect& bounds) : TView(bounds) {
    growMode = gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast;
}

// mapColor(1), (2) and (3) in draw() pick these entries in this order.
TPalette TFrame::getPalette() const { return TPalette{wpFramePassive, wpFrameActive, wpFrameIcon}; }

TRect TFrame::closeIconRect() const { return TRect(2, 0, 5, 1); }

// At width 80 this covers columns 75 to 77, with the mark at 76, just as draw() places them.
TRect TFrame::zoomIconRect() const { return TRect(size.x - 5, 0, size.x - 2, 1); }

void TFrame::draw() {
    TWindow* w = windowOf(*this);
    // While being dragged, an active window shows the single line and no icons.
    const bool active = getState(sfActive) && !getState(sfDragging);
    const Lines& l = active ? kDouble : kSingle;
    const std::uint8_t frameAttr = mapColor(active ? 2 : 1);
    const std::uint8_t iconAttr = mapColor(3);
    const std::uint8_t flags = w != nullptr ? w->flags : 0;
    TDrawBuffer b(size.x);

    // Top row: corners, title, number and icons.
    b.moveChar(0, l.h, frameAttr, size.x);
    b.putChar(0, l.tl);
    b.putChar(size.x - 1, l.tr);
    // Free space on the top row runs from leftEnd up to, but not including, rightStart; each icon
    // and the number narrow it before the title is fitted.
    int leftEnd = 1;
    int rightStart = size.x - 1;
    if (active && (flags & wfClose) != 0 && size.x >= 8) {
        b.moveStr(2, "[ ]", iconAttr);
        b.putChar(3, kCloseMark);
        leftEnd = 5;
    }
    if (active && (flags & wfZoom) != 0 && size.x >= 12) {
        b.moveStr(size.x - 5, "[ ]", iconAttr);
        b.putChar(size.x - 4, w->zoomed() ? kUnzoomMark : kZoomMark);
        rightStart = size.x - 5;
    }
    if (w != nullptr && w->number > 0 && w->number < 10) {
        const std::string num = std::to_string(w->number);
        const int x = rightStart - 1 - static_cast<int>(num.size());
        // At width 80 with both icons, rightStart is 75, so the digit goes to column 73 and
        // rightStart becomes 72. A number that doesn't fit is dropped.
        if (x > leftEnd) {
            b.moveStr(x, num, frameAttr);
            rightStart = x - 1;
        }
    }
    if (w != nullptr && !w->getTitle().empty()) {
        // Continuing that example, room is 72 - 5 - 2 = 65: at most 63 title characters and a
        // space on each side.
        const int room = rightStart - leftEnd - 2;
        if (room > 2) {
            std::string t = w->getTitle().substr(0, static_cast<std::size_t>(room - 2));
            t = " " + t + " ";
            int x = (size.x - static_cast<int>(t.size())) / 2;
            // Centring uses the whole width, so a long title may start too far left and is pushed
            // clear of the close icon.
            if (x < leftEnd + 1) x = leftEnd + 1;
            b.moveStr(x, t, frameAttr);
        }
    }
    writeLine(0, 0, size.x, 1, b);

    // Sides, with the inside blank.
    b.moveChar(0, ' ', frameAttr, size.x);
    b.putChar(0, l.v);
    b.putChar(size.x - 1, l.v);
    // One composed row serves all the lines between top and bottom; a frame of two rows or fewer
    // has none.
    if (size.y > 2) writeLine(0, 1, size.x, size.y - 2, b);

    // Bottom row, with the resize corner of an active window that can grow.
    b.moveChar(0, l.h, frameAttr, size.x);
    b.putChar(0, l.bl);
    b.putChar(size.x - 1, l.br);
    if (active && (flags & wfGrow) != 0 && size.x >= 4) {
        // moveChar instead of putChar, since the attribute has to change along with the character.
        b.moveChar(size.x - 2, kSingle.h, iconAttr, 1);
        b.moveChar(size.x - 1, kSingle.br, iconAttr, 1);
    }
    if (size.y > 1) writeLine(0, size.y - 1, size.x, 1, b);
}

void TFrame::setState(std::uint16_t flag, bool enable) {
    TView::setState(flag, enable);
    // These two states choose the line style and the icons, so only they need a redraw.
    if ((flag & (sfActive | sfDragging)) != 0) drawView();
}

namespace {

// Follows the mouse until the button is released; true when it was released on the icon.
bool trackIcon(TFrame& f, TEvent& event, const TRect& icon) {
    // Tracking works on a copy, so the caller's event still holds the original press.
    TEvent e = event;
    bool inside = true;
    while (f.mouseEvent(e, evMouseMove)) inside = icon.contains(f.makeLocal(e.mouse.where));
    return icon.contains(f.makeLocal(e.mouse.where)) && inside;
}

}  // namespace

void TFrame::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what != evMouseDown) return;
    TWindow* w = windowOf(*this);
    if (w == nullptr) return;
    const TPoint p = makeLocal(event.mouse.where);
    const bool active = getState(sfActive);
    if (p.y == 0) {
        // Only an active window shows its icons, so a press at that spot on an inactive one falls
        // through to the title bar drag.
        if (active && (w->flags & wfClose) != 0 && closeIconRect().contains(p)) {
            // The command is posted rather than carried out here, so the window isn't closed while
            // its frame is still handling the press.
            if (trackIcon(*this, event, closeIconRect())) putEvent(TEvent::command(cmClose, w));
            clearEvent(event);
            return;
        }
        if (active && (w->flags & wfZoom) != 0 && zoomIconRect().contains(p)) {
            if (trackIcon(*this, event, zoomIconRect())) putEvent(TEvent::command(cmZoom, w));
            clearEvent(event);
            return;
        }
        // Must come before the drag, which would otherwise take the second press.
        if (event.mouse.doubleClick && (w->flags & wfZoom) != 0) {
            putEvent(TEvent::command(cmZoom, w));
            clearEvent(event);
            return;
        }
        if ((w->flags & wfMove) != 0 && w->owner != nullptr) {
            TPoint mn, mx;
            w->sizeLimits(mn, mx);
            w->dragView(event, static_cast<std::uint8_t>(w->dragMode | dmDragMove), w->owner->getExtent(), mn,
                        mx);
        }
        // Title bar presses end here even when the window can't move.
        clearEvent(event);
        return;
    }
    // The two rightmost cells of the bottom row, the same ones draw() marks. No active check is
    // made here.
    if (p.y == size.y - 1 && p.x >= size.x - 2 && (w->flags & wfGrow) != 0 && w->owner != nullptr) {
        TPoint mn, mx;
        w->sizeLimits(mn, mx);
        w->dragView(event, static_cast<std::uint8_t>(w->dragMode | dmDragGrow), w->owner->getExtent(), mn,
                    mx);
        clearEvent(event);
    }
}

}  // namespace tv
