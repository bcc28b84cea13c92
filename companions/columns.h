// Plain text columns for the reports of the companion programs.
#pragma once
#include <string>
#include <string_view>

namespace companions {

// The text cut to width and filled with blanks on the right.
inline std::string PadRight(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.append(width - out.size(), ' ');
    return out;
}

// The text filled with blanks on the left to at least width; never cut (a wide amount takes
// the room it needs).
inline std::string PadLeft(std::string_view text, std::size_t width) {
    std::string out;
    if (text.size() < width) out.assign(width - text.size(), ' ');
    out += text;
    return out;
}

}  // namespace companions
