// The few POSIX names the shared code and its tests use that the mingw-w64 C runtime lacks,
// served by their Windows counterparts. Included ahead of every source of the Windows build
// (see the top CMakeLists.txt), so the shared files need no host tests of their own. Host
// services proper live in their own win32/ files, not here.
#pragma once
#ifdef __cplusplus
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Descriptors are not inherited by child programs; Windows says so at open.
#ifndef O_CLOEXEC
#define O_CLOEXEC _O_NOINHERIT
#endif
// Windows keeps no disk quotas, so this is never set; a number no other errno has.
#ifndef EDQUOT
#define EDQUOT 1000
#endif

namespace kesbo_posix_compat {

// Windows files have no POSIX permission bits beyond read-only, which a copy keeps by itself.
inline int fchmod(int, unsigned) { return 0; }
// Pushes the file's buffers to the disk.
inline int fsync(int fd) { return ::_commit(fd); }

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name)) return 0;
    return ::_putenv_s(name, value);
}
inline int unsetenv(const char* name) { return ::_putenv_s(name, ""); }

inline char* mkdtemp(char* pattern) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        char* candidate = pattern;
        const std::size_t length = std::strlen(candidate);
        if (length < 6) return nullptr;
        static unsigned counter = 0;
        unsigned value = static_cast<unsigned>(::_getpid()) * 7919u + counter++;
        for (std::size_t i = length - 6; i < length; ++i) {
            candidate[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[value % 36];
            value /= 36;
        }
        if (::_mkdir(candidate) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}

// Reads at an offset. Unlike POSIX's it moves the file position, which no caller relies on.
inline long long pread(int fd, void* buffer, std::size_t size, long long offset) {
    if (::_lseeki64(fd, offset, SEEK_SET) < 0) return -1;
    return ::_read(fd, buffer, static_cast<unsigned>(size));
}

}  // namespace kesbo_posix_compat

using kesbo_posix_compat::fchmod;
using kesbo_posix_compat::fsync;
using kesbo_posix_compat::mkdtemp;
using kesbo_posix_compat::pread;
using kesbo_posix_compat::setenv;
using kesbo_posix_compat::unsetenv;
#endif
