// A scroll bar, vertical when it is one column wide. Arrows step by arStep, the page areas by
// pgStep, the thumb can be dragged, the wheel steps three arrows. Each change of value is
// broadcast to the owner as cmScrollBarChanged (infoPtr: the bar). With sbHandleKeyboard the
// owner's unused Up/Down/PgUp/PgDn/Ctrl+PgUp/Ctrl+PgDn (Left/Right... when horizontal) move it.
#pragma once
#include <cstdint>

#include "platform/tv/view.h"

namespace tv {

// Parts of a scroll bar (scrollStep and the mouse).
enum : int {
    sbLeftArrow = 0,
    sbRightArrow = 1,
    sbPageLeft = 2,
    sbPageRight = 3,
    sbUpArrow = 4,
    sbDownArrow = 5,
    sbPageUp = 6,
    sbPageDown = 7,
    sbIndicator = 8
};

class TScrollBar : public TView {
public:
    explicit TScrollBar(const TRect& bounds);

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;

    void setParams(int value, int min, int max, int pgStep, int arStep);
    void setValue(int value);
    void setRange(int min, int max);
    void setStep(int pgStep, int arStep);
    virtual int scrollStep(int part);
    // Called after value changed: redraw and tell the owner.
    virtual void scrollDraw();
    bool vertical() const { return size.x == 1; }
    // The thumb's position along the bar (0 = first cell after the arrow).
    int thumbPos() const;

    int value = 0;
    int minVal = 0;
    int maxVal = 0;
    int pgStep = 1;
    int arStep = 1;
    bool handleKeyboard = false;
};

}  // namespace tv
