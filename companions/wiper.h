// WIPER: ends an event. Every item, sale and reclaim record file of the item file directory is
// moved into a new dated archive directory below it, a copy of ACCOUNTS.KES is kept there, and
// ACCOUNTS.KES is reset to "0" and "0" so the next event starts empty. Nothing is deleted.
// A journal of the plan (wipe_journal.h) lets a wipe stopped half-way be finished or undone.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companions/wipe_journal.h"
#include "platform/os/clock.h"

namespace companions {

// The word the operator types to go ahead.
inline constexpr std::string_view kWipeWord = "WIPE";
// The words that carry on, or undo, a wipe that was stopped half-way.
inline constexpr std::string_view kFinishWord = "FINISH";
inline constexpr std::string_view kUndoWord = "UNDO";
// The longest password the program's password lines take.
inline constexpr std::size_t kPasswordLength = 128;

// "ARCHIVE-YYYYMMDD-HHMMSS".
std::string ArchiveBaseName(const os::LocalTime& now);

// The archive directory for an event ended now: FilePath + "\" + the base name, with "-2",
// "-3" ... added while an entry of that name is already there.
std::string ChooseArchiveDirectory(std::string_view filePath, const os::LocalTime& now);

// What a wipe moves, in this order: every record file, the files kept by voided sales and undone
// reclaims, and JOURNAL.KES (so the next event starts a fresh journal and the archive holds the
// trail of the one put away). Entry names as they stand on the disk.
std::vector<std::string> WipeEntries(std::string_view filePath);

// The desk's record of owners paid (PAID.KES) goes into the archive with the record files: its
// name is added to `entries` when the file is in the item file directory.
void AddPaidFile(std::string_view filePath, std::vector<std::string>& entries);

struct WipePlan {
    std::string filePath;              // the item file directory, a DOS path
    std::string archive;               // the archive directory to make, a DOS path below it
    std::vector<std::string> entries;  // the record files' names on the disk, in the order moved
};

// What became of a wipe.
enum class WipeResult {
    Done,                 // every file moved, the accounts kept and reset
    CannotMakeArchive,    // nothing changed
    CannotWriteJournal,   // the plan could not be put on the disk: nothing changed
    CannotMove,           // a file could not be moved: everything was put back
    CannotKeepAccounts,   // ACCOUNTS.KES could not be copied into the archive: everything put back
    CannotResetAccounts,  // ACCOUNTS.KES could not be rewritten: everything put back
};

struct WipeOutcome {
    WipeResult result = WipeResult::Done;
    std::size_t moved = 0;                   // files in the archive at the end
    bool accountsKept = false;               // a copy of ACCOUNTS.KES is in the archive
    std::string failed;                      // the file or directory that could not be made or moved
    int error = 0;                           // its DOS-style error number
    std::vector<std::string> strandedFiles;  // files that could not be put back (left in the archive)
    std::vector<std::string> missing;        // finishing: files of the plan found in neither place
    bool accountsChanged = false;  // ACCOUNTS.KES changed since an unfinished wipe kept it: left alone
};

// Carries the plan out in an order that lets every step be undone: the archive directory is
// made first, the journal of the plan is put on the disk in it, the record files are moved into
// it by renaming (never copied and deleted), a copy of ACCOUNTS.KES follows them, only then is
// ACCOUNTS.KES reset, and last the journal is removed. A failure at any step moves the files
// back, removes the copy, the journal and the archive directory, and leaves ACCOUNTS.KES as it
// was.
WipeOutcome CarryOutWipe(const WipePlan& plan);

// An unfinished wipe carried on from wherever it stopped: the files of its plan still in the
// item file directory are moved, the accounts kept and reset unless that was done (or they
// changed since), the journal removed. A journal cut off before its end gets the plan of the
// record files there now. A step that fails stops it with the journal still there.
WipeOutcome FinishWipe(const WipeJournal& journal);

// An unfinished wipe undone: ACCOUNTS.KES back as the copy holds it when it was reset, the copy
// removed, every file of the plan moved back (never over a file written since), the journal and
// the archive directory removed. Files that cannot go back stay listed, and so does the journal.
WipeOutcome UndoWipe(const WipeJournal& journal);

// A typed password's only copy: room for the longest one is taken at the start, so the text is
// never moved as it grows, and all of that room is wiped when it is no longer needed.
class SecretText {
public:
    SecretText() { text_.reserve(kPasswordLength + 1); }
    ~SecretText() { Wipe(); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    std::string& text() { return text_; }
    void Wipe();

private:
    std::string text_;
};

// A password typed on the console without showing it: one asterisk for each character,
// Backspace removes the last one, Esc clears the line, Enter ends it, at most kPasswordLength
// characters. False when the input ends first.
bool ReadPassword(SecretText& typed);

// Exit codes.
inline constexpr int kWipeDone = 0;  // wiped, or an unfinished wipe finished or undone
inline constexpr int kWipeNothingChanged = 1;
inline constexpr int kWipeIncomplete = 2;  // a failure that could not be wholly undone

// The whole run in the current directory, the installation directory: the password, the
// confirmation, the wipe and its report, on the console.
int RunWiper(const os::LocalTime& now);

}  // namespace companions
