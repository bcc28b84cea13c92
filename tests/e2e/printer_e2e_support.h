// The printer tests' own run of the program: printing on with a form feed after each
// document, a questionnaire of five lines to queue in copies, a print command of a script,
// and the steps a person takes around the "Printer not ready!!" box, one key at a time.
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

extern char** environ;

namespace printer_e2e {

using namespace std::chrono_literals;
using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

inline constexpr int kFormLines = 5;

inline std::vector<std::string> Copies(int copies, int formLines = kFormLines) {
    std::vector<std::string> lines;
    for (int c = 0; c < copies; ++c) {
        for (int n = 1; n <= formLines; ++n)
            lines.push_back("Question " + std::to_string(n) + " of the form");
        lines.push_back("");
        lines.push_back("\x0C");
    }
    return lines;
}

// Printing on, with a form feed after each document; a questionnaire of five lines, so a copy
// prints seven (the form, an empty line, the form feed).
class FaultRun : public shell_e2e::PreparedRun {
public:
    explicit FaultRun(int formLines = kFormLines) {
        std::string form;
        for (const std::string& line : Copies(1, formLines)) {
            if (line.empty()) break;
            form += line + "\r\n";
        }
        e2e::WriteBytes(dir.file("FEEDBACK.FRM"), form);
    }
    ~FaultRun() {
        if (reader_ > 0) {
            ::kill(reader_, SIGTERM);
            ::waitpid(reader_, nullptr, 0);
        }
        // A command that never reads outlives the program; it goes with the test.
        if (const int sleeper = std::atoi(File("sleeper").c_str()); sleeper > 0) ::kill(sleeper, SIGTERM);
    }

    ::testing::AssertionResult StartWith(const std::string& printer) {
        if (auto started = tmux.start("exec '" KESBO_BINARY "'", dir.path(), {{"KESBO_PRINTER", printer}});
            !started)
            return started;
        return shell_e2e::CloseAbout(tmux);
    }

    // A print command run from a script in the directory.
    std::string Command(const std::string& script) {
        e2e::WriteBytes(dir.file("printer.sh"), "cd '" + dir.path() + "'\n" + script);
        return "|sh '" + dir.file("printer.sh") + "'";
    }

    void QueueCopies(int copies) {
        Open("M-Space", " Questionaire Print ");
        ASSERT_TRUE(tmux.sendText(std::to_string(copies)));
        PressEnterUntilGone(" Questionaire Print ");
    }

    // Alt-F1 opens the intake dialog, and Esc closes it again with nothing registered. A
    // "Printer not ready!!" box in the way is closed first, as a person would: Enter, and the
    // next key once the box has gone.
    ::testing::AssertionResult NewItemOpensAndCloses() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (auto closed = CloseReminderIfShown(); !closed) return closed;
            if (auto key = tmux.sendKeys("M-F1"); !key) return key;
            if (!tmux.waitForText(" Item [1] ", 2s)) continue;  // a reminder came first
            if (auto esc = tmux.sendKeys("Escape"); !esc) return esc;
            return tmux.waitForTextGone(" Item [1] ");
        }
        return ::testing::AssertionFailure() << "no intake dialog on Alt-F1:\n" << tmux.screen();
    }

    ::testing::AssertionResult CloseReminderIfShown() {
        if (tmux.screen().find("Printer not ready!!") == std::string::npos)
            return ::testing::AssertionSuccess();
        if (auto enter = tmux.sendKeys("Enter"); !enter) return enter;
        return tmux.waitForTextGone("Printer not ready!!");
    }

    // Closes the "Printer not ready!!" box until it stays away (the printer works again).
    ::testing::AssertionResult CloseReminders() {
        for (int i = 0; i < 20; ++i) {
            if (!tmux.waitForText("Printer not ready!!", 400ms)) return ::testing::AssertionSuccess();
            if (auto enter = tmux.sendKeys("Enter"); !enter) return enter;
            tmux.waitForTextGone("Printer not ready!!", 2s);
        }
        return ::testing::AssertionFailure() << "the printer stays not ready:\n" << tmux.screen();
    }

    // Alt-X with lines still to print: the question, Yes, and the end with 0.
    ::testing::AssertionResult ExitDroppingTheLines() {
        if (auto key = tmux.sendKeys("M-x"); !key) return key;
        if (auto asked = tmux.waitForText("still to print. Exit anyway?"); !asked) return asked;
        if (auto yes = tmux.sendKeys("y"); !yes) return yes;
        int status = -1;
        if (auto ended = tmux.waitForExit(&status); !ended) return ended;
        if (status != 0) return ::testing::AssertionFailure() << "exit status " << status;
        return ::testing::AssertionSuccess();
    }

    std::vector<std::string> Out() const { return CrLfLines(File("out")); }
    bool OutHolds(std::size_t lines, std::chrono::milliseconds deadline = 30s) const {
        return WaitUntil([&] { return Out().size() >= lines; }, deadline);
    }

    // Starts `cat` reading the FIFO into the file out, as a printer spooler coming up would.
    void StartFifoReader() {
        StartReader("exec cat '" + dir.file("lpt1") + "' >> '" + dir.file("out") + "'");
    }
    // Starts a reader of the test's own (sh -c script in the directory); it goes with the test.
    void StartReader(const std::string& script) {
        const std::string command = "cd '" + dir.path() + "' && " + script;
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        ASSERT_EQ(
            ::posix_spawn(&reader_, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    }
    int WaitForFifoReader() {
        int status = -1;
        ::waitpid(reader_, &status, 0);
        reader_ = -1;
        return status;
    }

private:
    pid_t reader_ = -1;
};

}  // namespace printer_e2e
