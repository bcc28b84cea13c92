// Child programs on Windows: CreateProcessW, waiting for the child to end. While it runs the
// child owns Ctrl+C; this program ignores it until the child is done, as cmd.exe does.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "platform/os/program.h"
#include "platform/os/win32/host.h"

namespace os {
namespace {

// DOS tells a missing file (2) from a missing directory on the way to it (3).
int MissingNumber(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) return 2;
    const DWORD attributes = ::GetFileAttributesW(win32::Wide(path.substr(0, slash)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 2 : 3;
}

// The program's name as the first word of its command line, in backslashes: cmd.exe, like many
// programs, reads a "/" in its own command line as the start of a switch.
std::wstring Quoted(const std::string& program) {
    std::wstring name = win32::Wide(program);
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    return L"\"" + name + L"\"";
}

// Starts the command line (the program named by `application`, or searched for along PATH when
// it is null) and waits for it.
int StartAndWait(const wchar_t* application, std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    const BOOL started = ::CreateProcessW(application, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                          nullptr, &startup, &process);
    const DWORD error = ::GetLastError();
    if (started) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    }
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    return started ? 0 : win32::DosErrorFromWin32(error);
}

}  // namespace

int RunProgram(std::string_view hostPath, std::string_view tail) {
    const std::string program(hostPath);
    if (program.empty()) return 2;
    const DWORD attributes = ::GetFileAttributesW(win32::Wide(program).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? MissingNumber(program)
                                                                               : win32::DosErrorFromWin32(error);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return 5;
    std::wstring commandLine = Quoted(program);
    // The tail goes as DOS passed it: one line, split by the child itself.
    const auto first = tail.find_first_not_of(" \t");
    if (first != std::string_view::npos) commandLine += L" " + win32::Wide(tail.substr(first));
    const int result = StartAndWait(win32::Wide(program).c_str(), commandLine);
    return result == 2 ? MissingNumber(program) : result;
}

std::string CommandInterpreter() {
    const char* value = std::getenv("COMSPEC");
    return value && *value ? value : "cmd.exe";
}

int RunCommandInterpreter() {
    const std::string shell = CommandInterpreter();
    return StartAndWait(nullptr, Quoted(shell));
}

}  // namespace os
