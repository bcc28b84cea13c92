// A grey, movable, not resizable window for modal questions. Esc and the close icon end it with
// cmCancel; cmOK, cmCancel, cmYes and cmNo end the modal loop with that command. Enter presses
// the default button, unless another button has the focus: then that one.
#pragma once
#include <string>

#include "platform/tv/window.h"

namespace tv {

class TDialog : public TWindow {
public:
    TDialog(const TRect& bounds, std::string title);

    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    bool valid(std::uint16_t command) override;
    void close() override;  // modal: ends with cmCancel
};

}  // namespace tv
