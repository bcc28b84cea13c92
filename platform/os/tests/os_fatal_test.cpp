// The fatal file error: report, exit code, cleanup hooks.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "platform/os/fatal.h"

namespace {

// EXPECT_EXIT runs its statement in a child process and matches the child's stderr, so the test
// program outlives each fatal exit.
TEST(FatalFileError, BadNumberEndsWith106) {
    EXPECT_EXIT(os::FatalFileError(106), ::testing::ExitedWithCode(106),
                "^Runtime error 106: invalid numeric format\n$");
}

// The report names the file the error was met on, as it was opened.
TEST(FatalFileError, NamesTheFile) {
    // The pattern is a regex inside a C++ string: each backslash of the path takes four, and the
    // literal parentheses are escaped.
    EXPECT_EXIT(os::FatalFileError(106, "C:\\KESBO\\DATA\\ITEM5.INF"), ::testing::ExitedWithCode(106),
                "^Runtime error 106: invalid numeric format \\(C:\\\\KESBO\\\\DATA\\\\ITEM5.INF\\)\n$");
    // FatalReport returns the text without exiting or the closing newline, so it is compared
    // directly in this process.
    EXPECT_EQ(os::FatalReport(101, "ACCOUNTS.KES"), "Runtime error 101: disk write error (ACCOUNTS.KES)");
    EXPECT_EQ(os::FatalReport(101), "Runtime error 101: disk write error");
}

TEST(FatalFileError, ReadAndWriteErrors) {
    EXPECT_EXIT(os::FatalFileError(100), ::testing::ExitedWithCode(100),
                "Runtime error 100: disk read error");
    EXPECT_EXIT(os::FatalFileError(101), ::testing::ExitedWithCode(101),
                "Runtime error 101: disk write error");
}

TEST(FatalFileError, ExitCodeIsClampedIntoTheHostRange) {
    // A POSIX exit status keeps eight bits, so 300 unclamped would come out as 44; the report
    // still shows 300.
    EXPECT_EXIT(os::FatalFileError(300), ::testing::ExitedWithCode(255), "Runtime error 300");
    // Exit code 0 would tell the caller of success, hence 1.
    EXPECT_EXIT(os::FatalFileError(0), ::testing::ExitedWithCode(1), "Runtime error 0");
}

TEST(FatalFileError, HooksRunNewestFirstBeforeTheReport) {
    // The hooks are added inside the child, so none stays registered for later tests.
    EXPECT_EXIT(
        {
            os::AddFatalCleanup([] { std::fputs("[older]", stderr); });
            os::AddFatalCleanup([] { std::fputs("[newer]", stderr); });
            os::FatalFileError(5);
        },
        ::testing::ExitedWithCode(5), "^\\[newer\\]\\[older\\]Runtime error 5: file access denied");
}

TEST(FatalFileError, HookThatFailsAgainDoesNotLoop) {
    // The newest hook fails with 101 while 100 is being handled: the nested call runs only the
    // hook still left, reports 101 and exits, and 100 is never reported.
    EXPECT_EXIT(
        {
            os::AddFatalCleanup([] { std::fputs("[restore]", stderr); });
            os::AddFatalCleanup([] { os::FatalFileError(101); });
            os::FatalFileError(100);
        },
        ::testing::ExitedWithCode(101), "^\\[restore\\]Runtime error 101: disk write error\n$");
}

TEST(DosErrorFromErrno, Table) {
    struct Case {
        int err;
        int dos;
    } const cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4},   {EACCES, 5},   {EPERM, 5},   {EROFS, 5}, {EISDIR, 5},
        {EEXIST, 5}, {ENOMEM, 8},  {ENOEXEC, 11}, {ENOSPC, 101}, {EFBIG, 101}, {EIO, 100},
    };
    // The errno is streamed because one line checks every row.
    for (const auto& c : cases) EXPECT_EQ(os::DosErrorFromErrno(c.err), c.dos) << c.err;
}

}  // namespace
