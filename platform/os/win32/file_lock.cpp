// Advisory locks on Windows: LockFileEx on an open file, which Windows also keeps
// for the clients of an SMB share. The lock goes with the handle, so a till that ends or dies
// gives it up. Only the lock's handle is kept; the header holds it as a number.
#include <windows.h>

#include <cstdint>
#include <thread>

#include "platform/os/dos_path.h"
#include "platform/os/file_lock.h"
#include "platform/os/win32/host.h"

namespace os {
namespace {

// Between two tries: short enough that a lock given up is taken quickly, long enough that a
// waiting till costs no measurable CPU.
constexpr auto kRetryPause = std::chrono::milliseconds(5);

HANDLE HandleOf(int handle) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle)); }

// Kernel handles carry 32 significant bits even in 64-bit processes (so 32-bit ones can share
// them), so one fits the int the header keeps.
int NumberOf(HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

// Tries the lock once, without waiting. 0 when held, else the Win32 error. Windows locks are
// mandatory: other handles, this till's own readers and writers included, could not touch a
// locked byte. So the lock is on one byte far beyond any data (a file never grows that long),
// which every till asks for and nobody reads.
DWORD TryLock(HANDLE file) {
    OVERLAPPED beyond{};
    beyond.OffsetHigh = 0x7FFFFFFF;
    if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyond)) {
        return 0;
    }
    return ::GetLastError();
}

// The lock is on an open file; the name may meanwhile stand for a newer file (the one locked
// was replaced), whose lock is the one that counts.
bool StillTheFileAt(HANDLE file, std::string_view dosPath) {
    BY_HANDLE_FILE_INFORMATION held{};
    const std::optional<FileIdentity> named = IdentityOf(dosPath);
    return ::GetFileInformationByHandle(file, &held) && named && named->device == held.dwVolumeSerialNumber &&
           named->file == ((static_cast<std::uint64_t>(held.nFileIndexHigh) << 32) | held.nFileIndexLow);
}

}  // namespace

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
    if (handle_ < 0) return;
    ::CloseHandle(HandleOf(handle_));  // closing the handle gives the lock up
    handle_ = -1;
}

LockResult FileLock::Acquire(std::string_view dosPath, std::chrono::milliseconds wait, LockTarget target) {
    Release();
    // Windows cannot replace a file while any handle has it open, and the data file is
    // replaced while locked: its lock is held on a hidden lock file beside it instead, which
    // every Windows till takes for that file.
    if (target == LockTarget::TheFileItself) {
        const std::optional<FileIdentity> data = IdentityOf(dosPath);
        if (!data || !data->regular) return LockResult::CannotOpen;
        return Acquire(std::string(dosPath) + ".LCK", wait, LockTarget::LockFile);
    }
    const std::wstring path = win32::Wide(HostPath(dosPath));
    const DWORD disposition = OPEN_ALWAYS;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Shared for every kind of access, so the data file stays readable and replaceable by
        // the other tills; only the lock keeps them apart.
        const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          disposition, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file == INVALID_HANDLE_VALUE) return LockResult::CannotOpen;
        const DWORD error = TryLock(file);
        if (error == 0 && StillTheFileAt(file, dosPath)) {
            handle_ = NumberOf(file);
            return LockResult::Locked;
        }
        ::CloseHandle(file);
        if (error != 0 && error != ERROR_LOCK_VIOLATION && error != ERROR_IO_PENDING) {
            return error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ? LockResult::Unsupported
                                                                                   : LockResult::CannotOpen;
        }
        if (std::chrono::steady_clock::now() >= deadline) return LockResult::Busy;
        if (error != 0) std::this_thread::sleep_for(kRetryPause);
    }
}

}  // namespace os
