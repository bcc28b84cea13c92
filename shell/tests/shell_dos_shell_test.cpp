// The DOS shell: the screen is given up, the command interpreter runs, the screen comes back;
// nothing is printed while the interpreter runs.
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/os/console.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;

// Sets (or unsets) an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class ShellDosShell : public ::testing::Test {
protected:
    ShellDosShell() { os::console::SetOutputForTesting(&console_); }
    ~ShellDosShell() override { os::console::SetOutputForTesting(nullptr); }

    // A command interpreter that notes it ran, and what the printer had received by then.
    std::string Interpreter(const std::string& marker) {
        const std::string path = f.dir.file(marker + ".sh");
        f.WriteFile(marker + ".sh", "#!/bin/sh\necho ran > " + f.dir.file(marker) + "\ncat " + f.printerPath +
                                        " > " + f.dir.file(marker + ".printed") + " 2>/dev/null\nexit 0\n");
        ::chmod(path.c_str(), 0755);
        return path;
    }

    AppFixture f;
    std::string console_;
};

TEST_F(ShellDosShell, RunsComspecWithTheScreenGivenUpAndTakesTheScreenBack) {
    ScopedEnv comspec("COMSPEC", Interpreter("comspec"));
    ScopedEnv shell("SHELL", Interpreter("shell"));
    f.app().DosShell();
    EXPECT_TRUE(f.ReadFile("comspec").has_value());
    EXPECT_FALSE(f.ReadFile("shell").has_value());
    EXPECT_EQ(f.screen.suspendCount(), 1);
    EXPECT_FALSE(f.screen.suspended());
    EXPECT_NE(console_.find("Type EXIT to return..."), std::string::npos);
    EXPECT_EQ(console_.find("Type EXIT to return...\r\n"), std::string::npos) << "no line break after it";
}

TEST_F(ShellDosShell, WithoutComspecTheShellOfShellRuns) {
    ScopedEnv comspec("COMSPEC", std::nullopt);
    ScopedEnv shell("SHELL", Interpreter("shell"));
    f.app().DosShell();
    EXPECT_TRUE(f.ReadFile("shell").has_value());
    EXPECT_FALSE(f.screen.suspended());
}

TEST_F(ShellDosShell, AnInterpreterThatCannotStartStillBringsTheScreenBack) {
    ScopedEnv comspec("COMSPEC", f.dir.file("no-such-interpreter"));
    f.app().DosShell();
    EXPECT_EQ(f.screen.suspendCount(), 1);
    EXPECT_FALSE(f.screen.suspended());
}

// The screen is drawn whole again afterwards: the menu bar and the status line are back.
TEST_F(ShellDosShell, TheWholeScreenIsDrawnAgainAfterTheReturn) {
    ScopedEnv comspec("COMSPEC", Interpreter("comspec"));
    f.app().flushScreen();
    const std::string before = f.screen.dump();
    const int flushes = f.screen.flushCount();
    f.app().DosShell();
    f.app().flushScreen();
    EXPECT_GT(f.screen.flushCount(), flushes);
    EXPECT_EQ(f.screen.dump(), before);
    EXPECT_TRUE(f.screen.findText("Alt-X")) << f.screen.dump();
}

TEST_F(ShellDosShell, LinesQueuedBeforeThePromptPrintAfterTheReturn) {
    ScopedEnv comspec("COMSPEC", Interpreter("comspec"));
    f.state.settings.config.UsePrinter = 0;
    f.state.printQueue.QueueLine("after the shell");
    f.app().DosShell();
    EXPECT_EQ(f.ReadFile("comspec.printed").value_or(""), "");
    f.app().idle();
    EXPECT_EQ(f.Printed(), "after the shell\r\n");
}

}  // namespace
