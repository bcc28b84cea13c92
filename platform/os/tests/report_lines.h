// The lines a second process reports to a test arrive in pieces, as its pipe hands them over:
// they are gathered here and taken one whole line at a time.
#pragma once
#include <optional>
#include <string>

namespace testutil {

// The first whole line of `pending`, taken out of it without its LF (a CR before it is the
// line's own); nullopt while no line has ended yet.
inline std::optional<std::string> TakeLine(std::string& pending) {
    const auto newline = pending.find('\n');
    if (newline == std::string::npos) return std::nullopt;
    std::string line = pending.substr(0, newline);
    pending.erase(0, newline + 1);
    return line;
}

}  // namespace testutil
