// The DOS shell with no COMSPEC: the operator is told to type EXIT, and with bash or dash as the
// shell that word (in any letter case) brings the desktop back. The child shell never sees the
// default password the program was started with.
#include <filesystem>
#include <map>
#include <string>

#include "tests/e2e/shell_e2e_support.h"

namespace {

using shell_e2e::KesboRun;
using shell_e2e::WaitUntil;

// Fixture for one shell path per test. Its members are built before the test body and destroyed
// after it, so the cleared COMSPEC and the home directory outlast the KesboRun in the body and the
// child shell it starts.
class FilesDosShellE2E : public ::testing::TestWithParam<const char*> {
protected:
    shell_e2e::WithoutComspec noComspec_;
    e2e::TempDir home_{"kesbo-e2e-home"};
};

TEST_P(FilesDosShellE2E, ExitReturnsToTheDesktopAndTheShellHasNoPassword) {
    // HOME is a directory of the test's own, so start-up files that bash looks up in the home of
    // whoever runs the test cannot alter the child shell.
    KesboRun run({{"SHELL", GetParam()},
                  {"HOME", home_.path()},
                  {"ENV", ""},
                  {"KESBO_DEFAULT_PASSWORD", "Stall Pass"}});
    ASSERT_TRUE(run.StartPastAbout());
    // This picture is the reference for both rounds below. The whole screen is compared with it,
    // so leftover shell output fails the test as surely as a missing menu.
    const std::string desktop = run.tmux.screen();
    // Both words are tried in one run of the program, so the second round also shows that the
    // shell can be entered again after a return.
    for (const char* word : {"EXIT", "Exit"}) {
        ASSERT_TRUE(run.tmux.sendKeys("M-s"));
        ASSERT_TRUE(run.tmux.waitForText("Type EXIT to return..."));
        ASSERT_TRUE(run.tmux.waitForTextGone("Alt-X Exit"));
        // Each word gets its own file, child-EXIT.env and child-Exit.env. The wait below asks only
        // whether the file exists, so a shared name would let the second round pass on the first
        // round's file.
        const std::string envFile = run.dir.file(std::string("child-") + word + ".env");
        ASSERT_TRUE(run.tmux.sendText("env > '" + envFile + "'"));
        ASSERT_TRUE(run.tmux.sendKeys("Enter"));
        // The shell creates the file when it opens the redirection, before env has written to it.
        // The contents are therefore read only after the desktop is back.
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(envFile); }));
        ASSERT_TRUE(run.tmux.sendText(word));
        ASSERT_TRUE(run.tmux.sendKeys("Enter"));
        EXPECT_TRUE(WaitUntil([&] { return run.tmux.screen() == desktop; })) << word << ":\n"
                                                                             << run.tmux.screen();
        const std::string env = e2e::ReadFileBytes(envFile).value_or("");
        // SHELL= shows that a real listing was captured. Without this check an unreadable file,
        // read as "", would pass the password check below.
        EXPECT_NE(env.find("SHELL="), std::string::npos) << env;
        EXPECT_EQ(env.find("KESBO_DEFAULT_PASSWORD"), std::string::npos) << env;
    }
    ASSERT_TRUE(shell_e2e::ExitWithZero(run.tmux));
}

INSTANTIATE_TEST_SUITE_P(Shells, FilesDosShellE2E, ::testing::Values("/bin/bash", "/bin/dash"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may not contain slashes, so "/bin/bash" becomes "bash".
                             return std::filesystem::path(info.param).filename().string();
                         });

// COMSPEC naming the shell itself, and a TMPDIR that is not there (the shell's start-up file then
// goes below /tmp): EXIT still brings the desktop back.
struct ComspecCase {
    const char* name;
    // Null leaves COMSPEC out of the environment altogether.
    const char* comspec;
    bool tmpdirMissing;
};

class FilesDosShellComspecE2E : public ::testing::TestWithParam<ComspecCase> {
protected:
    shell_e2e::WithoutComspec noComspec_;  // only the case's own COMSPEC reaches the program
    e2e::TempDir home_{"kesbo-e2e-home"};
};

TEST_P(FilesDosShellComspecE2E, ExitReturnsToTheDesktop) {
    const ComspecCase& c = GetParam();
    std::map<std::string, std::string> env{{"HOME", home_.path()}, {"ENV", ""}, {"SHELL", "/bin/sh"}};
    if (c.comspec) env["COMSPEC"] = c.comspec;
    if (c.tmpdirMissing) env["TMPDIR"] = home_.file("no-such-directory");
    KesboRun run(env);
    ASSERT_TRUE(run.StartPastAbout());
    const std::string desktop = run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("M-s"));
    ASSERT_TRUE(run.tmux.waitForText("Type EXIT to return..."));
    ASSERT_TRUE(run.tmux.waitForTextGone("Alt-X Exit"));
    const std::string marker = run.dir.file("shell-ran");
    ASSERT_TRUE(run.tmux.sendText("touch '" + marker + "'"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    // The marker proves that a shell took and ran a command before EXIT is typed.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(marker); }));
    ASSERT_TRUE(run.tmux.sendText("EXIT"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    EXPECT_TRUE(WaitUntil([&] { return run.tmux.screen() == desktop; })) << c.name << ":\n"
                                                                         << run.tmux.screen();
    ASSERT_TRUE(shell_e2e::ExitWithZero(run.tmux));
}

INSTANTIATE_TEST_SUITE_P(Shells, FilesDosShellComspecE2E,
                         ::testing::Values(ComspecCase{"BashAsComspec", "/bin/bash", false},
                                           ComspecCase{"DashAsComspec", "/bin/dash", false},
                                           ComspecCase{"ShAsComspec", "/bin/sh", false},
                                           ComspecCase{"NoTmpdir", nullptr, true},
                                           ComspecCase{"DashAsComspecAndNoTmpdir", "/bin/dash", true}),
                         [](const ::testing::TestParamInfo<ComspecCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
