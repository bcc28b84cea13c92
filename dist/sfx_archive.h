// The self-expanding archives of the Windows disk (HANDBK.EXE, SAMPLS.EXE): a small Windows
// program with the files it expands appended to it. This is the one place that writes and reads
// the appended part, so the packer (a tool of the build machine) and the expanding program agree.
//
// The appended part, all numbers little-endian:
//   for each file:  u16 name length, the name, u32 size, the bytes
//   then a trailer of 16 bytes: u32 number of files, u32 length of the files' part,
//                               u32 CRC-32 of the files' part, "KSFX"
// The trailer is the last thing in the program, so the reader finds it from the end and never
// searches the program's own bytes. No compression: the files are a few KB of text.
//
// Names are relative paths with "/" between folders (SAMPLES/ITEM1.INF). A name that could land
// outside the directory being filled (empty parts, ".", "..", a leading "/", a drive letter or
// any ":", a "\") or that Windows cannot hold is refused, by the packer and by the reader.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sfx {

struct Entry {
    std::string name;  // relative, "/" between folders
    std::string bytes;
};

// An empty text when the name may be expanded; otherwise what is wrong with it.
std::string NameProblem(std::string_view name);

struct Packed {
    bool ok = false;
    std::string bytes;  // the part to append to the program, trailer included, when ok
    std::string error;
};
// The appended part for these files, in the order given.
Packed Pack(const std::vector<Entry>& entries);

struct Unpacked {
    bool ok = false;
    std::vector<Entry> entries;  // when ok
    std::string error;
};
// The files appended to `image`, a whole self-expanding program. Everything is checked before
// anything is returned: trailer, lengths, checksum and every name.
Unpacked Unpack(std::string_view image);

// Writes every entry into the current directory, making the folders on the way, and reports
// each name to `report` before writing it. An existing file is replaced. Stops at the first file
// that cannot be written and says which. Names are checked again here, so no caller can pass
// one that leaves the current directory.
struct Expanded {
    bool ok = false;
    std::string error;
};
Expanded Expand(const std::vector<Entry>& entries, const std::function<void(const std::string&)>& report);

// The files below `dir` as entries named relative to it, sorted by name, so the same files
// always give the same archive.
Unpacked Collect(const std::filesystem::path& dir);

std::uint32_t Crc32(std::string_view bytes);

// A whole file's bytes (the path in UTF-8); nullopt when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path);
// Creates or replaces a file with these bytes; false when it cannot.
bool WriteFile(const std::string& path, std::string_view bytes);

}  // namespace sfx
