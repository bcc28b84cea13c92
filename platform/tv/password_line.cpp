#include "platform/tv/password_line.h"

namespace tv {

TPasswordLine::TPasswordLine(const TRect& bounds, std::size_t maxLen) : TInputLine(bounds, maxLen) {
    data_.reserve(maxLen + 1);
}

TPasswordLine::~TPasswordLine() {
    // Through a volatile pointer, so that the stores are not dropped as dead.
    volatile char* byte = data_.data();
    for (std::size_t i = 0; i < data_.capacity(); ++i) byte[i] = 0;
    data_.clear();
}
std::string TPasswordLine::displayText() const { return std::string(data_.size(), '*'); }

void TPasswordLine::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        if (event.keyDown.keyCode == kbCtrlLeft) event.keyDown.keyCode = kbHome;
        if (event.keyDown.keyCode == kbCtrlRight) event.keyDown.keyCode = kbEnd;
    }
    TInputLine::handleEvent(event);
}

}  // namespace tv
