/*
 * Finds the register's files by their names alone, without opening them. Directory entries are
 * turned from UTF-8 into code page 437 and matched with letter case ignored: ParseRecordFileName
 * knows the record files, IsKeptFileName the kept copies. ListRecordFiles and ListKeptFiles apply
 * these tests to the whole directory and sort what passes, and RecordNumbers reduces the record
 * files to their distinct plain numbers.
 */
#include "items/record_files.h"

#include <algorithm>
#include <array>
#include <set>

#include "platform/os/cp437.h"
#include "platform/os/dos_path.h"

namespace {

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Only `text` is raised to upper case, so the prefix must be given in capitals, as kPrefixes and
// kSuffix are.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (UpperAscii(text[i]) != prefix[i]) return false;
    }
    return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction after it would wrap for a text shorter
    // than the suffix.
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

std::optional<RecordFileName> ParseRecordFileName(std::string_view entry) {
    // Names on the disk are the UTF-8 form of the program's code page 437 names.
    const auto cp437 = os::Utf8ToCp437(entry);
    if (!cp437 || !EndsWithIgnoringCase(*cp437, kSuffix)) return std::nullopt;
    for (const Prefix& prefix : kPrefixes) {
        if (!StartsWithIgnoringCase(*cp437, prefix.text)) continue;
        // At least one character must stand between prefix and suffix: "ITEM.INF" has 8, which is
        // 4 + 4, and is refused. This also keeps the length below from wrapping; "ITEM12.INF"
        // gives 10 - 4 - 4 = 2 and the number "12". No prefix begins like another, so a failure
        // here is final.
        if (cp437->size() <= prefix.text.size() + kSuffix.size()) return std::nullopt;
        const std::size_t length = cp437->size() - prefix.text.size() - kSuffix.size();
        if (length > kLongestNumberText) return std::nullopt;
        const std::string number = cp437->substr(prefix.text.size(), length);
        if (!ItemFileName("", prefix.kind, number)) return std::nullopt;  // no name the program writes
        return RecordFileName{prefix.kind, number, std::string(entry)};
    }
    return std::nullopt;
}

bool IsPlainNumber(std::string_view text) {
    if (text.empty() || (text.size() > 1 && text[0] == '0')) return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::vector<RecordFileName>> ListRecordFiles(std::string_view filePath) {
    const auto entries = os::ReadEntryNames(filePath);
    if (!entries) return std::nullopt;
    std::vector<RecordFileName> found;
    for (const std::string& entry : *entries) {
        auto name = ParseRecordFileName(entry);
        // DOS paths are code page 437; a record file's name always has that form.
        if (name && !os::IsDirectory(std::string(filePath) + "\\" + *os::Utf8ToCp437(entry)))
            found.push_back(std::move(*name));
    }
    // Byte order of the names, not number order: "ITEM10.INF" comes before "ITEM2.INF".
    // RecordNumbers sorts by value for itself.
    std::sort(found.begin(), found.end(),
              [](const RecordFileName& a, const RecordFileName& b) { return a.entry < b.entry; });
    return found;
}

std::vector<std::string> ListKeptFiles(std::string_view filePath) {
    std::vector<std::string> found;
    const auto entries = os::ReadEntryNames(filePath);
    if (!entries) return found;
    for (const std::string& entry : *entries) {
        const auto cp437 = os::Utf8ToCp437(entry);
        if (cp437 && IsKeptFileName(*cp437) && !os::IsDirectory(std::string(filePath) + "\\" + *cp437))
            found.push_back(entry);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<std::vector<std::string>> RecordNumbers(std::string_view filePath) {
    const auto files = ListRecordFiles(filePath);
    if (!files) return std::nullopt;
    // The set merges the files of one item: ITEM7.INF and SOLD7.INF give a single "7".
    std::set<std::string> plain;
    for (const RecordFileName& file : *files) {
        if (IsPlainNumber(file.number)) plain.insert(file.number);
    }
    std::vector<std::string> numbers(plain.begin(), plain.end());
    // Plain numbers compare as numbers by their length first.
    std::sort(numbers.begin(), numbers.end(), [](const std::string& a, const std::string& b) {
        // Puts "9" before "10", which text order would not. It holds only because IsPlainNumber
        // has refused leading zeros.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return numbers;
}

namespace {

std::string UpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = UpperAscii(c);
    return out;
}

}  // namespace

bool IsKeptFileName(std::string_view name) {
    const std::string upper = UpperText(name);
    for (std::string_view prefix : {kVoidedPrefix, kUndonePrefix}) {
        if (upper.compare(0, prefix.size(), prefix) != 0) continue;
        const std::size_t dot = upper.rfind('.');
        // In "VOID7.1" the prefix takes 4 and the last dot is at 5, leaving one character of
        // number. "VOID.1" fails the second test, which must come before the subtraction so that
        // it cannot wrap.
        if (dot == std::string::npos || dot <= prefix.size() || dot - prefix.size() > kItemNumberLength)
            continue;
        const std::string copy = upper.substr(dot + 1);
        // One to three digits without a leading zero are exactly 1 to 999, so this test must
        // change along with kMostKeptCopies.
        if (copy.empty() || copy.size() > 3 || copy[0] == '0') continue;
        bool digits = true;
        for (char c : copy) digits = digits && c >= '0' && c <= '9';
        if (digits) return true;
    }
    return false;
}
