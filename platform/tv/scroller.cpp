#include "platform/tv/scroller.h"

namespace tv {

TScroller::TScroller(const TRect& bounds, TScrollBar* h, TScrollBar* v)
    : TView(bounds), hScrollBar(h), vScrollBar(v) {}
void TScroller::handleEvent(TEvent& event) { TView::handleEvent(event); }
void TScroller::changeBounds(const TRect& bounds) { TView::changeBounds(bounds); }
void TScroller::setState(std::uint16_t flag, bool enable) { TView::setState(flag, enable); }
TPalette TScroller::getPalette() const { return TPalette{6, 7}; }
void TScroller::setLimit(int x, int y) { limit = {x, y}; }
void TScroller::scrollTo(int x, int y) { delta = {x, y}; }
void TScroller::scrollDraw() {}
void TScroller::updateBars() {}

}  // namespace tv
