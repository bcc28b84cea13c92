// The companions' disk steps on POSIX.
#include "companions/disk_steps.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/fatal.h"

namespace companions::disk {
namespace {

// Gives the companions their file work on host paths, with failures handed back as results and DOS
// error numbers instead of exceptions. LastError turns errno into such a number, so it must run
// before another system call can change errno. Reading takes regular files only, while writing and
// moving are built not to replace an existing file. A caller that wants a new or moved name to
// outlast a power loss syncs its directory afterwards.
int LastError() { return os::DosErrorFromErrno(errno); }

}  // namespace

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

bool Present(const std::string& hostPath) {
    struct stat info {};
    // lstat looks at the link itself, so a link to a missing file still counts as present.
    return ::lstat(hostPath.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& hostPath) {
    struct stat info {};
    return ::lstat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::vector<std::string>> EntriesOf(const std::string& hostDir) {
    DIR* handle = ::opendir(hostDir.c_str());
    // No value means the directory could not be opened; an empty one gives an empty list.
    if (!handle) return std::nullopt;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(handle);
    return names;
}

std::optional<std::int64_t> ModifiedTime(const std::string& hostPath, bool followLink) {
    struct stat info {};
    const int result = followLink ? ::stat(hostPath.c_str(), &info) : ::lstat(hostPath.c_str(), &info);
    if (result != 0) return std::nullopt;
    // Nanoseconds since 1970, so two changes within one second can still be told apart.
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

std::optional<std::string> ReadBytes(const std::string& hostPath, int& error) {
    // Without O_NONBLOCK, opening a named pipe that has no writer would wait; this way the type
    // check below is reached and refuses it.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = LastError();
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? os::DosErrorFromErrno(EISDIR) : os::DosErrorFromErrno(EINVAL);
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = LastError();
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return bytes;
}

bool WriteNewFile(const std::string& hostPath, const std::string& bytes, int& error) {
    // O_EXCL makes the open fail when the name is taken, so an existing file is neither emptied
    // nor, further down, removed.
    const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = LastError();
        return false;
    }
    std::size_t put = 0;
    bool ok = true;
    // A write may take fewer bytes than asked, so the next one goes on from `put`.
    while (ok && put < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
        } else {
            put += static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fsync(fd) == 0;
    // Noted before close and unlink, which may change errno. A failing close counts only when
    // nothing failed earlier, so the first reason is kept.
    if (!ok) error = LastError();
    if (::close(fd) != 0 && ok) {
        error = LastError();
        ok = false;
    }
    // A file that was not written whole is removed, which also frees the name for another try.
    if (!ok) ::unlink(hostPath.c_str());
    return ok;
}

MoveResult MoveWithoutReplacing(const std::string& from, const std::string& to, int& error) {
    int result = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without the no-replace rename (some network shares): look, then rename.
        if (Present(to)) return MoveResult::TargetTaken;
        result = ::rename(from.c_str(), to.c_str());
    }
    if (result == 0) return MoveResult::Moved;
    if (errno == EEXIST) return MoveResult::TargetTaken;
    // ENOENT can also mean that the target's folder is missing, so the source is looked for before
    // it is called gone.
    if (errno == ENOENT && !Present(from)) return MoveResult::SourceGone;
    error = LastError();
    return MoveResult::Failed;
}

bool RemoveFile(const std::string& hostPath) { return ::unlink(hostPath.c_str()) == 0; }

bool RemoveEmptyDirectory(const std::string& hostPath) { return ::rmdir(hostPath.c_str()) == 0; }

// An fsync of a file need not save its name; the directory holds that and is synced by itself. A
// failure is not reported.
void SyncDirectory(const std::string& hostDir) {
    const int fd = ::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace companions::disk
