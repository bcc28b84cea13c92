// Fixed text. Code 13 starts a new line; code 3 at the start of a line centres that line; long
// lines wrap at word boundaries. Only the first 255 characters of the text are used.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/tv/view.h"

namespace tv {

class TStaticText : public TView {
public:
    static constexpr std::size_t maxTextLength = 255;

    TStaticText(const TRect& bounds, std::string text);

    void draw() override;
    TPalette getPalette() const override;
    // The text shown (already cut to maxTextLength).
    virtual std::string getText() const { return text_; }
    void setText(std::string text);

    // The rows the text makes for a width (centring applied, no padding), for draw and tests.
    static std::vector<std::string> layout(std::string_view text, int width);

protected:
    std::string text_;
};

}  // namespace tv
