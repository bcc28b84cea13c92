// An input line that shows one '*' for each character and never the characters themselves.
#pragma once
#include <cstddef>

#include "platform/tv/input_line.h"

namespace tv {

class TPasswordLine : public TInputLine {
public:
    TPasswordLine(const TRect& bounds, std::size_t maxLen = 128);

    // Word moves would stop at the blanks of the password and so show where they are; here
    // they go to the ends of the line instead.
    void handleEvent(TEvent& event) override;

protected:
    std::string displayText() const override;
};

}  // namespace tv
