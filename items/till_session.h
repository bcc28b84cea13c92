// One operation of a till on the item directory: it holds the tills' lock (KESBO.LCK) for its
// whole length, brings the till's knowledge of whose file is whose up to date from the journal,
// and first finishes or undoes any operation the journal shows stopped half-way (no till can
// hold the lock while one of its own operations is still running, so one found here was
// stopped). Stale copies a stopped till left under its staging name go too. Then the
// operation writes its journal line, changes its files, and marks the line done.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "items/journal.h"
#include "items/till_state.h"
#include "platform/os/file_lock.h"

enum class SessionGate : std::uint8_t {
    Go,
    Busy,       // another till held the lock for the whole wait
    NoLocks,    // the item directory keeps no locks
    Refused,    // KESBO.LCK cannot be a lock (os::LastLockRefusal says why)
    NoJournal,  // JOURNAL.KES can be neither opened nor created
};

class TillSession {
public:
    // `lockHeld`: the caller holds the tills' lock of the directory already (WIPER, which keeps
    // the tills out while it works), so it is not asked for again.
    TillSession(TillState& till, std::string_view filePath, bool lockHeld = false);
    SessionGate Gate() const { return gate_; }

    // A journal entry of this till for an operation on `item` (empty for a reset), stamped now.
    JournalEntry Entry(JournalOperation operation, std::string_view item, std::string_view file = {});
    // The journal open for the operation's line, made when there is none yet; false when it
    // cannot be (the operation then writes nothing). Called before anything is staged.
    bool Ready();
    // Writes the entry's line before the first file changes.
    void Begin(JournalEntry& entry) { journal_.Begin(entry); }
    // Marks it done after the last, and the file it wrote this till's own.
    void Done(JournalEntry& entry);
    // Takes back what a begun entry did (the staged copy, the accounts) and marks it undone.
    void Undo(JournalEntry& entry);
    // Ends the lock before the object goes (the message boxes come after it).
    void Release() { lock_.Release(); }

    const std::string& FilePath() const { return filePath_; }
    std::string Staging() const;  // the DOS path of this till's staging file

private:
    TillState& till_;
    std::string filePath_;
    os::FileLock lock_;
    Journal journal_;
    SessionGate gate_ = SessionGate::Go;
};

// The start of a till, LEDGR or WIPER: finishes or undoes every operation that stopped
// half-way, telling each through till.tell (or into till.Notices()). False when the item
// directory's lock cannot be had; `gate` says why. Without a JOURNAL.KES it does nothing.
bool RecoverStoppedOperations(TillState& till, std::string_view filePath, SessionGate* gate = nullptr,
                              bool lockHeld = false);

// What the operator is told of an operation that stopped half-way and was finished (true) or
// undone (false): "Item 12 was registered when the program stopped: its charge is kept".
// `elsewhere`: it was a till's of another installation (another host or start directory). `accountsLeft`:
// ACCOUNTS.KES had changed since, so it was left as it is.
std::string StoppedOperationText(const JournalEntry& entry, bool finished, bool elsewhere,
                                 bool accountsLeft = false);

// The name of a file in the item directory that a till left under its staging name.
bool IsStagingName(std::string_view name);
