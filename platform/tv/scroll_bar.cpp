#include "platform/tv/scroll_bar.h"

namespace tv {

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {}
void TScrollBar::draw() {}
void TScrollBar::handleEvent(TEvent& event) { TView::handleEvent(event); }
TPalette TScrollBar::getPalette() const { return TPalette{4, 5, 5}; }
void TScrollBar::setParams(int v, int mn, int mx, int pg, int ar) {
    value = v; minVal = mn; maxVal = mx; pgStep = pg; arStep = ar;
}
void TScrollBar::setValue(int v) { value = v; }
void TScrollBar::setRange(int mn, int mx) { minVal = mn; maxVal = mx; }
void TScrollBar::setStep(int pg, int ar) { pgStep = pg; arStep = ar; }
int TScrollBar::scrollStep(int) { return 0; }
void TScrollBar::scrollDraw() {}
int TScrollBar::thumbPos() const { return 0; }

}  // namespace tv
