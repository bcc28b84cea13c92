// wiper (WIPER.EXE): archives an event's record files and resets the accounts. Run in the
// installation directory; it reads no command line.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "companions/wiper.h"
#include "platform/os/clock.h"
#include "platform/os/console.h"
#include "platform/os/program.h"

namespace {

// The keyboard's settings at start. The password is read with echo switched off; an operator
// who gives up with Ctrl+C at that prompt must get a shell that shows what is typed again.
termios savedTerminal{};
bool haveSavedTerminal = false;

void RestoreTerminalAndEnd(int signalNumber) {
    if (haveSavedTerminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    static const char kNewLine[] = "\r\n";
    [[maybe_unused]] const ssize_t ignored = ::write(STDOUT_FILENO, kNewLine, sizeof kNewLine - 1);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);
}

void GuardTerminal() {
    os::ForbidCoreDumps();  // the password is typed next: no core file may keep it
    haveSavedTerminal = ::tcgetattr(STDIN_FILENO, &savedTerminal) == 0;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(signalNumber, RestoreTerminalAndEnd);
}

}  // namespace

int main() {
    GuardTerminal();
    const int code = companions::RunWiper(os::Now());
    os::console::Flush();
    return code;
}
