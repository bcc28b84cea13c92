// Gives the terminal back on every way out of the program: exit(), a fatal error and the
// signals that end it. Used by TTerminalScreen; one terminal is held at a time.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

namespace tv {

class TTerminalGuard {
public:
    // Installs the handlers. `wakeFd` is written one byte on each SIGWINCH (-1: none). `leave`
    // is the full restore (ncurses may be used) for exit() and fatal errors; a signal handler
    // instead writes the bytes of setRestoreBytes and puts the saved terminal modes back.
    TTerminalGuard(int inFd, int outFd, int wakeFd, std::function<void()> leave);
    ~TTerminalGuard();  // the previous handlers back
    TTerminalGuard(const TTerminalGuard&) = delete;
    TTerminalGuard& operator=(const TTerminalGuard&) = delete;

    // Whether a guard exists already (there is only one terminal to hold).
    static bool inUse();

    // What a signal handler writes to give the terminal back (mouse off, normal screen ...).
    void setRestoreBytes(const std::string& bytes);
    // While the program holds the terminal (false while a child program runs, and after the
    // normal restore): only then does a signal restore it. While it is not held, Ctrl-C and
    // Ctrl-\ belong to the child program and do not end this one.
    void setHeld(bool held);
};

// Writes all n bytes to fd, again after an interrupted write; stops at an error. Uses write()
// only, so a signal handler may call it.
void WriteAllBytes(int fd, const char* p, std::size_t n);

}  // namespace tv
