// Code page 437 against the standard table. The rows from 0x80 are what Python's cp437 codec
// gives; the control range shows the PC's glyphs.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/cp437.h"

namespace {

// Sixteen characters a row, UTF-8.
const char* const kUpperHalf[8] = {
    "ÇüéâäàåçêëèïîìÄÅ",  // 0x80
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ",  // 0x90
    "áíóúñÑªº¿⌐¬½¼¡«»",  // 0xA0
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",  // 0xB0
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧",  // 0xC0
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀",  // 0xD0
    "αßΓπΣσµτΦΘΩδ∞φε∩",  // 0xE0
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■ ",  // 0xF0
};

const char* const kControlGlyphs = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";  // 0x00-0x1F, 0x00 shown as a blank

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

TEST(Cp437Table, UpperHalfMatchesStandardTable) {
    for (int row = 0; row < 8; ++row) {
        std::string bytes;
        for (int i = 0; i < 16; ++i) bytes += Byte(0x80 + row * 16 + i);
        EXPECT_EQ(os::Cp437ToUtf8(bytes), kUpperHalf[row]) << "row " << std::hex << 0x80 + row * 16;
    }
}

TEST(Cp437Table, ControlRangeShowsPcGlyphs) {
    std::string bytes;
    for (int b = 0; b < 32; ++b) bytes += Byte(b);
    EXPECT_EQ(os::Cp437ToUtf8(bytes), kControlGlyphs);
    EXPECT_EQ(os::Cp437ToUtf8(Byte(0x7F)), "\u2302");
    EXPECT_EQ(os::Cp437ToUtf8(Byte(0x13)), "\u203C");
}

TEST(Cp437Table, EveryByteRoundTrips) {
    for (int b = 1; b < 256; ++b) {
        const auto back = os::UnicodeToCp437(os::Cp437ToUnicode(static_cast<std::uint8_t>(b)));
        ASSERT_TRUE(back.has_value()) << b;
        EXPECT_EQ(*back, b);
    }
    // And the whole text: screen form back to bytes.
    std::string all;
    for (int b = 1; b < 256; ++b) all += Byte(b);
    EXPECT_EQ(os::Utf8ToCp437(os::Cp437ToUtf8(all)), all);
}

TEST(Cp437Table, AsciiAndControlsMapToThemselves) {
    for (char32_t c = 0; c < 0x80; ++c) EXPECT_EQ(os::UnicodeToCp437(c), static_cast<std::uint8_t>(c));
}

TEST(Cp437Text, PoundSignIsByte9C) {
    EXPECT_EQ(os::Utf8ToCp437("\u00A312.50"),
              "\x9C"
              "12.50");
    EXPECT_EQ(os::Cp437ToUtf8("\x9C"
                              "5"),
              "\u00A3"
              "5");
}

TEST(Cp437Text, CharactersWithoutCp437FormAreRefused) {
    for (const char* text : {"\u20AC", "caf\u0119", "\U0001F600", "\u0100"}) {
        EXPECT_FALSE(os::Utf8ToCp437(text).has_value()) << text;
    }
}

TEST(Cp437Text, MalformedUtf8IsRefused) {
    for (const char* text : {"\xC2", "\xE2\x94", "\xC0\x80", "\x80", "\xED\xA0\x80", "\xF8\x88\x80\x80"}) {
        EXPECT_FALSE(os::Utf8ToCp437(text).has_value()) << "case " << text;
    }
}

TEST(Cp437Text, KeepControlsLeavesLineEndsAndEscapes) {
    EXPECT_EQ(os::Cp437ToUtf8KeepControls("a\r\n\x1b[0m\xB2"), "a\r\n\x1b[0m\u2593");
    EXPECT_EQ(os::Cp437ToUtf8("\r\n"), "\u266A\u25D9");
}

}  // namespace
