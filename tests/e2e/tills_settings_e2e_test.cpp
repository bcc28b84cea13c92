// Two real tills started in one directory share KESBO.CFG: the password and the commission
// changed at one are the ones the other's next Edit Item and sale use, and both stay in the file
// after both tills have ended, whichever ends first.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "settings/config.h"
#include "settings/password.h"
#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

// Runs the real program twice at once, each in its own tmux session but in one start directory,
// and drives both by keystrokes. The fixture seeds the settings, account and item files before
// either till is started. Till A then changes the password and commission, till B must act on
// both, and the tills end in the order given by the test parameter. Results are judged from the
// screen and from the bytes on disk, so each step waits for its text or file content before the
// next keys are sent.
constexpr const char* kOldPassword = "secret";
constexpr const char* kNewPassword = "Spinnaker";

class Till {
public:
    Till(const std::string& name, const std::string& startDir) : startDir_(startDir) {
        // The name goes into the path, so tills sharing a directory still have separate printer
        // files, such as lpt-A.txt and lpt-B.txt.
        env_["KESBO_PRINTER"] = startDir + "/lpt-" + name + ".txt";
    }
    ::testing::AssertionResult Start() {
        // A failed start is returned as it is, which keeps its message for the caller's
        // ASSERT_TRUE.
        if (auto started = tmux.start("exec '" KESBO_BINARY "'", startDir_, env_); !started) return started;
        return shell_e2e::CloseAbout(tmux);
    }
    // Types into a dialog's line: its hot key, then the text, at a person's pace.
    void TypeInto(const std::string& hotKey, const std::string& text) {
        EXPECT_TRUE(tmux.sendKeys(hotKey));
        EXPECT_TRUE(tmux.sendText(text));
    }
    void CloseMessage(const std::string& text) {
        EXPECT_TRUE(tmux.waitForText(text)) << tmux.screen();
        EXPECT_TRUE(tmux.sendKeys("Enter"));
        // Without this wait the next keys could still go to the message instead of the screen
        // beneath it.
        EXPECT_TRUE(tmux.waitForTextGone(text));
    }

    e2e::TmuxSession tmux;

private:
    std::string startDir_;
    std::map<std::string, std::string> env_;
};

// TheChanger is till A, which edits the settings; TheOther is till B, which was started before the
// edit.
enum class FirstToEnd { TheChanger, TheOther };

class TillsSettingsE2E : public testing::TestWithParam<FirstToEnd> {
protected:
    TillsSettingsE2E() {
        // Printing off, 10 % above a break of 10, the item file path the start directory.
        e2e::WriteBytes(dir_.file("KESBO.CFG"), "G3ABC\r\nDayton\r\nC:\r\n" + std::string(kOldPassword) +
                                                    "\r\n1\r\n10\r\n0.5\r\n10\r\n");
        e2e::WriteBytes(dir_.file("PRINTER.CFG"), "0\r\n0\r\n");
        e2e::WriteBytes(dir_.file("ACCOUNTS.KES"), "0\r\n0\r\n");
        e2e::WriteBytes(dir_.file("ITEM1.INF"),
                        "Bring and Buy at Dayton\r\nITEM NUMBER1\r\nOwner\r\n\r\n\r\n\r\n"
                        "Receiver\r\n20\r\n15\r\n0\r\n");
    }
    TConfig OnDisk() {
        TConfig config;
        const auto lines = CrLfLines(e2e::ReadFileBytes(dir_.file("KESBO.CFG")).value_or(""));
        if (lines.size() >= 8) {
            config.Password = lines[3];
            config.CommissionPercent = lines[5];
        }
        return config;
    }

    // Declared before the tills because their initialisers use its path; it is also destroyed
    // after them.
    e2e::TempDir dir_{"kesbo-shared-settings"};
    Till a_{"A", dir_.path()};
    Till b_{"B", dir_.path()};
};

TEST_P(TillsSettingsE2E, APasswordAndCommissionChangedAtOneTillReachTheOtherAndStay) {
    ASSERT_TRUE(a_.Start());
    ASSERT_TRUE(b_.Start());

    // Till A: the password, then the commission.
    ASSERT_TRUE(a_.tmux.sendKeys("M-p"));
    ASSERT_TRUE(a_.tmux.waitForText(" Configure Password "));
    a_.TypeInto("M-o", kOldPassword);
    a_.TypeInto("M-n", kNewPassword);
    ASSERT_TRUE(a_.tmux.sendKeys("Enter"));
    ASSERT_TRUE(a_.tmux.waitForTextGone(" Configure Password "));
    ASSERT_TRUE(a_.tmux.sendKeys("M-f"));
    ASSERT_TRUE(a_.tmux.waitForText(" Configure KESBO "));
    a_.TypeInto("M-m", "20");
    ASSERT_TRUE(a_.tmux.sendKeys("Enter"));
    ASSERT_TRUE(a_.tmux.waitForTextGone(" Configure KESBO "));
    // The closed dialog alone does not show that the file was written, so B is left idle until the
    // new commission is on disk.
    ASSERT_TRUE(WaitUntil([&] { return OnDisk().CommissionPercent == "20"; }));

    // Till B, started before: Edit Item refuses the old password ...
    ASSERT_TRUE(b_.tmux.sendKeys("M-F4"));
    ASSERT_TRUE(b_.tmux.waitForText("Password"));
    b_.TypeInto("M-i", "1");
    b_.TypeInto("M-p", kOldPassword);
    ASSERT_TRUE(b_.tmux.sendKeys("Enter"));
    b_.CloseMessage("Incorrect Password! (EDIT DISABLED)");
    // A wrong password still opens the item, only with editing disabled, so it has to be closed
    // before the second try.
    ASSERT_TRUE(b_.tmux.waitForText("Receiver"));
    ASSERT_TRUE(b_.tmux.sendKeys("Escape"));
    ASSERT_TRUE(b_.tmux.waitForTextGone("Receiver"));
    // ... and takes the new one.
    ASSERT_TRUE(b_.tmux.sendKeys("M-F4"));
    ASSERT_TRUE(b_.tmux.waitForText("Password"));
    b_.TypeInto("M-i", "1");
    b_.TypeInto("M-p", kNewPassword);
    ASSERT_TRUE(b_.tmux.sendKeys("Enter"));
    ASSERT_TRUE(b_.tmux.waitForText("Receiver"));
    EXPECT_EQ(b_.tmux.screen().find("Incorrect Password"), std::string::npos);
    ASSERT_TRUE(b_.tmux.sendKeys("Escape"));
    ASSERT_TRUE(b_.tmux.waitForTextGone("Receiver"));

    // B's sale of 50 books A's 20 %: 10.
    ASSERT_TRUE(b_.tmux.sendKeys("M-F2"));
    ASSERT_TRUE(b_.tmux.waitForText(" Sold Item "));
    // Tab comes before each text, the first included, so typing starts one stop after the field
    // that has the focus on opening.
    for (const std::string text : {"1", "A Buyer", "0700 900", "Low Rd", "50"}) {
        ASSERT_TRUE(b_.tmux.sendKeys("Tab"));
        ASSERT_TRUE(b_.tmux.sendText(text));
    }
    ASSERT_TRUE(b_.tmux.sendKeys("Enter"));
    ASSERT_TRUE(b_.tmux.waitForTextGone(" Sold Item "));
    // 50 at 20 % gives 10, written as 1.0E+01 with ten decimals; the seeded 10 % would have given
    // 5. The second total must stay 0.
    ASSERT_TRUE(WaitUntil([&] {
        return e2e::ReadFileBytes(dir_.file("ACCOUNTS.KES")).value_or("") == " 1.0000000000E+01\r\n0\r\n";
    })) << e2e::ReadFileBytes(dir_.file("ACCOUNTS.KES")).value_or("");

    // B started with the old settings. If a till wrote back its start-up copy on ending, the last
    // one to end would decide the file, so both orders are run.
    if (GetParam() == FirstToEnd::TheChanger) {
        ASSERT_TRUE(shell_e2e::ExitWithZero(a_.tmux));
        ASSERT_TRUE(shell_e2e::ExitWithZero(b_.tmux));
    } else {
        ASSERT_TRUE(shell_e2e::ExitWithZero(b_.tmux));
        ASSERT_TRUE(shell_e2e::ExitWithZero(a_.tmux));
    }
    const TConfig kept = OnDisk();
    EXPECT_TRUE(CheckPassword(kept, kNewPassword));
    EXPECT_FALSE(CheckPassword(kept, kOldPassword));
    EXPECT_EQ(kept.CommissionPercent, "20");

    // And a new start takes the new password only.
    Till again("C", dir_.path());
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(again.tmux.sendKeys("M-F4"));
    ASSERT_TRUE(again.tmux.waitForText("Password"));
    again.TypeInto("M-i", "1");
    again.TypeInto("M-p", kNewPassword);
    ASSERT_TRUE(again.tmux.sendKeys("Enter"));
    ASSERT_TRUE(again.tmux.waitForText("Receiver"));
    EXPECT_EQ(again.tmux.screen().find("Incorrect Password"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EndOrders, TillsSettingsE2E,
                         testing::Values(FirstToEnd::TheChanger, FirstToEnd::TheOther),
                         [](const testing::TestParamInfo<FirstToEnd>& info) {
                             return info.param == FirstToEnd::TheChanger ? std::string("TheChangerEndsFirst")
                                                                         : std::string("TheOtherEndsFirst");
                         });

}  // namespace
