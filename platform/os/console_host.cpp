// The plain console's host part on POSIX: the terminal's size by TIOCGWINSZ, stdout, termios
// raw mode (given back even when a signal ends the program in the middle of a read), poll and
// read on stdin.
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>

#include "platform/os/console_host.h"

namespace os::console::host {
namespace {

// The terminal's own modes while a read has it in raw mode, for a signal that ends the program
// in the middle of the read (Ctrl+C at a prompt): the shell must get its echo back.
termios rawSaved{};
volatile std::sig_atomic_t rawActive = 0;

void RestoreAndReraise(int signal) {
    if (rawActive) ::tcsetattr(STDIN_FILENO, TCSANOW, &rawSaved);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void CatchEndingSignals() {
    static const bool installed = [] {
        for (const int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            // A signal the program was started to ignore stays ignored.
            if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
                std::signal(signal, RestoreAndReraise);
            }
        }
        return true;
    }();
    (void)installed;
}

}  // namespace

int TerminalSize(bool wantColumns) {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0) return wantColumns ? size.ws_col : size.ws_row;
    return 0;
}

// Terminal writes are cheap, and stdout has its own buffer: nothing is held back.
void Hold(bool) {}

// A terminal wraps at the character after the last column; a file or a pipe never wraps.
bool WrapsByItself() { return true; }

void WriteOut(std::string_view utf8) { std::fwrite(utf8.data(), 1, utf8.size(), stdout); }

void FlushOut() { std::fflush(stdout); }

void SleepMilliseconds(int milliseconds) {
    if (milliseconds <= 0) return;
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    while (::nanosleep(&left, &left) != 0) {
    }
}

bool BeginRawInput() {
    termios saved{};
    if (::tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios raw = saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    rawSaved = saved;
    CatchEndingSignals();
    rawActive = 1;
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) return true;
    rawActive = 0;
    return false;
}

void EndRawInput() {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &rawSaved);
    rawActive = 0;
}

int ReadByte(int timeoutMs) {
    if (timeoutMs >= 0) {
        pollfd in{STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, timeoutMs) <= 0) return -2;
    }
    unsigned char b = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, &b, 1);
        if (got == 1) return b;
        if (got < 0 && errno == EINTR) continue;
        return -1;
    }
}

}  // namespace os::console::host
