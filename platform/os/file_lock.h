// Advisory locks shared by every till that works on the same files: a small lock file beside
// the records, or the file itself, locked whole by one till at a time. The lock belongs to the open file, so
// it goes when the till closes it, ends, or dies; a lock file left behind blocks nobody. Network shares keep
// these locks for all their clients (NFSv4, SMB; NFSv3 through its lock daemon). The header is host-neutral:
// POSIX record locks on Linux, LockFileEx on Windows.
#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace os {

// How long a till waits for a lock another till holds before it gives up: the others only
// hold one for the few file steps of one operation.
inline constexpr std::chrono::milliseconds kLockWait{2000};

enum class LockResult {
    Locked,       // held until Release() or destruction
    Busy,         // another till held it for the whole wait
    CannotOpen,   // the lock file can be neither opened nor created (directory gone, share down)
    Unsupported,  // the file system keeps no locks (an NFSv3 mount without its lock daemon)
};

enum class LockTarget {
    LockFile,       // a file kept only for its lock, created empty when missing
    TheFileItself,  // the data file; it may be replaced (renamed over) while locked, so the lock
                    // is taken again on the new file; a missing file is CannotOpen
};

// What a change of shared files does after asking for its lock. A lock file that cannot even be
// opened means the files beside it cannot be written either (the directory is gone, the share
// is down): the change goes on and meets that failure, which it reports in its own words.
enum class LockGate { Go, Busy, NoLocks };
LockGate GateOf(LockResult result);

class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Opens `dosPath` and locks it for this till alone, trying again until `wait` has passed.
    // A lock file's content is never used.
    LockResult Acquire(std::string_view dosPath, std::chrono::milliseconds wait = kLockWait,
                       LockTarget target = LockTarget::LockFile);
    bool Held() const { return handle_ >= 0; }
    void Release();

private:
    int handle_ = -1;
};

}  // namespace os
