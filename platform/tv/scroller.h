// A view onto something larger than itself; the subclass draws rows from `delta` on.
// delta stays within 0 .. limit - size. Arrow keys (through the bars) move one row, page keys
// one view height less one row.
#pragma once
#include "platform/tv/view.h"

namespace tv {

class TScrollBar;

class TScroller : public TView {
public:
    TScroller(const TRect& bounds, TScrollBar* hScrollBar, TScrollBar* vScrollBar);

    void handleEvent(TEvent& event) override;
    void changeBounds(const TRect& bounds) override;
    void setState(std::uint16_t flag, bool enable) override;
    TPalette getPalette() const override;

    void setLimit(int x, int y);
    void scrollTo(int x, int y);
    // Takes delta from the bars and redraws.
    virtual void scrollDraw();

    TPoint delta;
    TPoint limit;
    TScrollBar* hScrollBar = nullptr;
    TScrollBar* vScrollBar = nullptr;

private:
    void updateBars();
    bool updating_ = false;
};

}  // namespace tv
