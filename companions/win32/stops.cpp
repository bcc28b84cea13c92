// Stops on Windows: the console's control events. The system calls the handler on a thread of
// its own. Ctrl+C and Ctrl+Break are noted while held and taken at the release; closing the
// window, logging off or shutting down cannot be refused, so the handler waits for the release
// before it lets the system end the program (which the system does after a few seconds anyway).
#include <windows.h>

#include <atomic>

#include "companions/stops.h"

namespace companions {
namespace {

DWORD savedInputMode = 0;
std::atomic<bool> guarded{false};
std::atomic<bool> holding{false};
std::atomic<bool> stopWaiting{false};
HANDLE released = nullptr;  // set while no hold is on

void RestoreConsole() {
    if (!guarded) return;
    ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), savedInputMode);
    static const char kNewLine[] = "\r\n";
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), kNewLine, sizeof kNewLine - 1, &written, nullptr);
}

BOOL WINAPI OnStop(DWORD event) {
    if (holding) {
        if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
            stopWaiting = true;
            return TRUE;
        }
        ::WaitForSingleObject(released, INFINITE);
    }
    RestoreConsole();
    return FALSE;  // the system's own handling ends the program
}

void InstallOnce() {
    static const bool installed = [] {
        released = ::CreateEventW(nullptr, TRUE, TRUE, nullptr);
        return ::SetConsoleCtrlHandler(OnStop, TRUE) != 0;
    }();
    (void)installed;
}

}  // namespace

void GuardConsoleAtStops() {
    guarded = ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &savedInputMode) != 0;
    InstallOnce();
}

void HoldStops() {
    InstallOnce();
    ::ResetEvent(released);
    holding = true;
}

void ReleaseStops() {
    holding = false;
    ::SetEvent(released);
    if (stopWaiting.exchange(false)) {
        RestoreConsole();
        ::ExitProcess(STATUS_CONTROL_C_EXIT);  // as the system ends a program at Ctrl+C
    }
}

}  // namespace companions
