// Starting child programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/program.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::TempDir;

void WriteScript(const std::string& path, const std::string& body, mode_t mode = 0755) {
    testutil::WriteBytes(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), mode);
}

TEST(RunProgram, MissingFileIs2AndMissingDirectoryIs3) {
    TempDir dir;
    EXPECT_EQ(os::RunProgram(dir / "HANDBK.EXE", ""), 2);
    EXPECT_EQ(os::RunProgram(dir / "NODIR/HANDBK.EXE", ""), 3);
    EXPECT_EQ(os::RunProgram("", ""), 2);
}

TEST(RunProgram, ScriptRunsInTheCurrentDirectoryWithItsTail) {
    TempDir dir;
    WriteScript(dir / "SAMPLS.EXE", "printf '%s|' \"$@\" > args.txt; pwd > where.txt; exit 7");
    testutil::ScopedChdir here(dir.path());
    EXPECT_EQ(os::RunProgram(dir / "SAMPLS.EXE", "  one  two "), 0);  // its exit code is not read
    EXPECT_EQ(testutil::ReadBytes(dir / "args.txt"), "one|two|");
    EXPECT_EQ(std::filesystem::path(testutil::ReadBytes(dir / "where.txt")).string(),
              std::filesystem::canonical(dir.path()).string() + "\n");
}

TEST(RunProgram, WhatCannotBeStartedIsAccessDenied) {
    TempDir dir;
    WriteScript(dir / "PLAIN.EXE", "exit 0", 0644);
    EXPECT_EQ(os::RunProgram(dir / "PLAIN.EXE", ""), 5);
    EXPECT_EQ(os::RunProgram(dir.path(), ""), 5);
}

TEST(RunProgram, FileOfNoKnownFormatIsBadFormat) {
    TempDir dir;
    testutil::WriteBytes(dir / "JUNK.EXE", "\x01\x02\x03\x04 not a program");
    ::chmod((dir / "JUNK.EXE").c_str(), 0755);
    EXPECT_EQ(os::RunProgram(dir / "JUNK.EXE", ""), 11);
}

TEST(CommandInterpreter, ComspecThenShellThenSh) {
    testutil::ScopedEnv comspec("COMSPEC", "/opt/dos/command");
    testutil::ScopedEnv shell("SHELL", "/bin/bash");
    EXPECT_EQ(os::CommandInterpreter(), "/opt/dos/command");
    {
        testutil::ScopedEnv noComspec("COMSPEC", nullptr);
        EXPECT_EQ(os::CommandInterpreter(), "/bin/bash");
        testutil::ScopedEnv noShell("SHELL", nullptr);
        EXPECT_EQ(os::CommandInterpreter(), "/bin/sh");
    }
}

TEST(CommandInterpreter, RunsInTheCurrentDirectory) {
    TempDir dir;
    WriteScript(dir / "shell.sh", "touch ran.txt");
    testutil::ScopedEnv comspec("COMSPEC", (dir / "shell.sh").c_str());
    testutil::ScopedChdir here(dir.path());
    EXPECT_EQ(os::RunCommandInterpreter(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "ran.txt"));
    testutil::ScopedEnv missing("COMSPEC", (dir / "none.sh").c_str());
    EXPECT_EQ(os::RunCommandInterpreter(), 2);
}

// A process that may hold a typed password leaves no core file and lets no one read its memory.
TEST(ForbidCoreDumps, LeavesNoCoreAndNoDumpableProcess) {
    EXPECT_EXIT(
        {
            os::ForbidCoreDumps();
            rlimit core{};
            ::getrlimit(RLIMIT_CORE, &core);
            const bool ok = core.rlim_cur == 0 && core.rlim_max == 0 && ::prctl(PR_GET_DUMPABLE) == 0;
            ::_exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// ---- What a child gets -----------------------------------------------------------------

TEST(ChildEnvironment, HoldsEverythingButTheDefaultPassword) {
    testutil::ScopedEnv secret("KESBO_DEFAULT_PASSWORD", "Stall Pass");
    testutil::ScopedEnv other("KESBO_PRINTER", "lpt1.txt");
    const auto entries = os::ChildEnvironment();
    for (const auto& entry : entries) EXPECT_NE(entry.rfind("KESBO_DEFAULT_PASSWORD", 0), 0u) << entry;
    EXPECT_NE(std::find(entries.begin(), entries.end(), "KESBO_PRINTER=lpt1.txt"), entries.end());
}

// The program started and the command interpreter named by COMSPEC: neither sees the default
// password, and COMSPEC runs as it stands (no arguments, the user's ENV untouched).
TEST(ChildEnvironment, IsWhatChildProgramsAndComspecGet) {
    TempDir dir;
    WriteScript(dir / "SHOW.EXE", "env > \"$0.env\"; echo $# > \"$0.args\"");
    testutil::ScopedEnv secret("KESBO_DEFAULT_PASSWORD", "Stall Pass");
    testutil::ScopedEnv env("ENV", "/home/user/.shrc");
    EXPECT_EQ(os::RunProgram(dir / "SHOW.EXE", ""), 0);
    testutil::ScopedEnv comspec("COMSPEC", (dir / "SHOW.EXE").c_str());
    ASSERT_EQ(os::RunCommandInterpreter(), 0);
    const std::string seen = testutil::ReadBytes(dir / "SHOW.EXE.env");
    EXPECT_EQ(seen.find("KESBO_DEFAULT_PASSWORD"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\nENV=/home/user/.shrc\n"), std::string::npos) << seen;
    EXPECT_EQ(testutil::ReadBytes(dir / "SHOW.EXE.args"), "0\n");
}

// An interactive shell on a terminal of its own (a pseudo-terminal), started as the DOS shell
// is, in a child process: it reads the words typed and ends or not.
class ShellOnATerminal {
public:
    // `comspec`: the shell is named by COMSPEC rather than by SHELL. `tmpdir`: TMPDIR as set.
    ShellOnATerminal(const std::string& shell, const std::string& home, const char* userEnv,
                     bool comspec = false, const std::string& tmpdir = {}) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) ADD_FAILURE() << "no pty";
        const std::string slave = ::ptsname(master_);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            const int tty = ::open(slave.c_str(), O_RDWR);
            if (tty < 0) ::_exit(90);
            ::ioctl(tty, TIOCSCTTY, 0);
            for (int fd : {0, 1, 2}) ::dup2(tty, fd);
            if (comspec) {
                ::setenv("COMSPEC", shell.c_str(), 1);
            } else {
                ::unsetenv("COMSPEC");
            }
            if (userEnv) {
                ::setenv("ENV", userEnv, 1);
            } else {
                ::unsetenv("ENV");
            }
            ::setenv("SHELL", shell.c_str(), 1);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("TMPDIR", tmpdir.empty() ? home.c_str() : tmpdir.c_str(), 1);
            ::setenv("KESBO_DEFAULT_PASSWORD", "Stall Pass", 1);
            ::_exit(os::RunCommandInterpreter() == 0 ? 0 : 91);
        }
    }
    ~ShellOnATerminal() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) ::close(master_);
    }

    void Type(const std::string& line) {
        EXPECT_EQ(::write(master_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }

    // True when the shell (and so the DOS shell) ended within the deadline; reads what it
    // writes meanwhile, so that it never waits on a full terminal.
    bool Ends() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // Once every end of the terminal is closed the child is ending: wait for it.
            const int flags = ReadSome() ? WNOHANG : 0;
            if (::waitpid(pid_, &status, flags) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
        }
        return false;
    }
    // Waits for the text in what the shell wrote.
    bool Shows(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (output_.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            if (!ReadSome()) break;
        }
        return output_.find(text) != std::string::npos;
    }
    const std::string& Output() const { return output_; }

private:
    // Reads what is there within a moment; false once the terminal has no other end.
    bool ReadSome() {
        pollfd ready{master_, POLLIN, 0};
        if (::poll(&ready, 1, 50) <= 0) return true;
        char buffer[4096];
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }

    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
};

struct ShellCase {
    const char* shell;
    const char* userStartup;     // the user's own start-up file, below HOME
    const char* userEnv;         // ENV as the user set it (sh and dash find their file through it)
    bool comspec = false;        // named by COMSPEC
    bool tmpdirMissing = false;  // TMPDIR names a directory that is not there
};

class ExitWord : public testing::TestWithParam<ShellCase> {};

// The operator is told to type EXIT: in any mix of letter case it ends the shell, the user's
// own start-up file is still read, the child has no default password, and the private
// start-up file is gone afterwards.
TEST_P(ExitWord, EndsTheShellInAnyLetterCase) {
    const ShellCase& c = GetParam();
    for (const char* word : {"EXIT", "Exit", "eXiT", "exit"}) {
        TempDir home;
        testutil::WriteBytes(home / c.userStartup, "touch \"$HOME/own-startup-read\"\n");
        const std::string tmpdir = c.tmpdirMissing ? home / "no-such-directory" : std::string();
        ShellOnATerminal shell(c.shell, home.path(), c.userEnv, c.comspec, tmpdir);
        shell.Type("echo \"password=${KESBO_DEFAULT_PASSWORD:-none}\"\n");
        ASSERT_TRUE(shell.Shows("password=none")) << c.shell << " " << word << ":\n" << shell.Output();
        shell.Type(std::string(word) + "\n");
        EXPECT_TRUE(shell.Ends()) << c.shell << " " << word << ":\n" << shell.Output();
        EXPECT_TRUE(std::filesystem::exists(home / "own-startup-read")) << c.shell;
        std::vector<std::string> left = testutil::Entries(home.path());
        std::erase_if(left, [](const std::string& name) { return name.rfind("kesbo-shell-", 0) != 0; });
        EXPECT_TRUE(left.empty()) << c.shell << ": " << left.front();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shells, ExitWord,
    testing::Values(ShellCase{"/bin/bash", ".bashrc", nullptr}, ShellCase{"bash", ".bashrc", nullptr},
                    ShellCase{"/bin/dash", ".shrc", "$HOME/.shrc"},
                    ShellCase{"/bin/sh", ".shrc", "$HOME/.shrc"},
                    ShellCase{"/bin/bash", ".bashrc", nullptr, true},
                    ShellCase{"/bin/dash", ".shrc", "$HOME/.shrc", true},
                    ShellCase{"/bin/sh", ".shrc", "$HOME/.shrc", true},
                    ShellCase{"/bin/bash", ".bashrc", nullptr, false, true},
                    ShellCase{"/bin/dash", ".shrc", "$HOME/.shrc", true, true}),
    [](const testing::TestParamInfo<ShellCase>& info) {
        std::string name = std::filesystem::path(info.param.shell).filename();
        if (info.param.comspec) name += "AsComspec";
        if (info.param.tmpdirMissing) name += "WithoutTmpdir";
        return name + (std::string(info.param.shell).find('/') == std::string::npos ? "OnThePath" : "");
    });

}  // namespace
