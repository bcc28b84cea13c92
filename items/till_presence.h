// Whether a till is running on a register. Every running till shares one byte of the item
// directory's KESBO.LCK for as long as it runs (os::LockTarget::RunningTill); a program that
// must have the register to itself (WIPER) asks for that byte alone, and is refused while any
// till holds it. The lock goes with the till's process, so a till that dies holds nothing.
#pragma once
#include <string>
#include <string_view>

#include "platform/os/file_lock.h"

// Shares the byte of `filePath`'s KESBO.LCK, moving from the directory held before when the
// item file path changed. When it cannot be had now (WIPER holds it, the directory is gone) it
// is asked for again at the next call; the till works on all the same.
void HoldTillPresence(std::string_view filePath);

// For a program that needs the register to itself: takes the byte alone without waiting, and
// with it the lock of every till operation, both held by `presence` and `operations` until they
// are released. Busy while a till is running.
os::LockResult LockOutTheTills(std::string_view filePath, os::FileLock& presence, os::FileLock& operations);

// "A till is still running on this register" for Busy, the words of the other failures that
// stop the program, and empty for Locked and CannotOpen (a directory that cannot be written
// meets its own failure at the first step).
std::string LockOutMessage(os::LockResult result);
