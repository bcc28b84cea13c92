#include "accounts/amounts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace {

constexpr int kSignificantDigits = 11;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t i) {
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i;
}

// True when the whole text has the shape of a number; `mantissaDigits` tells whether the part
// before the exponent holds any digit ("." alone is a number, standing for 0).
bool HasNumberShape(std::string_view text, bool& mantissaDigits) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t start = i;
    i = SkipDigits(text, i);
    const bool integerDigits = i > start;
    if (i < text.size() && text[i] == '.') {
        const std::size_t afterPoint = i + 1;
        i = SkipDigits(text, afterPoint);
        mantissaDigits = integerDigits || i > afterPoint;
    } else {
        if (!integerDigits) return false;
        mantissaDigits = true;
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t exponentStart = i;
        i = SkipDigits(text, i);
        if (i == exponentStart) return false;
    }
    return i == text.size();
}

// For an unsigned number text out of the range of a double: true when it is too big (rather
// than too small).
bool IsHuge(std::string_view text) {
    long position = 0;  // the first significant digit stands for 10^(position - 1)
    bool found = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != 'E' && text[i] != 'e'; ++i) {
        if (text[i] == '.') {
            afterPoint = true;
        } else if (!found && text[i] != '0') {
            found = true;
        } else if (!found && afterPoint) {
            --position;
        }
        if (found && !afterPoint) ++position;
    }
    long exponent = 0;
    if (i < text.size()) {
        std::string_view e = text.substr(i + 1);
        const bool negative = !e.empty() && e[0] == '-';
        if (!e.empty() && (e[0] == '+' || e[0] == '-')) e.remove_prefix(1);
        for (char c : e) {
            exponent = std::min(exponent * 10 + (c - '0'), 100000L);
        }
        if (negative) exponent = -exponent;
    }
    return found && position + exponent > 0;
}

// The decimal a double stands for: value = 0.d1d2...dn x 10^pointPos, d1 not zero (or the
// single digit 0 for zero). Taken from the shortest digits that read back as the same double.
struct Decimal {
    bool negative = false;
    std::string digits;
    int pointPos = 1;  // number of digits before the decimal point
};

Decimal DecimalOf(double x) {
    Decimal d;
    d.negative = std::signbit(x) && x != 0;
    if (x == 0) {
        d.digits.push_back('0');
        return d;
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') d.digits += text[i];
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    if (!exponentText.empty() && exponentText[0] == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    d.pointPos = exponent + 1;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

// Adds one to a run of decimal digits; true when it grew a digit in front (999 -> 1000).
bool Increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// The digits of |x| x 10^decimals rounded to a whole number, a half away from zero.
std::string RoundedUnits(const Decimal& v, int decimals) {
    const long kept = static_cast<long>(v.pointPos) + decimals;
    if (kept <= 0) return (kept == 0 && v.digits[0] >= '5') ? "1" : "0";
    const auto keep = static_cast<std::size_t>(kept);
    std::string units = v.digits.substr(0, std::min(keep, v.digits.size()));
    if (keep > v.digits.size()) units.append(keep - v.digits.size(), '0');
    if (keep < v.digits.size() && v.digits[keep] >= '5') Increment(units);
    const std::size_t first = units.find_first_not_of('0');
    return first == std::string::npos ? "0" : units.substr(first);
}

std::string PadLeft(std::string text, int width) {
    if (width > 0 && text.size() < static_cast<std::size_t>(width)) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

std::string NonFiniteText(double x) {
    if (std::isnan(x)) return "NAN";
    return x < 0 ? "-INF" : "INF";
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
    bool mantissaDigits = false;
    if (!HasNumberShape(text, mantissaDigits)) return std::nullopt;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    if (!mantissaDigits) return negative ? -0.0 : 0.0;  // "." and "-.E5" stand for zero
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        // Out of range. A value too small to hold is zero to the pound; one too big is no amount.
        if (result.ec == std::errc::result_out_of_range && !IsHuge(text)) return negative ? -0.0 : 0.0;
        return std::nullopt;
    }
    return negative ? -value : value;
}

double ParseAmount(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    return ParseNumber(text.substr(first)).value_or(0);
}

bool IsNumberTooLarge(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return false;
    text.remove_prefix(first);
    bool mantissaDigits = false;
    if (!HasNumberShape(text, mantissaDigits) || !mantissaDigits || ParseNumber(text)) return false;
    if (text[0] == '+' || text[0] == '-') text.remove_prefix(1);
    return IsHuge(text);
}

bool IsStorableAmount(double x) {
    if (!std::isfinite(x)) return false;
    const std::string stored = FormatScientific(x);
    const auto back = ParseNumber(stored.substr(stored.find_first_not_of(' ')));
    return back && FormatScientific(*back) == stored;
}

std::string FormatScientific(double x) {
    if (!std::isfinite(x)) return PadLeft(NonFiniteText(x), 17);
    if (x == 0) return " 0.0000000000E+00";
    const Decimal v = DecimalOf(x);
    std::string mantissa = v.digits.substr(0, std::min<std::size_t>(v.digits.size(), kSignificantDigits));
    mantissa.append(kSignificantDigits - mantissa.size(), '0');
    int exponent = v.pointPos - 1;
    if (v.digits.size() > kSignificantDigits && v.digits[kSignificantDigits] >= '5' && Increment(mantissa)) {
        mantissa.pop_back();  // 9.99999999995 became 10.0000000000: one more power of ten
        ++exponent;
    }
    std::string text = v.negative ? "-" : " ";
    text += mantissa[0];
    text += '.';
    text += mantissa.substr(1);
    text += 'E';
    text += exponent < 0 ? '-' : '+';
    const std::string power = std::to_string(exponent < 0 ? -exponent : exponent);
    if (power.size() < 2) text += '0';
    text += power;
    return text;
}

std::string FormatFixed(double x, int width, int decimals) {
    if (!std::isfinite(x)) return PadLeft(NonFiniteText(x), width);
    if (decimals < 0) decimals = 0;
    const Decimal v = DecimalOf(x);
    std::string units = RoundedUnits(v, decimals);
    const auto fraction = static_cast<std::size_t>(decimals);
    if (units.size() < fraction + 1) units.insert(0, fraction + 1 - units.size(), '0');
    std::string text = v.negative ? "-" : "";
    text += units.substr(0, units.size() - fraction);
    if (fraction > 0) {
        text += '.';
        text += units.substr(units.size() - fraction);
    }
    return PadLeft(std::move(text), width);
}

double SaleCommission(double price, double percent) { return price * percent / 100; }

bool TakesCommission(double price, double chargeBreak) { return price > chargeBreak; }
