// Opening and committing text files on Windows. A writer fills a hidden temporary file beside
// the target (beside the file a link ends at, for a link); Close() flushes it to the disk (FlushFileBuffers)
// and moves it over the target with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), so a
// crash or a full disk leaves the old file whole. A writer killed half way may leave its hidden file, named
// with its process number and host; the next writer of that directory on this host removes it once that
// process is gone. Readers open only plain files. The C runtime's descriptors carry the file in between, so
// the buffered reading and writing are those of every host (text_file_buffer.cpp).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"
#include "platform/os/text_file.h"
#include "platform/os/text_file_host.h"
#include "platform/os/win32/host.h"

namespace os {
namespace {

// Temporary files of writers still open. A fatal error ends the program without unwinding, so
// the cleanup hook removes them; the old targets stay whole.
std::set<std::string>& OpenTemporaries() {
    static auto* temporaries = [] {
        auto* set = new std::set<std::string>();
        AddFatalCleanup([set] {
            for (const auto& path : *set) ::DeleteFileW(win32::Wide(path).c_str());
            set->clear();
        });
        return set;
    }();
    return *temporaries;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.find_last_of("/:");
    if (slash == std::string::npos) return ".";
    if (path[slash] == ':') return path.substr(0, slash + 1);
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Hidden temporary names say which writer made them: ".kesbo-tmp-<pid>@<host>.XXXXXX". The
// host matters because two tills may share one directory over the network, where the other
// till's process numbers mean nothing here.
constexpr std::string_view kTemporaryPrefix = ".kesbo-tmp-";
constexpr std::size_t kUniqueLength = 6;

const std::string& HostTag() {
    static const std::string tag = [] {
        char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = sizeof name;
        if (!::GetComputerNameA(name, &size) || name[0] == '\0') return std::string("localhost");
        std::string text(name);
        for (char& c : text) {
            if (c == '/' || c == '\\' || static_cast<unsigned char>(c) <= ' ') c = '_';
        }
        return text;
    }();
    return tag;
}

std::string WithSlash(const std::string& dir) {
    return (dir.back() == '/' || dir.back() == '\\' || dir.back() == ':') ? dir : dir + "/";
}

// A new hidden file in dir with a name nobody else holds; the descriptor, or -1.
int CreateTemporary(const std::string& dir, std::string& temp) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string prefix = WithSlash(dir) + std::string(kTemporaryPrefix) +
                               std::to_string(::GetCurrentProcessId()) + "@" + HostTag() + ".";
    unsigned long long seed =
        ::GetTickCount64() ^ (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20);
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string unique;
        for (std::size_t i = 0; i < kUniqueLength; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            unique += kLetters[(seed >> 33) % (sizeof kLetters - 1)];
        }
        temp = prefix + unique;
        const HANDLE file = ::CreateFileW(win32::Wide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
            if (fd < 0) ::CloseHandle(file);
            return fd;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS) return -1;
    }
    return -1;
}

// The process number in a temporary name made on this host; 0 for any other name.
DWORD WriterOf(std::string_view name) {
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return 0;
    name.remove_prefix(kTemporaryPrefix.size());
    unsigned long long pid = 0;
    std::size_t i = 0;
    for (; i < name.size() && i < 10 && name[i] >= '0' && name[i] <= '9'; ++i)
        pid = pid * 10 + (name[i] - '0');
    if (i == 0 || pid == 0 || pid > MAXDWORD) return 0;
    name.remove_prefix(i);
    const std::string host = "@" + HostTag() + ".";
    if (name.size() != host.size() + kUniqueLength || name.substr(0, host.size()) != host) return 0;
    return static_cast<DWORD>(pid);
}

// True when no process of that number runs (it ended, or the number is unknown).
bool ProcessIsGone(DWORD pid) {
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return ::GetLastError() == ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool ended = ::GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
    ::CloseHandle(process);
    return ended;
}

// A writer killed half way may have left its hidden file. Only names this program makes, made
// on this host by a process that no longer exists, are removed: another till writing into the
// same directory right now keeps its file.
void RemoveStaleTemporaries(const std::string& dir) {
    const std::string prefix = WithSlash(dir);
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        ::FindFirstFileW(win32::Wide(prefix + std::string(kTemporaryPrefix) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> stale;
    do {
        const std::string name = win32::Narrow(found.cFileName);
        const DWORD writer = WriterOf(name);
        if (writer == 0) continue;
        const std::string path = prefix + name;
        // Our own number on a file we are not writing: an earlier run that had the same number.
        const bool gone =
            writer == ::GetCurrentProcessId() ? OpenTemporaries().count(path) == 0 : ProcessIsGone(writer);
        if (gone) stale.push_back(path);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    for (const auto& path : stale) ::DeleteFileW(win32::Wide(path).c_str());
}

// The path of the file a link (a symbolic link or junction, a reparse point) ends at, as the
// system resolves it; nullopt when it ends at nothing.
std::optional<std::string> FinalPathOf(const std::string& path) {
    const HANDLE file =
        ::CreateFileW(win32::Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::wstring name(MAX_PATH, L'\0');
    DWORD length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                               FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length >= name.size()) {
        name.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(file, name.data(), static_cast<DWORD>(name.size()),
                                             FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    ::CloseHandle(file);
    if (length == 0 || length >= name.size()) return std::nullopt;
    name.resize(length);
    std::string text = win32::Narrow(name);
    // "\\?\C:\DIR\FILE" or "\\?\UNC\SERVER\SHARE\FILE", written with the forward slashes
    // of every host path here.
    if (text.rfind("\\\\?\\UNC\\", 0) == 0) {
        text = "\\\\" + text.substr(8);
    } else if (text.rfind("\\\\?\\", 0) == 0) {
        text = text.substr(4);
    }
    for (char& c : text) {
        if (c == '\\') c = '/';
    }
    return text;
}

// The file a writer replaces: the name itself, or for a link the file it ends at, as the
// system resolves the name (a symbolic link or junction; under wine also a link of the Unix
// file system, which shows as a plain file). Replacing the link by a plain file would leave the
// file it points at stale; so the new file is written beside that file and moved over it, and
// the link stays. nullopt for a link that leads nowhere: a fresh file in the link's place would
// be a file nobody meant.
std::optional<std::string> FileToReplace(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Wide(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return path;  // a new file
    if (auto final = FinalPathOf(path)) return final;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return std::nullopt;
    return path;  // there, but the system names it no other way
}

}  // namespace

bool LinkLeadsNowhere(std::string_view dosName) {
    const std::string path = HostPath(dosName);
    const DWORD attributes = ::GetFileAttributesW(win32::Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           !FinalPathOf(path);
}

bool TextFile::OpenRead(std::string_view dosName) {
    if (IsOpen()) Close();
    const std::string path = HostPath(dosName);
    // Only a plain file on a disk is a text file: a directory, a device (CON, NUL, COM1) or a
    // pipe would block or never end, so each is a file that cannot be opened. The kind is
    // checked on what was opened, so a name swapped between the look and the open changes
    // nothing.
    const HANDLE file = ::CreateFileW(win32::Wide(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (::GetFileType(file) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::CloseHandle(file);
        return false;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        return false;
    }
    Reset();
    fd_ = fd;
    name_ = std::string(dosName);
    return true;
}

bool TextFile::OpenWrite(std::string_view dosName) {
    if (IsOpen()) Close();
    const auto found = FileToReplace(HostPath(dosName));
    if (!found) return false;
    const std::string& target = *found;
    // A directory stands where the file should be, or the file is marked read-only: the old
    // writer, which emptied the file in place, could not open it either.
    const DWORD attributes = ::GetFileAttributesW(win32::Wide(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
        return false;
    }
    const std::string dir = DirectoryOf(target);
    RemoveStaleTemporaries(dir);
    std::string temp;
    const int fd = CreateTemporary(dir, temp);
    if (fd < 0) return false;
    OpenTemporaries().insert(temp);
    StartWriting(fd, target, temp, dir);
    name_ = std::string(dosName);
    return true;
}

void TextFile::Close() {
    if (!IsOpen()) return;
    if (!writer_) {
        ::_close(fd_);
        Reset();
        return;
    }
    FlushBuffer();
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd_));
    if (!::FlushFileBuffers(handle)) FatalFileError(101, name_);
    if (::_close(fd_) != 0) FatalFileError(101, name_);
    fd_ = -1;
    // The new file takes the place of the old one as a whole; the temporary's hidden mark goes.
    const std::wstring temp = win32::Wide(tempPath_);
    ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::MoveFileExW(temp.c_str(), win32::Wide(targetPath_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const int number = win32::DosErrorFromWin32(::GetLastError());
        FatalFileError(number == 100 ? 101 : number, name_);
    }
    OpenTemporaries().erase(tempPath_);
    Reset();
}

void TextFile::Abandon() {
    if (!IsOpen()) return;
    if (writer_) {
        ::_close(fd_);
        ::DeleteFileW(win32::Wide(tempPath_).c_str());
        OpenTemporaries().erase(tempPath_);
        Reset();
        return;
    }
    Close();
}

// Windows has no files without a name: every writer uses a named one.
void UseNamedTemporariesForTesting(bool) {}

}  // namespace os
