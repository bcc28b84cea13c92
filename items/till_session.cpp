#include "items/till_session.h"

#include <cctype>

#include "accounts/accounts_file.h"
#include "common/file_helpers.h"
#include "items/item_files.h"
#include "items/till_presence.h"
#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"

namespace {

bool PlainFile(const std::string& dosName) {
    const auto identity = os::IdentityOf(dosName);
    return identity && identity->regular;
}

void Remove(const std::string& dosName) {
    int error = 0;
    if (!os::RemoveFile(dosName, error) && os::EntryExists(dosName))
        os::FatalFileError(error != 0 ? error : 5);
}

AccountsTexts Texts(const AccountsLines& lines) { return {lines.commissions, lines.charges}; }
AccountsLines Lines(const AccountsTexts& texts) { return {texts.commissions, texts.charges}; }

enum class AccountsOutcome { Right, Left, Wait };

// Brings this installation's ACCOUNTS.KES to what the operation had (finished) or had not
// (undone) done. Only a file that holds exactly one of the two is changed: anything else was
// changed since by hand or by a program that keeps no journal, and is left for the organiser.
AccountsOutcome SettleAccounts(const JournalEntry& entry, bool finished) {
    AccountsChange change;
    if (change.Lock() != AccountsResult::Ok) return AccountsOutcome::Wait;
    if (change.Read() != AccountsResult::Ok) return AccountsOutcome::Left;
    const AccountsLines now = Lines(change.Before());
    const AccountsLines& wanted = finished ? *entry.after : *entry.before;
    const AccountsLines& other = finished ? *entry.before : *entry.after;
    if (now == wanted) return AccountsOutcome::Right;
    if (!(now == other)) return AccountsOutcome::Left;
    if (change.Prepare(Texts(wanted)) != AccountsResult::Ok) return AccountsOutcome::Wait;
    change.Commit();
    return AccountsOutcome::Right;
}

// The staged copy's lines written to `target` by a writer of its own; false when the target
// cannot be written.
bool CopyThroughWriter(const std::string& stage, const std::string& target) {
    os::TextFile from;
    os::TextFile to;
    if (!OpenForReading(from, stage)) return false;
    if (!OpenForWriting(to, target)) return false;
    std::string line;
    while (from.ReadLine(line, std::string::npos)) to.WriteLine(line);
    from.Close();
    to.Close();
    return true;
}

// A void or an undo moves the record file to the name it is kept under: a hard link, then the
// old name removed. It is finished once the kept name is there and the old one gone (the old
// name is removed when both are the one file); while the old name alone is there it never began.
bool SettleKeptFile(const JournalEntry& entry, std::string_view filePath) {
    const std::string from = InItemDirectory(filePath, entry.file);
    const std::string kept = InItemDirectory(filePath, entry.kept);
    if (!PlainFile(kept)) return false;
    if (!os::EntryExists(from)) return true;
    if (!os::SameFileOnDisk(os::HostPath(from), os::HostPath(kept))) return false;
    Remove(from);
    return true;
}

bool TakesFileOff(const JournalEntry& entry) {
    return entry.operation == JournalOperation::VoidSale || entry.operation == JournalOperation::UndoReclaim;
}

// The record file of a stopped operation: put in place from its staged copy (true), or, where
// that cannot be, the copy dropped (false).
bool SettleRecordFile(const JournalEntry& entry, std::string_view filePath) {
    if (TakesFileOff(entry)) return SettleKeptFile(entry, filePath);
    const std::string stage = InItemDirectory(filePath, entry.stage);
    const std::string target = InItemDirectory(filePath, entry.file);
    if (!PlainFile(stage)) return PlainFile(target);  // put in place before the stop, or never staged
    // A new item file given its name by a link, the staged name not yet removed.
    if (PlainFile(target) && os::SameFileOnDisk(os::HostPath(stage), os::HostPath(target))) {
        Remove(stage);
        return true;
    }
    if (entry.operation == JournalOperation::NewItem && !entry.replaces && os::EntryExists(target)) {
        Remove(stage);  // the number was taken meanwhile by a till that keeps no journal
        return false;
    }
    if (entry.operation == JournalOperation::NewItem) {
        const auto sold = ItemFileName(filePath, ItemFileKind::Sold, entry.item);
        if (sold && os::EntryExists(*sold)) Remove(*sold);
    }
    if (!entry.replaces) {
        int error = 0;
        if (!os::ReplaceWithFile(stage, target, error)) os::FatalFileError(error != 0 ? error : 5);
        return true;
    }
    // Written over through the file's own writer, as the operation would have: a link is
    // followed, and a file the user may not write is not replaced (the operation is undone).
    if (!CopyThroughWriter(stage, target)) {
        Remove(stage);
        return false;
    }
    Remove(stage);
    return true;
}

void Tell(TillState& till, const std::string& text) {
    if (till.tell) {
        till.tell(text);
    } else {
        till.Notices().push_back(text);
    }
}

// Finishes or undoes one stopped operation as far as this till can. Its record file any till
// can settle; ACCOUNTS.KES only a till of the installation that owns it.
void Recover(TillState& till, Journal& journal, JournalEntry& entry, std::string_view filePath) {
    const bool ours = InstallationOf(entry.till) == till.Installation();
    const bool hasFile = entry.operation != JournalOperation::ResetAccounts;
    bool finished = true;
    if (entry.state == JournalState::Begun) {
        if (!hasFile && !ours) return;  // a reset of another installation's accounts
        if (hasFile) finished = SettleRecordFile(entry, filePath);
    } else {
        finished = entry.state == JournalState::FilesFinished;
        if (!ours) return;
    }
    bool accountsLeft = false;
    if (entry.before && ours) {
        const AccountsOutcome outcome = SettleAccounts(entry, finished);
        if (outcome == AccountsOutcome::Wait) return;  // tried again at the next operation
        accountsLeft = outcome == AccountsOutcome::Left;
    }
    const bool whole = !entry.before || ours;
    const JournalState state = whole ? (finished ? JournalState::Finished : JournalState::Undone)
                                     : (finished ? JournalState::FilesFinished : JournalState::FilesUndone);
    // Told before the line is marked: a stop in between tells it again rather than never.
    if (entry.state == JournalState::Begun || whole)
        Tell(till, StoppedOperationText(entry, finished, !ours, accountsLeft));
    journal.Mark(entry, state);
}

void NoteWriter(TillDirectory& directory, const JournalEntry& entry) {
    if (entry.file.empty()) return;
    switch (entry.state) {
        case JournalState::Done:
        case JournalState::Finished:
        case JournalState::FilesFinished:
            // A file taken off the register is nobody's: the next one of its name is its writer's.
            if (TakesFileOff(entry)) {
                directory.writers.erase(RecordKey(entry.file));
                directory.seen.erase(RecordKey(entry.file));
            } else {
                directory.writers[RecordKey(entry.file)] = entry.till;
            }
            break;
        default: break;
    }
    if (entry.operation == JournalOperation::NewItem && entry.state != JournalState::Undone &&
        entry.state != JournalState::FilesUndone && entry.state != JournalState::Begun) {
        directory.writers.erase(RecordKey("SOLD" + entry.item + ".INF"));
    }
}

// Staged copies no begun line names were left by a till that stopped before its line.
void RemoveStaleCopies(std::string_view filePath, const std::vector<std::string>& waiting) {
    for (const std::string& name : os::EntryNames(filePath)) {
        if (!IsStagingName(name)) continue;
        bool named = false;
        for (const std::string& key : waiting) named = named || key == RecordKey(name);
        if (!named) Remove(InItemDirectory(filePath, name));
    }
}

// Reads what other tills wrote since this one last looked, and settles what stopped.
void CatchUp(TillState& till, Journal& journal, std::string_view filePath) {
    TillDirectory& directory = till.Directory(filePath);
    if (journal.Size() < directory.journalEnd) {
        // The journal was replaced (archived with the records): read the new one from its start.
        directory.journalEnd = 0;
        directory.journalLine = 0;
        directory.writers.clear();
    }
    JournalLines lines = journal.ReadFrom(directory.journalEnd, directory.journalLine + 1);
    for (int number : lines.unreadable) {
        bool known = false;
        for (int before : directory.unreadableLines) known = known || before == number;
        if (known) continue;
        Tell(till, "Line " + std::to_string(number) + " of " + std::string(kJournalName) +
                       " cannot be read: it is left as it is");
        directory.unreadableLines.push_back(number);
    }
    std::vector<std::string> waiting;  // staged copies still named by a line
    for (JournalEntry& entry : lines.entries) {
        if (entry.state == JournalState::Begun || entry.state == JournalState::FilesFinished ||
            entry.state == JournalState::FilesUndone) {
            Recover(till, journal, entry, filePath);
        }
        if (entry.state == JournalState::Begun && !entry.stage.empty())
            waiting.push_back(RecordKey(entry.stage));
        NoteWriter(directory, entry);
    }
    // A line left for another installation is read again next time, so it is settled there.
    directory.journalEnd = lines.end;
    directory.journalLine = lines.lastLine;
    for (const JournalEntry& entry : lines.entries) {
        if (entry.state == JournalState::Begun || entry.state == JournalState::FilesFinished ||
            entry.state == JournalState::FilesUndone) {
            if (entry.offset < directory.journalEnd) {
                directory.journalEnd = entry.offset;
                directory.journalLine = entry.lineNumber - 1;
            }
        }
    }
    RemoveStaleCopies(filePath, waiting);
}

std::string Subject(const JournalEntry& entry) { return "Item " + entry.item; }

}  // namespace

bool IsStagingName(std::string_view name) {
    if (name.size() != 12) return false;
    const std::string key = RecordKey(name);
    if (key.substr(0, 4) != "TILL" || key.substr(8) != ".TMP") return false;
    for (char c : key.substr(4, 4)) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

TillSession::TillSession(TillState& till, std::string_view filePath, bool lockHeld)
    : till_(till), filePath_(filePath) {
    // The till's presence there is taken again first when it was not to be had before (or the
    // directory changed), so WIPER keeps out.
    if (till.HoldsPresence()) HoldTillPresence(filePath);
    switch (lockHeld ? os::LockGate::Go
                     : os::GateOf(lock_.Acquire(InItemDirectory(filePath, kItemLockName)))) {
        case os::LockGate::Busy: gate_ = SessionGate::Busy; return;
        case os::LockGate::NoLocks: gate_ = SessionGate::NoLocks; return;
        case os::LockGate::Refused: gate_ = SessionGate::Refused; return;
        case os::LockGate::Go: break;
    }
    // No journal yet: nothing has stopped, and none is made until an operation writes.
    if (!os::EntryExists(InItemDirectory(filePath, kJournalName))) {
        RemoveStaleCopies(filePath, {});
        return;
    }
    if (!journal_.Open(filePath)) {
        gate_ = SessionGate::NoJournal;
        return;
    }
    CatchUp(till_, journal_, filePath_);
}

bool TillSession::Ready() { return journal_.IsOpen() || journal_.Open(filePath_); }

JournalEntry TillSession::Entry(JournalOperation operation, std::string_view item, std::string_view file) {
    JournalEntry entry;
    entry.date = JournalDate();
    entry.time = JournalTime();
    entry.operation = operation;
    entry.till = till_.Name();
    entry.item = std::string(item);
    entry.file = RecordKey(file);
    if (!file.empty()) entry.stage = till_.StagingName();
    return entry;
}

void TillSession::Done(JournalEntry& entry) {
    journal_.Mark(entry, JournalState::Done);
    TillDirectory& directory = till_.Directory(filePath_);
    NoteWriter(directory, entry);
    if (!entry.file.empty() && !TakesFileOff(entry)) {
        const std::string key = RecordKey(entry.file);
        if (const auto identity = os::IdentityOf(InItemDirectory(filePath_, entry.file)))
            directory.seen[key] = *identity;
    }
    // This till's own line needs no second reading, unless a line before it waits for another
    // installation and is read again anyway.
    if (directory.journalEnd == entry.offset) {
        directory.journalEnd = journal_.Size();
        ++directory.journalLine;
    }
}

void TillSession::Undo(JournalEntry& entry) {
    int ignored = 0;
    os::RemoveFile(Staging(), ignored);
    if (entry.before) SettleAccounts(entry, false);
    journal_.Mark(entry, JournalState::Undone);
}

std::string TillSession::Staging() const { return InItemDirectory(filePath_, till_.StagingName()); }

bool RecoverStoppedOperations(TillState& till, std::string_view filePath, SessionGate* gate, bool lockHeld) {
    // Every operation opens the journal before it changes a file: where there is none, nothing
    // can have stopped, and nothing is made.
    if (!PlainFileExists(InItemDirectory(filePath, kJournalName))) {
        if (gate) *gate = SessionGate::Go;
        return true;
    }
    TillSession session(till, filePath, lockHeld);
    if (gate) *gate = session.Gate();
    return session.Gate() == SessionGate::Go;
}

std::string StoppedOperationText(const JournalEntry& entry, bool finished, bool elsewhere,
                                 bool accountsLeft) {
    const std::string when = elsewhere ? " at another till when it stopped: " : " when the program stopped: ";
    const std::string kept = finished ? "kept" : "taken back";
    std::string text;
    switch (entry.operation) {
        case JournalOperation::NewItem:
            text = Subject(entry) + " was registered" + when + "its charge is " + kept;
            break;
        case JournalOperation::ItemSold:
            text = Subject(entry) + " was sold" + when +
                   (entry.before ? "the sale and its commission are " : "the sale is ") + kept;
            break;
        case JournalOperation::ItemReclaimed:
            text = Subject(entry) + " was reclaimed" + when + "the reclaim is " + kept;
            break;
        case JournalOperation::EditItem:
            text = Subject(entry) + " was edited" + when + "the change is " + kept;
            break;
        case JournalOperation::VoidSale:
            text = "The sale of item " + entry.item + " was voided" + when +
                   (entry.before ? "the void and its commission are " : "the void is ") + kept;
            break;
        case JournalOperation::UndoReclaim:
            text = "The reclaim of item " + entry.item + " was undone" + when + "the undo is " + kept;
            break;
        case JournalOperation::ResetAccounts:
            text = std::string("The accounts were reset") + when +
                   (finished ? "they are reset to 0" : "the old totals are kept");
            break;
        case JournalOperation::OwnerPaid:
            text = std::string("An owner's payment at the desk was being recorded") + when +
                   "the record is " + kept;
            break;
    }
    if (accountsLeft) text += " (ACCOUNTS.KES was changed since and is left as it is)";
    return CutText(text);
}
