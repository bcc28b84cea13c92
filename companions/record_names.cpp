/*
 * Recognises the register's record files by name and lists them, along with the kept files, from a
 * directory. A directory entry goes through the parser first, and only a name that passes is
 * checked for being a directory. Both listings come back sorted by entry name, so their order
 * doesn't depend on the file system.
 */
#include "companions/record_names.h"

#include <algorithm>
#include <array>

#include "companions/disk_steps.h"
#include "items/corrections.h"
#include "platform/os/cp437.h"
#include "platform/os/dos_path.h"

namespace companions {
namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only the text is folded to upper case, so the prefix must already be in capitals or it never
// matches.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (UpperAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // The size test must come first: with a shorter text the subtraction would wrap and substr
    // would throw.
    return text.size() >= suffix.size() &&
           StartsWithIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

struct Prefix {
    std::string_view text;
    ItemFileKind kind;
};
constexpr std::array<Prefix, 3> kPrefixes{{
    {"ITEM", ItemFileKind::Item},
    {"SOLD", ItemFileKind::Sold},
    {"REC", ItemFileKind::Reclaim},
}};
constexpr std::string_view kSuffix = ".INF";

}  // namespace

// Cuts the number out from between prefix and suffix: "item12.inf" has 10 characters, less 4 and 4
// leaves 2, giving "12".
std::optional<RecordFileName> ParseRecordFileName(std::string_view entry) {
    // Names on the disk are the UTF-8 form of the program's code page 437 names.
    const auto cp437 = os::Utf8ToCp437(entry);
    if (!cp437 || !EndsWithIgnoringCase(*cp437, kSuffix)) return std::nullopt;
    for (const Prefix& prefix : kPrefixes) {
        if (!StartsWithIgnoringCase(*cp437, prefix.text)) continue;
        // "REC.INF" is 7 characters, no more than 3 + 4, so it holds no number.
        if (cp437->size() <= prefix.text.size() + kSuffix.size()) return std::nullopt;
        const std::size_t length = cp437->size() - prefix.text.size() - kSuffix.size();
        if (length > kLongestNumberText) return std::nullopt;
        const std::string number = cp437->substr(prefix.text.size(), length);
        if (!ItemFileName("", prefix.kind, number)) return std::nullopt;  // no name the program writes
        // The number is in code page 437, but the entry keeps its spelling on the disk, so that a
        // host path can be built from it.
        return RecordFileName{prefix.kind, number, std::string(entry)};
    }
    return std::nullopt;
}

// Accepts "0" but not "007" or an empty text; the length is not limited.
bool IsPlainNumber(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string HostDirectory(std::string_view filePath) { return os::HostPath(filePath); }

std::optional<std::vector<RecordFileName>> ListRecordFiles(std::string_view filePath) {
    const std::string dir = HostDirectory(filePath);
    const auto entries = disk::EntriesOf(dir);
    if (!entries) return std::nullopt;
    std::vector<RecordFileName> found;
    for (const std::string& entry : *entries) {
        auto name = ParseRecordFileName(entry);
        if (name && !disk::IsDirectory(disk::Join(dir, entry))) found.push_back(std::move(*name));
    }
    // Order is by character, not by value: ITEM10.INF comes before ITEM2.INF.
    std::sort(found.begin(), found.end(),
              [](const RecordFileName& a, const RecordFileName& b) { return a.entry < b.entry; });
    return found;
}

// Unlike ListRecordFiles, a directory that cannot be listed gives the same empty result as one
// without kept files.
std::vector<std::string> ListKeptFiles(std::string_view filePath) {
    const std::string dir = HostDirectory(filePath);
    std::vector<std::string> found;
    const auto entries = disk::EntriesOf(dir);
    if (!entries) return found;
    for (const std::string& entry : *entries) {
        if (IsKeptFileName(entry) && !disk::IsDirectory(disk::Join(dir, entry))) found.push_back(entry);
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace companions
