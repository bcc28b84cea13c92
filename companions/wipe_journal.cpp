/*
 * Turns the plan of a wipe into journal text and back, and compares that plan with what the disk
 * holds. WriteJournal and ReadJournal share one layout, so a change to the title, the count line,
 * the escaping or the end line must be made in both. FindUnfinishedWipe yields the journal,
 * StateOf looks up its entries and the accounts, and DescribeUnfinishedWipe words the two for the
 * operator. Nothing is remembered between calls: a state holds only for the moment it was taken.
 */
#include "companions/wipe_journal.h"

#include <algorithm>

#include "accounts/accounts_file.h"
#include "companions/disk_steps.h"
#include "platform/os/dos_path.h"

namespace companions {
namespace {

// ReadJournal compares this byte for byte: with other words here, a journal already on a disk
// would read as not whole.
constexpr std::string_view kTitle = "WIPER journal: the record files of this wipe";
constexpr std::string_view kEnd = "END";
constexpr std::string_view kArchivePrefix = "ARCHIVE-";

std::string JournalPath(std::string_view archive) {
    return disk::Join(os::HostPath(archive), std::string(kJournalFileName));
}

// A name on the disk may hold any byte but "/" and NUL; a line of the journal may not hold a
// line end, so the control codes (and the escape character itself) are written as %XX.
std::string Escape(std::string_view name) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : name) {
        // Unsigned, because a plain char may be negative: a byte above 127 would then pass the
        // test for control codes. A tab (9) becomes "%09" and "%" (0x25) becomes "%25".
        const auto b = static_cast<unsigned char>(c);
        if (b < 32 || c == '%') {
            out += '%';
            out += kDigits[b >> 4];
            out += kDigits[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

// Upper case only, as Escape writes them; -1 for anything else.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            out += line[i];
            continue;
        }
        // A "%" near the end of the line has too few characters after it: the missing digit counts
        // as -1 and the whole name is refused.
        const int high = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
        const int low = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// "A\r\nB" gives "A" and "B" with lastLineEnded false; "A\r\n" gives "A" alone with it true. Empty
// input gives no lines and true.
std::vector<std::string> SplitLines(const std::string& bytes, bool& lastLineEnded) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    lastLineEnded = start == bytes.size();
    if (!lastLineEnded) lines.push_back(bytes.substr(start));
    return lines;
}

// The journal in an archive directory as it stands: whole only when its count, its names and
// its "END" are all there. nullopt when there is no journal file.
std::optional<WipeJournal> ReadJournal(const std::string& filePath, const std::string& archive) {
    int error = 0;
    const auto bytes = disk::ReadBytes(JournalPath(archive), error);
    if (!bytes) return std::nullopt;
    // Starts as not whole, and each early return below hands it back that way, so a damaged
    // journal is still reported. Its entries may then be only partly filled.
    WipeJournal journal{filePath, archive, false, {}};
    bool ended = false;
    const std::vector<std::string> lines = SplitLines(*bytes, ended);
    if (lines.size() < 2 || lines[0] != kTitle) return journal;
    const std::string& count = lines[1];
    // Nine digits at most, so that stoul cannot overflow: 999999999 fits in 32 bits.
    if (count.empty() || count.size() > 9 || !std::all_of(count.begin(), count.end(), ::isdigit))
        return journal;
    const std::size_t wanted = std::stoul(count);
    // The three extra lines are the title, the count and "END": a plan of 8 files has 11 lines.
    // This also keeps the index 2 + i below within the lines.
    if (!ended || lines.size() != wanted + 3 || lines.back() != kEnd) return journal;
    for (std::size_t i = 0; i < wanted; ++i) {
        auto name = Unescape(lines[2 + i]);
        if (!name || name->empty() || name->find('/') != std::string::npos) return journal;
        journal.entries.push_back(std::move(*name));
    }
    journal.whole = true;
    return journal;
}

std::vector<std::string> ArchiveDirectories(const std::string& hostDir) {
    std::vector<std::string> names;
    for (const std::string& name : disk::EntriesOf(hostDir).value_or(std::vector<std::string>{})) {
        if (name.compare(0, kArchivePrefix.size(), kArchivePrefix) != 0) continue;
        if (disk::IsDirectory(disk::Join(hostDir, name))) names.push_back(name);
    }
    // Sorted, so that the journal found first does not depend on the order in which the disk lists
    // its entries.
    std::sort(names.begin(), names.end());
    return names;
}

// The DOS directory that holds the named one: "C:\DATA" for "C:\DATA\ARCHIVE-...".
std::string ParentOf(std::string_view dosPath) {
    const std::size_t cut = dosPath.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? std::string_view{} : dosPath.substr(0, cut));
}

AccountsStage AccountsStageOf(const std::string& archiveHost) {
    int error = 0;
    const auto copy = disk::ReadBytes(disk::Join(archiveHost, std::string(kAccountsFileName)), error);
    if (!copy) return AccountsStage::NotKept;
    const auto live = disk::ReadBytes(os::HostPath(kAccountsFileName), error);
    // Compared with the copy before the reset totals: if the accounts already stood at "0" and "0"
    // when copied, the stage is Kept, even after a reset. An ACCOUNTS.KES that cannot be read
    // falls through to ChangedSince.
    if (live && *live == *copy) return AccountsStage::Kept;
    if (live && *live == kResetAccounts) return AccountsStage::Reset;
    return AccountsStage::ChangedSince;
}

std::string Count(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

// The archive directory must exist already. On Windows the file is made with CREATE_NEW, so a
// journal already there makes this fail and is left untouched.
bool WriteJournal(std::string_view archive, const std::vector<std::string>& entries, int& error) {
    std::string text = std::string(kTitle) + "\r\n" + std::to_string(entries.size()) + "\r\n";
    for (const std::string& entry : entries) text += Escape(entry) + "\r\n";
    text += std::string(kEnd) + "\r\n";
    if (!disk::WriteNewFile(JournalPath(archive), text, error)) return false;
    disk::SyncDirectory(os::HostPath(archive));
    return true;
}

// Call it last: once the file is gone, FindUnfinishedWipe no longer reports this archive.
void RemoveJournal(std::string_view archive) {
    disk::RemoveFile(JournalPath(archive));
    disk::SyncDirectory(os::HostPath(archive));
}

std::optional<WipeJournal> FindUnfinishedWipe(std::string_view filePath) {
    const std::string path(filePath);
    // The path may name the archive itself: for "C:\DATA\ARCHIVE-1" the record files belong in its
    // parent, "C:\DATA".
    if (auto here = ReadJournal(ParentOf(path), path)) return here;
    for (const std::string& name : ArchiveDirectories(os::HostPath(path))) {
        if (auto journal = ReadJournal(path, path + "\\" + name)) return journal;
    }
    return std::nullopt;
}

// Each entry adds to exactly one counter, so the four add up to the number of entries.
WipeState StateOf(const WipeJournal& journal) {
    WipeState state;
    const std::string data = os::HostPath(journal.filePath);
    const std::string archive = os::HostPath(journal.archive);
    for (const std::string& entry : journal.entries) {
        const bool there = disk::Present(disk::Join(archive, entry));
        const bool here = disk::Present(disk::Join(data, entry));
        if (there && here) {
            ++state.inBoth;
        } else if (there) {
            ++state.inArchive;
        } else if (here) {
            ++state.inData;
        } else {
            ++state.missing;
        }
    }
    state.accounts = AccountsStageOf(archive);
    return state;
}

std::vector<std::string> DescribeUnfinishedWipe(const WipeJournal& journal, const WipeState& state) {
    std::vector<std::string> lines{"A wipe into " + journal.archive + " was stopped half-way:"};
    // Returns before the counts are used, since the entries of such a journal may be incomplete.
    if (!journal.whole) {
        lines.push_back("  it stopped while writing its plan, before any file was moved.");
        return lines;
    }
    // A file in both places counts as archived: 5 in the archive, 1 in both and 2 in the data
    // directory read as "6 of its 8 record files are in the archive, 2 still in ...".
    lines.push_back("  " + std::to_string(state.inArchive + state.inBoth) + " of its " +
                    Count(journal.entries.size(), "record file is", "record files are") +
                    " in the archive, " + std::to_string(state.inData) + " still in " + journal.filePath +
                    ".");
    if (state.inBoth > 0) {
        lines.push_back("  " + Count(state.inBoth, "of them was", "of them were") + " written again in " +
                        journal.filePath + " since: those stay there.");
    }
    if (state.missing > 0) {
        lines.push_back("  " + Count(state.missing, "is", "are") +
                        " in neither place: removed by hand since.");
    }
    // There is no default: a new AccountsStage without a case here would leave the description
    // without its accounts line.
    switch (state.accounts) {
        case AccountsStage::NotKept:
            lines.push_back("  ACCOUNTS.KES is not yet kept in the archive, and not reset.");
            break;
        case AccountsStage::Kept:
            lines.push_back("  ACCOUNTS.KES is kept in the archive, and not yet reset.");
            break;
        case AccountsStage::Reset:
            lines.push_back("  ACCOUNTS.KES is kept in the archive, and reset to 0.");
            break;
        case AccountsStage::ChangedSince:
            lines.push_back(
                "  ACCOUNTS.KES is kept in the archive, but has changed since: it is left as it is.");
            break;
    }
    return lines;
}

}  // namespace companions
