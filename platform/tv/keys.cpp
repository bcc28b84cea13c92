/*
 * Converts between a letter or digit and the code its key gives with Alt held, using one scan code
 * table for the letters and arithmetic on the evenly spaced digit codes.
 */
#include "platform/tv/keys.h"

#include <cctype>

namespace tv {

namespace {
// Scan codes of the letters, a..z, on the PC keyboard.
constexpr std::uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
}  // namespace

TKey altCodeOf(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u) != 0 && u < 0x80) {
        return static_cast<TKey>(kLetterScan[std::tolower(u) - 'a'] << 8);
    }
    if (c == '0') return kbAlt0;
    // The codes of 1 to 9 lie 0x100 apart: '3' gives 0x7800 + 0x200 = 0x7A00.
    if (c >= '1' && c <= '9') return static_cast<TKey>(kbAlt1 + ((c - '1') << 8));
    return kbNoKey;
}

char altCharOf(TKey key) {
    // Alt codes carry no character; without this test kbCtrlA (0x1E01) would pass for Alt+A.
    if ((key & 0xFF) != 0) return 0;
    const std::uint8_t scan = static_cast<std::uint8_t>(key >> 8);
    for (int i = 0; i < 26; ++i) {
        if (kLetterScan[i] == scan) return static_cast<char>('A' + i);
    }
    if (key == kbAlt0) return '0';
    if (key >= kbAlt1 && key <= kbAlt9) return static_cast<char>('1' + ((key - kbAlt1) >> 8));
    return 0;
}

}  // namespace tv
