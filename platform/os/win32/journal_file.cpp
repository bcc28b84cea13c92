// The tills' write-ahead record on Windows: the C runtime's descriptors in binary mode, each
// change flushed to the disk with _commit (FlushFileBuffers).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"
#include "platform/os/journal_file.h"
#include "platform/os/win32/host.h"

namespace os {
namespace {

// Never returns, so the callers below carry on as if each step had succeeded.
[[noreturn]] void Fail(int err) { FatalFileError(DosErrorFromErrno(err)); }

void Sync(int fd) {
    if (::_commit(fd) != 0) Fail(errno);
}

// _write may take fewer bytes than asked and moves the file position itself, so one seek is
// enough: of 10 bytes with 6 written, the next pass writes the last 4.
void WriteAll(int fd, std::string_view bytes, std::int64_t at) {
    if (::_lseeki64(fd, at, SEEK_SET) < 0) Fail(errno);
    while (!bytes.empty()) {
        const int n = ::_write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
        // A result of 0 sets no errno; counting it as a full disk also keeps the loop from
        // spinning.
        if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

}  // namespace

JournalFile::~JournalFile() { Close(); }

bool JournalFile::Open(std::string_view dosName) {
    Close();
    const std::wstring path = win32::Wide(HostPath(dosName));
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a file yet to be
    // created would be refused as a directory.
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return false;
    }
    // Text mode would change line ends and so shift the offsets. An existing file keeps its
    // contents, and child processes do not inherit the descriptor.
    const int fd =
        ::_wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) return false;
    fd_ = fd;
    return true;
}

void JournalFile::Close() {
    if (fd_ >= 0) ::_close(fd_);
    fd_ = -1;
}

std::int64_t JournalFile::Size() {
    const std::int64_t size = ::_filelengthi64(fd_);
    if (size < 0) Fail(errno);
    return size;
}

std::string JournalFile::ReadFrom(std::int64_t offset) {
    if (::_lseeki64(fd_, offset, SEEK_SET) < 0) Fail(errno);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const int n = ::_read(fd_, buffer, sizeof buffer);
        if (n < 0) Fail(errno);
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

void JournalFile::Append(std::string_view bytes) {
    // The end is looked up for each append, not remembered from the last one.
    WriteAll(fd_, bytes, Size());
    Sync(fd_);
}

void JournalFile::WriteAt(std::int64_t offset, std::string_view bytes) {
    WriteAll(fd_, bytes, offset);
    Sync(fd_);
}

void JournalFile::Truncate(std::int64_t size) {
    if (::_chsize_s(fd_, size) != 0) Fail(errno);
    Sync(fd_);
}

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the room including the terminator and comes back as the length without it.
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size) || size == 0) return "localhost";
    return win32::Narrow(std::wstring_view(name, size));
}

std::string CurrentDirectory() {
    wchar_t path[MAX_PATH * 4];
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH * 4, path);
    // When the buffer is too small, n is the size needed and the path was not stored.
    if (n == 0 || n >= MAX_PATH * 4) return {};
    return win32::Narrow(std::wstring_view(path, n));
}

}  // namespace os
