#include "platform/tv/radio_buttons.h"

namespace tv {

TRadioButtons::TRadioButtons(const TRect& bounds, std::vector<std::string> items)
    : TView(bounds), items_(std::move(items)) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
}
void TRadioButtons::draw() { TView::draw(); }
void TRadioButtons::handleEvent(TEvent& event) { TView::handleEvent(event); }
void TRadioButtons::setState(std::uint16_t flag, bool enable) { TView::setState(flag, enable); }
TPalette TRadioButtons::getPalette() const {
    return TPalette{dpClusterNormal, dpClusterSelected, dpClusterShortcut, dpClusterNormal};
}
void TRadioButtons::setValue(std::uint16_t value) {
    value_ = value;
    sel_ = value;
    drawView();
}

}  // namespace tv
