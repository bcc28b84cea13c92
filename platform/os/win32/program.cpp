// Child programs on Windows: CreateProcessW, waiting for the child to end. While it runs the
// child owns Ctrl+C; this program ignores it until the child is done, as cmd.exe does.
#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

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

// The settings that hold secrets stay out of a child's environment. Windows names variables
// without regard to case.
constexpr std::string_view kSecretVariables[] = {"KESBO_DEFAULT_PASSWORD"};

bool NamedVariable(std::string_view entry, std::string_view name) {
    if (entry.size() <= name.size() || entry[name.size()] != '=') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = entry[i] >= 'a' && entry[i] <= 'z' ? static_cast<char>(entry[i] - 32) : entry[i];
        if (c != name[i]) return false;
    }
    return true;
}

// ChildEnvironment() as the block CreateProcessW takes: "NAME=value" texts, each ended by a
// zero, and one more zero at the end. The order stays the one Windows keeps (sorted by name).
std::wstring EnvironmentBlock() {
    std::wstring block;
    for (const auto& entry : ChildEnvironment()) {
        block += win32::Wide(entry);
        block += L'\0';
    }
    if (block.empty()) block += L'\0';
    block += L'\0';
    return block;
}

// Starts the command line (the program named by `application`, or searched for along PATH when
// it is null) and waits for it.
int StartAndWait(const wchar_t* application, std::wstring commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    std::wstring environment = EnvironmentBlock();
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    const BOOL started =
        ::CreateProcessW(application, commandLine.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                         environment.data(), nullptr, &startup, &process);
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

std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> entries;
    wchar_t* strings = ::GetEnvironmentStringsW();
    if (!strings) return entries;
    for (const wchar_t* entry = strings; *entry; entry += std::wcslen(entry) + 1) {
        const std::string text = win32::Narrow(entry);
        bool secret = false;
        for (std::string_view name : kSecretVariables) secret = secret || NamedVariable(text, name);
        if (!secret) entries.push_back(text);
    }
    ::FreeEnvironmentStringsW(strings);
    return entries;
}

// Windows writes no core file. Its crash report, which offers the memory of a crashed program
// to send away, gets no dialog for this program and its children.
void ForbidCoreDumps() { ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX); }

int RunProgram(std::string_view hostPath, std::string_view tail) {
    const std::string program(hostPath);
    if (program.empty()) return 2;
    const DWORD attributes = ::GetFileAttributesW(win32::Wide(program).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? MissingNumber(program)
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
