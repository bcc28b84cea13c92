#include "platform/os/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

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

// Hidden temporary names say which writer made them: ".kesbo-tmp-<pid>@<host>.XXXXXX". The
// host matters because two tills may share one directory over the network, where the other
// till's process numbers mean nothing here.
constexpr std::string_view kTemporaryPrefix = ".kesbo-tmp-";
constexpr std::size_t kUniqueLength = 6;  // the XXXXXX that mkstemp fills in

const std::string& HostTag() {
    static const std::string tag = [] {
        char name[256] = {};
        if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::string("localhost");
        std::string text(name);
        for (char& c : text) {
            if (c == '/' || static_cast<unsigned char>(c) <= ' ') c = '_';
        }
        return text;
    }();
    return tag;
}

std::string TemporaryPattern(const std::string& dir) {
    return (dir == "/" ? std::string("/") : dir + "/") + std::string(kTemporaryPrefix) +
           std::to_string(::getpid()) + "@" + HostTag() + ".XXXXXX";
}

// The process number in a temporary name made on this host; 0 for any other name.
pid_t WriterOf(std::string_view name) {
    if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return 0;
    name.remove_prefix(kTemporaryPrefix.size());
    long pid = 0;
    std::size_t i = 0;
    for (; i < name.size() && i < 10 && name[i] >= '0' && name[i] <= '9'; ++i)
        pid = pid * 10 + (name[i] - '0');
    if (i == 0 || pid <= 0 || pid > INT_MAX) return 0;
    name.remove_prefix(i);
    const std::string host = "@" + HostTag() + ".";
    if (name.size() != host.size() + kUniqueLength || name.substr(0, host.size()) != host) return 0;
    return static_cast<pid_t>(pid);
}

bool ProcessIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A writer killed half way may have left its hidden file. Only names this program makes, made
// on this host by a process that no longer exists, are removed: another till writing into the
// same directory right now keeps its file.
void RemoveStaleTemporaries(const std::string& dir) {
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        const pid_t writer = WriterOf(entry->d_name);
        if (writer == 0) continue;
        const std::string path = dir == "/" ? "/" + std::string(entry->d_name) : dir + "/" + entry->d_name;
        // Our own number on a file we are not writing: an earlier run that had the same number.
        const bool gone = writer == ::getpid() ? OpenTemporaries().count(path) == 0 : ProcessIsGone(writer);
        if (gone) stale.push_back(path);
    }
    ::closedir(listing);
    for (const auto& path : stale) ::unlink(path.c_str());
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

// The file a writer replaces: the name itself, or, for a link, the file its chain of links ends
// at (a relative link is read from the link's own directory). Replacing the link by a plain
// file would leave the file it points at stale; so the new file is written beside that file
// and renamed over it, and the link stays. nullopt for a link that leads nowhere (a missing
// file, or a loop): there is no file of that name to replace, and a fresh one made in the
// link's place would be a file nobody meant.
std::optional<std::string> FileToReplace(std::string path) {
    constexpr int kMostLinks = 40;  // as the kernel's own limit for one name
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (links == 0 && errno == ENOENT) return path;  // a new file
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) return path;
        std::string to(static_cast<std::size_t>(PATH_MAX), '\0');
        const ssize_t length = ::readlink(path.c_str(), to.data(), to.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= to.size()) return std::nullopt;
        to.resize(static_cast<std::size_t>(length));
        path = to.front() == '/' ? to : DirectoryOf(path) + "/" + to;
    }
    return std::nullopt;
}

// An existing file is replaced only when the user running the program may write it, as a
// file changed in place would be; the rename alone asks only for the directory. A file with no
// write bit at all is read-only for everyone, root included, as a read-only attribute is on
// DOS and Windows: root's right to write anything is not a reason to replace a file someone
// marked read-only. Otherwise the system decides for the effective user (groups, ACLs).
bool MayReplace(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

}  // namespace

bool LinkLeadsNowhere(std::string_view dosName) {
    const std::string path = HostPath(dosName);
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && !FileToReplace(path);
}

bool TextFile::OpenRead(std::string_view dosName) {
    if (IsOpen()) Close();
    const std::string path = HostPath(dosName);
    // Only a plain file is a text file. A FIFO would block the open or the first read, a device
    // such as /dev/zero would never end, a directory cannot be read: each is a file that cannot
    // be opened. The open itself never waits (O_NONBLOCK), and the kind is checked on what was
    // opened, so a name swapped between the look and the open changes nothing.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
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
    struct stat info {};
    unsigned mode = DefaultMode();
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return false;  // a directory (or device) stands there
        if (!MayReplace(target, info)) return false;
        mode = info.st_mode & 07777;
    }
    const std::string dir = DirectoryOf(target);
    RemoveStaleTemporaries(dir);
    std::string temp;
    const int fd = CreateTemporary(dir, temp);
    if (fd < 0) return false;
    if (!temp.empty()) OpenTemporaries().insert(temp);
    StartWriting(fd, target, temp, dir);
    name_ = std::string(dosName);
    mode_ = mode;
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
        FatalFileError(101, name_);
    }
    if (tempPath_.empty()) {
        if (!NameAnonymous(fd_, directory_, tempPath_))
            FatalFileError(TextFileWriteErrorNumber(errno), name_);
        OpenTemporaries().insert(tempPath_);
    }
    if (::close(fd_) != 0) FatalFileError(101, name_);
    fd_ = -1;
    if (::rename(tempPath_.c_str(), targetPath_.c_str()) != 0) {
        FatalFileError(TextFileWriteErrorNumber(errno), name_);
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
