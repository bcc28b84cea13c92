// Money: amounts of pounds as floating-point numbers, and the three conversions between
// amounts and texts that the accounts file, the sale and the receipt share.
#pragma once
#include <optional>
#include <string>
#include <string_view>

// The amount a number text stands for: optional sign, digits with an optional point (or a
// point and digits), an optional exponent ("E"/"e", optional sign, digits), nothing after it.
// nullopt for anything else and for values beyond the range of a double. No blanks allowed.
std::optional<double> ParseNumber(std::string_view text);

// As ParseNumber after skipping leading blanks; 0 for a text that is not a number.
double ParseAmount(std::string_view text);

// True for a text that has the shape of a number after its leading blanks but stands for a
// value beyond the range of a double ("1e309"). ParseAmount gives 0 for it as for a word, so a
// price or charge typed so would silently count as nothing: it is refused where it is typed.
bool IsNumberTooLarge(std::string_view text);

// True when x may go into the accounts file: it is finite, and its exponent form reads back as
// a number with the same exponent form. 1.7976931348E+308 is the largest such amount; an amount
// that rounds to 1.7976931349E+308 does not (that text is beyond the range of a double).
bool IsStorableAmount(double x);

// Exactly 17 characters: sign (" " or "-"), d.dddddddddd, "E", exponent sign, two digits,
// the mantissa rounded to 11 significant digits, a half away from zero. Exponents of 100 and
// more (amounts no stall takes) get all their digits, so the text grows by one; the readers
// accept it all the same. Infinity and NaN give "INF", "-INF" and "NAN" padded to 17.
std::string FormatScientific(double x);

// "-" for a negative amount, the integer part, "." and exactly `decimals` digits (no point for
// 0), rounded to that many decimals with a half away from zero; padded on the left with blanks
// to at least `width`, never cut. FormatFixed(2.5, 7, 2) is "   2.50".
std::string FormatFixed(double x, int width, int decimals);

// Both rounding rules work on the decimal the double stands for (its shortest round-trip
// digits), not on the binary fraction: 1.015 is a half and goes up, to 1.02.

// The commission on a sale: the whole price times the percentage, then divided by 100.
double SaleCommission(double price, double percent);
// A sale pays commission only when its price is strictly above the charge break.
bool TakesCommission(double price, double chargeBreak);
