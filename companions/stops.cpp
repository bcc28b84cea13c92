// Stops on POSIX: the signals SIGINT, SIGTERM, SIGHUP and SIGQUIT. They wait while blocked; the
// guard's handler restores the terminal's settings and raises the signal again to end as it would.
#include "companions/stops.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace companions {
namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

termios savedTerminal{};
bool haveSavedTerminal = false;
sigset_t beforeHold;

void RestoreTerminalAndEnd(int signalNumber) {
    if (haveSavedTerminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    static const char kNewLine[] = "\r\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, kNewLine, sizeof kNewLine - 1);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

}  // namespace

void GuardConsoleAtStops() {
    haveSavedTerminal = ::tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    for (int signalNumber : kStops) ::signal(signalNumber, RestoreTerminalAndEnd);
}

void HoldStops() {
    sigset_t stops;
    sigemptyset(&stops);
    for (int signalNumber : kStops) sigaddset(&stops, signalNumber);
    ::sigprocmask(SIG_BLOCK, &stops, &beforeHold);
}

void ReleaseStops() { ::sigprocmask(SIG_SETMASK, &beforeHold, nullptr); }

}  // namespace companions
