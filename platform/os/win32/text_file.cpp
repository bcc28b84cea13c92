// Opening and committing text files on Windows. A writer fills a hidden temporary file beside
// the target; Close() flushes it to the disk (FlushFileBuffers) and moves it over the target
// with MoveFileExW(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH), so a crash or a full
// disk leaves the old file whole. The C runtime's descriptors carry the file in between, so
// the buffered reading and writing are those of every host (text_file_buffer.cpp).
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <set>
#include <string>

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

// A new hidden file in dir with a name nobody else holds; the descriptor, or -1.
int CreateTemporary(const std::string& dir, std::string& temp) {
    const std::string prefix = (dir.back() == '/' || dir.back() == ':') ? dir : dir + "/";
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        temp = prefix + ".kesbo-tmp-" + std::to_string(::GetCurrentProcessId()) + "-" +
               std::to_string(::GetTickCount() + attempt);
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

bool IsDirectory(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(win32::Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool TextFile::OpenRead(std::string_view dosName) {
    if (IsOpen()) Close();
    const std::string path = HostPath(dosName);
    if (IsDirectory(path)) return false;
    const int fd = ::_wopen(win32::Wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) return false;
    Reset();
    fd_ = fd;
    return true;
}

bool TextFile::OpenWrite(std::string_view dosName) {
    if (IsOpen()) Close();
    const std::string target = HostPath(dosName);
    if (IsDirectory(target)) return false;  // a directory stands where the file should be
    const std::string dir = DirectoryOf(target);
    std::string temp;
    const int fd = CreateTemporary(dir, temp);
    if (fd < 0) return false;
    Reset();
    fd_ = fd;
    writer_ = true;
    targetPath_ = target;
    tempPath_ = temp;
    directory_ = dir;
    OpenTemporaries().insert(temp);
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
    if (!::FlushFileBuffers(handle)) FatalFileError(101);
    if (::_close(fd_) != 0) FatalFileError(101);
    fd_ = -1;
    // The new file takes the place of the old one as a whole; the temporary's hidden mark goes.
    const std::wstring temp = win32::Wide(tempPath_);
    ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!::MoveFileExW(temp.c_str(), win32::Wide(targetPath_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const int number = win32::DosErrorFromWin32(::GetLastError());
        FatalFileError(number == 100 ? 101 : number);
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
