#include <gtest/gtest.h>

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

    testutil::TempDir dir_;
    testutil::ScopedChdir inside_{dir_.path()};
};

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
    std::filesystem::create_directory(File());  // a directory stands where the file should be
    EXPECT_FALSE(CreateAccountsFile());
    EXPECT_FALSE(ResetAccountsFile());
    EXPECT_EQ(AddCharge(0.5), AccountsResult::CannotOpen);
    EXPECT_FALSE(ReadAccountsTexts());
}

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

TEST_F(AccountsFile, AChargeCountsAChargesLineThatIsNoNumberAsZero) {
    Put(" 2.0000000000E+00\r\n 5.0000000000E-01 \r\n");
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 2.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

TEST_F(AccountsFile, AnEmptyFileReadsAsZeroTotals) {
    Put("");
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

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
    Put("12\r\n");
    EXPECT_EQ(ReadAccountsTexts()->charges, "");
}

TEST_F(AccountsFile, ALongChargesLineIsCutAt255) {
    Put("1\r\n" + std::string(300, '7') + "\r\n");
    EXPECT_EQ(ReadAccountsTexts()->charges, std::string(255, '7'));
    ASSERT_EQ(AddSaleCommission(100, 10, 0), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 1.1000000000E+01\r\n" + std::string(255, '7') + "\r\n");
}

using AccountsFileDeath = AccountsFile;

TEST_F(AccountsFileDeath, ACommissionsLineThatIsNoNumberEndsTheProgramWith106) {
    for (const char* line : {"12x", "five", "1,5",
                             "\x9C"
                             "2"}) {
        Put(std::string(line) + "\r\n0\r\n");
        EXPECT_EXIT(AddCharge(0.5), testing::ExitedWithCode(106), "") << line;
        EXPECT_EXIT(AddSaleCommission(20, 10, 10), testing::ExitedWithCode(106), "") << line;
        EXPECT_EQ(Bytes(), std::string(line) + "\r\n0\r\n");
    }
}

TEST_F(AccountsFile, TheStrictReadSkipsBlanksAndLineEndsBeforeTheNumber) {
    Put("   \r\n  4 \r\nrest\r\n");
    ASSERT_EQ(AddCharge(1), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 4.0000000000E+00\r\n 1.0000000000E+00\r\n");
}

}  // namespace
