// Helpers of the end-to-end tests of the program: a start that records everything the program
// writes to the terminal (the start-up messages only flash past), a start over settings written
// beforehand, waits on conditions with a deadline, and a watch that counts how often a file is
// replaced.
#pragma once
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.h"
#include "tests/support/wait.h"

namespace shell_e2e {

using namespace std::chrono_literals;

// For the life of the object the programs started do not inherit a COMSPEC of the machine
// running the tests.
class WithoutComspec {
public:
    WithoutComspec() {
        if (const char* old = ::getenv("COMSPEC")) saved_ = old;
        ::unsetenv("COMSPEC");
    }
    ~WithoutComspec() {
        if (!saved_.empty()) ::setenv("COMSPEC", saved_.c_str(), 1);
    }
    WithoutComspec(const WithoutComspec&) = delete;
    WithoutComspec& operator=(const WithoutComspec&) = delete;

private:
    std::string saved_;
};

using testutil::WaitUntil;

inline std::size_t CountOf(std::string_view haystack, std::string_view needle) {
    std::size_t n = 0;
    for (auto at = haystack.find(needle); at != std::string_view::npos; at = haystack.find(needle, at + 1))
        ++n;
    return n;
}

// The lines of a CR LF text file; a last line without CR LF is kept too.
inline std::vector<std::string> CrLfLines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const auto end = bytes.find("\r\n");
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes);
            break;
        }
        lines.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 2);
    }
    return lines;
}

// True when every row is blank, apart from tmux's own note on a pane whose program ended.
inline bool ScreenIsClear(const std::string& screen) {
    std::size_t start = 0;
    while (start < screen.size()) {
        auto end = screen.find('\n', start);
        if (end == std::string::npos) end = screen.size();
        const std::string row = screen.substr(start, end - start);
        if (row.find_first_not_of(' ') != std::string::npos && row.rfind("Pane is dead", 0) != 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Waits for the About box that greets the operator and closes it with Enter.
inline ::testing::AssertionResult CloseAbout(e2e::TmuxSession& tmux,
                                             std::chrono::milliseconds deadline = 10s) {
    if (auto about = tmux.waitForText("Version 2", deadline); !about) return about;
    if (auto enter = tmux.sendKeys("Enter"); !enter) return enter;
    return tmux.waitForTextGone("Version 2");
}

// Alt+X, and the program ends with status 0.
inline ::testing::AssertionResult ExitWithZero(e2e::TmuxSession& tmux) {
    if (auto keys = tmux.sendKeys("M-x"); !keys) return keys;
    int status = -1;
    if (auto ended = tmux.waitForExit(&status); !ended) return ended;
    if (status != 0) return ::testing::AssertionFailure() << "exit status " << status;
    return ::testing::AssertionSuccess();
}

// Runs kesbo in a fresh directory with its printer on a file; everything the program writes to
// the terminal is recorded from its first byte (the program waits until the recording runs).
class KesboRun {
public:
    explicit KesboRun(std::map<std::string, std::string> env = {}) : env_(std::move(env)) {
        if (env_.count("KESBO_PRINTER") == 0) env_["KESBO_PRINTER"] = dir.file("lpt1.txt");
    }

    ::testing::AssertionResult Start() {
        const std::string gate = own_.file("go");
        if (::mkfifo(gate.c_str(), 0600) != 0) return ::testing::AssertionFailure() << "cannot make the gate";
        const std::string command = "read go < '" + gate + "'; exec '" KESBO_BINARY "'";
        if (auto started = tmux.start(command, dir.path(), env_); !started) return started;
        if (tmux.tmux({"pipe-pane", "-o", "cat >> '" + own_.file("output") + "'"}) != 0)
            return ::testing::AssertionFailure() << "cannot record the pane";
        return OpenGate(gate);
    }

    // Everything written to the terminal so far (UTF-8 and control sequences).
    std::string Output() const { return e2e::ReadFileBytes(own_.file("output")).value_or(""); }
    // The output once it holds `text`, or all of it at the deadline: the recording is a process
    // of its own, which may still be writing when the program has ended.
    std::string OutputWith(std::string_view text, std::chrono::milliseconds deadline = 10s) const {
        std::string output;
        testutil::WaitUntil(
            [&] {
                output = Output();
                return output.find(text) != std::string::npos;
            },
            deadline);
        return output;
    }
    std::optional<std::string> File(std::string_view name) const {
        return e2e::ReadFileBytes(dir.file(name));
    }

    // Starts and closes the About box that greets the operator.
    ::testing::AssertionResult StartPastAbout() {
        if (auto started = Start(); !started) return started;
        return CloseAbout(tmux);
    }

    e2e::TempDir dir;
    e2e::TmuxSession tmux;

private:
    ::testing::AssertionResult OpenGate(const std::string& gate) {
        switch (testutil::SendToGate(gate)) {
            case testutil::GateResult::Sent: return ::testing::AssertionSuccess();
            case testutil::GateResult::CannotOpen:
                return ::testing::AssertionFailure() << "cannot open the gate";
            case testutil::GateResult::NoReader: break;
        }
        return ::testing::AssertionFailure() << "the program did not reach its gate:\n" << tmux.screen();
    }

    std::map<std::string, std::string> env_;
    e2e::TempDir own_{"kesbo-e2e-run"};
};

// kesbo in a fresh directory with its settings written beforehand: printing on (line 5 "0"),
// the item files beside the settings ("C:"), 10 % above a break of 10, 0.5 per item, the
// password "secret" (taken in its stored form at the start), empty accounts; the printer is a
// file, and PRINTER.CFG holds `printerConfig`.
class PreparedRun {
public:
    explicit PreparedRun(const std::string& printerConfig = "0\r\n0\r\n") {
        e2e::WriteBytes(dir.file("KESBO.CFG"), "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n");
        e2e::WriteBytes(dir.file("PRINTER.CFG"), printerConfig);
        e2e::WriteBytes(dir.file("ACCOUNTS.KES"), "0\r\n0\r\n");
    }

    // `env` adds to the program's environment (a pinned clock's TZ, say).
    ::testing::AssertionResult StartPastAbout(std::map<std::string, std::string> env = {}) {
        env.emplace("KESBO_PRINTER", Printer());
        if (auto started = tmux.start("exec '" KESBO_BINARY "'", dir.path(), env); !started) return started;
        return CloseAbout(tmux);
    }

    // Opens a dialog with a key and waits for its title.
    void Open(const std::string& key, const std::string& title) {
        ASSERT_TRUE(tmux.sendKeys(key));
        ASSERT_TRUE(tmux.waitForText(title));
    }
    // Moves on to the next field of a dialog and types into it.
    void NextField(const std::string& text) {
        ASSERT_TRUE(tmux.sendKeys("Tab"));
        if (!text.empty()) {
            ASSERT_TRUE(tmux.sendText(text));
        }
    }
    void PressEnterUntilGone(const std::string& text) {
        ASSERT_TRUE(tmux.sendKeys("Enter"));
        ASSERT_TRUE(tmux.waitForTextGone(text));
    }

    std::string Printer() const { return dir.file("lpt1.txt"); }
    std::string File(const std::string& name) const {
        return e2e::ReadFileBytes(dir.file(name)).value_or("");
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }
    std::vector<std::string> Printed() const { return CrLfLines(File("lpt1.txt")); }
    bool PrintedAtLeast(std::size_t count) const {
        return WaitUntil([&] { return Printed().size() >= count; });
    }

    ::testing::AssertionResult Exit() { return ExitWithZero(tmux); }

    e2e::TempDir dir;
    e2e::TmuxSession tmux;
};

// Counts the times a file of a directory is put in place (created, written and closed, or
// renamed over the old one).
class ReplaceWatch {
public:
    ReplaceWatch(const std::string& directory, std::string name) : name_(std::move(name)) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, directory.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ReplaceWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    ReplaceWatch(const ReplaceWatch&) = delete;
    ReplaceWatch& operator=(const ReplaceWatch&) = delete;

    bool Ok() const { return fd_ >= 0; }
    // The replacements seen since the last call.
    int Count() {
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name_ == event->name) ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    std::string name_;
    int fd_ = -1;
    int count_ = 0;
};

}  // namespace shell_e2e
