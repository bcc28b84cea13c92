// Starting child programs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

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

}  // namespace
