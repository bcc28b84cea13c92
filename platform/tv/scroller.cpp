/*
 * Keeps delta, the offset of the visible part, in step with up to two scroll bars. Changes travel
 * both ways: setLimit, changeBounds and scrollTo push a clamped offset into the bars, and a bar's
 * cmScrollBarChanged broadcast makes scrollDraw read the offset back and redraw. Either bar may be
 * null; that axis then lives in delta alone.
 */
#include "platform/tv/scroller.h"

#include <algorithm>

#include "platform/tv/scroll_bar.h"

namespace tv {

TScroller::TScroller(const TRect& bounds, TScrollBar* h, TScrollBar* v)
    : TView(bounds), hScrollBar(h), vScrollBar(v) {
    options |= ofSelectable;
    eventMask |= evBroadcast | evMouseWheel;
    growMode = gfGrowHiX | gfGrowHiY;
}

TPalette TScroller::getPalette() const { return TPalette{wpScrollerNormal, wpScrollerSelected}; }

void TScroller::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evBroadcast && event.message.command == cmScrollBarChanged &&
        event.message.infoPtr != nullptr &&
        (event.message.infoPtr == hScrollBar || event.message.infoPtr == vScrollBar)) {
        scrollDraw();
    } else if (event.what == evMouseWheel) {
        if (vScrollBar != nullptr) {
            // The bar consumes the event, and its new value comes back through the broadcast
            // handled above.
            vScrollBar->handleEvent(event);
        } else {
            scrollTo(delta.x, delta.y + event.mouse.wheel * 3);
            clearEvent(event);
        }
    }
}

void TScroller::scrollDraw() {
    const TPoint d{hScrollBar != nullptr ? hScrollBar->value : delta.x,
                   vScrollBar != nullptr ? vScrollBar->value : delta.y};
    if (d == delta) return;
    delta = d;
    drawView();
}

void TScroller::updateBars() {
    // Setting a bar can broadcast and run an overridden scrollDraw; the flag stops a nested call
    // from starting this update again.
    if (updating_) return;
    updating_ = true;
    // With limit.y 100 and size.y 20 the largest offset is 80 and a page is 19 rows. Content
    // smaller than the view gives 0, and the page step never drops below 1.
    const TPoint maxDelta{std::max(0, limit.x - size.x), std::max(0, limit.y - size.y)};
    delta.x = std::clamp(delta.x, 0, maxDelta.x);
    delta.y = std::clamp(delta.y, 0, maxDelta.y);
    if (hScrollBar != nullptr) hScrollBar->setParams(delta.x, 0, maxDelta.x, std::max(1, size.x - 1), 1);
    if (vScrollBar != nullptr) vScrollBar->setParams(delta.y, 0, maxDelta.y, std::max(1, size.y - 1), 1);
    updating_ = false;
    drawView();
}

void TScroller::setLimit(int x, int y) {
    limit = {std::max(0, x), std::max(0, y)};
    updateBars();
}

void TScroller::scrollTo(int x, int y) {
    const TPoint maxDelta{std::max(0, limit.x - size.x), std::max(0, limit.y - size.y)};
    x = std::clamp(x, 0, maxDelta.x);
    y = std::clamp(y, 0, maxDelta.y);
    if (hScrollBar != nullptr) hScrollBar->setValue(x);
    if (vScrollBar != nullptr) vScrollBar->setValue(y);
    // A bar's broadcast may have updated delta already; this covers an axis without a bar and
    // avoids a second redraw.
    if (TPoint{x, y} != delta) {
        delta = {x, y};
        drawView();
    }
}

void TScroller::changeBounds(const TRect& bounds) {
    // The base class goes first because updateBars computes the largest offset from the new size.
    TView::changeBounds(bounds);
    updateBars();
}

void TScroller::setState(std::uint16_t flag, bool enable) { TView::setState(flag, enable); }

}  // namespace tv
