/*
 * Builds the block of named files that follows a program, reads it back from a whole program
 * image, and writes the files to disk. Pack and Unpack mirror each other field by field, so a
 * change to the layout has to be made in both. Both run NameProblem on each name and then
 * ClashProblem on the whole list; Expand runs NameProblem once more just before it touches the
 * disk. Failures come back as text in the result, with the name of the entry where one is at
 * fault.
 */
#include "dist/sfx_archive.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace sfx {
namespace {

constexpr std::string_view kMagic = "KSFX";
// Three u32 fields and the four bytes of kMagic.
constexpr std::size_t kTrailerSize = 16;

// The low byte goes first whatever the host's byte order: 0x1234 is written as 34 12. Higher bits
// are dropped, so the value must fit; NameProblem has already held a name to 255 characters.
void PutU16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

// Starts at the highest byte and shifts down to the first, so 34 12 gives 0x12 and then 0x1234.
// Bounds are not checked here; Unpack makes sure beforehand that the bytes are there.
std::uint32_t GetU(std::string_view bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Names Windows keeps for devices, with or without an extension: a file "NUL.TXT" is no file.
bool IsDeviceName(std::string_view part) {
    // The stem ends at the first dot, so "nul.tar.gz" is tested as NUL; without a dot, substr
    // takes the whole part.
    std::string stem(part.substr(0, part.find('.')));
    for (char& c : stem) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' &&
           stem[3] <= '9';
}

std::string PartProblem(std::string_view part) {
    if (part.empty()) return "an empty folder name";
    if (part == "." || part == "..") return "a \"" + std::string(part) + "\" leads out of the folder";
    // Windows drops these endings, so "A.TXT." would land on A.TXT without ClashProblem seeing the
    // two as one name.
    if (part.back() == '.' || part.back() == ' ') return "a name part ends in a dot or a blank";
    if (IsDeviceName(part)) return "\"" + std::string(part) + "\" names a device";
    return {};
}

// Lower case, so that names Windows takes for one file are found to clash.
std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return folded;
}

// Two entries for one file, or a file where another entry needs a folder.
std::string ClashProblem(const std::vector<Entry>& entries) {
    std::set<std::string> files, folders;
    for (const Entry& entry : entries) {
        const std::string name = Folded(entry.name);
        if (!files.insert(name).second) return entry.name + ": stored twice";
        for (auto slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1))
            folders.insert(name.substr(0, slash));
    }
    // This waits until every name is in, since the file "a" may come before or after "a/b" in the
    // list.
    for (const std::string& folder : folders) {
        if (files.count(folder)) return folder + ": both a file and a folder";
    }
    return {};
}

// Plain C files and the host's own calls rather than streams and std::filesystem: the
// expanding program carries this code in every archive, and those would make it ten times the
// size. Paths are UTF-8; Windows takes them as wide names.
std::FILE* OpenFile(const std::string& path, bool write) {
#ifdef _WIN32
    // With -1 as the input length the count includes the closing null, so even an empty path gives
    // 1 and zero means failure.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    if (length <= 0) return nullptr;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    return ::_wfopen(wide.c_str(), write ? L"wb" : L"rb");
#else
    return std::fopen(path.c_str(), write ? "wb" : "rb");
#endif
}

// One folder below the current directory; one that is there already is fine.
bool MakeFolder(const std::string& relative) {
#ifdef _WIN32
    if (::_mkdir(relative.c_str()) == 0) return true;
#else
    if (::mkdir(relative.c_str(), 0777) == 0) return true;
#endif
    return errno == EEXIST;
}

}  // namespace

std::optional<std::string> ReadFile(const std::string& path) {
    std::FILE* file = OpenFile(path, false);
    if (!file) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
    // fread gives 0 both at the end and on an error, so ferror has to tell them apart while the
    // file is still open. An empty file gives an empty string, not nullopt.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return bytes;
}

bool WriteFile(const std::string& path, std::string_view bytes) {
    std::FILE* file = OpenFile(path, true);
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write. It also flushes
    // what is still buffered, so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

std::string NameProblem(std::string_view name) {
    if (name.empty()) return "an empty name";
    if (name.size() > 255) return "a name longer than 255 characters";
    if (name.front() == '/') return "an absolute name";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == ':') return "a drive letter or a stream name";
        if (c == '\\') return "a \"\\\" in the name";
        // Only printable ASCII gets through, which is why Folded and IsDeviceName need to handle
        // no letters but A to Z.
        if (byte < 0x20 || byte > 0x7E || std::string_view("<>\"|?*").find(c) != std::string_view::npos)
            return "a character Windows keeps out of names";
    }
    std::size_t start = 0;
    while (true) {
        const auto slash = name.find('/', start);
        // With no slash left, the count is still larger than the rest, so substr takes all of it.
        // "A/" gives "A" and then an empty part, which is refused.
        const std::string problem = PartProblem(name.substr(start, slash - start));
        if (!problem.empty()) return problem;
        if (slash == std::string_view::npos) return {};
        start = slash + 1;
    }
}

std::uint32_t Crc32(std::string_view bytes) {
    // Entry i holds the result of running byte i through eight single-bit steps, so the loop below
    // can take a whole byte at a time. It is built once, on the first call.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) crc = table[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    // For empty input this undoes the starting value and gives 0; "123456789" gives 0xCBF43926.
    return crc ^ 0xFFFFFFFFu;
}

Packed Pack(const std::vector<Entry>& entries) {
    std::string files;
    for (const Entry& entry : entries) {
        if (const std::string problem = NameProblem(entry.name); !problem.empty())
            return {false, {}, entry.name + ": " + problem};
        // The size must fit its u32 field; a wrapped one would make Unpack look for the next entry
        // in the wrong place.
        if (entry.bytes.size() > 0xFFFFFFFFu) return {false, {}, entry.name + ": too large"};
        // "A.TXT" with 3 bytes of content takes 2 + 5 + 4 + 3 = 14 bytes.
        PutU16(files, static_cast<std::uint32_t>(entry.name.size()));
        files += entry.name;
        PutU32(files, static_cast<std::uint32_t>(entry.bytes.size()));
        files += entry.bytes;
    }
    if (const std::string clash = ClashProblem(entries); !clash.empty()) return {false, {}, clash};
    if (files.size() > 0xFFFFFFFFu) return {false, {}, "the files are too large for one archive"};
    std::string out = files;
    PutU32(out, static_cast<std::uint32_t>(entries.size()));
    PutU32(out, static_cast<std::uint32_t>(files.size()));
    PutU32(out, Crc32(files));
    out += kMagic;
    return {true, out, {}};
}

Unpacked Unpack(std::string_view image) {
    // The size is tested first, as the subtractions here and below would wrap on a shorter image.
    if (image.size() < kTrailerSize || image.substr(image.size() - kMagic.size()) != kMagic)
        return {false, {}, "no archive is appended to the program"};
    const std::size_t trailer = image.size() - kTrailerSize;
    const std::uint32_t count = GetU(image, trailer, 4);
    const std::uint32_t length = GetU(image, trailer + 4, 4);
    // Checked before length is subtracted: in an image of 1000 bytes the trailer is at 984, and a
    // length of 84 puts the files' part at 900.
    if (length > trailer) return {false, {}, "the archive is cut short"};
    const std::string_view files = image.substr(trailer - length, length);
    // The checksum covers the files' part but not the trailer, so count is still unproven; the
    // loop and the test after it hold it against the bytes.
    if (Crc32(files) != GetU(image, trailer + 8, 4)) return {false, {}, "the archive is damaged (checksum)"};
    Unpacked result;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // at never passes files.size(), so comparing with what is left cannot wrap, as adding a
        // stored size to at could where size_t has 32 bits.
        if (files.size() - at < 2) return {false, {}, "the archive is damaged (file list)"};
        const std::size_t nameLength = GetU(files, at, 2);
        if (files.size() - at - 2 < nameLength + 4) return {false, {}, "the archive is damaged (file list)"};
        std::string name(files.substr(at + 2, nameLength));
        at += 2 + nameLength;
        const std::size_t size = GetU(files, at, 4);
        at += 4;
        if (files.size() - at < size) return {false, {}, name + ": cut short"};
        if (const std::string problem = NameProblem(name); !problem.empty())
            return {false, {}, name + ": " + problem};
        result.entries.push_back({std::move(name), std::string(files.substr(at, size))});
        at += size;
    }
    // Bytes left over mean that count is lower than the number of entries stored.
    if (at != files.size()) return {false, {}, "the archive is damaged (file list)"};
    if (const std::string clash = ClashProblem(result.entries); !clash.empty()) return {false, {}, clash};
    result.ok = true;
    return result;
}

Expanded Expand(const std::vector<Entry>& entries, const std::function<void(const std::string&)>& report) {
    for (const Entry& entry : entries) {
        if (const std::string problem = NameProblem(entry.name); !problem.empty())
            return {false, entry.name + ": " + problem};
        report(entry.name);
        // Folders are made from the outermost in: "A/B/C.TXT" makes "A", then "A/B", and the part
        // after the last slash is left to WriteFile.
        for (auto slash = entry.name.find('/'); slash != std::string::npos;
             slash = entry.name.find('/', slash + 1)) {
            if (!MakeFolder(entry.name.substr(0, slash)))
                return {false, entry.name + ": its folder cannot be made (" + std::strerror(errno) + ")"};
        }
        // Files written before a failure stay on the disk.
        if (!WriteFile(entry.name, entry.bytes)) return {false, entry.name + ": cannot be written"};
    }
    return {true, {}};
}

}  // namespace sfx
