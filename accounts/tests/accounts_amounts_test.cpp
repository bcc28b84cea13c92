/*
 * Checks how money amounts pass between text and double: reading a text, writing it in the
 * exponent form or at fixed decimals, and working out the commission on a sale. The directions are
 * tested against each other, because what FormatScientific writes must be readable by ParseAmount.
 * Tables of cases feed the parameterised tests, with PrintTo making a failing case readable and
 * CaseName building its test name. Amounts near the largest double mark where a finite amount
 * stops being storable.
 */
#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "accounts/amounts.h"
#include "platform/os/tests/shown_bytes.h"
#include "tests/support/case_names.h"

namespace {

using testutil::Shown;

// A value of 0 stands both for a refused text and for a true zero, because ParseAmount returns a
// plain double with no sign of failure.
struct ParseCase {
    const char* text;
    double value;
};
// GoogleTest finds PrintTo through the namespace of its argument, so it must stay in the same
// namespace as ParseCase. Without it a failure would show the raw bytes of the struct, a pointer
// among them, instead of the text.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << Shown(c.text); }

class ParseAmountCases : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseAmountCases, GivesTheAmountOrZero) {
    EXPECT_DOUBLE_EQ(ParseAmount(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Blanks are skipped before the number but not after it, and a tab does not count as a blank:
// three blanks and a 7 give 7, while "5 " gives 0. Values outside the range of a double give 0 at
// both ends, 1e400 as well as 1e-400. The \x9C literal is split in two because a hex escape takes
// in every hex digit that follows, so the 5 would become part of it.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseAmountCases,
    testing::Values(ParseCase{" 12.5", 12.5}, ParseCase{"12.5", 12.5}, ParseCase{".5", 0.5},
                    ParseCase{"5.", 5}, ParseCase{"-2", -2}, ParseCase{"+3", 3}, ParseCase{"1E2", 100},
                    ParseCase{"1e2", 100}, ParseCase{"2.5E-1", 0.25}, ParseCase{"1E+2", 100},
                    ParseCase{" 5.0000000000E-01", 0.5}, ParseCase{"   7", 7},
                    // Anything left over, or nothing at all, is not a number.
                    ParseCase{" 5.0000000000E-01 ", 0}, ParseCase{"12,5", 0}, ParseCase{"", 0},
                    ParseCase{"   ", 0},
                    ParseCase{"\x9C"
                              "5",
                              0},
                    ParseCase{"five", 0}, ParseCase{"5 ", 0}, ParseCase{"1E", 0}, ParseCase{"1E+", 0},
                    ParseCase{"E2", 0}, ParseCase{"+", 0}, ParseCase{"-", 0}, ParseCase{"1.2.3", 0},
                    ParseCase{"\t5", 0}, ParseCase{"0x10", 0}, ParseCase{"inf", 0}, ParseCase{"nan", 0},
                    ParseCase{"1e400", 0}, ParseCase{"-1e400", 0}, ParseCase{"1e-400", 0}),
    [](const auto& info) { return testutil::CaseName(info.param.text); });

// ParseNumber can return no value, so unlike ParseAmount it tells a zero from a text that is no
// number. An empty result equals no double, so the EXPECT_EQ lines also prove that a value came
// back.
TEST(ParseNumber, TellsNumbersFromOtherTexts) {
    EXPECT_EQ(ParseNumber("0"), 0.0);
    EXPECT_EQ(ParseNumber("."), 0.0);  // a point and no digits still has the shape of a number
    EXPECT_EQ(ParseNumber("-1.5"), -1.5);
    EXPECT_FALSE(ParseNumber(" 1"));  // the strict read has already skipped the blanks
    EXPECT_FALSE(ParseNumber("1x"));
    EXPECT_FALSE(ParseNumber("1e400"));
    // The range is judged on the whole value, not on the written exponent: 1000e306 is 1e309 and
    // is refused, while 0.0001e309 on the next line is 1e305 and is accepted.
    EXPECT_FALSE(ParseNumber("1000e306"));
    EXPECT_EQ(ParseNumber("0.0001e309"), 1e305);
    EXPECT_EQ(ParseNumber("1e-400"), 0.0);  // too small for a double: no money at all
}

struct ScientificCase {
    double x;
    const char* text;
};
// Seventeen significant digits tell any two doubles apart. At the stream's default of six,
// 1.00000000005 and 1.000000000049 would both print as 1.
void PrintTo(const ScientificCase& c, std::ostream* os) { *os << std::setprecision(17) << c.x; }

class FormatScientificCases : public testing::TestWithParam<ScientificCase> {};

// The seventeen are a sign column (blank unless the amount is negative), one digit, the point, ten
// decimals and four characters of exponent such as E+01.
TEST_P(FormatScientificCases, GivesSeventeenCharacters) {
    const std::string text = FormatScientific(GetParam().x);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(text.size(), 17u);
}

// Minus zero gets the blank sign column, like zero. A carry from rounding moves into the exponent:
// 9.99999999995 rounds up to 10 and is written as 1.0000000000E+01. Test names must be unique
// within a suite, so CaseName has to give 0 and -0.0 different names.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FormatScientificCases,
    testing::Values(ScientificCase{0, " 0.0000000000E+00"}, ScientificCase{-0.0, " 0.0000000000E+00"},
                    ScientificCase{0.5, " 5.0000000000E-01"}, ScientificCase{12.5, " 1.2500000000E+01"},
                    ScientificCase{1234.5, " 1.2345000000E+03"}, ScientificCase{-2, "-2.0000000000E+00"},
                    ScientificCase{1, " 1.0000000000E+00"}, ScientificCase{1.001, " 1.0010000000E+00"},
                    ScientificCase{0.75075, " 7.5075000000E-01"}, ScientificCase{99999, " 9.9999000000E+04"},
                    // Eleven significant digits, a half of the twelfth rounded away from zero.
                    ScientificCase{1.00000000005, " 1.0000000001E+00"},
                    ScientificCase{-1.00000000005, "-1.0000000001E+00"},
                    ScientificCase{1.000000000049, " 1.0000000000E+00"},
                    ScientificCase{9.99999999995, " 1.0000000000E+01"},
                    ScientificCase{0.0999999999995, " 1.0000000000E-01"},
                    ScientificCase{123456789012.5, " 1.2345678901E+11"},
                    ScientificCase{1e-5, " 1.0000000000E-05"}, ScientificCase{3e99, " 3.0000000000E+99"}),
    [](const auto& info) { return testutil::CaseName(info.param.x); });

// A third exponent digit makes the text 18 characters long, so the fixed width holds only for
// exponents of two digits.
TEST(FormatScientific, ExponentsOfThreeDigitsKeepThemAll) {
    EXPECT_EQ(FormatScientific(1e100), " 1.0000000000E+100");
    EXPECT_EQ(FormatScientific(-2.5e-120), "-2.5000000000E-120");
    EXPECT_DOUBLE_EQ(ParseAmount(FormatScientific(1e100)), 1e100);
}

TEST(FormatScientific, ReadsBackAsTheSameAmountToElevenDigits) {
    for (double x : {0.1, 0.3, 1.015, 10.15, 2.675, 45.55, 1111.05, 0.5 + 1.001 + 0.75075}) {
        const double back = ParseAmount(FormatScientific(x));
        // Rounding to eleven significant digits moves an amount by at most 5e-11 of its size, so
        // 1e-10 leaves room. The tolerance scales with x and would be negative for a negative
        // amount, which is why the list holds positive ones.
        EXPECT_NEAR(back, x, x * 1e-10) << x;
    }
}

struct FixedCase {
    double x;
    // The least number of columns, not a limit: 12345.678 at width 7 with two decimals gives the
    // eight characters 12345.68.
    int width;
    // A count of -1 acts like 0: 2.5 is shown as 3, padded to its width.
    int decimals;
    const char* text;
};
void PrintTo(const FixedCase& c, std::ostream* os) {
    *os << std::setprecision(17) << c.x << ',' << c.width << ',' << c.decimals;
}

class FormatFixedCases : public testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedCases, RoundsTheDecimalTheAmountStandsFor) {
    const auto& c = GetParam();
    EXPECT_EQ(FormatFixed(c.x, c.width, c.decimals), c.text) << c.x;
}

// The double nearest to 1.005 is about 1.0049999999999999, which rounding the binary value would
// show as 1.00; the expected text is 1.01. In contrast 0.004999 is a decimal below the half and
// stays 0.00. A negative amount that rounds to zero keeps its minus sign.
INSTANTIATE_TEST_SUITE_P(
    Amounts, FormatFixedCases,
    testing::Values(FixedCase{2.5, 7, 2, "   2.50"}, FixedCase{12345.678, 7, 2, "12345.68"},
                    FixedCase{5, 7, 2, "   5.00"}, FixedCase{45, 7, 2, "  45.00"},
                    FixedCase{1111.05, 7, 2, "1111.05"}, FixedCase{0, 7, 2, "   0.00"},
                    FixedCase{0.001, 7, 2, "   0.00"}, FixedCase{0.005, 7, 2, "   0.01"},
                    FixedCase{0.004999, 7, 2, "   0.00"}, FixedCase{-2.5, 7, 2, "  -2.50"},
                    FixedCase{-0.001, 7, 2, "  -0.00"}, FixedCase{9.995, 7, 2, "  10.00"},
                    FixedCase{99.995, 0, 2, "100.00"}, FixedCase{89999.1, 7, 2, "89999.10"},
                    FixedCase{9999.9, 7, 2, "9999.90"},
                    // Halves that sit just below the half in binary still go up.
                    FixedCase{1.015, 7, 2, "   1.02"}, FixedCase{1.005, 7, 2, "   1.01"},
                    FixedCase{1.625, 7, 2, "   1.63"}, FixedCase{2.675, 7, 2, "   2.68"},
                    FixedCase{-1.005, 7, 2, "  -1.01"}, FixedCase{0.125, 1, 2, "0.13"},
                    // Other widths and decimals.
                    FixedCase{2.5, 0, 0, "3"}, FixedCase{3.5, 5, 0, "    4"}, FixedCase{0.4, 1, 0, "0"},
                    FixedCase{0.5, 1, 0, "1"}, FixedCase{1.23456, 1, 4, "1.2346"},
                    FixedCase{123.0, 2, 1, "123.0"}, FixedCase{1e20, 0, 2, "100000000000000000000.00"},
                    FixedCase{2.5, 7, -1, "      3"}),
    [](const auto& info) {
        // The amount alone would not be a unique name, since 2.5 appears with several widths and
        // decimals, so all three values go into it.
        return testutil::CaseName({testutil::CaseName(info.param.x), testutil::CaseName(info.param.width),
                                   testutil::CaseName(info.param.decimals)});
    });

// The figures the sale view works out: a percentage of a price, multiplied first.
TEST(FormatFixed, ShowsCommissionsComputedFromTypedTexts) {
    struct Case {
        const char* price;
        const char* percent;
        const char* commission;
        const char* balance;
    };
    for (const Case& c : {Case{"10.15", "10", "   1.02", "   9.14"}, Case{"13", "12.5", "   1.63", "  11.38"},
                          Case{"50", "10", "   5.00", "  45.00"}, Case{"10.01", "7.5", "   0.75", "   9.26"},
                          Case{"99999", "10", "9999.90", "89999.10"}}) {
        const double price = ParseAmount(c.price);
        const double commission = SaleCommission(price, ParseAmount(c.percent));
        EXPECT_EQ(FormatFixed(commission, 7, 2), c.commission) << c.price << " at " << c.percent;
        // The balance is taken from the unrounded commission and then rounded on its own: 10.15
        // less 1.015 is 9.135, shown as 9.14 beside a commission shown as 1.02.
        EXPECT_EQ(FormatFixed(price - commission, 7, 2), c.balance) << c.price << " at " << c.percent;
    }
}

// SaleCommission is given no break, so the decision rests with TakesCommission alone. The result
// is not rounded to pence: 10.01 at 7.5 % is 0.75075.
TEST(Commission, IsTakenOnlyStrictlyAboveTheBreak) {
    EXPECT_TRUE(TakesCommission(10.01, 10));
    EXPECT_FALSE(TakesCommission(10, 10));
    EXPECT_FALSE(TakesCommission(0, 0));
    EXPECT_DOUBLE_EQ(SaleCommission(20, 10), 2);
    EXPECT_DOUBLE_EQ(SaleCommission(10.01, 7.5), 0.75075);
}

// What may go into the accounts file: finite, and its exponent form reads back as itself.
TEST(Storable, AmountsAreThoseWhoseExponentFormReadsBack) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double amount;
        bool storable;
    };
    for (const Case& c :
         {Case{0, true}, Case{0.5, true}, Case{1e308, true}, Case{-1e308, true}, Case{1.7976931348e308, true},
          Case{-1.7976931348e308, true},
          // Rounded to 11 digits these are 1.7976931349E+308, beyond a double.
          Case{1.79769313486e308, false}, Case{std::numeric_limits<double>::max(), false}, Case{inf, false},
          Case{-inf, false}, Case{std::numeric_limits<double>::quiet_NaN(), false}}) {
        EXPECT_EQ(IsStorableAmount(c.amount), c.storable) << c.amount;
    }
    // The exponent form of every storable amount is as it always was.
    EXPECT_EQ(FormatScientific(1e308), " 1.0000000000E+308");
    EXPECT_EQ(FormatScientific(1.7976931348e308), " 1.7976931348E+308");
    EXPECT_EQ(FormatScientific(-1e308), "-1.0000000000E+308");
}

// Since ParseAmount gives 0 for these texts, IsNumberTooLarge is what tells an overflow from a
// refused text or a real zero. A trailing blank makes "1e309 " no number at all, so it is not too
// large either, and 1e-999 is too small rather than too large.
TEST(Storable, ANumberTextBeyondADoubleIsTooLargeAndNoOtherText) {
    for (const char* text : {"1e309", " 1e309", "-1e309", "1.7976931349E+308", "+9e999", "99e307"}) {
        EXPECT_TRUE(IsNumberTooLarge(text)) << text;
        EXPECT_EQ(ParseAmount(text), 0) << text;  // as before: ParseAmount itself never fails
    }
    for (const char* text : {"1e308", "20", "20 ", "five", "", "1e-999", ".", "1e309 ", "-50"}) {
        EXPECT_FALSE(IsNumberTooLarge(text)) << text;
    }
}

// The words are set to the right of the usual field, 17 columns in the exponent form and the given
// width in the fixed form.
TEST(Formats, NonFiniteAmountsHaveAText) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatScientific(inf), "              INF");
    EXPECT_EQ(FormatScientific(-inf), "             -INF");
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 7, 2), "    NAN");
}

}  // namespace
