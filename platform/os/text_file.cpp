#include "platform/os/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <set>
#include <utility>

#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"
#include "platform/os/text_file_host.h"

namespace os {
namespace {

// Temporary files of writers still open. A fatal error ends the program without unwinding, so
// the cleanup hook removes them; the old targets stay whole.
std::set<std::string>& OpenTemporaries() {
    static auto* temporaries = [] {
        auto* set = new std::set<std::string>();
        AddFatalCleanup([set] {
            for (const auto& path : *set) ::unlink(path.c_str());
            set->clear();
        });
        return set;
    }();
    return *temporaries;
}

unsigned DefaultMode() {
    static const unsigned mode = [] {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666u & ~static_cast<unsigned>(mask);
    }();
    return mode;
}

std::string DirectoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // the rename is done; the directory sync only hurries it to the disk
    ::fsync(fd);
    ::close(fd);
}

bool namedTemporariesOnly = false;

bool CanLinkAnonymousFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can && !namedTemporariesOnly;
}

std::string TemporaryPattern(const std::string& dir) {
    return (dir == "/" ? std::string("/") : dir + "/") + ".kesbo-tmp-XXXXXX";
}

// The file a writer fills. Where the file system allows it the file has no name until it is
// complete, so a writer killed half way leaves nothing behind; else it is a hidden named file.
// `temp` receives the name, empty for a file without one.
int CreateTemporary(const std::string& dir, std::string& temp) {
    temp.clear();
    if (CanLinkAnonymousFiles()) {
        const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno == ENOENT || errno == ENOTDIR || errno == EACCES) return -1;
    }
    temp = TemporaryPattern(dir);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return -1;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
}

// Gives an anonymous file a hidden name in dir, ready to be renamed over the target.
bool NameAnonymous(int fd, const std::string& dir, std::string& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = TemporaryPattern(dir);
        // mkstemp picks a free name; the empty file it makes is replaced by the link.
        const int placeholder = ::mkstemp(temp.data());
        if (placeholder < 0) return false;
        ::close(placeholder);
        ::unlink(temp.c_str());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

bool TextFile::OpenRead(std::string_view dosName) {
    if (IsOpen()) Close();
    const std::string path = HostPath(dosName);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return false;
    }
    Reset();
    fd_ = fd;
    return true;
}

bool TextFile::OpenWrite(std::string_view dosName) {
    if (IsOpen()) Close();
    const std::string target = HostPath(dosName);
    struct stat info {};
    unsigned mode = DefaultMode();
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return false;  // a directory (or device) stands there
        mode = info.st_mode & 07777;
    }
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
    mode_ = mode;
    if (!temp.empty()) OpenTemporaries().insert(temp);
    return true;
}

void TextFile::Close() {
    if (!IsOpen()) return;
    if (!writer_) {
        ::close(fd_);
        Reset();
        return;
    }
    FlushBuffer();
    if (::fchmod(fd_, static_cast<mode_t>(mode_)) != 0 || ::fsync(fd_) != 0) {
        FatalFileError(101);
    }
    if (tempPath_.empty()) {
        if (!NameAnonymous(fd_, directory_, tempPath_)) FatalFileError(TextFileWriteErrorNumber(errno));
        OpenTemporaries().insert(tempPath_);
    }
    if (::close(fd_) != 0) FatalFileError(101);
    fd_ = -1;
    if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
        FatalFileError(TextFileWriteErrorNumber(errno));
    }
    OpenTemporaries().erase(tempPath_);
    SyncDirectory(directory_);
    Reset();
}

void TextFile::Abandon() {
    if (!IsOpen()) return;
    if (writer_) {
        ::close(fd_);
        if (!tempPath_.empty()) {
            ::unlink(tempPath_.c_str());
            OpenTemporaries().erase(tempPath_);
        }
        Reset();
        return;
    }
    Close();
}

void UseNamedTemporariesForTesting(bool named) { namedTemporariesOnly = named; }

}  // namespace os
