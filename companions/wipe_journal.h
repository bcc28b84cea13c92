// The wiper's journal: the plan of a wipe, kept in its archive directory from before the first
// file is moved until the last step is done (or undone). A wipe stopped half-way -- the power
// gone, the process killed -- leaves it behind, and with it the next run knows which files
// belong to that wipe, where each of them is now, and how far the accounts got.
//
// The journal is a text file "WIPER.JNL" of CR LF lines: a title, the number of record files,
// their names on the disk (bytes below 32 and "%" written as %XX), and "END". A journal without
// its "END" was cut off while being written, before any file was moved.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace companions {

inline constexpr std::string_view kJournalFileName = "WIPER.JNL";

struct WipeJournal {
    std::string filePath;              // the item file directory, a DOS path
    std::string archive;               // the archive directory below it, a DOS path
    bool whole = false;                // false: cut off while being written; nothing was moved
    std::vector<std::string> entries;  // the record files' names on the disk
};

// Writes the journal of a wipe into its archive directory and puts it on the disk (the file and
// the directory entry) before it returns; false, with the DOS-style error number, when it cannot.
bool WriteJournal(std::string_view archive, const std::vector<std::string>& entries, int& error);

// Removes the journal and puts that on the disk: the wipe (or its undoing) is over.
void RemoveJournal(std::string_view archive);

// The unfinished wipe of an item file directory: a journal in the directory itself (an archive
// named directly) or in one of its ARCHIVE-... subdirectories, the first by name. nullopt when
// there is none.
std::optional<WipeJournal> FindUnfinishedWipe(std::string_view filePath);

// Where the files and the accounts of an unfinished wipe are now.
enum class AccountsStage {
    NotKept,       // no copy in the archive yet: the accounts are as they were
    Kept,          // copied into the archive, not yet reset
    Reset,         // copied, and ACCOUNTS.KES holds "0" and "0"
    ChangedSince,  // copied, and ACCOUNTS.KES now holds other totals than the copy or a reset
};

struct WipeState {
    std::size_t inArchive = 0;
    std::size_t inData = 0;
    std::size_t inBoth = 0;   // written again in the item file directory since the stop
    std::size_t missing = 0;  // in neither place
    AccountsStage accounts = AccountsStage::NotKept;
};

// What the disk holds now, looked at entry by entry.
WipeState StateOf(const WipeJournal& journal);

// The state for the operator: the lines WIPER shows before asking what to do, and the reason
// LEDGR gives for settling nothing.
std::vector<std::string> DescribeUnfinishedWipe(const WipeJournal& journal, const WipeState& state);

// The bytes of ACCOUNTS.KES after a reset.
inline constexpr std::string_view kResetAccounts = "0\r\n0\r\n";

// The accounts copy kept in an archive, and the name it is written under before it is whole.
inline constexpr std::string_view kAccountsCopyTemporary = "ACCOUNTS.NEW";

}  // namespace companions
