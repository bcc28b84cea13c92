#include "platform/tv/password_line.h"

namespace tv {

TPasswordLine::TPasswordLine(const TRect& bounds, std::size_t maxLen) : TInputLine(bounds, maxLen) {}
std::string TPasswordLine::displayText() const { return std::string(data_.size(), '*'); }

void TPasswordLine::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == kbCtrlLeft) event.keyDown.keyCode = kbHome;
        if (event.keyDown.keyCode == kbCtrlRight) event.keyDown.keyCode = kbEnd;
    }
    TInputLine::handleEvent(event);
}

}  // namespace tv
