// What a lock's outcome means for a change of shared files, the same on every host.
#include "platform/os/file_lock.h"

#include <utility>

namespace os {
namespace {

std::string& RefusalOfThisThread() {
    thread_local std::string why;
    return why;
}

}  // namespace

LockGate GateOf(LockResult result) {
    switch (result) {
        case LockResult::Locked:
        case LockResult::CannotOpen: return LockGate::Go;
        case LockResult::Busy: return LockGate::Busy;
        case LockResult::Unsupported: return LockGate::NoLocks;
        case LockResult::Refused: return LockGate::Refused;
    }
    return LockGate::Busy;
}

const std::string& LastLockRefusal() { return RefusalOfThisThread(); }

LockResult RefuseLock(std::string why) {
    RefusalOfThisThread() = std::move(why);
    return LockResult::Refused;
}

LockResult NamedRefusal(std::string_view dosPath, LockResult result) {
    if (result == LockResult::Refused)
        RefusalOfThisThread() = std::string(dosPath) + " " + RefusalOfThisThread();
    return result;
}

}  // namespace os
