// A text file opened, read or written whole, and closed within one operation.
// Writers never patch the old file: they write a temporary file beside it and rename it over
// the target at Close(), after fsync, so a crash or a full disk leaves the old file whole. A
// link is followed: the temporary file is written beside the file the link ends at.
// A writer killed half way may leave a hidden temporary file; its name carries the writer's
// process number and host, and the next writer of that directory on the same host removes it
// once that process is gone.
// Readers open only plain files, and never wait in the open: a FIFO, a device or a directory
// in place of a text file is a file that cannot be opened.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace os {

class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    ~TextFile();  // a writer still open commits like Close()

    // False when the file cannot be opened (nothing raised): missing, unreadable, or not a plain
    // file (a directory, a FIFO, a device, a link to one of those).
    bool OpenRead(std::string_view dosName);
    // Creates a temporary file in the target's directory; false when that fails (a directory
    // stands where the file should be, or the directory is missing), when the existing file is
    // one the user may not write (no write permission, a read-only attribute), and for a link
    // that leads nowhere. A link is followed: the file it ends at is replaced and the link stays.
    bool OpenWrite(std::string_view dosName);
    bool IsOpen() const;
    bool IsWriter() const;
    // The name it was opened by (empty when closed): a fatal file error on it names the file.
    const std::string& Name() const { return name_; }

    // The next line without its CR LF (a lone LF also ends a line), keeping at most maxLen
    // characters and skipping the rest. False at end of file (line = ""). A Ctrl+Z (0x1A) ends
    // the file.
    bool ReadLine(std::string& line, std::size_t maxLen = 255);
    // True when the line ReadLine gave last ended with its line end; false for a last line that
    // the file's end (or a Ctrl+Z) cut short, as in a file whose writing was broken off, and
    // for one ended by a CR alone at the file's end (a CR LF cut in two).
    bool LastLineEnded() const;
    // The strict number read: skips characters with codes up to 32 (across lines too) and
    // returns the run up to the next code <= 32; nullopt at end of file. Afterwards the rest of
    // that line is skipped.
    std::optional<std::string> ReadToken();
    bool AtEnd();

    // text + CR LF. A failure (disk full...) is a fatal file error.
    void WriteLine(std::string_view text);
    void Write(std::string_view bytes);

    // Reader: closes. Writer: flush, fsync, rename over the target (and fsync the directory);
    // a failure is a fatal file error.
    void Close();
    // Writer only: drops the temporary file and keeps the old target.
    void Abandon();

private:
    bool FillBuffer();
    int PeekByte();
    bool SkipRestOfLine();
    void FlushBuffer();
    void Reset();
    // A writer's state once its temporary file `temp` (empty: one without a name) is open on fd.
    void StartWriting(int fd, std::string target, std::string temp, std::string directory);

    int fd_ = -1;
    bool writer_ = false;
    bool ended_ = false;      // Ctrl+Z or end of file seen
    bool lineEnded_ = false;  // reader: the last line read had its line end
    std::string buffer_;      // reader: bytes read ahead; writer: bytes not yet written
    std::size_t pos_ = 0;     // reader: next byte in buffer_
    std::string targetPath_;  // writer: host path to replace at Close
    std::string tempPath_;    // writer: host path of the temporary file
    std::string directory_;   // writer: host directory of both, for the directory fsync
    unsigned mode_ = 0644;    // writer: permission bits of the new file
    std::string name_;        // the DOS name it was opened by
};

// True when the name is a link (or a chain of links) that ends at no file: no writer replaces
// it, so the caller can say why.
bool LinkLeadsNowhere(std::string_view dosName);

// Tests: true makes writers use a named hidden temporary file, as on file systems that cannot
// make a file without a name.
void UseNamedTemporariesForTesting(bool named);

// Optional sign and decimal digits, the whole token; nullopt otherwise, and nullopt beyond the
// range of long.
std::optional<long> ParseWholeNumber(std::string_view token);

}  // namespace os
