#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "accounts/accounts_file.h"
#include "accounts/amounts.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// Each test works in a fresh current directory, where the accounts file lives.
class AccountsFile : public testing::Test {
protected:
    std::string File() const { return dir_ / "ACCOUNTS.KES"; }
    void Put(const std::string& bytes) { WriteBytes(File(), bytes); }
    std::string Bytes() const { return ReadBytes(File()); }

    // Must be declared before inside_, whose initialiser uses its path. Members are destroyed in
    // reverse order, so inside_ also ends before the directory object does.
    testutil::TempDir dir_;
    testutil::ScopedChdir inside_{dir_.path()};
};

// New and reset files hold a bare 0 on each line, not the exponent form, which first appears when
// a total is written.
TEST_F(AccountsFile, CreatedAndResetFilesHoldTwoZeros) {
    ASSERT_TRUE(CreateAccountsFile());
    EXPECT_EQ(Bytes(), "0\r\n0\r\n");
    Put(" 2.0000000000E+00\r\n 5.0000000000E-01\r\n");
    ASSERT_TRUE(ResetAccountsFile());
    EXPECT_EQ(Bytes(), "0\r\n0\r\n");
    const auto texts = ReadAccountsTexts();
    ASSERT_TRUE(texts);
    EXPECT_EQ(ParseAmount(texts->commissions), 0);
    EXPECT_EQ(ParseAmount(texts->charges), 0);
}

TEST_F(AccountsFile, ACreateThatFailsLeavesNothingChanged) {
    // A directory cannot be opened for writing even by root, so the failure does not depend on
    // which user runs the tests, as file permissions would.
    std::filesystem::create_directory(File());  // a directory stands where the file should be
    EXPECT_FALSE(CreateAccountsFile());
    EXPECT_FALSE(ResetAccountsFile());
    EXPECT_EQ(AddCharge(0.5), AccountsResult::CannotOpen);
    EXPECT_FALSE(ReadAccountsTexts());
}

// The commissions line changes from 0 to the exponent form although nothing was added to it. The
// second charge shows that the first one's output is read back: 0.5 + 0.5 gives 1.
TEST_F(AccountsFile, AChargeRewritesBothLinesInTheExponentForm) {
    Put("0\r\n0\r\n");
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 0.0000000000E+00\r\n 1.0000000000E+00\r\n");
}

TEST_F(AccountsFile, AChargeWithoutAFileChangesNothing) {
    EXPECT_EQ(AddCharge(0.5), AccountsResult::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// A charges line that is not a number would be replaced by the charge alone: the stall's charges
// would be lost without a word. The file is left as it is.
TEST_F(AccountsFile, AChargeLeavesAChargesLineThatIsNoNumberAsItIs) {
    for (const char* line : {" 5.0000000000E-01 ", "1e309", " 1.7976931349E+308", "garbage", "INF"}) {
        const std::string before = " 2.0000000000E+00\r\n" + std::string(line) + "\r\n";
        Put(before);
        EXPECT_EQ(AddCharge(0.5), AccountsResult::ChargesUnreadable) << line;
        EXPECT_EQ(Bytes(), before);
    }
    EXPECT_EQ(
        AccountsUnreadableMessage(AccountsResult::ChargesUnreadable),
        "ACCOUNTS.KES line 2 (charges) is not a number: nothing is written over it. Compare it with LEDGR");
    // A missing or blank charges line is 0, as an empty file is.
    Put(" 2.0000000000E+00\r\n   \r\n");
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 2.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

TEST_F(AccountsFile, AnEmptyFileReadsAsZeroTotals) {
    Put("");
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

// The break of 10 is compared with the price, not with the commission: a sale at 20 adds 2, and
// one at 10.01 adds 1.001, giving 3.001. The charges line is never parsed on this path, so text
// that is no number passes through unchanged.
TEST_F(AccountsFile, ASaleAboveTheBreakAddsTheCommissionAndCopiesTheChargesLine) {
    Put("0\r\n   0.5 odd text\r\n");
    ASSERT_EQ(AddSaleCommission(20, 10, 10), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 2.0000000000E+00\r\n   0.5 odd text\r\n");
    ASSERT_EQ(AddSaleCommission(10.01, 10, 10), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 3.0010000000E+00\r\n   0.5 odd text\r\n");
}

TEST_F(AccountsFile, ASaleAtOrBelowTheBreakLeavesTheFileByteForByte) {
    const std::string before = "0 \r\n0\r\n";
    Put(before);
    ASSERT_EQ(AddSaleCommission(10, 10, 10), AccountsResult::Ok);
    ASSERT_EQ(AddSaleCommission(0, 10, 0), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), before);
}

// The file is opened before the price is weighed against the break, so a sale that would add
// nothing still reports a missing file.
TEST_F(AccountsFile, ASaleWithoutAFileIsReportedEvenBelowTheBreak) {
    EXPECT_EQ(AddSaleCommission(5, 10, 10), AccountsResult::CannotOpen);
}

TEST_F(AccountsFile, SevenAndAHalfPercentOfTenPoundsOneAddsItsExactCommission) {
    Put("0\r\n0\r\n");
    ASSERT_EQ(AddSaleCommission(10.01, 7.5, 10), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 7.5075000000E-01\r\n0\r\n");
}

TEST_F(AccountsFile, TheViewReadsBothLinesAsTexts) {
    Put(" 2.0000000000E+00\r\n 5.0000000000E-01 \r\n");
    const auto texts = ReadAccountsTexts();
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts->commissions, " 2.0000000000E+00");
    EXPECT_EQ(texts->charges, " 5.0000000000E-01 ");
    // With no second line, charges is an empty text and the read still succeeds.
    Put("12\r\n");
    EXPECT_EQ(ReadAccountsTexts()->charges, "");
}

TEST_F(AccountsFile, ALongChargesLineIsCutAt255) {
    Put("1\r\n" + std::string(300, '7') + "\r\n");
    EXPECT_EQ(ReadAccountsTexts()->charges, std::string(255, '7'));
    ASSERT_EQ(AddSaleCommission(100, 10, 0), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 1.1000000000E+01\r\n" + std::string(255, '7') + "\r\n");
}

// A commissions line that is not a number (once it ended the program with error 106, and every
// later registration and sale with it) stops the change with the file left as it is.
TEST_F(AccountsFile, ACommissionsLineThatIsNoNumberIsLeftAsItIs) {
    for (const char* line : {"12x", "five", "1,5",
                             "\x9C"
                             "2",
                             "              INF", " 1.7976931349E+308", "NAN"}) {
        const std::string before = std::string(line) + "\r\n0\r\n";
        Put(before);
        EXPECT_EQ(AddCharge(0.5), AccountsResult::CommissionsUnreadable) << line;
        EXPECT_EQ(AddSaleCommission(20, 10, 10), AccountsResult::CommissionsUnreadable) << line;
        EXPECT_EQ(AddSaleCommission(5, 10, 10), AccountsResult::CommissionsUnreadable) << line;
        // CheckSaleCommission gives the same answer as the sale itself, so a caller can learn of a
        // refusal before changing anything.
        EXPECT_EQ(CheckSaleCommission(20, 10, 10), AccountsResult::CommissionsUnreadable) << line;
        EXPECT_EQ(Bytes(), before);
    }
    EXPECT_EQ(
        AccountsUnreadableMessage(AccountsResult::CommissionsUnreadable),
        "ACCOUNTS.KES line 1 (commissions) is not a number: nothing is written over it. Compare it with LEDGR");
    EXPECT_EQ(AccountsUnreadableMessage(AccountsResult::Ok), "");
    // A reset under the password is how the operator starts again.
    ASSERT_EQ(ResetAccountsTotals(), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), "0\r\n0\r\n");
}

// Every total written reads back as the number it shows: an addition that would leave a total
// that is not finite, or whose exponent form is beyond a double, writes nothing.
struct TotalCase {
    const char* name;
    const char* before;
    double charge;     // added by a registration
    double salePrice;  // sold at 10 %, break 10
    // The charge runs first, so sold is the result of a sale on the file as the charge left it.
    AccountsResult charged;
    AccountsResult sold;
};

// AccountsFile already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AccountsTotals : public AccountsFile, public testing::WithParamInterface<TotalCase> {};

TEST_P(AccountsTotals, StayNumbersThatReadBack) {
    const TotalCase& c = GetParam();
    Put(c.before);
    EXPECT_EQ(AddCharge(c.charge), c.charged);
    if (c.charged != AccountsResult::Ok) {
        EXPECT_EQ(Bytes(), c.before);
    }
    // A successful charge has changed the file, so a refused sale must be compared with this copy
    // and not with the starting bytes.
    const std::string afterCharge = Bytes();
    EXPECT_EQ(CheckSaleCommission(c.salePrice, 10, 10), c.sold);
    EXPECT_EQ(AddSaleCommission(c.salePrice, 10, 10), c.sold);
    if (c.sold != AccountsResult::Ok) {
        EXPECT_EQ(Bytes(), afterCharge);
    }
    const auto texts = ReadAccountsTexts();
    ASSERT_TRUE(texts);
    for (const std::string& line : {texts->commissions, texts->charges}) {
        // ParseNumber refuses leading blanks, so the sign column is cut off first. A line of
        // blanks alone would make substr throw, so each case must start with two filled lines.
        const auto value = ParseNumber(line.substr(line.find_first_not_of(' ')));
        ASSERT_TRUE(value) << line;
        EXPECT_TRUE(IsStorableAmount(*value)) << line;
    }
}

// In RoundedBeyondADouble, 1.7976931348e308 + 6e297 is 1.79769313486e308, which is finite but
// rounds to 1.7976931349E+308. Its sale adds the same 6e297, 10 % of 6e298. In NegativeTotals the
// charge would reach -2e308, while the sale adds only 2 to -1e308 and passes. The infinite charge
// is refused, and the sale at 5 is below the break, so it succeeds without a change.
INSTANTIATE_TEST_SUITE_P(
    Amounts, AccountsTotals,
    testing::Values(TotalCase{"Ordinary", "0\r\n0\r\n", 0.5, 20, AccountsResult::Ok, AccountsResult::Ok},
                    // 1e308 x 10 is beyond a double before it is divided by 100.
                    TotalCase{"APriceOf1e308", "0\r\n0\r\n", 1e308, 1e308, AccountsResult::Ok,
                              AccountsResult::TooLarge},
                    TotalCase{"TwiceTheLargest", " 1.7976931348E+308\r\n 1.7976931348E+308\r\n", 1e308, 9e307,
                              AccountsResult::TooLarge, AccountsResult::TooLarge},
                    TotalCase{"RoundedBeyondADouble", " 1.7976931348E+308\r\n 1.7976931348E+308\r\n", 6e297,
                              6e298, AccountsResult::TooLarge, AccountsResult::TooLarge},
                    TotalCase{"TheLargestTakesSmallAmounts", " 1.7976931348E+308\r\n 1.7976931348E+308\r\n",
                              0.5, 20, AccountsResult::Ok, AccountsResult::Ok},
                    TotalCase{"NegativeTotals", "-1e308\r\n-1e308\r\n", -1e308, 20, AccountsResult::TooLarge,
                              AccountsResult::Ok},
                    TotalCase{"AChargeThatIsNotFinite", "0\r\n0\r\n", HUGE_VAL, 5, AccountsResult::TooLarge,
                              AccountsResult::Ok}),
    [](const testing::TestParamInfo<TotalCase>& info) { return std::string(info.param.name); });

// The blank first line is passed over, so 4 becomes the commissions total and the line after it
// the charges: 0.5 + 1 gives 1.5. The three lines are written back as two.
TEST_F(AccountsFile, TheStrictReadSkipsBlanksAndLineEndsBeforeTheNumber) {
    Put("   \r\n  4 \r\n0.5\r\n");
    ASSERT_EQ(AddCharge(1), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 4.0000000000E+00\r\n 1.5000000000E+00\r\n");
}

}  // namespace
