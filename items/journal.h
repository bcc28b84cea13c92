// JOURNAL.KES in the item file directory: the write-ahead record of every operation that
// writes, one text line per operation (code page 437, CR LF). A till appends the line, and
// puts it on the disk, while it holds the tills' lock and before it changes the first file;
// it sets the line's first character to "+" after the last. A line still marked "-" is an
// operation that stopped half-way (the lock dies with its till, so one found under the lock
// is never live): the next till that takes the lock, or the next start of any till, LEDGR or
// WIPER, finishes or undoes it from what the line says. The same lines are the trail of who
// wrote which file, when, and what it did to the accounts.
//
// A line:
//   S YYYY-MM-DD HH:MM:SS OP key="value" key="value","value" ...
// S is the state (JournalState), OP one of NEW SOLD RECLAIM EDIT RESET PAID VOID UNDO; values are
// quoted, a quote inside doubled. Keys: till (who), item (the number as typed), file (the record
// file written, or for VOID and UNDO the one taken off the register), stage (the finished copy
// waiting under a till's own name), replaces (yes: the file was there and is written over),
// kept (VOID, UNDO: the name the file is kept under), price (SOLD, VOID: the price paid as
// typed), before and after (the two lines of ACCOUNTS.KES, when the operation changes them). A
// line this program cannot read is named, never skipped in silence.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/journal_file.h"

inline constexpr std::string_view kJournalName = "JOURNAL.KES";

enum class JournalOperation : std::uint8_t {
    NewItem,
    ItemSold,
    ItemReclaimed,
    EditItem,
    ResetAccounts,
    OwnerPaid,    // PAID.KES rewritten: an owner marked paid at the desk, or that mark taken back
    VoidSale,     // a sale taken back: its sold file kept under another name, its commission off
    UndoReclaim,  // a reclaim taken back: its reclaim file kept under another name
};

enum class JournalState : char {
    Begun = '-',          // written before the first file changed; not yet whole
    Done = '+',           // every file changed, by the till that began it
    Finished = '>',       // stopped half-way, finished afterwards
    Undone = '<',         // stopped half-way, undone afterwards
    FilesFinished = ')',  // the record files finished at another till; the accounts wait for their own till
    FilesUndone = '(',    // the same, undone
};

struct AccountsLines {
    std::string commissions;  // line 1 of ACCOUNTS.KES as it stands
    std::string charges;      // line 2
    bool operator==(const AccountsLines&) const = default;
};

struct JournalEntry {
    JournalState state = JournalState::Begun;
    std::string date;  // "2024-03-09"
    std::string time;  // "14:05:00"
    JournalOperation operation = JournalOperation::NewItem;
    std::string till;   // TillName() of the till that began it
    std::string item;   // the item number text; empty for a reset
    std::string file;   // the record file name ("SOLD7.INF"); empty for a reset
    std::string stage;  // the staged copy's name in the item directory
    bool replaces = false;
    std::string kept;                     // VOID, UNDO: the name the record file is kept under ("VOID7.1")
    std::string price;                    // SOLD, VOID: the price paid as typed; empty when not known
    std::optional<AccountsLines> before;  // ACCOUNTS.KES before and after, when it changes
    std::optional<AccountsLines> after;
    std::int64_t offset = -1;  // where the line begins in the file
    int lineNumber = 0;        // 1 for the first line
};

std::string_view OperationWord(JournalOperation operation);
// The line without its CR LF.
std::string JournalLine(const JournalEntry& entry);
// nullopt for a line that does not have the form above; `why` then says what is wrong with it.
std::optional<JournalEntry> ParseJournalLine(std::string_view line, std::string* why = nullptr);

struct JournalLines {
    std::vector<JournalEntry> entries;
    std::vector<int> unreadable;   // line numbers of lines that could not be read
    std::vector<std::string> why;  // for each of them, what is wrong with it
    bool cutOff = false;           // bytes after the last CR LF: a line a stop cut short
    std::int64_t end = 0;          // the offset after the last whole line
    int lastLine = 0;              // the number of the last whole line
};
// The whole lines of `bytes`, which begin at `offset` of the file with line `firstLine`. A
// piece after the last CR LF is not a line (it is cut off when the file is next written).
JournalLines ParseJournal(std::string_view bytes, std::int64_t offset = 0, int firstLine = 1);

// The journal of one item directory, open for one operation.
class Journal {
public:
    // False when JOURNAL.KES can be neither opened nor created, or is no plain file.
    bool Open(std::string_view filePath);
    bool IsOpen() const { return file_.IsOpen(); }
    // The whole lines from `offset` on. A line cut off by a crash (no CR LF at the end) was
    // never whole, so no file was changed after it: it is cut away first.
    JournalLines ReadFrom(std::int64_t offset, int firstLine);
    std::int64_t Size() { return file_.Size(); }
    // Appends the entry's line (its state Begun) and puts it on the disk; sets its offset.
    void Begin(JournalEntry& entry);
    void Mark(JournalEntry& entry, JournalState state);

private:
    os::JournalFile file_;
};

// Reads the journal of a directory without writing to it; nullopt when there is none.
std::optional<JournalLines> ReadJournal(std::string_view filePath);

// "YYYY-MM-DD" and "HH:MM:SS" of the program's clock.
std::string JournalDate();
std::string JournalTime();

// A value as the journal's lines write it (and PAID.KES, which borrows the form): in double
// quotes, a quote doubled, a line end or other control byte as '?'.
std::string JournalQuoted(std::string_view text);
// The quoted value at `at`, which moves past it; nullopt when the text there is not one (a
// control byte inside is none: the writer never leaves one).
std::optional<std::string> TakeJournalQuoted(std::string_view line, std::size_t& at);
