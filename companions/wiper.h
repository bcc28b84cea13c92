// WIPER: ends an event. Every item, sale and reclaim record file of the item file directory is
// moved into a new dated archive directory below it, a copy of ACCOUNTS.KES is kept there, and
// ACCOUNTS.KES is reset to "0" and "0" so the next event starts empty. Nothing is deleted.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/clock.h"

namespace companions {

// The word the operator types to go ahead.
inline constexpr std::string_view kWipeWord = "WIPE";
// The longest password the program's password lines take.
inline constexpr std::size_t kPasswordLength = 128;

// "ARCHIVE-YYYYMMDD-HHMMSS".
std::string ArchiveBaseName(const os::LocalTime& now);

// The archive directory for an event ended now: FilePath + "\" + the base name, with "-2",
// "-3" ... added while an entry of that name is already there.
std::string ChooseArchiveDirectory(std::string_view filePath, const os::LocalTime& now);

struct WipePlan {
    std::string filePath;             // the item file directory, a DOS path
    std::string archive;              // the archive directory to make, a DOS path below it
    std::vector<std::string> entries; // the record files' names on the disk, in the order moved
};

// What became of a wipe.
enum class WipeResult {
    Done,                 // every file moved, the accounts kept and reset
    CannotMakeArchive,    // nothing changed
    CannotMove,           // a file could not be moved: everything was put back
    CannotKeepAccounts,   // ACCOUNTS.KES could not be copied into the archive: everything put back
    CannotResetAccounts,  // ACCOUNTS.KES could not be rewritten: everything put back
};

struct WipeOutcome {
    WipeResult result = WipeResult::Done;
    std::size_t moved = 0;                // files in the archive at the end
    bool accountsKept = false;            // a copy of ACCOUNTS.KES is in the archive
    std::string failed;                   // the file or directory that could not be made or moved
    int error = 0;                        // its DOS-style error number
    std::vector<std::string> strandedFiles;  // files that could not be put back (left in the archive)
};

// Carries the plan out in an order that lets every step be undone: the archive directory is
// made first, the record files are moved into it by renaming (never copied and deleted), a copy
// of ACCOUNTS.KES follows them, and only then is ACCOUNTS.KES reset. A failure at any step
// moves the files back, removes the copy and the archive directory, and leaves ACCOUNTS.KES as
// it was.
WipeOutcome CarryOutWipe(const WipePlan& plan);

// A password typed on the console without showing it: one asterisk for each character,
// Backspace removes the last one, Esc clears the line, Enter ends it, at most kPasswordLength
// characters. nullopt when the input ends first.
std::optional<std::string> ReadPassword();

// Exit codes.
inline constexpr int kWipeDone = 0;
inline constexpr int kWipeNothingChanged = 1;
inline constexpr int kWipeIncomplete = 2;  // a failure that could not be wholly undone

// The whole run in the current directory, the installation directory: the password, the
// confirmation, the wipe and its report, on the console.
int RunWiper(const os::LocalTime& now);

}  // namespace companions
