// A lock that cannot be taken stops the operation: KESBO.LCK that is a directory, a link
// (dangling, or to another user's file) or a file this till may not write. Each registration,
// sale and reclaim is refused with a message that names the file and why, nothing is written,
// and a linked file keeps its mode. An ACCOUNTS.KES this till may not write is never changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounts/accounts_file.h"
#include "items/item_operations.h"
#include "platform/os/clock.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

namespace fs = std::filesystem;
using testutil::ReadBytes;
using testutil::WriteBytes;

constexpr const char* kAccounts = "0\r\n0\r\n";

// The operator's own file elsewhere, which another user links KESBO.LCK to.
constexpr mode_t kPrivateMode = 0600;

enum class LockFileKind { Directory, DanglingLink, LinkToAnotherUsersFile, ReadOnlyOfAnotherUser };

struct LockCase {
    const char* name;
    LockFileKind kind;
    const char* why;  // after the lock file's name
};

const LockCase kLockCases[] = {
    {"ADirectory", LockFileKind::Directory, "is a directory"},
    {"ADanglingLink", LockFileKind::DanglingLink, "is a link"},
    {"ALinkToAnotherUsersFile", LockFileKind::LinkToAnotherUsersFile, "is a link"},
    {"ReadOnlyOfAnotherUser", LockFileKind::ReadOnlyOfAnotherUser, "is read-only to this user"},
};

enum class Operation { Register, Sell, Reclaim };

struct Case {
    LockCase lock;
    Operation operation;
};

class LockRefusal : public testing::TestWithParam<Case> {
protected:
    LockRefusal() {
        // A directory every user of the stall may write, as a shared item directory is.
        fs::create_directory(Data(""));
        fs::permissions(Data(""), fs::perms::all);
        fs::permissions(dir_.path(), fs::perms::all);
        WriteBytes(dir_ / "ACCOUNTS.KES", kAccounts);
        fs::permissions(dir_ / "ACCOUNTS.KES", fs::perms::all);
        WriteBytes(Data("ITEM1.INF"), "item one\r\n");
        fs::permissions(Data("ITEM1.INF"), fs::perms::all);
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        config_.FilePath = Data("");
        config_.FilePath.pop_back();  // no trailing separator, as the setting never has one
        config_.ChargePerItem = "0.5";
        config_.CommissionPercent = "10";
        config_.ChargeBreak = "10";
    }
    ~LockRefusal() override { os::SetClockForTesting(std::nullopt); }

    std::string Data(const std::string& name) const { return dir_ / ("DATA/" + name); }
    std::string Victim() const { return dir_ / "operators-own.txt"; }

    // The item directory's KESBO.LCK as the case has it. The links are made by "nobody", a
    // user other than the till's.
    void Arrange(LockFileKind kind) {
        const std::string lock = Data("KESBO.LCK");
        switch (kind) {
            case LockFileKind::Directory: fs::create_directory(lock); break;
            case LockFileKind::DanglingLink: {
                testutil::ScopedUnprivileged other;
                fs::create_symlink(dir_ / "nowhere", lock);
                break;
            }
            case LockFileKind::LinkToAnotherUsersFile: {
                WriteBytes(Victim(), "private\n");
                ::chmod(Victim().c_str(), kPrivateMode);
                testutil::ScopedUnprivileged other;
                fs::create_symlink(Victim(), lock);
                break;
            }
            case LockFileKind::ReadOnlyOfAnotherUser:
                // Made by root, read-only; this till runs as "nobody".
                WriteBytes(lock, "");
                ::chmod(lock.c_str(), 0444);
                runAsOther_ = true;
                break;
        }
    }

    std::string Run(Operation operation) {
        std::optional<testutil::ScopedUnprivileged> user;
        if (runAsOther_) user.emplace();
        switch (operation) {
            case Operation::Register: {
                const TillRegistration done = RegisterAtTill(config_, 2, ItemRecord{});
                EXPECT_EQ(done.result, RegisterResult::ItemFilesRefused);
                EXPECT_TRUE(GivesNumberBack(done.result));
                return RegisterMessage(done.result, "2");
            }
            case Operation::Sell: {
                SaleRecord sale;
                sale.ItemNumber = "1";
                sale.BuyingPrice = "50";
                const SaleResult result = SellAtTill(config_, sale);
                EXPECT_EQ(result, SaleResult::ItemFilesRefused);
                return SaleMessage(result, "1");
            }
            case Operation::Reclaim: {
                const ReclaimResult result = ReclaimAtTill(config_, "1");
                EXPECT_EQ(result, ReclaimResult::ItemFilesRefused);
                return ReclaimMessage(result, "1");
            }
        }
        return {};
    }

    testutil::TempDir dir_;
    testutil::ScopedChdir chdir_{dir_.path()};
    TConfig config_;
    bool runAsOther_ = false;
};

TEST_P(LockRefusal, TheOperationIsRefusedWithItsReasonAndNothingIsWritten) {
    const Case& c = GetParam();
    Arrange(c.lock.kind);
    const auto entries = testutil::Entries(Data(""));

    EXPECT_EQ(Run(c.operation),
              "Cannot lock the item files: " + config_.FilePath + "\\KESBO.LCK " + c.lock.why);

    EXPECT_EQ(testutil::Entries(Data("")), entries);
    EXPECT_EQ(ReadBytes(Data("ITEM1.INF")), "item one\r\n");
    EXPECT_EQ(ReadBytes(dir_ / "ACCOUNTS.KES"), kAccounts);
    if (c.lock.kind == LockFileKind::LinkToAnotherUsersFile) {
        struct stat info {};
        ASSERT_EQ(::stat(Victim().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, kPrivateMode);
        EXPECT_EQ(ReadBytes(Victim()), "private\n");
    }
    if (c.lock.kind == LockFileKind::ReadOnlyOfAnotherUser) {
        struct stat info {};
        ASSERT_EQ(::stat(Data("KESBO.LCK").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0444u);
    }
}

std::vector<Case> EveryCase() {
    std::vector<Case> cases;
    for (const LockCase& lock : kLockCases)
        for (Operation operation : {Operation::Register, Operation::Sell, Operation::Reclaim})
            cases.push_back({lock, operation});
    return cases;
}

const char* OperationName(Operation operation) {
    switch (operation) {
        case Operation::Register: return "Register";
        case Operation::Sell: return "Sell";
        case Operation::Reclaim: return "Reclaim";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(LockFiles, LockRefusal, testing::ValuesIn(EveryCase()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.lock.name) + "_" +
                                    OperationName(info.param.operation);
                         });

// A lock file this till made is one every user may lock; one that was there keeps its mode.
TEST_F(LockRefusal, ALockFileMadeHereIsOpenToEveryUserAndOneFoundThereKeepsItsMode) {
    const mode_t before = ::umask(022);
    const TillRegistration first = RegisterAtTill(config_, 2, ItemRecord{});
    ::umask(before);
    ASSERT_EQ(first.result, RegisterResult::Registered);
    struct stat info {};
    ASSERT_EQ(::stat(Data("KESBO.LCK").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0666u);

    ::chmod(Data("KESBO.LCK").c_str(), 0640);  // the organiser's choice: left as it is
    ASSERT_EQ(RegisterAtTill(config_, 3, ItemRecord{}).result, RegisterResult::Registered);
    ASSERT_EQ(::stat(Data("KESBO.LCK").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// ACCOUNTS.KES is locked itself. One this till may read but not write (another user's, 0444)
// cannot be opened for its lock: the charge goes on to meet the file's own failure, and nothing
// is written without the lock.
TEST_F(LockRefusal, AnAccountsFileThisTillMayNotWriteIsNeverChangedWithoutItsLock) {
    ::chmod((dir_ / "ACCOUNTS.KES").c_str(), 0444);
    testutil::ScopedUnprivileged till;
    const TillRegistration done = RegisterAtTill(config_, 2, ItemRecord{});
    EXPECT_EQ(done.result, RegisterResult::CannotCreateAccounts);
    EXPECT_EQ(RegisterMessage(done.result, "2"), "Cannot create ACCOUNTS.KES");
    EXPECT_EQ(ResetAccountsTotals(), AccountsResult::CannotCreate);
    EXPECT_EQ(ReadBytes(dir_ / "ACCOUNTS.KES"), kAccounts);
    EXPECT_FALSE(fs::exists(Data("ITEM2.INF")));
}

}  // namespace
