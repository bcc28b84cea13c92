// Waiting in tests: a test never sleeps for a fixed time, it polls a condition until it holds
// or a deadline passes.
#pragma once
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace testutil {

// Tries `condition` every `interval` until it holds (true) or `deadline` has passed (false);
// it is tried once more when the deadline is reached.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(10),
                      std::chrono::milliseconds interval = std::chrono::milliseconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(interval);
    }
}

enum class GateResult { Sent, NoReader, CannotOpen };

// A start gate is a FIFO that a waiting program reads one line from. Its read end may not be
// open yet, and a write end opened without waiting fails until it is: tries every 5 ms until
// the line is sent, the deadline passes (NoReader), or the gate cannot be opened at all.
inline GateResult SendToGate(const std::string& gate,
                             std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    GateResult result = GateResult::NoReader;
    WaitUntil(
        [&] {
            const int fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                if (errno == ENXIO) return false;
                result = GateResult::CannotOpen;
                return true;
            }
            const bool sent = ::write(fd, "\n", 1) == 1;
            ::close(fd);
            if (sent) result = GateResult::Sent;
            return sent;
        },
        deadline, std::chrono::milliseconds(5));
    return result;
}

}  // namespace testutil
