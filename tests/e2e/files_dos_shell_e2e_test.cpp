// The DOS shell with no COMSPEC: the operator is told to type EXIT, and with bash or dash as the
// shell that word (in any letter case) brings the desktop back. The child shell never sees the
// default password the program was started with.
#include <filesystem>
#include <string>

#include "tests/e2e/shell_e2e_support.h"

namespace {

using shell_e2e::KesboRun;
using shell_e2e::WaitUntil;

class FilesDosShellE2E : public ::testing::TestWithParam<const char*> {
protected:
    shell_e2e::WithoutComspec noComspec_;
    e2e::TempDir home_{"kesbo-e2e-home"};
};

TEST_P(FilesDosShellE2E, ExitReturnsToTheDesktopAndTheShellHasNoPassword) {
    KesboRun run({{"SHELL", GetParam()},
                  {"HOME", home_.path()},
                  {"ENV", ""},
                  {"KESBO_DEFAULT_PASSWORD", "Stall Pass"}});
    ASSERT_TRUE(run.StartPastAbout());
    const std::string desktop = run.tmux.screen();
    for (const char* word : {"EXIT", "Exit"}) {
        ASSERT_TRUE(run.tmux.sendKeys("M-s"));
        ASSERT_TRUE(run.tmux.waitForText("Type EXIT to return..."));
        ASSERT_TRUE(run.tmux.waitForTextGone("Alt-X Exit"));
        const std::string envFile = run.dir.file(std::string("child-") + word + ".env");
        ASSERT_TRUE(run.tmux.sendText("env > '" + envFile + "'"));
        ASSERT_TRUE(run.tmux.sendKeys("Enter"));
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(envFile); }));
        ASSERT_TRUE(run.tmux.sendText(word));
        ASSERT_TRUE(run.tmux.sendKeys("Enter"));
        EXPECT_TRUE(WaitUntil([&] { return run.tmux.screen() == desktop; })) << word << ":\n"
                                                                             << run.tmux.screen();
        const std::string env = e2e::ReadFileBytes(envFile).value_or("");
        EXPECT_NE(env.find("SHELL="), std::string::npos) << env;
        EXPECT_EQ(env.find("KESBO_DEFAULT_PASSWORD"), std::string::npos) << env;
    }
    ASSERT_TRUE(shell_e2e::ExitWithZero(run.tmux));
}

INSTANTIATE_TEST_SUITE_P(Shells, FilesDosShellE2E, ::testing::Values("/bin/bash", "/bin/dash"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::filesystem::path(info.param).filename().string();
                         });

}  // namespace
