// End-to-end harness: runs a program in a real terminal emulator (tmux, on a server of its own),
// types keys and clicks into it, reads the screen and waits for text with a deadline.
//
//   e2e::TempDir dir;
//   e2e::TmuxSession tmux;
//   ASSERT_TRUE(tmux.start(KESBO_BINARY, dir.path(), {{"KESBO_PRINTER", dir.path() + "/lpt1"}}));
//   ASSERT_TRUE(tmux.waitForText("Version 2"));
//   tmux.sendKeys("Enter");
//   tmux.sendKeys("M-x");
//   int status = -1;
//   ASSERT_TRUE(tmux.waitForExit(&status));
//
// The pane's TERM is tmux-256color and its locale C.UTF-8, whatever the test's environment says.
// Every wait polls the screen until the condition holds or the deadline passes; on failure the
// message holds the screen as it was.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

namespace e2e {

using namespace std::chrono_literals;

// The directories and file helpers of every test, by their names here too.
using testutil::ReadFileBytes;
using testutil::TempDir;
using testutil::WriteBytes;

class TmuxSession {
public:
    TmuxSession();
    ~TmuxSession();  // kills the server, and the program with it
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Starts `command` (run by /bin/sh) in workDir, with the variables of `env` added to the
    // environment, in a terminal of width x height cells. The screen stays after the program
    // ends, and its exit status is kept for waitForExit.
    ::testing::AssertionResult start(const std::string& command, const std::string& workDir,
                                     const std::map<std::string, std::string>& env = {}, int width = 80,
                                     int height = 25);

    // What is sent goes at a person's pace: each call at least kPersonGap after the one before
    // (the keys of one call arrive together), so no test is quicker than a hand, and digits
    // and an Enter sent apart never pass for a barcode scanner's burst.
    static constexpr std::chrono::milliseconds kPersonGap{60};

    // Keys by tmux's names, one or more: "Enter", "Escape", "M-F1", "M-x", "C-c", "F10", "Up".
    ::testing::AssertionResult sendKeys(std::string_view keys);
    ::testing::AssertionResult sendKeys(const std::vector<std::string>& keys);
    // Text as typed, UTF-8 ("£" arrives as the terminal sends it).
    ::testing::AssertionResult sendText(std::string_view literal);
    // Raw bytes as the terminal would send them (escape sequences, mouse reports).
    ::testing::AssertionResult sendHex(std::string_view bytes);
    // A barcode scanner: the digits and Enter in one burst.
    ::testing::AssertionResult sendScan(std::string_view digits);
    // A left click (SGR mouse press and release) on the cell at 0-based x, y.
    ::testing::AssertionResult click(int x, int y);

    // The visible screen, one line per row (UTF-8, trailing blanks dropped by tmux).
    std::string screen();
    // Where `text` is on the screen: the cell (0-based column and row) of its first character;
    // false when it is not there.
    bool locate(std::string_view text, int* x, int* y);
    // A left click on the first character of `text` (plus dx cells), when it is on the screen.
    ::testing::AssertionResult clickOn(std::string_view text, int dx = 0);
    // The same with the colours and attributes as SGR escape sequences (capture-pane -e).
    std::string screenWithAttributes();
    // A tmux format for the pane, e.g. "#{mouse_sgr_flag} #{alternate_on}" (the terminal's modes).
    std::string paneFormat(const std::string& format);
    // Polls until paneFormat(format) gives `expected`.
    ::testing::AssertionResult waitForFormat(const std::string& format, std::string_view expected,
                                             std::chrono::milliseconds deadline = 10s);
    // Polls the screen until `text` is on it.
    ::testing::AssertionResult waitForText(std::string_view text, std::chrono::milliseconds deadline = 10s);
    // Polls the screen until `text` is no longer on it.
    ::testing::AssertionResult waitForTextGone(std::string_view text,
                                               std::chrono::milliseconds deadline = 10s);
    // Waits until the program has ended; *status gets its exit status (or 128 + signal).
    ::testing::AssertionResult waitForExit(int* status, std::chrono::milliseconds deadline = 10s);
    // The process id of the command (the child of the harness's shell in the pane); -1 when
    // there is none.
    int pid();
    // Resizes the terminal.
    ::testing::AssertionResult resize(int width, int height);

    const std::string& socketName() const { return socket_; }
    // Runs a tmux command on this session's server; the output in *out.
    int tmux(const std::vector<std::string>& args, std::string* out = nullptr);

private:
    ::testing::AssertionResult openGate(const std::string& gate);
    int send(const std::vector<std::string>& args);

    std::chrono::steady_clock::time_point lastSend_{};
    void startWatchdog();

    TempDir own_{"kesbo-tmux"};  // the harness's own files, apart from the program's directory
    std::string statusFile_;
    std::string socket_;
    std::string target_ = "e2e";
    bool started_ = false;
    int watchdog_ = -1;
    int watchdogPipe_ = -1;
};

// Runs a program (no shell) and waits for it; its standard output in *out. Returns the exit
// status, 128 + signal for a killed one, -1 when it could not be started.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr);

// The modes of the pane's terminal as `stty -a` lists them, with a blank at each end, so that
// " echo " and " -echo " can be looked for.
std::string TerminalModes(TmuxSession& tmux);

}  // namespace e2e
