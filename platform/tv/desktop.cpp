#include "platform/tv/desktop.h"

namespace tv {

TBackground::TBackground(const TRect& bounds, std::uint8_t p) : TView(bounds), pattern(p) {}
void TBackground::draw() {}
TPalette TBackground::getPalette() const { return TPalette{1}; }
TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {}
void TDeskTop::handleEvent(TEvent& event) { TGroup::handleEvent(event); }
void TDeskTop::tile(const TRect&) {}
void TDeskTop::cascade(const TRect&) {}
std::vector<TView*> TDeskTop::windows() const { return {}; }
TRect tileRect(const TRect& area, int, int) { return area; }
TRect cascadeRect(const TRect& area, int, int) { return area; }

}  // namespace tv
