// Several tills on one directory under Windows: the locks, the placing of new files and the
// clean-up of a killed writer's temporary file, each against a real second process
// (other_till_main.cpp) started beside this test, ended, or killed by TerminateProcess.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/file_lock.h"
#include "platform/os/tests/report_lines.h"
#include "platform/os/text_file.h"
#include "platform/os/win32/host.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

// The helper program sits beside this test program.
std::wstring OtherTillProgram() {
    wchar_t self[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    return (std::filesystem::path(self).parent_path() / L"os_other_till.exe").wstring();
}

// The other till: its orders go down one pipe, its reports come up another.
class OtherTill {
public:
    explicit OtherTill(const std::vector<std::string>& arguments) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        if (!::CreatePipe(&childIn, &orders_, &inherit, 0) ||
            !::CreatePipe(&reports_, &childOut, &inherit, 0)) {
            ADD_FAILURE() << "CreatePipe failed";
            return;
        }
        ::SetHandleInformation(orders_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(reports_, HANDLE_FLAG_INHERIT, 0);
        std::wstring line = L"\"" + OtherTillProgram() + L"\"";
        for (const auto& argument : arguments) line += L" \"" + os::win32::Wide(argument) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                             &started)) {
            process_ = started.hProcess;
            ::CloseHandle(started.hThread);
        } else {
            ADD_FAILURE() << "the other till does not start: " << ::GetLastError();
        }
        ::CloseHandle(childIn);
        ::CloseHandle(childOut);
    }
    ~OtherTill() {
        Kill();
        if (orders_) ::CloseHandle(orders_);
        if (reports_) ::CloseHandle(reports_);
    }
    OtherTill(const OtherTill&) = delete;
    OtherTill& operator=(const OtherTill&) = delete;

    void Order(const std::string& order) {
        const std::string text = order + "\n";
        DWORD written = 0;
        EXPECT_TRUE(::WriteFile(orders_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    }
    // The next line the other till reported; "" when it ended first or the deadline passed.
    // Anonymous pipes cannot be waited on, so the pipe is looked at until a line is in.
    std::string NextLine(std::chrono::milliseconds deadline = 20s) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            if (auto line = testutil::TakeLine(pending_)) {
                if (!line->empty() && line->back() == '\r') line->pop_back();  // a text-mode report
                return *line;
            }
            DWORD available = 0;
            if (!::PeekNamedPipe(reports_, nullptr, 0, nullptr, &available, nullptr)) return {};  // it ended
            if (available == 0) {
                if (std::chrono::steady_clock::now() >= end) return {};
                std::this_thread::sleep_for(2ms);
                continue;
            }
            char buffer[512];
            DWORD got = 0;
            if (!::ReadFile(reports_, buffer, sizeof buffer, &got, nullptr) || got == 0) return {};
            pending_.append(buffer, got);
        }
    }
    // Closes its orders, so it ends by itself; its exit code.
    DWORD Finish() {
        if (orders_) ::CloseHandle(orders_);
        orders_ = nullptr;
        return WaitForEnd();
    }
    // TerminateProcess: the till's machine loses power or the program is killed mid-way.
    void Kill() {
        if (!process_) return;
        ::TerminateProcess(process_, 9);
        WaitForEnd();
    }

private:
    DWORD WaitForEnd() {
        if (!process_) return MAXDWORD;
        DWORD code = MAXDWORD;
        if (::WaitForSingleObject(process_, 20000) == WAIT_OBJECT_0) ::GetExitCodeProcess(process_, &code);
        ::CloseHandle(process_);
        process_ = nullptr;
        return code;
    }

    HANDLE process_ = nullptr;
    HANDLE orders_ = nullptr;
    HANDLE reports_ = nullptr;
    std::string pending_;
};

std::string WindowsPath(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// How each till names what it locks: the lock file, or the data file it stands for.
struct Target {
    const char* kind;
    os::LockTarget target;
    const char* name;
};
constexpr Target kTargets[] = {
    {"lock", os::LockTarget::LockFile, "KESBO.LCK"},
    {"data", os::LockTarget::TheFileItself, "ACCOUNTS.KES"},
};

class Win32TillsLockTest : public testing::TestWithParam<Target> {
protected:
    void SetUp() override { WriteBytes(dir_ / "ACCOUNTS.KES", "0\r\n0\r\n"); }
    std::string Path() const { return WindowsPath(dir_ / GetParam().name); }
    os::LockResult TryHere(std::chrono::milliseconds wait = 0ms) {
        return lock_.Acquire(Path(), wait, GetParam().target);
    }
    std::unique_ptr<OtherTill> Holder() {
        auto other = std::make_unique<OtherTill>(std::vector<std::string>{"hold", GetParam().kind, Path()});
        EXPECT_EQ(other->NextLine(), "locked");
        return other;
    }

    TempDir dir_;
    os::FileLock lock_;
};

TEST_P(Win32TillsLockTest, TheOtherTillsLockRefusesThisOneUntilItIsReleased) {
    auto other = Holder();
    EXPECT_EQ(TryHere(50ms), os::LockResult::Busy);
    other->Order("release");
    // Given up at once: the till waiting for it takes it within its wait.
    EXPECT_EQ(TryHere(5s), os::LockResult::Locked);
    EXPECT_EQ(other->NextLine(), "released");
}

TEST_P(Win32TillsLockTest, TheLockGoesWithATillThatEndsOrIsKilled) {
    for (const bool killed : {false, true}) {
        auto other = Holder();
        EXPECT_EQ(TryHere(), os::LockResult::Busy);
        if (killed) {
            other->Kill();
        } else {
            EXPECT_EQ(other->Finish(), 0u);
        }
        EXPECT_EQ(TryHere(5s), os::LockResult::Locked) << (killed ? "killed" : "ended");
        lock_.Release();
    }
}

TEST_P(Win32TillsLockTest, ThisTillsLockRefusesTheOtherOne) {
    ASSERT_EQ(TryHere(), os::LockResult::Locked);
    OtherTill busy({"try", GetParam().kind, Path()});
    EXPECT_EQ(busy.NextLine(), "busy");
    lock_.Release();
    OtherTill free({"try", GetParam().kind, Path()});
    EXPECT_EQ(free.NextLine(), "locked");
}

// Windows locks are mandatory, so the lock must stand where nobody reads or writes: while the
// other till holds it, this one still reads and replaces the accounts.
TEST_P(Win32TillsLockTest, TheDataStaysReadableAndReplaceableUnderTheOtherTillsLock) {
    auto other = Holder();
    const std::string accounts = WindowsPath(dir_ / "ACCOUNTS.KES");
    os::TextFile writer;
    ASSERT_TRUE(writer.OpenWrite(accounts));
    writer.WriteLine("5");
    writer.Close();
    os::TextFile reader;
    ASSERT_TRUE(reader.OpenRead(accounts));
    std::string line;
    EXPECT_TRUE(reader.ReadLine(line));
    EXPECT_EQ(line, "5");
}

INSTANTIATE_TEST_SUITE_P(Targets, Win32TillsLockTest, testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.kind); });

// A till running on the register shares its byte of KESBO.LCK: WIPER's lock of that byte alone
// is refused until the till is gone, and the till's operations go on beside it.
TEST(Win32TillsRunning, ARunningTillKeepsOutOnlyTheLockOfTheRegisterAlone) {
    TempDir dir;
    const std::string lock = WindowsPath(dir / "KESBO.LCK");
    auto till = std::make_unique<OtherTill>(std::vector<std::string>{"hold", "running", lock});
    ASSERT_EQ(till->NextLine(), "locked");
    os::FileLock alone;
    EXPECT_EQ(alone.Acquire(lock, 50ms, os::LockTarget::NoTillRunning), os::LockResult::Busy);
    os::FileLock operation;
    EXPECT_EQ(operation.Acquire(lock, 50ms), os::LockResult::Locked);
    operation.Release();
    till->Kill();
    EXPECT_EQ(alone.Acquire(lock, 5s, os::LockTarget::NoTillRunning), os::LockResult::Locked);
}

// A directory in the lock file's place is no lock: refused, with its name and why.
TEST(Win32TillsRefusal, ADirectoryInPlaceOfTheLockFileIsRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir / "KESBO.LCK");
    const std::string lock = WindowsPath(dir / "KESBO.LCK");
    os::FileLock held;
    EXPECT_EQ(held.Acquire(lock, 20ms), os::LockResult::Refused);
    EXPECT_EQ(os::LastLockRefusal(), lock + " is a directory");
    EXPECT_FALSE(held.Held());
}

// Two tills placing new item files at once into one directory, each under the lowest free
// name: had one ever replaced a file the other placed a moment before, an item would be lost.
TEST(Win32TillsPlace, ANewFileNeverReplacesOneThatAppearedMeanwhile) {
    TempDir dir;
    constexpr int kEach = 40;
    OtherTill first({"place", WindowsPath(dir.path()), "first", std::to_string(kEach)});
    OtherTill second({"place", WindowsPath(dir.path()), "second", std::to_string(kEach)});
    ASSERT_EQ(first.NextLine(), "ready");
    ASSERT_EQ(second.NextLine(), "ready");
    first.Order("go");
    second.Order("go");
    EXPECT_EQ(first.NextLine(), "placed");
    EXPECT_EQ(second.NextLine(), "placed");

    std::set<std::string> items;
    for (int n = 1; n <= 2 * kEach; ++n) items.insert(ReadBytes(dir / ("ITEM" + std::to_string(n) + ".INF")));
    std::set<std::string> expected;
    for (const char* who : {"first", "second"}) {
        for (int i = 0; i < kEach; ++i) expected.insert(std::string(who) + " " + std::to_string(i) + "\r\n");
    }
    EXPECT_EQ(items, expected);
    EXPECT_FALSE(std::filesystem::exists(dir / ("ITEM" + std::to_string(2 * kEach + 1) + ".INF")));
}

// Hidden files of writers beside the names the tills use.
std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& name : testutil::Entries(dir)) {
        if (name.rfind(".kesbo-tmp-", 0) == 0) names.push_back(name);
    }
    return names;
}

void WriteOne(const std::string& path) {
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite(path));
    file.WriteLine("new");
    file.Close();
}

TEST(Win32TillsTemporaries, AWriterAtWorkKeepsItsFileAndAKilledOnesFileGoes) {
    TempDir dir;
    WriteBytes(dir / "ACCOUNTS.KES", "old\r\n");
    OtherTill writer({"write", WindowsPath(dir / "ACCOUNTS.KES")});
    ASSERT_EQ(writer.NextLine(), "writing");
    const auto theirs = Temporaries(dir.path());
    ASSERT_EQ(theirs.size(), 1u);

    WriteOne(WindowsPath(dir / "ITEM1.INF"));
    EXPECT_EQ(Temporaries(dir.path()), theirs) << "the other till is still writing";

    writer.Kill();
    EXPECT_EQ(Temporaries(dir.path()), theirs) << "a killed writer leaves its file";
    WriteOne(WindowsPath(dir / "ITEM2.INF"));
    EXPECT_EQ(testutil::Entries(dir.path()),
              (std::vector<std::string>{"ACCOUNTS.KES", "ITEM1.INF", "ITEM2.INF"}));
    EXPECT_EQ(ReadBytes(dir / "ACCOUNTS.KES"), "old\r\n");
}

TEST(Win32TillsTemporaries, AWriterThatEndsCommitsAndLeavesNoFile) {
    TempDir dir;
    OtherTill writer({"write", WindowsPath(dir / "ACCOUNTS.KES")});
    ASSERT_EQ(writer.NextLine(), "writing");
    EXPECT_EQ(writer.Finish(), 0u);
    EXPECT_EQ(ReadBytes(dir / "ACCOUNTS.KES"), "written by the other till\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), std::vector<std::string>{"ACCOUNTS.KES"});
}

}  // namespace
