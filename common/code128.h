// Code 128 for item numbers: the bars a scanner reads as the plain number. An item number is
// digits only, without leading zeros (a scanner types what the bars hold, and "0123" finds no
// item 123), so only digits are encoded. Pairs of digits go in code set C; a number of one or
// three digits, and the last digit of a longer odd-length number, go in code set B, as the
// standard's rules for the shortest symbol give.
#pragma once
#include <string_view>
#include <vector>

namespace code128 {

// Symbol values of the three start characters, the shift to set B, and the stop.
inline constexpr int kStartB = 104;
inline constexpr int kStartC = 105;
inline constexpr int kCodeB = 100;
inline constexpr int kStop = 106;
// Modules of light space either side, as the standard asks (ten times the narrowest module).
inline constexpr int kQuietModules = 10;

// True for "1" to "99999...": decimal digits, the first not 0, at most 30 of them.
bool Encodable(std::string_view digits);

// The symbol values: a start, the data, the check character, the stop. Empty when the number
// is not Encodable.
std::vector<int> Values(std::string_view digits);

// The modules left to right, true for a bar, without the quiet zones. Empty when the number
// is not Encodable.
std::vector<bool> Modules(std::string_view digits);

}  // namespace code128
