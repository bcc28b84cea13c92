#include "platform/tv/button.h"

namespace tv {

TButton::TButton(const TRect& bounds, std::string title, std::uint16_t command, std::uint16_t flags)
    : TView(bounds), title_(std::move(title)), command_(command), flags_(flags) {
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
}
void TButton::draw() { TView::draw(); }
void TButton::handleEvent(TEvent& event) { TView::handleEvent(event); }
void TButton::setState(std::uint16_t flag, bool enable) { TView::setState(flag, enable); }
TPalette TButton::getPalette() const {
    return TPalette{dpButtonNormal, dpButtonDefault, dpButtonSelected, dpButtonDisabled,
                    dpButtonShortcut, dpButtonShadow};
}
void TButton::press() { putEvent(TEvent::command(command_, this)); }

}  // namespace tv
