// The item list and the accounts in the real program, in a real terminal: the list stays open
// beside the counter work and shows each registration and sale as soon as its dialog closes;
// the accounts show the charge taken and go back to zero under the password.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kPassword = "Tall Ship";

class ListE2e : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            tmux.start(KESBO_BINARY, dir.path(),
                       {{"KESBO_PRINTER", dir.file("lpt1.txt")}, {"KESBO_DEFAULT_PASSWORD", kPassword}}));
        ASSERT_TRUE(shell_e2e::CloseAbout(tmux, 30s));
    }
    void TearDown() override {
        if (HasFatalFailure()) return;
        ASSERT_TRUE(tmux.sendKeys("M-x"));
        int status = -1;
        ASSERT_TRUE(tmux.waitForExit(&status));
        EXPECT_EQ(status, 0);
    }
    // The text of the screen row that starts the list's first row (item 0 when it opens).
    ::testing::AssertionResult ListRowIs(int item, const std::string& text) {
        int x = -1, y = -1;
        if (!tmux.locate("No Item 0", &x, &y))
            return ::testing::AssertionFailure() << "no item 0\n" << tmux.screen();
        const auto found = tmux.waitForText(text);
        if (!found) return found;
        int tx = -1, ty = -1;
        tmux.locate(text, &tx, &ty);
        if (tx != x || ty != y + item)
            return ::testing::AssertionFailure() << text << " at " << tx << "," << ty << "\n"
                                                 << tmux.screen();
        return ::testing::AssertionSuccess();
    }

    e2e::TempDir dir;
    e2e::TmuxSession tmux;
};

TEST_F(ListE2e, TheOpenListShowsARegistrationAndASaleWhenTheirDialogsClose) {
    ASSERT_TRUE(tmux.sendKeys("M-l"));
    ASSERT_TRUE(tmux.waitForText(" Item List Window "));
    int x = -1, y = -1;
    ASSERT_TRUE(tmux.locate("No Item 0", &x, &y));
    // The window is at column 2, row 2 of the desktop, which starts below the menu bar.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    ASSERT_TRUE(tmux.waitForText("No Item 4"));
    EXPECT_EQ(tmux.screen().find("No Item 5"), std::string::npos) << tmux.screen();

    ASSERT_TRUE(tmux.sendKeys("M-F1"));
    ASSERT_TRUE(tmux.waitForText(" Item [1]"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForTextGone(" Item [1]"));
    ASSERT_TRUE(ListRowIs(1, "Item 1 Still on Sale"));

    ASSERT_TRUE(tmux.sendKeys("M-F2"));
    ASSERT_TRUE(tmux.waitForText(" Sold Item "));
    ASSERT_TRUE(tmux.sendKeys("Tab"));
    ASSERT_TRUE(tmux.sendText("1"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForTextGone(" Sold Item "));
    ASSERT_TRUE(ListRowIs(1, "Item 1 Sold!"));
    EXPECT_FALSE(tmux.screen().find("Still on Sale") != std::string::npos) << tmux.screen();
}

TEST_F(ListE2e, ScrollingToTheEndShowsItem499AndNeverItem500) {
    ASSERT_TRUE(tmux.sendKeys("M-l"));
    ASSERT_TRUE(tmux.waitForText("No Item 4"));
    ASSERT_TRUE(tmux.sendKeys("End"));
    ASSERT_TRUE(tmux.waitForText("No Item 499"));
    std::string screen = tmux.screen();
    EXPECT_NE(screen.find("No Item 495"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("No Item 500"), std::string::npos) << screen;
    // Further down goes nowhere: one row up from there shows 494 to 498.
    ASSERT_TRUE(tmux.sendKeys(std::vector<std::string>{"Down", "PageDown", "Up"}));
    ASSERT_TRUE(tmux.waitForText("No Item 494"));
    screen = tmux.screen();
    EXPECT_NE(screen.find("No Item 498"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("No Item 499"), std::string::npos) << screen;
}

TEST_F(ListE2e, TheAccountsShowTheChargeTakenAndResetUnderThePassword) {
    ASSERT_TRUE(tmux.sendKeys("M-F1"));
    ASSERT_TRUE(tmux.waitForText(" Item [1]"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForTextGone(" Item [1]"));

    // Accounts menu, then "See Accounts" by its hot letter.
    ASSERT_TRUE(tmux.sendKeys("M-a"));
    ASSERT_TRUE(tmux.waitForText("See Accounts"));
    ASSERT_TRUE(tmux.sendKeys("s"));
    ASSERT_TRUE(tmux.waitForText(" Commissions: £   0.00"));
    ASSERT_TRUE(tmux.waitForText(" Charges: £   0.50"));
    ASSERT_TRUE(tmux.waitForText(" Total : £   0.50"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForTextGone(" Commissions:"));

    ASSERT_TRUE(tmux.sendKeys("M-z"));
    ASSERT_TRUE(tmux.waitForText(" Reset Accounts "));
    ASSERT_TRUE(tmux.sendKeys("Tab"));
    ASSERT_TRUE(tmux.sendText(kPassword));
    ASSERT_TRUE(tmux.waitForText("*********"));
    EXPECT_EQ(tmux.screen().find(kPassword), std::string::npos) << tmux.screen();
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForText("Accounts File Reset!"));
    EXPECT_EQ(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")), std::optional<std::string>("0\r\n0\r\n"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForTextGone("Accounts File Reset!"));
}

}  // namespace
