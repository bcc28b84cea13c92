// The border of a window: title centred at the top, the window number and the close and zoom
// icons; double line while the window is active. Mouse: the title bar moves the window, the
// bottom-right corner resizes it, the icons close and zoom it.
#pragma once
#include "platform/tv/view.h"

namespace tv {

class TFrame : public TView {
public:
    explicit TFrame(const TRect& bounds);

    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(std::uint16_t flag, bool enable) override;
    TPalette getPalette() const override;

    // Where the icons are, in frame coordinates (for the mouse and for tests).
    TRect closeIconRect() const;
    TRect zoomIconRect() const;
};

}  // namespace tv
