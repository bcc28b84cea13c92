// File and text operations shared by the main program and the installer.
// Names are DOS paths; every text is at most 255 characters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/text_file.h"

// True when the existing file was opened for reading from its first line. A failure raises
// nothing: the caller reports it in its own words.
bool OpenForReading(os::TextFile& file, std::string_view name);
// True when the file was created (or an existing one will be replaced) and opened for writing.
bool OpenForWriting(os::TextFile& file, std::string_view name);
// True when a directory entry of any kind matches the name, directories included.
bool FileExists(std::string_view name);
// True when the name matches a plain file (or a link to one), readable or not.
bool PlainFileExists(std::string_view name);

// Copy results.
enum : std::uint8_t {
    kCopyDone = 0,        // every block read was written in full
    kCopySameFile = 1,    // the names are the same text ignoring letter case; nothing done
    kCopyNoSource = 2,    // the source was not opened
    kCopyNoTarget = 3,    // the target was not created
    kCopyTargetFull = 4,  // the target took fewer bytes than were read
};
// Copies in blocks of 1024 bytes, drawing the empty bar (dark shades, light green) and the
// filled bar (full blocks, light red) on the console row the cursor stands on. Keeps the
// source's permission bits. The source is opened for reading only, so a read-only file or
// disk is copied; only a source that cannot be read is refused. When `openError` is given it
// receives the system's error number (errno) of a source or target that did not open, else 0.
std::uint8_t CopyFile(std::string_view source, std::string_view target, int* openError = nullptr);

// The DOS path made a host path, then started and waited for: 0 when it ran, else the DOS
// error number (2 not found, 5 access denied, 8 not enough memory).
int RunProgram(std::string_view path, std::string_view tail);

// The text repeated count times, cut at 255 characters; empty for a count of 0 or less.
std::string RepeatText(std::string_view text, std::int16_t count);
// True when the file was removed.
bool DeleteFile(std::string_view name);
// The text cut to at most max characters.
std::string CutText(std::string_view text, std::size_t max = 255);
// Equal as DOS compares names: letters without regard to case.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);
