// An input line that shows one '*' for each character and never the characters themselves.
// What was typed stays in one buffer, big enough for the longest text from the start so that
// editing never leaves a copy behind in freed memory, and that buffer is overwritten when the
// line goes.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/tv/input_line.h"

namespace tv {

class TPasswordLine : public TInputLine {
public:
    TPasswordLine(const TRect& bounds, std::size_t maxLen = 128);
    ~TPasswordLine() override;

    // The text as typed, without a copy; valid while the line lives and is not edited.
    std::string_view typed() const { return data_; }

    // Word moves would stop at the blanks of the password and so show where they are; here
    // they go to the ends of the line instead.
    void handleEvent(TEvent& event) override;

protected:
    std::string displayText() const override;
};

}  // namespace tv
