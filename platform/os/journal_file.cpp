/*
 * Reads and writes go to explicit offsets on one descriptor, so calls share no file position. Open
 * reports failure by its result and must succeed before any read or change; after that, a failed
 * read, write or sync ends in FatalFileError. Append and WriteAt write all their bytes before they
 * sync.
 */
#include "platform/os/journal_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"

namespace os {
namespace {

[[noreturn]] void Fail(int err) { FatalFileError(DosErrorFromErrno(err)); }

// EINVAL is let pass: fsync gives it for a file that cannot be synced at all.
void Sync(int fd) {
    if (::fsync(fd) != 0 && errno != EINVAL) Fail(errno);
}

// pwrite may take only part: of 10 bytes at 100, 4 taken leaves 6 for 104. A result of 0 counts as
// a full disk, or the loop would never end.
void WriteAll(int fd, std::string_view bytes, off_t at) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += n;
    }
}

}  // namespace

JournalFile::~JournalFile() { Close(); }

// The old file is closed first, so a failed Open leaves none open.
bool JournalFile::Open(std::string_view dosName) {
    Close();
    const std::string path = HostPath(dosName);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void JournalFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::int64_t JournalFile::Size() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail(errno);
    return st.st_size;
}

std::string JournalFile::ReadFrom(std::int64_t offset) {
    std::string bytes;
    char buffer[65536];
    off_t at = static_cast<off_t>(offset);
    for (;;) {
        const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail(errno);
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

void JournalFile::Append(std::string_view bytes) {
    // The end is looked up at each call, because another till may have added lines since.
    WriteAll(fd_, bytes, static_cast<off_t>(Size()));
    Sync(fd_);
}

void JournalFile::WriteAt(std::int64_t offset, std::string_view bytes) {
    WriteAll(fd_, bytes, static_cast<off_t>(offset));
    Sync(fd_);
}

void JournalFile::Truncate(std::int64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) Fail(errno);
    Sync(fd_);
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    // The last byte stays zero, so a name cut short still ends.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

std::string CurrentDirectory() {
    char path[PATH_MAX];
    if (!::getcwd(path, sizeof path)) return {};
    return path;
}

}  // namespace os
