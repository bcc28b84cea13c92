#include "platform/os/file_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/os/dos_path.h"

namespace os {
namespace {

// Open-file-description locks where the kernel has them: unlike classic record locks they are
// not dropped when some other descriptor of the same file is closed in this process. Both kinds
// end with the process and both reach network file systems.
#ifdef F_OFD_SETLK
constexpr int kSetLock = F_OFD_SETLK;
#else
constexpr int kSetLock = F_SETLK;
#endif

// Between two tries: short enough that a lock given up is taken quickly, long enough that a
// waiting till costs no measurable CPU.
constexpr auto kRetryPause = std::chrono::milliseconds(5);

// A range of a file, and whether other tills may hold it beside this one.
struct Range {
    short type = F_WRLCK;
    off_t start = 0;
    off_t length = 0;  // 0: to the end, however long the file grows
};

int TryLock(int fd, int command, const Range& wanted) {
    struct flock range {};
    range.l_type = wanted.type;
    range.l_whence = SEEK_SET;
    range.l_start = wanted.start;
    range.l_len = wanted.length;
    if (::fcntl(fd, command, &range) == 0) return 0;
    return errno;
}

// The lock is on an open file; the name may meanwhile stand for a newer file (the one locked was
// replaced, or removed and made again), whose lock is the one that counts.
bool StillTheFileAt(int fd, const std::string& path) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// Why a lock file could not be opened: a refusal when something is in its place that must
// not be used, else CannotOpen (the directory is gone or may not be written).
LockResult WhyNoLockFile(const std::string& path, int error) {
    struct stat info {};
    const bool there = ::lstat(path.c_str(), &info) == 0;
    if (there && S_ISLNK(info.st_mode)) return RefuseLock("is a link");
    if (there && S_ISDIR(info.st_mode)) return RefuseLock("is a directory");
    if (there && !S_ISREG(info.st_mode)) return RefuseLock("is not a plain file");
    if (there && (error == EACCES || error == EPERM)) return RefuseLock("is read-only to this user");
    return LockResult::CannotOpen;
}

// Opens the lock file without following a link: one that is there as it is, a missing one made
// here. Negative when it cannot be, and `failed` says why.
int OpenLockFile(const std::string& path, LockResult& failed) {
    constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    for (;;) {
        int fd = ::open(path.c_str(), kFlags);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
            if (fd < 0 && errno == EEXIST) continue;  // another till made it meanwhile
            // Every till must be able to open the lock file for writing, whichever user made
            // it (a write lock needs a file open for writing): its maker widens it past its
            // umask, once. A file found there is never changed, whoever it belongs to.
            if (fd >= 0) ::fchmod(fd, 0666);
        }
        if (fd < 0) {
            failed = WhyNoLockFile(path, errno);
            return -1;
        }
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) return fd;
        ::close(fd);
        failed = RefuseLock("is not a plain file");
        return -1;
    }
}

// Opens a data file to lock it, through a link as every reader of it does. One that cannot be
// opened for writing leaves its change to meet that file's own failure: its writer never
// replaces a file this till may not write.
int OpenDataFile(const std::string& path, LockResult& failed) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) failed = LockResult::CannotOpen;
    return fd;
}

// Opens `path` and locks `range` of it, trying again until `deadline`; on Locked, `held` is its descriptor.
LockResult LockOpened(const std::string& path, bool lockFile, const Range& range,
                      std::chrono::steady_clock::time_point deadline, int& held) {
    int command = kSetLock;
    for (;;) {
        LockResult failed = LockResult::CannotOpen;
        const int fd = lockFile ? OpenLockFile(path, failed) : OpenDataFile(path, failed);
        if (fd < 0) return failed;
        int error = TryLock(fd, command, range);
        if (error == EINVAL && command != F_SETLK) {
            command = F_SETLK;  // a kernel or file system without open-file locks
            error = TryLock(fd, command, range);
        }
        if (error == 0 && StillTheFileAt(fd, path)) {
            held = fd;
            return LockResult::Locked;
        }
        ::close(fd);
        if (error != 0 && error != EAGAIN && error != EACCES && error != EINTR) {
            return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS ? LockResult::Unsupported
                                                                             : LockResult::CannotOpen;
        }
        if (std::chrono::steady_clock::now() >= deadline) return LockResult::Busy;
        if (error != 0) std::this_thread::sleep_for(kRetryPause);
    }
}

// What a lock file is locked at for each kind of lock.
Range RangeOf(LockTarget target) {
    switch (target) {
        case LockTarget::RunningTill: return {F_RDLCK, kTillsRunningByte, 1};
        case LockTarget::NoTillRunning: return {F_WRLCK, kTillsRunningByte, 1};
        case LockTarget::LockFile:
        case LockTarget::TheFileItself: break;
    }
    return {F_WRLCK, 0, kTillsRunningByte};
}

}  // namespace

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
    // Closing the last descriptor gives a lock up.
    if (handle_ >= 0) ::close(handle_);
    if (beside_ >= 0) ::close(beside_);
    handle_ = -1;
    beside_ = -1;
}

LockResult FileLock::Acquire(std::string_view dosPath, std::chrono::milliseconds wait, LockTarget target) {
    Release();
    const std::string path = HostPath(dosPath);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    if (target != LockTarget::TheFileItself)
        return NamedRefusal(dosPath, LockOpened(path, true, RangeOf(target), deadline, handle_));
    const LockResult itself = NamedRefusal(dosPath, LockOpened(path, false, Range{}, deadline, handle_));
    if (itself != LockResult::Locked) return itself;
    // Then the Windows tills' lock file beside it, when one has ever worked here: they make it
    // before they look for a Linux till's lock on the data file, so a Linux till that finds no
    // lock file holds the data file before any Windows till looks. The lock on its byte is
    // shared, so Linux tills stay apart only through the data file, as ever.
    const Range windowsByte{F_RDLCK, kBesideByte, 1};
    const std::string besideName = std::string(dosPath) + ".LCK";
    const LockResult beside =
        NamedRefusal(besideName, LockOpened(HostPath(besideName), false, windowsByte, deadline, beside_));
    if (beside == LockResult::Locked || beside == LockResult::CannotOpen) return LockResult::Locked;
    Release();
    return beside;
}

}  // namespace os
