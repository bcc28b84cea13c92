// DOS paths on Windows: the drive letters are real and names already match regardless of
// letter case, so a DOS path is a Windows path. KESBO_DRIVE_X still maps a drive to a
// directory (tests keep their drives in a scratch directory). "\" becomes "/", which Win32
// takes too, so the rest of the program splits host paths at "/" on either host.
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

// The directory KESBO_DRIVE_X names for drive X, if any.
std::optional<std::string> MappedDrive(char drive) {
    const std::string variable = std::string("KESBO_DRIVE_") + drive;
    const char* mapped = std::getenv(variable.c_str());
    if (mapped && *mapped) return ToHostCharacters(mapped);
    return std::nullopt;
}

std::string Joined(std::string base, const std::string& rest) {
    if (rest.empty()) return base;
    if (base.back() == '/' && rest.front() == '/') base.pop_back();
    if (base.back() != '/' && base.back() != ':' && rest.front() != '/') base += '/';
    return base + rest;
}

DWORD Attributes(const std::string& hostPath) { return ::GetFileAttributesW(win32::Wide(hostPath).c_str()); }

bool Fail(int& error) {
    error = win32::DosErrorFromWin32(::GetLastError());
    return false;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i], b = prefix[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return text.size() == prefix.size() || text[prefix.size()] == '/';
}

// "X:\\NAME.EXT": a file directly in the root of a drive. KESBO names no such file but by
// joining a bare drive, the item file directory "C:" of a new configuration, with "\\ITEM1.INF".
bool IsFileInDriveRoot(const std::string& rest) {
    if (rest.size() < 2 || rest[0] != '/') return false;
    const std::string name = rest.substr(1);
    return name.find('/') == std::string::npos && name.find('.') != std::string::npos && name != "." &&
           name != "..";
}

}  // namespace

void SetStartDirectory(std::string hostDir) {
    for (char& c : hostDir) {
        if (c == '\\') c = '/';
    }
    StartDirectory() = std::move(hostDir);
}

// Windows keeps no listing of ours: the file system itself ignores letter case.
void ForgetDirectoryCache() {}

// A drive is the real one unless KESBO_DRIVE_X maps it, or a start directory was set (tests):
// then that directory stands for every drive not mapped, as on Linux, and "\DATA" is in it too.
// A path that already names the start directory or a place in it is taken as it stands. On a
// real drive a file directly in its root is a file of the drive's current directory (below).
std::string HostPath(std::string_view dosPath) {
    const std::string text = ToHostCharacters(dosPath);
    const auto& start = StartDirectory();
    if (start && StartsWithIgnoringCase(text, *start)) return text;
    const bool hasDrive = text.size() >= 2 && text[1] == ':' &&
                          ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
    if (!hasDrive) {
        if (!text.empty() && text[0] == '/' && start) return Joined(*start, text);
        // An empty item file directory and a file name: the current directory, as for "C:".
        if (IsFileInDriveRoot(text)) return text.substr(1);
        return text.empty() ? std::string(".") : text;
    }
    const std::string rest = text.substr(2);
    if (const auto mapped = MappedDrive(static_cast<char>(text[0] & ~0x20))) {
        // A mapped directory is itself a Windows path, often on that very drive: a path already
        // in it (one this function made) is not mapped a second time.
        if (StartsWithIgnoringCase(text, *mapped)) return text;
        return Joined(*mapped, rest);
    }
    if (start) return Joined(*start, rest);
    // The item file directory "C:" means the current directory of drive C, as on DOS, not the
    // root that "C:" + "\\ITEM1.INF" would name on Windows: a fresh configuration started in a
    // folder keeps its files in that folder. "C:ITEM1.INF" is Windows' own form of that.
    if (IsFileInDriveRoot(rest)) return text.substr(0, 2) + rest.substr(1);
    return text;
}

namespace {

// The volume and the file's index on it, which name one file however its path is spelt.
bool HandleInfoOf(const std::string& hostPath, BY_HANDLE_FILE_INFORMATION& info) {
    const HANDLE file = ::CreateFileW(win32::Wide(hostPath).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    return known;
}

}  // namespace

bool SameFileOnDisk(const std::string& hostA, const std::string& hostB) {
    BY_HANDLE_FILE_INFORMATION a{}, b{};
    return HandleInfoOf(hostA, a) && HandleInfoOf(hostB, b) &&
           a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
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

// Windows reads no directory through a cache here, so a burst needs nothing of its own.
LookupBurst::LookupBurst() = default;
LookupBurst::~LookupBurst() = default;

std::optional<FileIdentity> IdentityOf(std::string_view dosPath) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!HandleInfoOf(HostPath(dosPath), info)) return std::nullopt;
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    identity.size =
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // FILETIME counts 100 ns steps.
    const std::uint64_t ticks = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
    identity.modifiedNs = static_cast<std::int64_t>(ticks) * 100;
    identity.regular = (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE |
                                                 FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    return identity;
}

bool IsDirectory(std::string_view dosPath) {
    const DWORD attributes = ::GetFileAttributesW(win32::Wide(HostPath(dosPath)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<std::vector<std::string>> ReadEntryNames(std::string_view dosDirectory) {
    std::string pattern = HostPath(dosDirectory);
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(win32::Wide(pattern).c_str(), &found);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
        // The root of a drive has no "." entry, so an empty one finds nothing at all.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND && IsDirectory(dosDirectory)) return names;
        return std::nullopt;
    }
    do {
        const std::string name = win32::Narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::vector<std::string> EntryNames(std::string_view dosDirectory) {
    return ReadEntryNames(dosDirectory).value_or(std::vector<std::string>{});
}

PlaceResult PlaceNewFile(std::string_view stagingPath, std::string_view targetPath, int& error) {
    const std::wstring staging = win32::Wide(HostPath(stagingPath));
    const std::wstring target = win32::Wide(HostPath(targetPath));
    error = 0;
    // A hard link takes the name only if nobody has it, in one step.
    if (::CreateHardLinkW(target.c_str(), staging.c_str(), nullptr)) {
        ::DeleteFileW(staging.c_str());
        return PlaceResult::Placed;
    }
    DWORD failure = ::GetLastError();
    if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) return PlaceResult::TargetExists;
    // No hard links here (FAT, some shares): a rename that never replaces is just as safe.
    if (::MoveFileExW(staging.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) return PlaceResult::Placed;
    failure = ::GetLastError();
    if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) return PlaceResult::TargetExists;
    error = win32::DosErrorFromWin32(failure);
    return PlaceResult::Failed;
}

bool ReplaceWithFile(std::string_view stagingPath, std::string_view targetPath, int& error) {
    const std::wstring staging = win32::Wide(HostPath(stagingPath));
    const std::wstring target = win32::Wide(HostPath(targetPath));
    if (!::MoveFileExW(staging.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Fail(error);
    }
    error = 0;
    return true;
}

}  // namespace os
