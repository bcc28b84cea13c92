// The terminal screen in a real terminal emulator: the probe program runs in tmux at 80 x 25;
// the test types keys and mouse reports into it and reads what it shows.
#include <signal.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace {

using namespace std::chrono_literals;

// The terminal's modes that the program switches on and must switch off again.
const std::string kModes =
    "alt=#{alternate_on} sgr=#{mouse_sgr_flag} btn=#{mouse_button_flag} cursor=#{cursor_flag}";
const std::string kModesHeld = "alt=1 sgr=1 btn=1";
const std::string kModesRestored = "alt=0 sgr=0 btn=0 cursor=1";

class TerminalScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        // After the probe, the script tells how it ended and whether the terminal's modes are
        // those from before, and keeps the terminal open so its state can be read.
        std::string script =
            "before=$(stty -g)\n"
            "ulimit -c 0\n"  // no core files from the crash cases
            + std::string(KESBO_PROGRAM_TV_TERMINAL_PROBE) +
            "\n"
            "s=$?\n"
            "if [ \"$(stty -g)\" = \"$before\" ]; then m=same; else m=changed; fi\n"
            "echo \"ended $s modes $m\"\n"
            "read x\n";
        ASSERT_TRUE(e2e::WriteBytes(dir.file("run.sh"), script));
        ASSERT_TRUE(tmux.start("/bin/sh " + dir.file("run.sh"), dir.path()));
        ASSERT_TRUE(tmux.waitForText("Terminal probe"));
    }
    int probePid() {
        std::string s = tmux.screen();
        std::size_t at = s.find("Pid: ");
        return at == std::string::npos ? -1 : std::atoi(s.c_str() + at + 5);
    }
    std::string modesHeld() {
        std::string m = tmux.paneFormat(kModes);
        return m.substr(0, m.find(" cursor"));
    }
    ::testing::AssertionResult keyShows(const std::string& tmuxKey, const std::string& shown) {
        if (auto sent = tmux.sendKeys(tmuxKey); !sent) return sent;
        return tmux.waitForText("Key: " + shown, 5s);
    }

    e2e::TempDir dir;
    e2e::TmuxSession tmux;
};

TEST_F(TerminalScreen, ShowsCodePage437AsUnicode) {
    std::string s = tmux.screen();
    EXPECT_NE(s.find("┌──┐ ╔══╗ £ ░▒▓█ ‼ ☺☻♥ ►◄ ·"), std::string::npos) << s;
    EXPECT_NE(s.find("└──┘ ╚══╝"), std::string::npos) << s;
    // The bottom-right cell is drawn too.
    EXPECT_EQ(s.rfind("END"), s.find_last_of('\n', s.size() - 2) + 78) << s;
    EXPECT_EQ(modesHeld(), kModesHeld);
}

TEST_F(TerminalScreen, PcColoursOnTheTerminal) {
    std::string s = tmux.screenWithAttributes();
    // Yellow (bright brown) on blue, black on light grey, dark grey (bright black) on black.
    EXPECT_NE(s.find("\x1b[93m\x1b[44mYellowOnBlue"), std::string::npos) << s;
    EXPECT_NE(s.find("\x1b[30m\x1b[47mBlackOnGrey"), std::string::npos) << s;
    EXPECT_NE(s.find("\x1b[90mDarkGreyOnBlack"), std::string::npos) << s;
}

struct KeyCase {
    const char* tmuxKey;
    const char* shown;
};

TEST_F(TerminalScreen, KeysAsTmuxSendsThem) {
    // Neighbours differ, so each wait sees the new key. Escape is followed by a wait for its
    // effect, so the next key comes later than the Esc timeout.
    const KeyCase cases[] = {
        {"M-F1", "0x6800 mods 8"},    {"M-F2", "0x6900 mods 8"},    {"M-F3", "0x6A00 mods 8"},
        {"M-F4", "0x6B00 mods 8"},    {"M-F5", "0x6C00 mods 8"},    {"M-F9", "0x7000 mods 8"},
        {"M-F10", "0x7100 mods 8"},   {"F1", "0x3B00 mods 0"},      {"F12", "0x8600 mods 0"},
        {"S-F1", "0x5400 mods 1"},    {"C-F1", "0x5E00 mods 4"},    {"M-x", "0x2D00 mods 8"},
        {"M-X", "0x2D00 mods 9"},     {"M-s", "0x1F00 mods 8"},     {"M-1", "0x7800 mods 8"},
        {"M-Space", "0x0200 mods 8"}, {"C-x", "0x2D18 mods 4"},     {"C-c", "0x2E03 mods 4"},
        {"Escape", "0x011B mods 0"},  {"Enter", "0x1C0D mods 0"},   {"BSpace", "0x0E08 mods 0"},
        {"Tab", "0x0F09 mods 0"},     {"BTab", "0x0F00 mods 1"},    {"Up", "0x4800 mods 0"},
        {"M-Up", "0x9800 mods 8"},    {"C-Right", "0x7400 mods 4"}, {"S-Left", "0x4B34 mods 1"},
        {"Home", "0x4700 mods 0"},    {"End", "0x4F00 mods 0"},     {"IC", "0x5200 mods 0"},
        {"DC", "0x5300 mods 0"},      {"PPage", "0x4900 mods 0"},   {"NPage", "0x5100 mods 0"},
        {"C-Home", "0x7700 mods 4"},
    };
    for (const KeyCase& c : cases) EXPECT_TRUE(keyShows(c.tmuxKey, c.shown)) << c.tmuxKey;
}

TEST_F(TerminalScreen, EscThenLetterTwoKeysButTogetherAlt) {
    ASSERT_TRUE(keyShows("Escape", "0x011B mods 0"));
    ASSERT_TRUE(tmux.sendKeys("x"));
    ASSERT_TRUE(tmux.waitForText("Typed: x|"));
    ASSERT_TRUE(tmux.sendHex("\x1by"));  // in one write: Alt-Y
    ASSERT_TRUE(tmux.waitForText("Key: 0x1500 mods 8"));
    EXPECT_NE(tmux.screen().find("Typed: x|"), std::string::npos);
}

TEST_F(TerminalScreen, TypedUtf8BecomesCodePage437AndForeignIsRefused) {
    ASSERT_TRUE(tmux.sendText("a£éü½"));
    ASSERT_TRUE(tmux.waitForText("Typed: a£éü½|"));
    ASSERT_TRUE(tmux.waitForFormat("#{window_bell_flag}", "0"));
    ASSERT_TRUE(tmux.sendText("€"));
    ASSERT_TRUE(tmux.waitForFormat("#{window_bell_flag}", "1"));
    ASSERT_TRUE(tmux.sendText("b"));
    ASSERT_TRUE(tmux.waitForText("Typed: a£éü½b|"));
}

TEST_F(TerminalScreen, MouseReports) {
    ASSERT_TRUE(tmux.sendHex("\x1b[<0;10;5M"));
    ASSERT_TRUE(tmux.waitForText("Mouse: down 9,4 buttons 1 wheel 0"));
    ASSERT_TRUE(tmux.sendHex("\x1b[<32;12;6M"));
    ASSERT_TRUE(tmux.waitForText("Mouse: move 11,5 buttons 1 wheel 0"));
    ASSERT_TRUE(tmux.sendHex("\x1b[<0;12;6m"));
    ASSERT_TRUE(tmux.waitForText("Mouse: up 11,5 buttons 1 wheel 0"));
    ASSERT_TRUE(tmux.sendHex("\x1b[<65;3;3M"));
    ASSERT_TRUE(tmux.waitForText("Mouse: wheel 2,2 buttons 0 wheel 1"));
    ASSERT_TRUE(tmux.sendHex("\x1b[M\"!!"));  // the X10 form: right button at 0,0
    ASSERT_TRUE(tmux.waitForText("Mouse: down 0,0 buttons 2 wheel 0"));
    ASSERT_TRUE(tmux.sendHex("\x1b[M#!!"));
    ASSERT_TRUE(tmux.waitForText("Mouse: up 0,0 buttons 2 wheel 0"));
    ASSERT_TRUE(tmux.click(79, 24));
    ASSERT_TRUE(tmux.waitForText("Mouse: up 79,24 buttons 1 wheel 0"));
}

TEST_F(TerminalScreen, HeldButtonRepeatsAsMouseAuto) {
    ASSERT_TRUE(tmux.sendHex("\x1b[<0;6;6M"));
    ASSERT_TRUE(tmux.waitForText("Mouse: auto 5,5 buttons 1"));
    ASSERT_TRUE(tmux.sendHex("\x1b[<0;6;6m"));
    ASSERT_TRUE(tmux.waitForText("Mouse: up 5,5 buttons 1"));
}

TEST_F(TerminalScreen, ResizeIsReportedAndRedrawn) {
    ASSERT_TRUE(tmux.resize(100, 30));
    ASSERT_TRUE(tmux.waitForText("Size: 100x30 resizes 1"));
    std::string s = tmux.screen();
    EXPECT_NE(s.find("£ ░▒▓█"), std::string::npos) << s;
    EXPECT_EQ(s.rfind("END"), s.find_last_of('\n', s.size() - 2) + 98) << s;
}

TEST_F(TerminalScreen, SuspendGivesTheTerminalBackAndResumeRedraws) {
    ASSERT_TRUE(tmux.sendKeys("F2"));
    ASSERT_TRUE(tmux.waitForText("Suspended: type a line"));
    EXPECT_TRUE(tmux.waitForFormat(kModes, kModesRestored));
    ASSERT_TRUE(tmux.sendText("back"));
    ASSERT_TRUE(tmux.sendKeys("Enter"));
    ASSERT_TRUE(tmux.waitForText("resumes 1"));
    std::string s = tmux.screen();
    EXPECT_NE(s.find("┌──┐ ╔══╗ £"), std::string::npos) << s;
    EXPECT_EQ(s.find("Suspended"), std::string::npos) << s;
    EXPECT_EQ(modesHeld(), kModesHeld);
    // Keys work again.
    ASSERT_TRUE(keyShows("M-F1", "0x6800 mods 8"));
}

// Every way out leaves the terminal as it was: normal screen, no mouse reports, cursor shown.
struct ExitCase {
    const char* name;
    const char* key;  // or nullptr: a signal
    int signal;
    int status;
};

class TerminalScreenExit : public TerminalScreen, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(TerminalScreenExit, RestoresTheTerminal) {
    const ExitCase& c = GetParam();
    ASSERT_EQ(modesHeld(), kModesHeld);
    if (c.key != nullptr) {
        ASSERT_TRUE(tmux.sendKeys(c.key));
    } else {
        int pid = probePid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, c.signal), 0);
    }
    ASSERT_TRUE(tmux.waitForText("ended " + std::to_string(c.status) + " modes same"));
    EXPECT_EQ(tmux.paneFormat(kModes), kModesRestored);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TerminalScreenExit,
    ::testing::Values(ExitCase{"NormalEnd", "F10", 0, 0}, ExitCase{"ExitCall", "F4", 0, 3},
                      ExitCase{"FatalFileError", "F6", 0, 101}, ExitCase{"Abort", "F3", 0, 128 + SIGABRT},
                      ExitCase{"UncaughtException", "F5", 0, 128 + SIGABRT},
                      ExitCase{"Segfault", "F7", 0, 128 + SIGSEGV},
                      ExitCase{"Sigterm", nullptr, SIGTERM, 128 + SIGTERM},
                      ExitCase{"Sighup", nullptr, SIGHUP, 128 + SIGHUP},
                      ExitCase{"Sigint", nullptr, SIGINT, 128 + SIGINT}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

}  // namespace
