// The end-to-end harness: what the later tests lean on.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/support/tmux_session.h"
#include "tests/support/wait.h"

namespace {

using namespace std::chrono_literals;

// The screen is read after waitForExit, so this also pins that a session still shows its text once
// the program has ended. The octal \302\243 that the shell prints is the byte pair C2 A3, one
// pound sign in UTF-8, and must reach the file unchanged.
TEST(E2eHarness, RunsInTheDirectoryWithTheEnvironmentAndTellsTheStatus) {
    e2e::TempDir dir;
    e2e::TmuxSession tmux;
    ASSERT_TRUE(
        tmux.start("pwd; echo \"extra=$KESBO_EXTRA term=$TERM\"; printf '\\302\\243' > out.txt; exit 7",
                   dir.path(), {{"KESBO_EXTRA", "hello"}}));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 7);
    ASSERT_TRUE(tmux.waitForText(dir.path()));
    ASSERT_TRUE(tmux.waitForText("extra=hello term=tmux-256color"));
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("out.txt")), std::optional<std::string>("\xc2\xa3"));
    EXPECT_FALSE(e2e::ReadFileBytes(dir.file("missing.txt")).has_value());
}

TEST(E2eHarness, TermIsPinnedWhateverTheTestsEnvironmentSays) {
    e2e::TempDir dir;
    e2e::TmuxSession tmux;
    // The read at the end keeps the shell alive while the pane is measured; 40 and 10 are its
    // columns and rows.
    ASSERT_TRUE(tmux.start("echo \"term=$TERM lang=$LANG\"; read x", dir.path(), {}, 40, 10));
    ASSERT_TRUE(tmux.waitForText("term=tmux-256color lang=C.UTF-8"));
    EXPECT_EQ(tmux.paneFormat("#{pane_width}x#{pane_height}"), "40x10");
}

TEST(E2eHarness, FailedWaitShowsTheScreen) {
    e2e::TempDir dir;
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("echo 'something else'; read x", dir.path()));
    // Waiting for the text first makes sure it is on the screen before the short wait below fails,
    // as that failure message must quote it.
    ASSERT_TRUE(tmux.waitForText("something else"));
    ::testing::AssertionResult missing = tmux.waitForText("never shown", 100ms);
    EXPECT_FALSE(missing);
    EXPECT_NE(std::string(missing.message()).find("something else"), std::string::npos) << missing.message();
    // The shell is still held in its read, so this wait has to give up after 100 ms; a null
    // pointer is passed because no exit code is wanted.
    EXPECT_FALSE(tmux.waitForExit(nullptr, 100ms));
}

TEST(E2eHarness, TypesClicksAndEndsTheDemo) {
    e2e::TempDir dir;
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start(KESBO_PROGRAM_TV_TERMINAL_DEMO, dir.path()));
    ASSERT_TRUE(tmux.waitForText("Demo dialog"));
    EXPECT_GT(tmux.pid(), 0);
    // The ë takes two bytes in UTF-8, so typing, drawing and the dialog's result are all tried
    // beyond plain ASCII.
    ASSERT_TRUE(tmux.sendText("Zoë"));
    ASSERT_TRUE(tmux.waitForText("Zoë"));
    ASSERT_TRUE(tmux.clickOn("Cancel"));
    ASSERT_TRUE(tmux.waitForText("Dialog ended with 11, name Zoë"));
    ASSERT_TRUE(tmux.sendKeys("M-x"));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
    // Once the program has ended there is no process to name, and pid() says so with -1.
    EXPECT_EQ(tmux.pid(), -1);
}

TEST(E2eHarness, KilledProgramReportsTheSignal) {
    e2e::TempDir dir;
    e2e::TmuxSession tmux;
    ASSERT_TRUE(tmux.start("sleep 60", dir.path()));
    int pid = -1;
    // The process may not be known right after start(), so its pid is polled for.
    testutil::WaitUntil([&] { return (pid = tmux.pid()) > 0; }, 5s);
    // This must stop the test before kill(): a pid of 0 would signal the test's own process group,
    // and -1 every process it may signal.
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    // A death by signal is told the way a shell tells it, as 128 plus the signal number: SIGTERM
    // is 15, which makes 143.
    EXPECT_EQ(status, 128 + SIGTERM);
}

TEST(E2eHarness, ServerEndsWhenTheTestDiesWithoutCleaningUp) {
    e2e::TempDir dir;
    // The pipe carries the socket name out of the child, the one thing the parent needs to look
    // for the server afterwards.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A test process that dies at once: no destructor runs.
        ::close(fds[0]);
        auto* tmux = new e2e::TmuxSession;
        bool ok = tmux->start("sleep 600", dir.path()) && tmux->waitForText("", 5s);
        // A failed start leaves the name empty, nothing is written, and the parent's read returns
        // 0 and trips the assertion on n.
        std::string name = ok ? tmux->socketName() : std::string();
        ssize_t ignored = ::write(fds[1], name.data(), name.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(fds[1]);
    char buf[128];
    // This read can only see the end of the pipe because the parent has closed its own write end;
    // otherwise a silent child would block it for ever.
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GT(n, 0) << "the child could not start its session";
    std::string socket(buf, static_cast<std::size_t>(n));
    int rc = 0;
    // tmux has-session exits with 0 as long as the server answers for that socket, so the loop
    // ends at the first other code or after 10 seconds.
    testutil::WaitUntil(
        [&] {
            return (rc = e2e::RunProgram({"tmux", "-L", socket, "has-session"})) != 0;
        },
        10s);
    EXPECT_NE(rc, 0) << "the tmux server of a dead test is still there";
}

TEST(E2eHarness, TempDirIsFreshAndRemovedWithItsFiles) {
    std::string path;
    {
        // Both directories live in this inner block so that their destructors have run before the
        // stat() below; the path is copied out first. The subdirectory with a file in it shows
        // that the removal is recursive.
        e2e::TempDir a;
        e2e::TempDir b;
        ASSERT_FALSE(a.path().empty());
        EXPECT_NE(a.path(), b.path());
        ASSERT_TRUE(e2e::WriteBytes(a.file("x.txt"), "data\r\n"));
        ASSERT_EQ(::mkdir(a.file("sub").c_str(), 0755), 0);
        ASSERT_TRUE(e2e::WriteBytes(a.file("sub/y"), "y"));
        EXPECT_EQ(e2e::ReadFileBytes(a.file("x.txt")), std::optional<std::string>("data\r\n"));
        path = a.path();
    }
    struct stat st;
    EXPECT_NE(::stat(path.c_str(), &st), 0);
}

}  // namespace
