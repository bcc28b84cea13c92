// Advisory locks on Windows: LockFileEx on an open file, which Windows also keeps
// for the clients of an SMB share. The lock goes with the handle, so a till that ends or dies
// gives it up. Only the lock's handle is kept; the header holds it as a number.
#include <windows.h>

#include <algorithm>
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

// Windows locks are mandatory: other handles, this till's own readers and writers included,
// could not touch a locked byte. So the lock is on one byte far beyond any data (a file never
// grows that long), which every till asks for and nobody reads; a Linux till's lock on the same
// file covers it.
OVERLAPPED BesideByte(std::int64_t byte = kBesideByte) {
    OVERLAPPED beyond{};
    beyond.Offset = static_cast<DWORD>(byte & 0xFFFFFFFF);
    beyond.OffsetHigh = static_cast<DWORD>(byte >> 32);
    return beyond;
}

// Tries the lock of that byte once, without waiting, for this till alone or (kind 0) shared
// with other readers. 0 when held, else the Win32 error.
DWORD TryLock(HANDLE file, DWORD kind = LOCKFILE_EXCLUSIVE_LOCK, std::int64_t byte = kBesideByte) {
    OVERLAPPED beyond = BesideByte(byte);
    if (::LockFileEx(file, kind | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyond)) return 0;
    return ::GetLastError();
}

// A Linux till on the same files (over a share) locks the data file itself, whole; the file
// server keeps that lock against ours. Asked for a moment only, so the data file is open only
// while nobody replaces it.
bool ALinuxTillHolds(std::string_view dosPath) {
    const HANDLE file = ::CreateFileW(win32::Wide(HostPath(dosPath)).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;  // gone meanwhile: nobody holds it
    const DWORD error = TryLock(file, 0);
    if (error == 0) {
        OVERLAPPED beyond = BesideByte();
        ::UnlockFileEx(file, 0, 1, 0, &beyond);
    }
    const bool held = error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
    ::CloseHandle(file);
    return held;
}

// The lock is on an open file; the name may meanwhile stand for a newer file (the one locked
// was replaced), whose lock is the one that counts.
bool StillTheFileAt(HANDLE file, std::string_view dosPath) {
    BY_HANDLE_FILE_INFORMATION held{};
    const std::optional<FileIdentity> named = IdentityOf(dosPath);
    return ::GetFileInformationByHandle(file, &held) && named && named->device == held.dwVolumeSerialNumber &&
           named->file == ((static_cast<std::uint64_t>(held.nFileIndexHigh) << 32) | held.nFileIndexLow);
}

// Why the lock file could not be opened: a refusal when something is in its place that must not
// be used, else CannotOpen (the directory is gone or may not be written).
LockResult WhyNoLockFile(const std::wstring& path, DWORD error) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return LockResult::CannotOpen;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RefuseLock("is a link");
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RefuseLock("is a directory");
    if (error == ERROR_ACCESS_DENIED || (attributes & FILE_ATTRIBUTE_READONLY))
        return RefuseLock("is read-only to this user");
    return LockResult::CannotOpen;
}

// A lock file that is there must be a plain file of the directory, not a link to one elsewhere.
bool RefusedInPlace(const std::wstring& path, LockResult& refused) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    refused = WhyNoLockFile(path, 0);
    return refused == LockResult::Refused;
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
    return NamedRefusal(
        target == LockTarget::TheFileItself ? std::string(dosPath) + ".LCK" : std::string(dosPath),
        AcquireHere(dosPath, wait, target));
}

LockResult FileLock::AcquireHere(std::string_view dosPath, std::chrono::milliseconds wait,
                                 LockTarget target) {
    // Windows cannot replace a file while any handle has it open, and the data file is
    // replaced while locked: its lock is held on a hidden lock file beside it instead, which
    // every Windows till takes for that file. A Linux till locks the data file, then shares
    // the lock file's byte when it finds the file: so the lock file is made and held first,
    // and then a Linux till's lock on the data file is looked for; when there is one, this
    // till lets go and tries again.
    if (target == LockTarget::TheFileItself) {
        const std::optional<FileIdentity> data = IdentityOf(dosPath);
        if (!data || !data->regular) return LockResult::CannotOpen;
        const auto deadline = std::chrono::steady_clock::now() + wait;
        for (;;) {
            const auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           deadline - std::chrono::steady_clock::now()),
                                       std::chrono::milliseconds(0));
            const LockResult beside = AcquireHere(std::string(dosPath) + ".LCK", left, LockTarget::LockFile);
            if (beside != LockResult::Locked || !ALinuxTillHolds(dosPath)) return beside;
            Release();
            if (std::chrono::steady_clock::now() >= deadline) return LockResult::Busy;
            std::this_thread::sleep_for(kRetryPause);
        }
    }
    const std::wstring path = win32::Wide(HostPath(dosPath));
    const DWORD disposition = OPEN_ALWAYS;
    const bool running = target == LockTarget::RunningTill || target == LockTarget::NoTillRunning;
    const DWORD kind = target == LockTarget::RunningTill ? 0 : LOCKFILE_EXCLUSIVE_LOCK;
    const std::int64_t byte = running ? kTillsRunningByte : kBesideByte;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        LockResult refused = LockResult::Refused;
        if (RefusedInPlace(path, refused)) return refused;
        // Shared for every kind of access, so the data file stays readable and replaceable by
        // the other tills; only the lock keeps them apart. A link is opened as itself, never
        // followed.
        const HANDLE file =
            ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                          FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE) return WhyNoLockFile(path, ::GetLastError());
        if (::GetFileType(file) != FILE_TYPE_DISK) {
            ::CloseHandle(file);
            return RefuseLock("is not a plain file");
        }
        const DWORD error = TryLock(file, kind, byte);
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
