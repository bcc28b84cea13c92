#include "common/file_helpers.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/os/console.h"
#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"
#include "platform/os/program.h"

namespace {

constexpr std::size_t kMaxText = 255;
constexpr std::size_t kBlock = 1024;
constexpr char kDarkShade = '\xB2';
constexpr char kFullBlock = '\xDB';
constexpr int kLightGreen = 10;
constexpr int kLightRed = 12;

std::int16_t BarLength(std::uint64_t count) {
    return static_cast<std::int16_t>(count > 32767 ? 32767 : count);
}

// Reads up to a whole block; a read error is fatal.
std::size_t ReadBlock(int fd, char* buffer, std::string_view name) {
    std::size_t got = 0;
    while (got < kBlock) {
        const ssize_t n = ::read(fd, buffer + got, kBlock - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) os::FatalFileError(100, name);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// Writes as much of the block as the disk takes; a full disk shows as a short count, any
// other failure is fatal.
std::size_t WriteBlock(int fd, const char* buffer, std::size_t size, std::string_view name) {
    std::size_t put = 0;
    while (put < size) {
        const ssize_t n = ::write(fd, buffer + put, size - put);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
        if (n < 0) {
            const int number = os::DosErrorFromErrno(errno);
            os::FatalFileError(number == 100 ? 101 : number, name);
        }
        if (n == 0) break;
        put += static_cast<std::size_t>(n);
    }
    return put;
}

void CloseOrFail(int fd, int errorNumber, std::string_view name) {
    if (::close(fd) != 0 && errno != EINTR) os::FatalFileError(errorNumber, name);
}

}  // namespace

bool OpenForReading(os::TextFile& file, std::string_view name) { return file.OpenRead(CutText(name)); }

bool OpenForWriting(os::TextFile& file, std::string_view name) { return file.OpenWrite(CutText(name)); }

bool FileExists(std::string_view name) { return os::EntryExists(CutText(name)); }

bool PlainFileExists(std::string_view name) {
    struct stat info {};
    return ::stat(os::HostPath(CutText(name)).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::uint8_t CopyFile(std::string_view sourceName, std::string_view targetName, int* openError) {
    int ignored = 0;
    int& error = openError != nullptr ? *openError : ignored;
    error = 0;
    const std::string sourceText = CutText(sourceName);
    const std::string targetText = CutText(targetName);
    if (SameTextIgnoringCase(sourceText, targetText)) return kCopySameFile;
    const std::string source = os::HostPath(sourceText);
    const std::string target = os::HostPath(targetText);
    // Another spelling of the same existing file ("DATA\..\X", a link) must not be copied onto
    // itself: creating the target would empty the source first.
    if (os::SameFileOnDisk(source, target)) return kCopySameFile;

    int row = os::console::WhereY();
    // Reading only: the disk is often read-only (a write-protected floppy, a package's files
    // owned by root), and the copy never writes to it.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = errno;
        return kCopyNoSource;
    }
    struct stat info {};
    if (::fstat(in, &info) != 0) os::FatalFileError(100, sourceText);
    // A directory opens for reading on POSIX but holds no bytes to copy.
    if (S_ISDIR(info.st_mode)) {
        ::close(in);
        error = EISDIR;
        return kCopyNoSource;
    }
    const mode_t bits = info.st_mode & 07777;
    const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, bits);
    if (out < 0) {
        error = errno;
        ::close(in);
        return kCopyNoTarget;
    }
    // The creation mode passes through the umask; the copy must keep the source's bits, so
    // that a copied program can still be started. Only a plain file: a device named as the
    // target keeps its own.
    struct stat made {};
    if (::fstat(out, &made) == 0 && S_ISREG(made.st_mode)) ::fchmod(out, bits);

    // The filled bar is drawn whole after every block: where each write to the screen is slow
    // it is written in fewer pieces, the screen ending the same.
    const os::console::HeldOutput held;
    os::console::GotoXY(1, row);
    os::console::SetColour(kLightGreen);
    const long scrollsBefore = os::console::ScrollCount();
    os::console::WriteLine(
        RepeatText(std::string(1, kDarkShade), BarLength(static_cast<std::uint64_t>(info.st_size) / kBlock)));
    // An empty bar written near the bottom of the screen moves the screen up; the filled bar
    // must follow it there, or every redraw would land lower and scroll the screen again.
    row = std::max(1, row - static_cast<int>(os::console::ScrollCount() - scrollsBefore));
    os::console::SetColour(kLightRed);

    char buffer[kBlock];
    std::uint16_t divisor = 0;
    std::uint64_t total = 0;
    std::size_t read = 0;
    std::size_t written = 0;
    do {
        read = ReadBlock(in, buffer, sourceText);
        if (divisor == 0) divisor = static_cast<std::uint16_t>(read);
        written = WriteBlock(out, buffer, read, targetText);
        total += read;
        os::console::GotoXY(1, row);
        if (divisor != 0) {
            os::console::Write(RepeatText(std::string(1, kFullBlock), BarLength(total / divisor)));
        }
    } while (read != 0 && written == read);
    os::console::WriteLine();
    os::console::Flush();
    CloseOrFail(in, 100, sourceText);
    CloseOrFail(out, 101, targetText);
    return written < read ? kCopyTargetFull : kCopyDone;
}

int RunProgram(std::string_view path, std::string_view tail) {
    return os::RunProgram(os::HostPath(CutText(path)), CutText(tail));
}

std::string RepeatText(std::string_view text, std::int16_t count) {
    std::string result;
    for (std::int16_t i = 0; i < count && result.size() < kMaxText; ++i) {
        result += text;
        if (result.size() > kMaxText) result.resize(kMaxText);
    }
    return result;
}

bool DeleteFile(std::string_view name) {
    int error = 0;
    return os::RemoveFile(CutText(name), error);
}

std::string CutText(std::string_view text, std::size_t max) { return std::string(text.substr(0, max)); }

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}
