// The companions' disk steps on Windows, through the wide-character calls so that any name the
// program writes (a "£" in a typed number) is found as it is. A move that never replaces is
// MoveFileExW without MOVEFILE_REPLACE_EXISTING, written through; a new file is CREATE_NEW and
// FlushFileBuffers. A reparse point (a link or a junction) counts as a link does on POSIX.
#include <windows.h>

#include <algorithm>

#include "companions/disk_steps.h"
#include "platform/os/win32/host.h"

namespace companions::disk {
namespace {

int LastError() { return os::win32::DosErrorFromWin32(::GetLastError()); }

DWORD Attributes(const std::string& hostPath) {
    return ::GetFileAttributesW(os::win32::Wide(hostPath).c_str());
}

std::int64_t Nanoseconds(const FILETIME& time) {
    // FILETIME counts 100 ns steps.
    const auto ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<std::int64_t>(ticks) * 100;
}

// The DOS numbers the POSIX steps give for these: a directory is "access denied" (5), any other
// kind that is no plain file (a device) has no number of its own (100).
constexpr int kIsDirectory = 5;
constexpr int kNotAPlainFile = 100;

}  // namespace

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

bool Present(const std::string& hostPath) { return Attributes(hostPath) != INVALID_FILE_ATTRIBUTES; }

bool IsDirectory(const std::string& hostPath) {
    const DWORD attributes = Attributes(hostPath);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::optional<std::vector<std::string>> EntriesOf(const std::string& hostDir) {
    std::string pattern = hostDir;
    if (pattern.empty() || (pattern.back() != '/' && pattern.back() != '\\' && pattern.back() != ':'))
        pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(os::win32::Wide(pattern).c_str(), &found);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
        // The root of a drive has no "." entry, so an empty one finds nothing at all.
        if (::GetLastError() == ERROR_FILE_NOT_FOUND && IsDirectory(hostDir)) return names;
        return std::nullopt;
    }
    do {
        const std::string name = os::win32::Narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

std::optional<std::int64_t> ModifiedTime(const std::string& hostPath, bool followLink) {
    const std::wstring path = os::win32::Wide(hostPath);
    if (!followLink) {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
        return Nanoseconds(data.ftLastWriteTime);
    }
    // Opened (without reading it) to reach the file that a link leads to.
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    FILETIME written{};
    const bool ok = ::GetFileTime(file, nullptr, nullptr, &written) != 0;
    ::CloseHandle(file);
    if (!ok) return std::nullopt;
    return Nanoseconds(written);
}

std::optional<std::string> ReadBytes(const std::string& hostPath, int& error) {
    const HANDLE file = ::CreateFileW(os::win32::Wide(hostPath).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = IsDirectory(hostPath) ? kIsDirectory : LastError();
        return std::nullopt;
    }
    // Only a plain file on a disk: a device (CON, COM1) could block or never end.
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kIsDirectory : kNotAPlainFile;
        ::CloseHandle(file);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            error = LastError();
            ::CloseHandle(file);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, got);
    }
    ::CloseHandle(file);
    return bytes;
}

bool WriteNewFile(const std::string& hostPath, const std::string& bytes, int& error) {
    const std::wstring path = os::win32::Wide(hostPath);
    const HANDLE file =
        ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = LastError();
        return false;
    }
    std::size_t put = 0;
    bool ok = true;
    while (ok && put < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - put, 1u << 20));
        DWORD written = 0;
        ok = ::WriteFile(file, bytes.data() + put, chunk, &written, nullptr) && written > 0;
        put += written;
    }
    ok = ok && ::FlushFileBuffers(file);
    if (!ok) error = LastError();
    if (!::CloseHandle(file) && ok) {
        error = LastError();
        ok = false;
    }
    if (!ok) ::DeleteFileW(path.c_str());
    return ok;
}

MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to, int& error) {
    // Without MOVEFILE_REPLACE_EXISTING the move refuses a taken name in the same step; written
    // through, the new name is on the disk when it returns.
    if (::MoveFileExW(os::win32::Wide(from).c_str(), os::win32::Wide(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return MoveResult::Moved;
    const DWORD failure = ::GetLastError();
    if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) return MoveResult::TargetTaken;
    if ((failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) && !Present(from))
        return MoveResult::SourceGone;
    error = os::win32::DosErrorFromWin32(failure);
    return MoveResult::Failed;
}

bool RemoveFile(const std::string& hostPath) { return ::DeleteFileW(os::win32::Wide(hostPath).c_str()) != 0; }

bool RemoveEmptyDirectory(const std::string& hostPath) {
    return ::RemoveDirectoryW(os::win32::Wide(hostPath).c_str()) != 0;
}

// Windows cannot flush a directory on its own: the moves are written through, and the file
// system keeps the log of its directory changes itself.
void SyncDirectory(const std::string&) {}

}  // namespace companions::disk
