// The part of TextFile that is the same on every host: the buffered reading of lines and
// tokens, the buffered writing, and the number parser. Opening, committing and dropping a file
// are the host's (text_file.cpp on POSIX, win32/text_file.cpp on Windows).
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "platform/os/fatal.h"
#include "platform/os/text_file.h"
#include "platform/os/text_file_host.h"

namespace os {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

}  // namespace

// A write that fails for a cause without its own number is a plain disk write error.
int TextFileWriteErrorNumber(int err) {
    const int number = DosErrorFromErrno(err);
    return number == 100 ? 101 : number;
}

TextFile::TextFile(TextFile&& other) noexcept { *this = std::move(other); }

TextFile& TextFile::operator=(TextFile&& other) noexcept {
    if (this != &other) {
        if (IsOpen()) Close();
        fd_ = std::exchange(other.fd_, -1);
        writer_ = std::exchange(other.writer_, false);
        ended_ = std::exchange(other.ended_, false);
        lineEnded_ = std::exchange(other.lineEnded_, false);
        buffer_ = std::move(other.buffer_);
        other.buffer_.clear();
        pos_ = std::exchange(other.pos_, 0);
        targetPath_ = std::move(other.targetPath_);
        tempPath_ = std::move(other.tempPath_);
        directory_ = std::move(other.directory_);
        mode_ = other.mode_;
        name_ = std::move(other.name_);
        other.name_.clear();
    }
    return *this;
}

TextFile::~TextFile() {
    if (IsOpen()) Close();
}

bool TextFile::IsOpen() const { return fd_ >= 0; }
bool TextFile::IsWriter() const { return fd_ >= 0 && writer_; }

void TextFile::Reset() {
    fd_ = -1;
    writer_ = false;
    ended_ = false;
    lineEnded_ = false;
    buffer_.clear();
    pos_ = 0;
    targetPath_.clear();
    tempPath_.clear();
    directory_.clear();
    mode_ = 0644;
    name_.clear();
}

void TextFile::StartWriting(int fd, std::string target, std::string temp, std::string directory) {
    Reset();
    fd_ = fd;
    writer_ = true;
    targetPath_ = std::move(target);
    tempPath_ = std::move(temp);
    directory_ = std::move(directory);
}

bool TextFile::FillBuffer() {
    if (ended_ || fd_ < 0 || writer_) return false;
    buffer_.erase(0, pos_);
    pos_ = 0;
    const std::size_t old = buffer_.size();
    buffer_.resize(old + kChunk);
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data() + old, kChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) FatalFileError(100, name_);
    buffer_.resize(old + static_cast<std::size_t>(got));
    if (got == 0) {
        ended_ = true;
        return false;
    }
    return true;
}

// The next byte without taking it; -1 at the end of the file (Ctrl+Z included).
int TextFile::PeekByte() {
    if (pos_ >= buffer_.size() && !FillBuffer()) return -1;
    const char c = buffer_[pos_];
    if (c == kCtrlZ) {
        ended_ = true;
        buffer_.resize(pos_);
        return -1;
    }
    return static_cast<unsigned char>(c);
}

// Skips up to and including the next line end: LF, CR LF, or a lone CR. False when the file
// ended first, or right after a CR: that is a CR LF cut in two.
bool TextFile::SkipRestOfLine() {
    for (int c = PeekByte(); c >= 0; c = PeekByte()) {
        ++pos_;
        if (c == '\n') return true;
        if (c == '\r') {
            const int next = PeekByte();
            if (next == '\n') ++pos_;
            return next >= 0;
        }
    }
    return false;
}

bool TextFile::ReadLine(std::string& line, std::size_t maxLen) {
    line.clear();
    if (PeekByte() < 0) return false;
    for (int c = PeekByte(); c >= 0; c = PeekByte()) {
        if (c == '\n' || c == '\r') break;
        if (line.size() < maxLen) line += static_cast<char>(c);
        ++pos_;
    }
    lineEnded_ = SkipRestOfLine();
    return true;
}

bool TextFile::LastLineEnded() const { return lineEnded_; }

std::optional<std::string> TextFile::ReadToken() {
    int c = PeekByte();
    while (c >= 0 && c <= 32) {
        ++pos_;
        c = PeekByte();
    }
    if (c < 0) return std::nullopt;
    std::string token;
    while (c > 32) {
        token += static_cast<char>(c);
        ++pos_;
        c = PeekByte();
    }
    SkipRestOfLine();
    return token;
}

bool TextFile::AtEnd() { return !writer_ && PeekByte() < 0; }

void TextFile::FlushBuffer() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t put = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) FatalFileError(put < 0 ? TextFileWriteErrorNumber(errno) : 101, name_);
        done += static_cast<std::size_t>(put);
    }
    buffer_.clear();
}

void TextFile::Write(std::string_view bytes) {
    if (!IsWriter()) FatalFileError(105, name_);  // a program fault, but never lose data silently
    buffer_.append(bytes);
    if (buffer_.size() >= kChunk) FlushBuffer();
}

void TextFile::WriteLine(std::string_view text) {
    Write(text);
    Write("\r\n");
}

std::optional<long> ParseWholeNumber(std::string_view token) {
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    if (i == token.size()) return std::nullopt;
    // Accumulate negatively: the range of long reaches one further below zero than above.
    long value = 0;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c - '0';
        if (value < (LONG_MIN + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == LONG_MIN) return std::nullopt;
        value = -value;
    }
    return value;
}

}  // namespace os
