/*
 * Drives a program in a detached tmux pane by running one short-lived tmux client per action and
 * reading back what it prints. start() brings up the server with the pane's shell held at a gate,
 * and openGate() then lets the command run. Keys, text, scans and clicks pass through send(),
 * which spaces them out, while screen reads and waits go straight to tmux(). The calls share the
 * socket name, which ties them to one server, and the status file, through which the pane's shell
 * hands the exit status to waitForExit(). start() has to succeed before the other pane calls can
 * be of use.
 */
#include "tests/support/tmux_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "tests/support/wait.h"

namespace e2e {
namespace {

// How often a wait looks at the screen again.
constexpr auto kPollInterval = 20ms;

// The process id keeps parallel test processes apart, the counter separates sessions within one
// process, and the random part covers a process id that is used again.
std::string uniqueSocketName() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    char name[64];
    std::snprintf(name, sizeof name, "kesbo-e2e-%d-%d-%08x", static_cast<int>(::getpid()), counter++,
                  static_cast<unsigned>(rd()));
    return name;
}

std::string hexOf(unsigned char c) {
    // Room for two digits and the terminating zero. The unsigned parameter matters: byte 0xC2
    // gives "c2", where a negative char would be widened and print as more than two digits.
    char text[4];
    std::snprintf(text, sizeof text, "%02x", c);
    return text;
}

// Splits at runs of whitespace, so "Escape  M-x" gives two words and a blank string gives an empty
// list.
std::vector<std::string> splitWords(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

}  // namespace

// Only standard output is collected; standard error stays the test's own. A result of -1 comes
// from an empty argv or a failed pipe, fork or wait, while a failed exec shows as the child's exit
// status 127.
int RunProgram(const std::vector<std::string>& argv, std::string* out) {
    if (argv.empty()) return -1;
    int pipeFds[2];
    // Close-on-exec drops both original descriptors in the child, but the copy dup2 makes on
    // descriptor 1 survives. The end of the output is thus seen once the program and whatever
    // inherited its output have closed it.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return -1;
    }
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        // With an empty standard input, a program that reads gets end of file at once instead of
        // taking the test's input or waiting for it.
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        // A test run from inside tmux must not look like a nested client.
        ::unsetenv("TMUX");
        // The pointers borrow the strings of argv, which outlive the exec, and the null entry ends
        // the list as execvp requires.
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // The output is drained before the wait. In the other order, a program that fills the pipe
    // would block in its write while this process waits for it to end.
    std::string collected;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        collected.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    // The wait also reaps the child, so no zombie is left; an interrupting signal just repeats it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out != nullptr) *out = std::move(collected);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // The shell's convention: a program killed by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Picks the name and starts nothing; the server comes up in start().
TmuxSession::TmuxSession() : socket_(uniqueSocketName()) {}

// The pipe must be closed before the wait: the watchdog sits in a read that ends when the pipe
// closes, so waiting first would hang. Its own kill-server also covers a start() that failed after
// the server came up, when started_ is still false.
TmuxSession::~TmuxSession() {
    if (started_) tmux({"kill-server"});
    if (watchdogPipe_ >= 0) ::close(watchdogPipe_);
    if (watchdog_ > 0) {
        int status = 0;
        while (::waitpid(watchdog_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

int TmuxSession::tmux(const std::vector<std::string>& args, std::string* out) {
    // -L selects this session's own server, -f /dev/null keeps the user's configuration out, and
    // -u makes tmux treat the output as UTF-8.
    std::vector<std::string> argv{"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, out);
}

::testing::AssertionResult TmuxSession::start(const std::string& command, const std::string& workDir,
                                              const std::map<std::string, std::string>& env, int width,
                                              int height) {
    if (started_) return ::testing::AssertionFailure() << "tmux session started twice";
    if (own_.path().empty()) return ::testing::AssertionFailure() << "no temporary directory for the harness";
    statusFile_ = own_.file("status");
    // One client runs the whole chain, with each ";" argument separating two tmux commands. The
    // options come before new-session so that the pane is created under them, and exit-empty off
    // keeps the server alive while it has no session yet. With the status line off, all the rows
    // asked for belong to the pane.
    std::vector<std::string> args{
        "start-server", ";", "set-option", "-g", "default-terminal", "tmux-256color", ";", "set-option", "-g",
        "status", "off", ";", "set-option", "-g", "exit-empty", "off", ";", "set-option", "-gw",
        "remain-on-exit", "on", ";", "new-session", "-d", "-s", target_, "-x", std::to_string(width), "-y",
        std::to_string(height), "-c", workDir, "--",
        // The pane's terminal type and locale are pinned; the test's own do not leak in.
        "env", "-u", "LC_ALL", "-u", "LC_CTYPE", "-u", "TMUX", "TERM=tmux-256color", "LANG=C.UTF-8"};
    // These follow the pinned assignments, and env lets the later one win, so a test can still
    // override TERM or LANG on purpose.
    for (const auto& [name, value] : env) args.push_back(name + "=" + value);
    // A shell of the harness runs the command (in a shell of its own, which starts a single
    // program directly) and keeps its exit status in a file: tmux's own record of it can be
    // lost when the program ends at the moment the pane closes. Then it stays, so the screen
    // stays as the program left it (a dead pane gets a line of tmux's own). It waits at a gate
    // until the session stands, so nothing the program writes comes before the pane is ready.
    std::string gate = own_.file("gate");
    // The FIFO must exist before the pane's shell starts, since the shell opens it by path as its
    // first step.
    if (::mkfifo(gate.c_str(), 0600) != 0)
        return ::testing::AssertionFailure() << "cannot make the start gate";
    // In the script "sh" is $0, the command $1, the status file $2 and the gate $3. Passed as
    // arguments, they need no quoting of their own. The status is written to a ".part" file and
    // renamed, so waitForExit() cannot read a half-written one.
    args.insert(args.end(),
                {"/bin/sh", "-c",
                 "read go < \"$3\"; /bin/sh -c \"$1\"; echo $? > \"$2.part\"; mv \"$2.part\" \"$2\"; "
                 "exec sleep 2147483647",
                 "sh", command, statusFile_, gate});
    // Started before the server, so that a test dying during the launch is covered too.
    startWatchdog();
    std::string out;
    int rc = tmux(args, &out);
    if (rc != 0)
        return ::testing::AssertionFailure() << "tmux would not start (status " << rc << "): " << out;
    // Set before the gate is opened: if that fails, the server is already running and the
    // destructor has to end it.
    started_ = true;
    return openGate(gate);
}

// A test that dies (a crash, a time limit) runs no destructor. A small process of its own
// session waits on a pipe that only the test holds; when the pipe closes, however the test
// ended, it ends the tmux server and the program in it.
void TmuxSession::startWatchdog() {
    // Close-on-exec is essential here. Without it the watchdog, or a program started later, would
    // hold a copy of the write end, and the pipe would stay open after the test's death.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::dup2(fds[0], 0);  // the only descriptor kept across exec
        // By then the server is often gone already, and tmux's complaint about that should not
        // land in the test's output.
        int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execl("/bin/sh", "sh", "-c", "read x; exec tmux -L \"$0\" kill-server", socket_.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    // A missing watchdog does not fail the test. Both fields stay -1, and the destructor skips
    // them.
    if (pid < 0) {
        ::close(fds[1]);
        return;
    }
    watchdog_ = pid;
    // Nothing is written to this end; closing it is the whole signal.
    watchdogPipe_ = fds[1];
}

// Lets the waiting shell go on. Its end of the pipe may not be open yet: a write end opened
// without waiting fails until a reader is there.
::testing::AssertionResult TmuxSession::openGate(const std::string& gate) {
    switch (testutil::SendToGate(gate)) {
        case testutil::GateResult::Sent: return ::testing::AssertionSuccess();
        case testutil::GateResult::CannotOpen:
            return ::testing::AssertionFailure() << "cannot open the start gate";
        case testutil::GateResult::NoReader: break;
    }
    return ::testing::AssertionFailure() << "the pane's shell did not start; the screen:\n" << screen();
}

int TmuxSession::send(const std::vector<std::string>& args) {
    // The gap runs from the end of the previous call: if that returned at 1000 ms and the next
    // comes at 1020, it sleeps until 1060. Calls made directly through tmux() are not paced.
    std::this_thread::sleep_until(lastSend_ + kPersonGap);
    const int rc = tmux(args);
    lastSend_ = std::chrono::steady_clock::now();
    return rc;
}

::testing::AssertionResult TmuxSession::sendKeys(const std::vector<std::string>& keys) {
    // tmux types a word it does not know as a key name letter by letter, so a misspelt name
    // arrives as text and is not reported as an error.
    std::vector<std::string> args{"send-keys", "-t", target_};
    args.insert(args.end(), keys.begin(), keys.end());
    if (int rc = send(args); rc != 0)
        return ::testing::AssertionFailure() << "send-keys failed, status " << rc;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TmuxSession::sendKeys(std::string_view keys) { return sendKeys(splitWords(keys)); }

::testing::AssertionResult TmuxSession::sendText(std::string_view literal) {
    // "--": a text that begins with "-" ("-50") is text, not an option.
    if (int rc = send({"send-keys", "-t", target_, "-l", "--", std::string(literal)}); rc != 0)
        return ::testing::AssertionFailure() << "send-keys -l failed, status " << rc;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TmuxSession::sendScan(std::string_view digits) {
    // "501" goes out as 35 30 31 0d in a single send-keys call, which is what makes it a burst.
    std::vector<std::string> args{"send-keys", "-t", target_, "-H"};
    for (char c : digits) args.push_back(hexOf(static_cast<unsigned char>(c)));
    args.push_back(hexOf('\r'));
    if (int rc = send(args); rc != 0)
        return ::testing::AssertionFailure() << "send-keys -H failed, status " << rc;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TmuxSession::sendHex(std::string_view bytes) {
    std::vector<std::string> args{"send-keys", "-t", target_, "-H"};
    for (char c : bytes) args.push_back(hexOf(static_cast<unsigned char>(c)));
    if (int rc = send(args); rc != 0)
        return ::testing::AssertionFailure() << "send-keys -H failed, status " << rc;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TmuxSession::click(int x, int y) {
    // SGR mouse reports count cells from 1: x 4, y 2 becomes "5;3", sent once ending in M for the
    // press and once in m for the release.
    std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    return sendHex("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
}

std::string TmuxSession::screen() {
    std::string out;
    tmux({"capture-pane", "-p", "-t", target_}, &out);
    return out;
}

// Finds the first match from the top. With the rows "ab" and "£5 OK", "OK" gives y 1 and x 3: four
// bytes precede it in its row, and one of them is the second byte of "£".
bool TmuxSession::locate(std::string_view text, int* x, int* y) {
    std::string s = screen();
    std::size_t at = s.find(text);
    if (at == std::string::npos) return false;
    std::size_t lineStart = s.rfind('\n', at);
    // No line break before the match means it is in the top row, which starts at offset 0.
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    int row = 0;
    for (std::size_t i = 0; i < lineStart; ++i) row += s[i] == '\n';
    int column = 0;  // characters, not bytes: UTF-8 continuation bytes take no cell
    for (std::size_t i = lineStart; i < at; ++i) column += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    if (x != nullptr) *x = column;
    if (y != nullptr) *y = row;
    return true;
}

::testing::AssertionResult TmuxSession::clickOn(std::string_view text, int dx) {
    // Looks once, without waiting, so a text still being drawn should be awaited with
    // waitForText() first.
    int x = 0, y = 0;
    if (!locate(text, &x, &y))
        return ::testing::AssertionFailure() << "\"" << text << "\" is not on the screen:\n" << screen();
    return click(x + dx, y);
}

std::string TmuxSession::screenWithAttributes() {
    std::string out;
    tmux({"capture-pane", "-p", "-e", "-t", target_}, &out);
    return out;
}

std::string TmuxSession::paneFormat(const std::string& format) {
    std::string out;
    tmux({"display-message", "-p", "-t", target_, format}, &out);
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

::testing::AssertionResult TmuxSession::waitForFormat(const std::string& format, std::string_view expected,
                                                      std::chrono::milliseconds deadline) {
    // Keeps the last value polled, so the failure message can show what the format gave instead.
    std::string got;
    if (testutil::WaitUntil([&] { return (got = paneFormat(format)) == expected; }, deadline, kPollInterval))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << format << " gave \"" << got << "\", not \"" << expected
                                         << "\", within " << deadline.count() << " ms; the screen:\n"
                                         << screen();
}

::testing::AssertionResult TmuxSession::waitForText(std::string_view text,
                                                    std::chrono::milliseconds deadline) {
    // Holds the very capture the last poll judged, so the message cannot show a later screen on
    // which the text has since appeared.
    std::string s;
    if (testutil::WaitUntil([&] { return (s = screen()).find(text) != std::string::npos; }, deadline,
                            kPollInterval))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << text << "\" did not appear within " << deadline.count() << " ms; the screen:\n"
           << s;
}

::testing::AssertionResult TmuxSession::waitForTextGone(std::string_view text,
                                                        std::chrono::milliseconds deadline) {
    // A text that has not appeared yet counts as gone at the first poll, so wait for it to appear
    // before waiting for it to go.
    std::string s;
    if (testutil::WaitUntil([&] { return (s = screen()).find(text) == std::string::npos; }, deadline,
                            kPollInterval))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "\"" << text << "\" still there after " << deadline.count() << " ms; the screen:\n"
           << s;
}

::testing::AssertionResult TmuxSession::waitForExit(int* status, std::chrono::milliseconds deadline) {
    // The file is absent until the shell renames it into place, and an unreadable or empty file
    // just means another poll.
    std::optional<std::string> text;
    if (testutil::WaitUntil([&] { return (text = ReadFileBytes(statusFile_)) && !text->empty(); }, deadline,
                            kPollInterval)) {
        // atoi stops at the line break echo adds, so "3\n" gives 3.
        if (status != nullptr) *status = std::atoi(text->c_str());
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the program did not end within " << deadline.count() << " ms; the screen:\n"
           << screen();
}

int TmuxSession::pid() {
    std::string out;
    if (tmux({"display-message", "-p", "-t", target_, "#{pane_dead} #{pane_pid}"}, &out) != 0) return -1;
    std::istringstream in(out);
    // Empty output leaves these starting values, which read as a dead pane.
    int dead = 1, shell = -1;
    in >> dead >> shell;
    if (dead || shell <= 0) return -1;
    // The program is the child of the harness's shell.
    std::string path = "/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children";
    std::optional<std::string> children = ReadFileBytes(path);
    if (!children) return -1;
    std::istringstream list(*children);
    // Once the command has ended, the shell turns into sleep under the same process id and has no
    // child. The list is then empty and -1 stands.
    int child = -1;
    list >> child;
    return child;
}

::testing::AssertionResult TmuxSession::resize(int width, int height) {
    // Goes to tmux unpaced and does not wait for the program to redraw; follow it with a wait on
    // the new screen.
    if (int rc =
            tmux({"resize-window", "-t", target_, "-x", std::to_string(width), "-y", std::to_string(height)});
        rc != 0)
        return ::testing::AssertionFailure() << "resize-window failed, status " << rc;
    return ::testing::AssertionSuccess();
}

std::string TerminalModes(TmuxSession& tmux) {
    std::string modes;
    // stty opens the pane's terminal by its device path from outside, so the modes are read while
    // the program runs and nothing is typed into it.
    RunProgram({"stty", "-a", "-F", tmux.paneFormat("#{pane_tty}")}, &modes);
    return " " + modes + " ";
}

}  // namespace e2e
