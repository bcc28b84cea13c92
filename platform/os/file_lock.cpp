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

int TryLock(int fd, int command) {
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 0;  // the whole file, however long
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

}  // namespace

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
    if (handle_ < 0) return;
    ::close(handle_);  // closing the last descriptor gives the lock up
    handle_ = -1;
}

LockResult FileLock::Acquire(std::string_view dosPath, std::chrono::milliseconds wait, LockTarget target) {
    Release();
    const std::string path = HostPath(dosPath);
    const int flags = O_RDWR | O_CLOEXEC | (target == LockTarget::LockFile ? O_CREAT : 0);
    const auto deadline = std::chrono::steady_clock::now() + wait;
    int command = kSetLock;
    for (;;) {
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0) return LockResult::CannotOpen;
        // Every till must be able to open the lock file for writing, whichever user made it
        // (a write lock needs a file open for writing); only its maker may widen it, others
        // find it widened.
        if (target == LockTarget::LockFile) ::fchmod(fd, 0666);
        int error = TryLock(fd, command);
        if (error == EINVAL && command != F_SETLK) {
            command = F_SETLK;  // a kernel or file system without open-file locks
            error = TryLock(fd, command);
        }
        if (error == 0 && StillTheFileAt(fd, path)) {
            handle_ = fd;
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

}  // namespace os
