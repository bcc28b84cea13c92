// DOS paths on Windows: the drive letters are real and names already match regardless of
// letter case, so a DOS path is a Windows path. KESBO_DRIVE_X still maps a drive to a
// directory (tests keep their drives in a scratch directory). "\" becomes "/", which Win32
// takes too, so the rest of the program splits host paths at "/" on either host.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/os/cp437.h"
#include "platform/os/dos_path.h"
#include "platform/os/win32/host.h"

namespace os {
namespace {

std::optional<std::string>& StartDirectory() {
    static std::optional<std::string> dir;
    return dir;
}

std::string ToHostCharacters(std::string_view dosPath) {
    std::string text = Cp437ToUtf8KeepControls(dosPath);
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

// The directory a drive stands for: KESBO_DRIVE_X, else the start directory when one was set,
// else the drive itself.
std::string DriveBase(char drive) {
    const std::string variable = std::string("KESBO_DRIVE_") + drive;
    const char* mapped = std::getenv(variable.c_str());
    if (mapped && *mapped) return ToHostCharacters(mapped);
    if (StartDirectory()) return *StartDirectory();
    return std::string(1, drive) + ":";
}

DWORD Attributes(const std::string& hostPath) { return ::GetFileAttributesW(win32::Wide(hostPath).c_str()); }

bool Fail(int& error) {
    error = win32::DosErrorFromWin32(::GetLastError());
    return false;
}

}  // namespace

void SetStartDirectory(std::string hostDir) { StartDirectory() = std::move(hostDir); }

// Windows keeps no listing of ours: the file system itself ignores letter case.
void ForgetDirectoryCache() {}

std::string HostPath(std::string_view dosPath) {
    const std::string text = ToHostCharacters(dosPath);
    const bool hasDrive = text.size() >= 2 && text[1] == ':' &&
                          ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    // "\DATA" is the root of the current drive; where a test stands a directory for the drive,
    // it is that directory's.
    if (!hasDrive && !text.empty() && text[0] == '/' && StartDirectory()) return *StartDirectory() + text;
    if (!hasDrive) return text.empty() ? std::string(".") : text;
    std::string base = DriveBase(static_cast<char>(text[0] & ~0x20));
    std::string rest = text.substr(2);
    if (rest.empty()) return base;
    if (base.back() == '/' && rest.front() == '/') base.pop_back();
    if (base.back() != '/' && base.back() != ':' && rest.front() != '/') base += '/';
    return base + rest;
}

bool EntryExists(std::string_view dosPath) {
    const std::string path = HostPath(dosPath);
    if (path.find_first_of("*?") == std::string::npos) return Attributes(path) != INVALID_FILE_ATTRIBUTES;
    // Windows matches DOS wildcards itself, "*.*" as every name included.
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(win32::Wide(path).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    ::FindClose(search);
    return true;
}

bool MakeDirectory(std::string_view dosPath, int& error) {
    if (!::CreateDirectoryW(win32::Wide(HostPath(dosPath)).c_str(), nullptr)) return Fail(error);
    error = 0;
    return true;
}

bool ChangeDirectory(std::string_view dosPath, int& error) {
    if (!::SetCurrentDirectoryW(win32::Wide(HostPath(dosPath)).c_str())) return Fail(error);
    error = 0;
    return true;
}

bool RemoveFile(std::string_view dosPath, int& error) {
    const std::string path = HostPath(dosPath);
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = 5;  // DOS never deletes a directory as a file
        return false;
    }
    if (!::DeleteFileW(win32::Wide(path).c_str())) return Fail(error);
    error = 0;
    return true;
}

}  // namespace os
