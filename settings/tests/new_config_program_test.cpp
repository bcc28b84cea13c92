// kesbo-newcfg, run as scripts/start runs it: the first KESBO.CFG of a stall, written by the
// settings' own code, and a clear refusal of anything else.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/password.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs kesbo-newcfg with `arguments` and gives its exit status (-1 when it did not end by
// itself); its messages go to `log`.
int RunNewConfig(const std::vector<std::string>& arguments, const std::string& log) {
    // The program runs in a child process so that its exit status can be collected as a shell
    // would see it.
    const pid_t child = ::fork();
    if (child == 0) {
        // execv wants an array of non-const pointers but does not write to the strings. They point
        // into `arguments`, which stays alive until the exec.
        std::vector<char*> argv{const_cast<char*>(KESBO_PROGRAM_NEWCFG)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        // Mode "w" empties the log, so it holds the messages of the latest run only. _exit leaves
        // without flushing stdio buffers or running exit handlers copied from the test process;
        // 126 and 127 differ from the statuses the tests expect.
        if (std::freopen(log.c_str(), "w", stderr) == nullptr) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    // The fork is tested first, because waitpid with -1 would wait for just any child.
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The eight lines of the file with line 4, the stored password, taken out.
std::string WithoutPassword(const std::string& bytes, std::string* stored) {
    std::vector<std::string> lines;
    // Only text ended by CR LF counts as a line; a last piece without it is not collected.
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    // The bytes come back in the result, so the failed comparison in the test shows them. `stored`
    // is not set then.
    if (lines.size() != 8) return "not eight lines: " + bytes;
    *stored = lines[3];
    std::string rest;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (i != 3) rest += lines[i] + "|";
    return rest;
}

// The default password is set in the environment of the test process, and the child started by
// RunNewConfig inherits it.
class NewConfigProgram : public testing::Test {
protected:
    // The "5" is a literal of its own because a hex escape takes every hex digit that follows:
    // "\xA35" would be read as one character.
    NewConfigProgram() {
        ::setenv("KESBO_DEFAULT_PASSWORD",
                 "Rally \xC2\xA3"
                 "5",
                 1);
    }
    ~NewConfigProgram() override { ::unsetenv("KESBO_DEFAULT_PASSWORD"); }

    // Declared before the two paths, which are built from it; members are initialised in this
    // order.
    testutil::TempDir dir_;
    const std::string file_ = dir_ / "KESBO.CFG";
    const std::string log_ = dir_ / "log";
};

TEST_F(NewConfigProgram, WritesTheFirstConfigurationWithTheDefaultPasswordStored) {
    struct Case {
        std::vector<std::string> options;
        const char* usePrinter;
    };
    // Printing on is stored as 0 and the default as 1. The second round writes over the file of
    // the first, so replacing an existing file is covered too.
    for (const Case& c : {Case{{}, "1"}, Case{{"--printing-on"}, "0"}}) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back(file_);
        ASSERT_EQ(RunNewConfig(arguments, log_), 0) << testutil::ReadBytes(log_);
        std::string stored;
        EXPECT_EQ(WithoutPassword(testutil::ReadBytes(file_), &stored),
                  std::string("Unknown Name|Unknown|C:|") + c.usePrinter + "|10|0.5|10|");
        EXPECT_TRUE(IsStoredForm(stored)) << stored;
        // The environment's UTF-8 "£" is the typed code page 437 byte 0x9C.
        EXPECT_TRUE(CheckPassword(stored,
                                  "Rally \x9C"
                                  "5"));
    }
}

// Both runs get the same arguments and password, so the salt is what should make the two files
// differ.
TEST_F(NewConfigProgram, EachRunStoresTheSameWordWithAFreshSalt) {
    ASSERT_EQ(RunNewConfig({file_}, log_), 0);
    const std::string first = testutil::ReadBytes(file_);
    ASSERT_EQ(RunNewConfig({file_}, log_), 0);
    EXPECT_NE(testutil::ReadBytes(file_), first);
}

TEST_F(NewConfigProgram, ACommandLineItDoesNotKnowIsRefusedAndWritesNothing) {
    // In turn: nothing at all, an option without a file, an unknown option, an option given twice,
    // and two files.
    const std::vector<std::vector<std::string>> commandLines = {
        {},
        {"--printing-on"},
        {"--printing-off", file_},
        {"--printing-on", "--printing-on", file_},
        {file_, dir_ / "OTHER.CFG"},
    };
    for (const auto& arguments : commandLines) {
        EXPECT_EQ(RunNewConfig(arguments, log_), 1) << arguments.size() << " arguments";
        EXPECT_NE(testutil::ReadBytes(log_).find("usage: kesbo-newcfg"), std::string::npos);
        EXPECT_FALSE(fs::exists(file_));
        EXPECT_FALSE(fs::exists(dir_ / "OTHER.CFG"));
    }
}

TEST_F(NewConfigProgram, AFileThatCannotBeCreatedIsReported) {
    // A directory of that name stops the file from being created, whatever rights the user running
    // the test has.
    fs::create_directory(file_);
    // Status 2 keeps a failed write apart from a refused command line, which gives 1.
    EXPECT_EQ(RunNewConfig({"--printing-on", file_}, log_), 2);
    EXPECT_NE(testutil::ReadBytes(log_).find("cannot create"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(file_));
}

}  // namespace
