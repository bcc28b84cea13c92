#include "platform/tv/input_line.h"

namespace tv {

TInputLine::TInputLine(const TRect& bounds, std::size_t maxLen) : TView(bounds), maxLen_(maxLen) {
    options |= ofSelectable | ofFirstClick;
}
void TInputLine::draw() { TView::draw(); }
void TInputLine::handleEvent(TEvent& event) { TView::handleEvent(event); }
void TInputLine::setState(std::uint16_t flag, bool enable) { TView::setState(flag, enable); }
TPalette TInputLine::getPalette() const {
    return TPalette{dpInputNormal, dpInputSelected, dpInputSelected, dpInputArrow};
}
void TInputLine::setValue(std::string_view text) {
    data_ = std::string(text.substr(0, maxLen_));
    drawView();
}
void TInputLine::selectAll(bool) {}

}  // namespace tv
