#include "platform/tv/static_text.h"

namespace tv {

TStaticText::TStaticText(const TRect& bounds, std::string text) : TView(bounds), text_(std::move(text)) {}
void TStaticText::draw() { TView::draw(); }
TPalette TStaticText::getPalette() const { return TPalette{dpStaticText}; }
void TStaticText::setText(std::string text) { text_ = std::move(text); drawView(); }
std::vector<std::string> TStaticText::layout(std::string_view, int) { return {}; }

}  // namespace tv
