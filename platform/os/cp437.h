// Code page 437, the character set of every text inside the program and of every file.
// Conversion to and from Unicode happens only at the edges: the screen, the keyboard and
// UTF-8 exports.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace os {

// The character the PC shows for this byte. 0x01-0x1F and 0x7F are the PC's glyphs
// (smileys, card suits, arrows, the house); 0x00 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The byte for this character. ASCII (control characters included) maps to itself; the PC
// glyphs of 0x01-0x1F and 0x7F map back to their bytes too. nullopt when code page 437 has
// no such character.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// Whole texts. Every byte becomes the UTF-8 form of Cp437ToUnicode, controls included, so the
// screen shows the PC's glyphs (0x13 as the double exclamation mark).
std::string Cp437ToUtf8(std::string_view cp437);
// Like Cp437ToUtf8, but control bytes (0x00-0x1F, 0x7F) pass through unchanged, so line ends and
// escape sequences keep working (the plain console, text exports with their line ends).
std::string Cp437ToUtf8KeepControls(std::string_view cp437);
// nullopt when the text is not valid UTF-8 or holds a character without a CP437 form.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

// Appends the UTF-8 form of one character.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace os
