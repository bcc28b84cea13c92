#include "platform/tv/status_line.h"

namespace tv {

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusItem> items)
    : TView(bounds), items_(std::move(items)) {}
void TStatusLine::draw() {}
void TStatusLine::handleEvent(TEvent& event) { TView::handleEvent(event); }
TPalette TStatusLine::getPalette() const { return TPalette{2, 3, 4, 5, 6, 7}; }
const TStatusItem* TStatusLine::itemAt(int) const { return nullptr; }

}  // namespace tv
