#include "platform/tv/label.h"

namespace tv {

TLabel::TLabel(const TRect& bounds, std::string text, TView* link)
    : TStaticText(bounds, std::move(text)), link_(link) {
    options |= ofPreProcess | ofPostProcess;
}
void TLabel::draw() { TView::draw(); }
void TLabel::handleEvent(TEvent& event) { TStaticText::handleEvent(event); }
TPalette TLabel::getPalette() const {
    return TPalette{dpLabelNormal, dpLabelSelected, dpLabelShortcut, dpLabelShortcut};
}
void TLabel::focusLink(TEvent& event) {
    if (link_ != nullptr) link_->focus();
    clearEvent(event);
}

}  // namespace tv
