// Advisory locks shared by every till that works on the same files: a small lock file beside
// the records, or the file itself, locked whole by one till at a time. The lock belongs to the open file, so
// it goes when the till closes it, ends, or dies; a lock file left behind blocks nobody. Network shares keep
// these locks for all their clients (NFSv4, SMB; NFSv3 through its lock daemon). The header is host-neutral:
// POSIX record locks on Linux, LockFileEx on Windows.
// Linux and Windows tills may share one directory (a Samba share, wine on the same disk), where a
// Windows byte lock and a POSIX record lock on the same range of the same file exclude each
// other. For one operation a lock file is locked below kTillsRunningByte on Linux and at
// kBesideByte on Windows: the first covers the second.
// A data file cannot stay open on Windows while it is replaced, so a Windows till locks the
// byte of the lock file NAME.LCK beside it, made by the first Windows till, and then makes sure
// no Linux till holds the data file; a Linux till locks the data file, then shares the byte of
// NAME.LCK where there is one. Linux tills alone make no NAME.LCK.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

// How long a till waits for a lock another till holds before it gives up: the others only
// hold one for the few file steps of one operation.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// The byte Windows tills lock: far beyond any data, because Windows locks are mandatory and
// must not stand in the way of the till's own reading and writing.
inline constexpr std::int64_t kBesideByte = 0x7FFFFFFF00000000;
// The byte after it, of the item directory's lock file: every running till shares it for its
// whole run, and WIPER asks for it alone. A Linux till's lock for one operation covers
// everything below it (kBesideByte too), so the two kinds of lock never meet.
inline constexpr std::int64_t kTillsRunningByte = kBesideByte + 1;

enum class LockResult {
    Locked,       // held until Release() or destruction
    Busy,         // another till held it for the whole wait
    CannotOpen,   // the lock file can be neither opened nor created (directory gone, share down)
    Unsupported,  // the file system keeps no locks (an NFSv3 mount without its lock daemon)
    Refused,      // a lock file is there but cannot be a lock: a directory, a link (never
                  // followed), no plain file, or one this till may not write;
                  // LastLockRefusal() says which
};

// The last Refused of this thread in the operator's words: the file as Acquire was given it and
// why, "C:\DATA\KESBO.LCK is a directory" ("is a link", "is not a plain file", "is read-only to
// this user").
const std::string& LastLockRefusal();
// For each host's Acquire: RefuseLock notes why and gives Refused; NamedRefusal puts the file's
// name before the why of a Refused result and gives the result back.
LockResult RefuseLock(std::string why);
LockResult NamedRefusal(std::string_view dosPath, LockResult result);

enum class LockTarget {
    LockFile,       // a file kept only for its lock, created empty when missing
    TheFileItself,  // the data file; it may be replaced (renamed over) while locked, so the lock
                    // is taken again on the new file; a missing file is CannotOpen. The lock file
                    // NAME.LCK beside it, where a Windows till made one, is locked too.
    RunningTill,    // kTillsRunningByte of a lock file, shared with the other running tills
    NoTillRunning,  // the same byte for this program alone: Busy while any till runs
};

// What a change of shared files does after asking for its lock. A lock file that cannot even be
// opened means the files beside it cannot be written either (the directory is gone, the share
// is down): the change goes on and meets that failure, which it reports in its own words. A
// lock that is refused stops the change: the files beside it may well be writable, and a
// change made without the lock could undo another till's.
enum class LockGate { Go, Busy, NoLocks, Refused };
LockGate GateOf(LockResult result);

class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Opens `dosPath` and locks it for this till alone, trying again until `wait` has passed.
    // A lock file's content is never used. A lock file is opened without following a link,
    // made when missing (readable and writable by every user, so tills of other users can lock
    // it too) and never has its mode changed once it is there.
    LockResult Acquire(std::string_view dosPath, std::chrono::milliseconds wait = kLockWait,
                       LockTarget target = LockTarget::LockFile);
    bool Held() const { return handle_ >= 0; }
    void Release();

private:
    // Windows: Acquire's work, before a refusal is named.
    LockResult AcquireHere(std::string_view dosPath, std::chrono::milliseconds wait, LockTarget target);

    int handle_ = -1;
    int beside_ = -1;  // Linux: the shared lock on a Windows till's NAME.LCK beside a data file
};

}  // namespace os
