// The area between the menu bar and the status line: a background pattern with the windows
// in front of it. cmNext and cmPrev cycle the windows.
#pragma once
#include <cstdint>

#include "platform/tv/group.h"

namespace tv {

class TBackground : public TView {
public:
    TBackground(const TRect& bounds, std::uint8_t pattern);
    void draw() override;
    TPalette getPalette() const override;
    std::uint8_t pattern;
};

class TDeskTop : public TGroup {
public:
    static constexpr std::uint8_t defaultPattern = 0xB0;  // light shade

    explicit TDeskTop(const TRect& bounds);

    void handleEvent(TEvent& event) override;
    // Arrange the views with ofTileable inside r (desktop coordinates). Nothing happens when
    // none is visible.
    void tile(const TRect& r);
    void cascade(const TRect& r);
    // The windows, front-most first (background excluded).
    std::vector<TView*> windows() const;

    TBackground* background = nullptr;
};

// The geometry of tile and cascade, as plain functions: the i-th of n rectangles.
TRect tileRect(const TRect& area, int index, int count);
TRect cascadeRect(const TRect& area, int index, int count);

}  // namespace tv
