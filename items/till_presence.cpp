/*
 * Keeps a process's place as a running till in a lock file of the item directory, and lets a
 * program shut the tills out through that same file. The till's side carries its lock from call to
 * call in one process-wide Presence; LockOutTheTills works only on the two locks its caller passes
 * in.
 */
#include "items/till_presence.h"

#include "common/file_helpers.h"
#include "items/item_files.h"
#include "platform/os/dos_path.h"

namespace {

std::string LockFileOf(std::string_view filePath) {
    std::string path(filePath);
    path += '\\';
    path += kItemLockName;
    return path;
}

struct Presence {
    os::FileLock lock;
    std::string directory;  // the host directory the lock is held in
};

// Never deleted, so no destructor at exit gives the lock up early.
Presence& ThisTill() {
    static auto* presence = new Presence();
    return *presence;
}

}  // namespace

void HoldTillPresence(std::string_view filePath) {
    Presence& presence = ThisTill();
    const std::string directory = os::HostPath(filePath);
    // Held() is tested too, because a failed attempt also leaves its directory recorded; the path
    // alone would stop the retry.
    if (presence.lock.Held() && presence.directory == directory) return;
    presence.lock.Release();
    presence.directory = directory;
    presence.lock.Acquire(LockFileOf(filePath), std::chrono::milliseconds(0), os::LockTarget::RunningTill);
}

os::LockResult LockOutTheTills(std::string_view filePath, os::FileLock& presence, os::FileLock& operations) {
    const std::string lockFile = LockFileOf(filePath);
    const os::LockResult alone =
        presence.Acquire(lockFile, std::chrono::milliseconds(0), os::LockTarget::NoTillRunning);
    if (alone != os::LockResult::Locked) return alone;
    // No till runs; one that starts now finds the byte taken, and its operations wait for this.
    const os::LockResult all = operations.Acquire(lockFile);
    // A failure here leaves the caller with neither lock, so tills are not kept out by a program
    // that cannot go on.
    if (all != os::LockResult::Locked) presence.Release();
    return all;
}

std::string LockOutMessage(os::LockResult result) {
    switch (result) {
        case os::LockResult::Locked:
        case os::LockResult::CannotOpen: return {};
        case os::LockResult::Busy: return "A till is still running on this register";
        case os::LockResult::Unsupported: return "Cannot lock the item files: this disk keeps no locks";
        case os::LockResult::Refused: return CutText("Cannot lock the item files: " + os::LastLockRefusal());
    }
    return {};
}
