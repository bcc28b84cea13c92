// A second process for tests of files shared between tills: it runs a task of the test's
// (holding a lock, registering items...) and reports back through a pipe, so the test sees a
// real other process on the same files, and can kill it at any moment.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/os/tests/report_lines.h"

namespace testutil {

class OtherProcess {
public:
    // Runs task(report) in a child; `report` sends a line back to the test. The child ends when
    // the task returns, with exit status 0.
    explicit OtherProcess(const std::function<void(const std::function<void(const std::string&)>&)>& task) {
        int fds[2];
        if (::pipe(fds) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int out = fds[1];
            task([out](const std::string& line) {
                const std::string text = line + "\n";
                if (::write(out, text.data(), text.size()) < 0) ::_exit(3);
            });
            ::_exit(0);
        }
        ::close(fds[1]);
        from_ = fds[0];
    }
    ~OtherProcess() {
        Kill();
        if (from_ >= 0) ::close(from_);
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // The next line the child reported; "" when it ended first or the deadline passed.
    std::string NextLine(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            if (auto line = TakeLine(pending_)) return *line;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {};
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
            char buffer[512];
            const ssize_t got = ::read(from_, buffer, sizeof buffer);
            if (got <= 0) return {};
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // Waits for the child to end by itself; its exit status, or 128 + signal.
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // SIGKILL, as when the till's machine loses power or the program is killed.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        Wait();
    }

private:
    pid_t pid_ = -1;
    int from_ = -1;
    std::string pending_;
};

// Sleeps in the child until it is killed: a till that holds something and never lets go.
inline void StayUntilKilled() {
    for (;;) ::pause();
}

}  // namespace testutil
