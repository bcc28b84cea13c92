// A program on the framework in a real terminal emulator: the demo runs in tmux at 80 x 25; the
// test types text, a hot key and clicks, and reads the screen.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/tmux_session.h"

namespace {

using namespace std::chrono_literals;

class TerminalDemo : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        ASSERT_TRUE(tmux.start(KESBO_PROGRAM_TV_TERMINAL_DEMO, dir.path()));
        ASSERT_TRUE(tmux.waitForText("Demo dialog"));
    }
    e2e::TempDir dir;
    e2e::TmuxSession tmux;
};

TEST_F(TerminalDemo, DialogShowsBoxDrawingAndThePound) {
    std::string s = tmux.screen();
    EXPECT_NE(s.find("Box ╔═╗ ┌─┐ shades ░▒▓█ price £5 ‼"), std::string::npos) << s;
    EXPECT_NE(s.find("╔═[■]"), std::string::npos) << s;  // the dialog's frame and close icon
    EXPECT_NE(s.find("░░░░░░░░░░╚═══"), std::string::npos) << s;
    EXPECT_NE(s.find("Alt-X Exit"), std::string::npos) << s;
}

TEST_F(TerminalDemo, TypedTextHotKeyAndClick) {
    ASSERT_TRUE(tmux.sendText("Fred £5"));
    ASSERT_TRUE(tmux.waitForText("Name    Fred £5"));
    // The plain hot letter goes into the input line that has the focus ...
    ASSERT_TRUE(tmux.sendText("g"));
    ASSERT_TRUE(tmux.waitForText("Fred £5g"));
    ASSERT_TRUE(tmux.sendKeys("BSpace"));
    ASSERT_TRUE(tmux.waitForTextGone("Fred £5g"));
    // ... Alt with it presses the button.
    ASSERT_TRUE(tmux.sendKeys("M-g"));
    ASSERT_TRUE(tmux.waitForText("Hello, Fred £5"));
    ASSERT_TRUE(tmux.clickOn(" OK ", 1));
    ASSERT_TRUE(tmux.waitForText("Dialog ended with 10, name Fred £5"));
    EXPECT_EQ(tmux.screen().find("Demo dialog"), std::string::npos);
}

TEST_F(TerminalDemo, AltF1ArrivesAsAltF1) {
    ASSERT_TRUE(tmux.sendKeys("M-F1"));
    ASSERT_TRUE(tmux.waitForText("Key: 0x6800 mods 8"));
    ASSERT_TRUE(tmux.sendKeys("M-F10"));
    ASSERT_TRUE(tmux.waitForText("Key: 0x7100 mods 8"));
}

TEST_F(TerminalDemo, EscClosesAndTheNextKeyIsItsOwn) {
    ASSERT_TRUE(tmux.sendText("Ann"));
    ASSERT_TRUE(tmux.sendKeys("Escape"));
    // The Esc's effect on the screen paces the next key past the Esc timeout.
    ASSERT_TRUE(tmux.waitForText("Dialog ended with 11, name Ann"));
    ASSERT_TRUE(tmux.sendKeys("F2"));
    ASSERT_TRUE(tmux.waitForText("Demo dialog"));
    ASSERT_TRUE(tmux.sendText("x"));
    ASSERT_TRUE(tmux.waitForText("Name    x"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));  // the default button
    ASSERT_TRUE(tmux.waitForText("Dialog ended with 10, name x"));
}

TEST_F(TerminalDemo, AltXEndsAndLeavesTheTerminalAsItWas) {
    ASSERT_TRUE(tmux.sendKeys("Escape"));
    ASSERT_TRUE(tmux.waitForText("Dialog ended with 11"));
    ASSERT_TRUE(tmux.clickOn("Alt-X Exit"));
    int status = -1;
    ASSERT_TRUE(tmux.waitForExit(&status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(tmux.paneFormat("#{alternate_on} #{mouse_sgr_flag} #{mouse_button_flag} #{cursor_flag}"),
              "0 0 0 1");
}

}  // namespace
