// A program of the framework run on a pseudo-terminal, for the benchmarks that need a real
// terminal on the other side: the benchmark is the terminal, reading what the program writes
// and typing into it.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace tvbench {

using Clock = std::chrono::steady_clock;

class PtyProgram {
public:
    // Starts the program at 80 x 25 with TERM=tmux-256color (an entry every Debian system has).
    bool start(const std::string& path, int cols = 80, int rows = 25) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            ::setenv("TERM", "tmux-256color", 1);
            ::setenv("LANG", "C.UTF-8", 1);
            ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        return true;
    }
    ~PtyProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (master_ >= 0) ::close(master_);
    }
    int pid() const { return pid_; }

    // Reads what the program writes until `marker` has come (true) or the time is up.
    bool readUntil(std::string_view marker, std::chrono::milliseconds limit) {
        auto end = Clock::now() + limit;
        std::string seen;
        while (Clock::now() < end) {
            std::string chunk =
                readFor(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()));
            seen += chunk;
            if (seen.find(marker) != std::string::npos) return true;
        }
        return false;
    }
    // Reads until nothing more comes for `quiet`; returns what came.
    std::string readUntilQuiet(std::chrono::milliseconds quiet) {
        std::string all;
        for (;;) {
            std::string chunk = readFor(quiet);
            if (chunk.empty()) return all;
            all += chunk;
        }
    }
    // One read, waiting up to `limit` for something to come; empty when nothing did.
    std::string readFor(std::chrono::milliseconds limit) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) <= 0) return {};
        char buf[8192];
        ssize_t n = ::read(master_, buf, sizeof buf);
        return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
    }
    bool type(std::string_view bytes) {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // CPU time the program has used so far, in nanoseconds (the scheduler's own count).
    long long cpuNanoseconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
        long long ns = -1;
        in >> ns;
        return ns;
    }

private:
    int master_ = -1;
    pid_t pid_ = -1;
};

}  // namespace tvbench
