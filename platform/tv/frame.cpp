#include "platform/tv/frame.h"

namespace tv {

TFrame::TFrame(const TRect& bounds) : TView(bounds) {}
void TFrame::draw() {}
void TFrame::handleEvent(TEvent& event) { TView::handleEvent(event); }
void TFrame::setState(std::uint16_t flag, bool enable) { TView::setState(flag, enable); }
TPalette TFrame::getPalette() const { return {}; }
TRect TFrame::closeIconRect() const { return TRect(2, 0, 5, 1); }
TRect TFrame::zoomIconRect() const { return TRect(size.x - 5, 0, size.x - 2, 1); }

}  // namespace tv
