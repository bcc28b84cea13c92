// What a lock's outcome means for a change of shared files, the same on every host.
#include "platform/os/file_lock.h"

namespace os {

LockGate GateOf(LockResult result) {
    switch (result) {
        case LockResult::Locked:
        case LockResult::CannotOpen: return LockGate::Go;
        case LockResult::Busy: return LockGate::Busy;
        case LockResult::Unsupported: return LockGate::NoLocks;
    }
    return LockGate::Busy;
}

}  // namespace os
