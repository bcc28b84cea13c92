// Test names and messages stay printable: bytes outside printable ASCII (code page 437 letters,
// the pound sign, control bytes) are shown as \xNN, the whole text in double quotes.
#pragma once
#include <string>
#include <string_view>

namespace testutil {

inline std::string Shown(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            shown += c;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return shown + "\"";
}

}  // namespace testutil
