/*
 * Keeps one process-wide record of how to give the terminal back and hooks it to signals, exit()
 * and fatal errors. The constructor saves the terminal modes and old handlers, and the destructor
 * puts the handlers back. Signals take a narrow path that writes prepared bytes and resets the
 * modes; the exit hooks call the full leave function. Both act only while held is set, so the
 * terminal is not restored twice.
 */
#include "platform/tv/terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/os/fatal.h"

namespace tv {
namespace {

constexpr std::array<int, 9> kEndingSignals{SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGSEGV,
                                            SIGABRT, SIGBUS, SIGFPE, SIGILL};

// Everything a signal handler may touch is plain data set up before the handlers go in.
struct GuardState {
    volatile std::sig_atomic_t installed = 0;
    // installed spans the guard's lifetime, while held follows who has the terminal: during a
    // child program installed is 1 and held is 0.
    volatile std::sig_atomic_t held = 0;
    int inFd = -1;
    int outFd = -1;
    int wakeFd = -1;
    bool haveModes = false;
    termios modes{};
    char restore[512] = {};
    std::size_t restoreLen = 0;
    struct sigaction previous[kEndingSignals.size()] = {};
    struct sigaction previousWinch = {};
    std::function<void()> leave;
};

// Global because a signal handler receives only the signal number and has no object to work on.
GuardState g;

// Async-signal-safe: write(), tcsetattr() and plain stores only.
void restoreFromSignal() {
    if (!g.held) return;
    // Cleared first, so a second signal arriving during the restore does not start it again.
    g.held = 0;
    WriteAllBytes(g.outFd, g.restore, g.restoreLen);
    if (g.haveModes) ::tcsetattr(g.inFd, TCSAFLUSH, &g.modes);
}

void onWinch(int) {
    // The handler can interrupt code that is about to read errno, so its own write must not alter
    // it.
    int saved = errno;
    if (g.wakeFd >= 0) {
        char c = 1;
        ssize_t ignored = ::write(g.wakeFd, &c, 1);  // a full pipe already says "resized"
        (void)ignored;
    }
    errno = saved;
}

// Restoring the default action and raising the signal again lets the process end by that same
// signal, so its parent sees the real cause.
void onEndingSignal(int sig) {
    if (!g.held && (sig == SIGINT || sig == SIGQUIT)) return;  // the child program's Ctrl-C
    restoreFromSignal();
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

// exit() from anywhere, and fatal errors: the full restore.
void leaveOnExit() {
    if (g.installed && g.held && g.leave) g.leave();
}

// atexit has no way to unregister, so the hooks are added once and serve later guards too;
// leaveOnExit does nothing when no guard is installed.
void registerExitHooksOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    std::atexit(leaveOnExit);
    os::AddFatalCleanup(leaveOnExit);
}

}  // namespace

void WriteAllBytes(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        // A short write continues with the rest; any other failure drops what is left without
        // telling the caller.
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

TTerminalGuard::TTerminalGuard(int inFd, int outFd, int wakeFd, std::function<void()> leave) {
    g.inFd = inFd;
    g.outFd = outFd;
    g.wakeFd = wakeFd;
    g.leave = std::move(leave);
    // Must run before curses changes the modes, since these are the ones a signal puts back.
    g.haveModes = ::tcgetattr(inFd, &g.modes) == 0;
    g.restoreLen = 0;
    registerExitHooksOnce();

    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = onWinch;
    ::sigaction(SIGWINCH, &sa, &g.previousWinch);

    sa.sa_flags = 0;
    sa.sa_handler = onEndingSignal;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
        ::sigaction(kEndingSignals[i], nullptr, &g.previous[i]);
        // A signal the program was started to ignore (nohup) stays ignored.
        if (g.previous[i].sa_handler == SIG_IGN) continue;
        ::sigaction(kEndingSignals[i], &sa, nullptr);
    }
    g.held = 1;
    g.installed = 1;
}

TTerminalGuard::~TTerminalGuard() {
    g.held = 0;
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i)
        ::sigaction(kEndingSignals[i], &g.previous[i], nullptr);
    ::sigaction(SIGWINCH, &g.previousWinch, nullptr);
    g.installed = 0;
    g.wakeFd = -1;
    g.leave = nullptr;
}

bool TTerminalGuard::inUse() { return g.installed != 0; }

void TTerminalGuard::setRestoreBytes(const std::string& bytes) {
    std::size_t n = bytes.size() < sizeof g.restore ? bytes.size() : sizeof g.restore;
    // The old value is put back afterwards, so setting the bytes while the terminal is not held
    // leaves it so. Bytes beyond the 512 of the buffer are dropped.
    std::sig_atomic_t wasHeld = g.held;
    g.held = 0;  // no handler reads a half-written copy
    std::memcpy(g.restore, bytes.data(), n);
    g.restoreLen = n;
    g.held = wasHeld;
}

void TTerminalGuard::setHeld(bool held) { g.held = held ? 1 : 0; }

}  // namespace tv
