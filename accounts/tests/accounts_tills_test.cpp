// ACCOUNTS.KES shared by tills started in one directory: real other processes change it at the
// same moment as this one, and no addition is lost.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accounts/accounts_file.h"
#include "accounts/amounts.h"
#include "platform/os/file_lock.h"
#include "platform/os/tests/other_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testutil::OtherProcess;

class SharedAccounts : public testing::Test {
protected:
    SharedAccounts() { testutil::WriteBytes(dir_ / "ACCOUNTS.KES", "0\r\n0\r\n"); }
    std::string Bytes() const { return testutil::ReadBytes(dir_ / "ACCOUNTS.KES"); }

    testutil::TempDir dir_;
    testutil::ScopedChdir inside_{dir_.path()};
};

// Each till registers and sells `rounds` times as fast as it can: charges of 0.5 and
// commissions of 2 (a sale at 20, 10 %, break 10).
std::unique_ptr<OtherProcess> BusyTill(int rounds) {
    return std::make_unique<OtherProcess>([rounds](const auto& report) {
        for (int i = 0; i < rounds; ++i) {
            if (AddCharge(0.5) != AccountsResult::Ok || AddSaleCommission(20, 10, 10) != AccountsResult::Ok) {
                report("failed");
                return;
            }
        }
        report("done");
    });
}

TEST_F(SharedAccounts, ThreeTillsAtOnceLoseNoChargeAndNoCommission) {
    constexpr int kRounds = 40;
    std::vector<std::unique_ptr<OtherProcess>> tills;
    for (int i = 0; i < 3; ++i) tills.push_back(BusyTill(kRounds));
    for (auto& till : tills) EXPECT_EQ(till->NextLine(), "done");
    for (auto& till : tills) EXPECT_EQ(till->Wait(), 0);
    // 120 registrations of 0.5 and 120 sales of 2, every one of them counted.
    EXPECT_EQ(Bytes(), " 2.4000000000E+02\r\n 6.0000000000E+01\r\n");
}

TEST_F(SharedAccounts, ATillThatHoldsTheFileTooLongMakesTheChangeFailCleanly) {
    OtherProcess holder([](const auto& report) {
        os::FileLock lock;
        report(lock.Acquire("ACCOUNTS.KES", 1s, os::LockTarget::TheFileItself) == os::LockResult::Locked
                   ? "locked"
                   : "failed");
        testutil::StayUntilKilled();
    });
    ASSERT_EQ(holder.NextLine(), "locked");
    EXPECT_EQ(AddCharge(0.5), AccountsResult::Busy);
    EXPECT_FALSE(ResetAccountsFile());
    EXPECT_EQ(Bytes(), "0\r\n0\r\n");
    EXPECT_EQ(AccountsLockMessage(AccountsResult::Busy),
              "ACCOUNTS.KES is in use at another till: please try again");

    holder.Kill();  // a till that dies holding the file blocks nobody
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    EXPECT_EQ(Bytes(), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

}  // namespace
