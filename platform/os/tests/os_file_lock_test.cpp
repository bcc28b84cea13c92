#include "platform/os/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/os/tests/other_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testutil::OtherProcess;

class FileLockTest : public testing::Test {
protected:
    std::string Lock() const { return dir_ / "KESBO.LCK"; }
    // A second process that takes the lock, says so, and keeps it until it is killed.
    static std::unique_ptr<OtherProcess> HoldLock(const std::string& path) {
        return std::make_unique<OtherProcess>([path](const auto& report) {
            os::FileLock lock;
            report(lock.Acquire(path, 1s) == os::LockResult::Locked ? "locked" : "failed");
            testutil::StayUntilKilled();
        });
    }

    testutil::TempDir dir_;
};

TEST_F(FileLockTest, ALockHeldAtAnotherTillIsBusyUntilThatTillDies) {
    const auto other = HoldLock(Lock());
    ASSERT_EQ(other->NextLine(), "locked");

    os::FileLock lock;
    EXPECT_EQ(lock.Acquire(Lock(), 50ms), os::LockResult::Busy);
    EXPECT_FALSE(lock.Held());

    other->Kill();  // the lock goes with its process: nobody stays blocked
    EXPECT_EQ(lock.Acquire(Lock(), 2s), os::LockResult::Locked);
    EXPECT_TRUE(lock.Held());
}

TEST_F(FileLockTest, AReleasedLockIsTakenByTheTillWaitingForIt) {
    auto other = std::make_unique<OtherProcess>([path = Lock()](const auto& report) {
        os::FileLock lock;
        report(lock.Acquire(path, 1s) == os::LockResult::Locked ? "locked" : "failed");
        ::usleep(100 * 1000);
        lock.Release();
        report("released");
        testutil::StayUntilKilled();
    });
    ASSERT_EQ(other->NextLine(), "locked");
    os::FileLock lock;
    EXPECT_EQ(lock.Acquire(Lock(), 5s), os::LockResult::Locked);
    EXPECT_EQ(other->NextLine(), "released");
}

TEST_F(FileLockTest, ClosingAnotherDescriptorOfTheFileKeepsTheLock) {
    os::FileLock lock;
    ASSERT_EQ(lock.Acquire(Lock()), os::LockResult::Locked);
    const int fd = ::open(Lock().c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);  // classic record locks would all go here
    OtherProcess other([path = Lock()](const auto& report) {
        os::FileLock mine;
        report(mine.Acquire(path, 50ms) == os::LockResult::Busy ? "busy" : "taken");
    });
    EXPECT_EQ(other.NextLine(), "busy");
}

TEST_F(FileLockTest, TwoLocksInOneProcessExcludeEachOther) {
    os::FileLock first;
    os::FileLock second;
    ASSERT_EQ(first.Acquire(Lock()), os::LockResult::Locked);
    EXPECT_EQ(second.Acquire(Lock(), 20ms), os::LockResult::Busy);
    first.Release();
    EXPECT_EQ(second.Acquire(Lock(), 20ms), os::LockResult::Locked);
}

TEST_F(FileLockTest, ALockFileIsMadeWhenMissingButADataFileIsNot) {
    os::FileLock lock;
    EXPECT_EQ(lock.Acquire(dir_ / "ACCOUNTS.KES", 20ms, os::LockTarget::TheFileItself),
              os::LockResult::CannotOpen);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "ACCOUNTS.KES"));
    EXPECT_EQ(lock.Acquire(dir_ / "GONE/KESBO.LCK", 20ms), os::LockResult::CannotOpen);
    ASSERT_EQ(lock.Acquire(Lock(), 20ms), os::LockResult::Locked);
    EXPECT_TRUE(std::filesystem::is_regular_file(Lock()));
}

// A data file replaced while locked: the till that waited locks the new file, not the old one
// nobody writes any more.
TEST_F(FileLockTest, ADataFileReplacedUnderTheLockIsLockedAnew) {
    const std::string data = dir_ / "ACCOUNTS.KES";
    testutil::WriteBytes(data, "0\r\n0\r\n");
    os::FileLock held;
    ASSERT_EQ(held.Acquire(data, 20ms, os::LockTarget::TheFileItself), os::LockResult::Locked);
    OtherProcess other([data](const auto& report) {
        os::FileLock mine;
        report("trying");
        report(mine.Acquire(data, 5s, os::LockTarget::TheFileItself) == os::LockResult::Locked ? "locked"
                                                                                               : "failed");
        report(testutil::ReadBytes(data));
        testutil::StayUntilKilled();
    });
    ASSERT_EQ(other.NextLine(), "trying");  // most likely waiting on the old file by now
    testutil::WriteBytes(dir_ / "new", "1\r\n1\r\n");
    std::filesystem::rename(dir_ / "new", data);
    EXPECT_EQ(other.NextLine(), "locked");
    EXPECT_EQ(other.NextLine(), "1\r");
    // The new file is the one held now: this till waits for it in turn.
    os::FileLock again;
    EXPECT_EQ(again.Acquire(data, 20ms, os::LockTarget::TheFileItself), os::LockResult::Busy);
}

// A Windows till on the same directory (a share) reaches these files as record locks, the way
// the file server serves its byte locks: here a process takes them as the Windows till does.
// For the items it locks one byte of KESBO.LCK; for the accounts one byte of ACCOUNTS.KES.LCK,
// which it makes, and then it makes sure no Linux till holds ACCOUNTS.KES itself (a lock it
// takes and gives up at once). Its locks are held on the descriptor left open here.
int LockTheByte(const std::string& path, short type) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0666);
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = os::kBesideByte;
    range.l_len = 1;
    if (fd >= 0 && ::fcntl(fd, F_SETLK, &range) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

bool LockAsAWindowsTill(const std::string& path, os::LockTarget target) {
    if (target == os::LockTarget::LockFile) return LockTheByte(path, F_WRLCK) >= 0;
    if (LockTheByte(path + ".LCK", F_WRLCK) < 0) return false;
    const int data = LockTheByte(path, F_RDLCK);
    if (data < 0) return false;
    ::close(data);
    return true;
}

TEST_F(FileLockTest, ATillOfTheOtherHostIsExcludedBothWays) {
    const std::string data = dir_ / "ACCOUNTS.KES";
    testutil::WriteBytes(data, "0\r\n0\r\n");
    const auto windowsTill = [](const std::string& path, os::LockTarget target) {
        return std::make_unique<OtherProcess>([path, target](const auto& report) {
            report(LockAsAWindowsTill(path, target) ? "locked" : "busy");
            testutil::StayUntilKilled();
        });
    };
    struct Case {
        std::string path;
        os::LockTarget target;
    } cases[] = {{Lock(), os::LockTarget::LockFile}, {data, os::LockTarget::TheFileItself}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // This till first: before any Windows till has made ACCOUNTS.KES.LCK, then after.
        for (int round = 0; round < 2; ++round) {
            os::FileLock lock;
            ASSERT_EQ(lock.Acquire(c.path, 2s, c.target), os::LockResult::Locked);
            if (round == 0) {
                EXPECT_FALSE(std::filesystem::exists(data + ".LCK")) << "made by Linux tills";
            }
            EXPECT_EQ(windowsTill(c.path, c.target)->NextLine(), "busy");
        }
        const auto windows = windowsTill(c.path, c.target);
        ASSERT_EQ(windows->NextLine(), "locked");
        os::FileLock lock;
        EXPECT_EQ(lock.Acquire(c.path, 50ms, c.target), os::LockResult::Busy);
        EXPECT_FALSE(lock.Held());
        windows->Kill();
        EXPECT_EQ(lock.Acquire(c.path, 2s, c.target), os::LockResult::Locked);
    }
}

// Tills on a share may run as different users: the lock file one of them made must be
// lockable by the others.
TEST_F(FileLockTest, ALockFileMadeByOneUserIsLockedByAnother) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    {
        os::FileLock lock;
        ASSERT_EQ(lock.Acquire(Lock()), os::LockResult::Locked);
    }
    OtherProcess other([path = Lock()](const auto& report) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            report("no user");
            return;
        }
        os::FileLock lock;
        report(lock.Acquire(path, 1s) == os::LockResult::Locked ? "locked" : "failed");
    });
    EXPECT_EQ(other.NextLine(), "locked");
}

// Every running till shares one byte of KESBO.LCK for its whole run; a program that needs the
// register alone is refused while any holds it, and the tills' own operations never meet it.
TEST_F(FileLockTest, RunningTillsShareTheirByteAndKeepOutOnlyTheOneWhoWantsItAlone) {
    const auto runningTill = [this] {
        return std::make_unique<OtherProcess>([path = Lock()](const auto& report) {
            os::FileLock presence;
            report(presence.Acquire(path, 1s, os::LockTarget::RunningTill) == os::LockResult::Locked
                       ? "running"
                       : "failed");
            testutil::StayUntilKilled();
        });
    };
    auto first = runningTill();
    ASSERT_EQ(first->NextLine(), "running");
    auto second = runningTill();
    ASSERT_EQ(second->NextLine(), "running");

    os::FileLock alone;
    EXPECT_EQ(alone.Acquire(Lock(), 50ms, os::LockTarget::NoTillRunning), os::LockResult::Busy);
    // A till's operation goes on beside the running tills.
    os::FileLock operation;
    EXPECT_EQ(operation.Acquire(Lock(), 50ms), os::LockResult::Locked);
    operation.Release();

    first->Kill();
    EXPECT_EQ(alone.Acquire(Lock(), 50ms, os::LockTarget::NoTillRunning), os::LockResult::Busy);
    second->Kill();  // the last till gone: the byte is free
    EXPECT_EQ(alone.Acquire(Lock(), 2s, os::LockTarget::NoTillRunning), os::LockResult::Locked);
    EXPECT_EQ(runningTill()->NextLine(), "failed") << "no till starts while it is held alone";
}

struct RefusalCase {
    const char* name;
    void (*arrange)(const std::string& lock, const std::string& elsewhere);
    const char* why;
};

class LockFileRefusal : public FileLockTest, public testing::WithParamInterface<RefusalCase> {};

// A lock file that is no plain file of the directory is never used, nor followed, nor widened.
TEST_P(LockFileRefusal, IsRefusedWithWhyAndLeftAsItWas) {
    const std::string elsewhere = dir_ / "someone-elses.txt";
    testutil::WriteBytes(elsewhere, "theirs\n");
    ::chmod(elsewhere.c_str(), 0600);
    GetParam().arrange(Lock(), elsewhere);
    for (os::LockTarget target :
         {os::LockTarget::LockFile, os::LockTarget::RunningTill, os::LockTarget::NoTillRunning}) {
        os::FileLock lock;
        EXPECT_EQ(lock.Acquire(Lock(), 20ms, target), os::LockResult::Refused);
        EXPECT_FALSE(lock.Held());
        EXPECT_EQ(os::LastLockRefusal(), Lock() + " " + GetParam().why);
        EXPECT_EQ(os::GateOf(os::LockResult::Refused), os::LockGate::Refused);
    }
    struct stat info {};
    ASSERT_EQ(::stat(elsewhere.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(testutil::ReadBytes(elsewhere), "theirs\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, LockFileRefusal,
    testing::Values(RefusalCase{"ADirectory",
                                [](const std::string& lock, const std::string&) {
                                    std::filesystem::create_directory(lock);
                                },
                                "is a directory"},
                    RefusalCase{"ADanglingLink",
                                [](const std::string& lock, const std::string& elsewhere) {
                                    std::filesystem::create_symlink(elsewhere + ".gone", lock);
                                },
                                "is a link"},
                    RefusalCase{"ALinkToAFile",
                                [](const std::string& lock, const std::string& elsewhere) {
                                    std::filesystem::create_symlink(elsewhere, lock);
                                },
                                "is a link"},
                    RefusalCase{
                        "AFifo",
                        [](const std::string& lock, const std::string&) { ::mkfifo(lock.c_str(), 0666); },
                        "is not a plain file"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

}  // namespace
