// A file that is only ever added to at its end, and whose lines may have one byte set in place:
// the write-ahead record of the tills. Unlike TextFile it is not replaced on writing; every
// change is put on the disk (fsync) before the call returns, so what the file says has
// happened has happened. The callers hold the tills' lock around every change.
// Also the names that tell one till from another: the host's name and the start directory.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace os {

class JournalFile {
public:
    JournalFile() = default;
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;
    ~JournalFile();

    // Opens the file for reading and writing, creating it empty when missing. False when it can
    // be neither (the directory is gone or read-only), or when it is not a plain file (a
    // directory, a FIFO, a link: the file is never followed through a link).
    bool Open(std::string_view dosName);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Its size now; the bytes from `offset` to the end. A read failure is a fatal file error.
    std::int64_t Size();
    std::string ReadFrom(std::int64_t offset);

    // Writes at the end and puts it on the disk. A failure (disk full) is a fatal file error.
    void Append(std::string_view bytes);
    // Writes over the bytes at `offset` and puts them on the disk.
    void WriteAt(std::int64_t offset, std::string_view bytes);
    // Cuts the file to `size` bytes (a line cut off by a crash before it was whole).
    void Truncate(std::int64_t size);

private:
    int fd_ = -1;
};

// The name of this computer, as its network knows it ("localhost" when it has none).
std::string HostName();
// The host path of the current directory ("" when it cannot be had).
std::string CurrentDirectory();

}  // namespace os
