// The wiper's conversation on the console: the password, the confirmation and the report.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/file_helpers.h"
#include "companions/companion_config.h"
#include "companions/disk_steps.h"
#include "companions/ledger.h"
#include "companions/wiper.h"
#include "items/item_files.h"
#include "items/journal.h"
#include "items/owner_statement.h"
#include "items/record_files.h"
#include "items/till_presence.h"
#include "platform/os/console.h"
#include "platform/os/dos_path.h"
#include "settings/config.h"
#include "settings/password.h"

namespace companions {
namespace {

void Say(std::string_view line) { os::console::WriteLine(line); }

std::string Files(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " record file" : " record files");
}

// The files that go with the records: the journal (when `directory` holds one), and the record
// files kept by corrections.
std::string OthersMoved(std::size_t count, const std::string& directory) {
    // An empty string tells the caller there is nothing to mention, and RunWiper leaves its line
    // out on it.
    if (count == 0) return {};
    // The journal is looked for where it stands at the time: callers pass the item file directory
    // before the wipe and the archive after it. `count` includes the journal, so one is taken off:
    // 3 with a journal there gives "JOURNAL.KES and 2 files kept by corrections", 3 without one
    // gives "3 files kept by corrections".
    const bool journal = PlainFileExists(directory + "\\" + std::string(kJournalName));
    const std::size_t kept = journal ? count - 1 : count;
    std::string text = journal ? "JOURNAL.KES" : "";
    if (kept > 0) {
        text += (journal ? " and " : "") + std::to_string(kept) +
                (kept == 1 ? " file kept by a correction" : " files kept by corrections");
    }
    return text;
}

// After a finished wipe: a record file written since the stop stays, so the next number is
// only 1 when none is left.
void SayWhatIsLeft(const std::string& filePath) {
    // The directory is listed afresh, since the plan cannot name files written after it was made.
    // A directory that cannot be listed is treated like an empty one.
    const auto left = ListRecordFiles(filePath);
    if (!left || left->empty()) {
        Say("The next item registered gets number 1.");
    } else {
        Say(Files(left->size()) + " written since the wipe began stay in " + filePath + ".");
    }
}

void SayAccounts(const WipeOutcome& outcome) {
    // This has to be tested before accountsKept: a wipe sets accountsChanged only when a copy is
    // kept as well, so the other order would report a reset that did not take place.
    if (outcome.accountsChanged) {
        Say("ACCOUNTS.KES is kept there, but it has changed since, so it is not reset:");
        Say("compare it with the copy, and reset the accounts in KESBO when they are settled.");
    } else {
        // In a finished wipe accountsKept is false only when no ACCOUNTS.KES was found to copy;
        // the reset then made the file.
        Say(outcome.accountsKept ? "ACCOUNTS.KES is kept there, and the accounts are reset to 0."
                                 : "There was no ACCOUNTS.KES to keep; the new one holds 0 and 0.");
    }
}

// After a failure: whether the undo put everything back.
int ReportUndo(const WipeOutcome& outcome, const WipePlan& plan) {
    // The same test decides in Wipe::Undo whether the journal and the archive directory are
    // removed, so the two must be changed together.
    if (outcome.strandedFiles.empty() && !outcome.accountsKept) {
        Say("Every file is back where it was: nothing changed.");
        return kWipeNothingChanged;
    }
    Say("These files could not be put back and are in " + plan.archive + ":");
    for (const std::string& entry : outcome.strandedFiles) Say("  " + entry);
    if (outcome.accountsKept) Say("  ACCOUNTS.KES (a copy; the accounts themselves are unchanged)");
    // The undo left its journal in the archive in this case, and that is what lets the next run
    // offer to finish or undo.
    Say("Run WIPER again to finish or undo the wipe, or move them back into " + plan.filePath + " by hand,");
    Say("before KESBO is used again.");
    return kWipeIncomplete;
}

int Report(const WipeOutcome& outcome, const WipePlan& plan) {
    // Only the messages about a directory, a move or a copy use the number; a failed reset carries
    // 0 and is reported without it.
    const std::string error = " (error " + std::to_string(outcome.error) + ")";
    switch (outcome.result) {
        case WipeResult::Done: {
            // The desk's PAID.KES goes with the record files, and is named apart from them; so are
            // the journal and the files kept by corrections (said before the word was typed).
            const bool paid =
                std::find(plan.entries.begin(), plan.entries.end(), kPaidFileName) != plan.entries.end();
            // Finds how many of the moved files are not record files. A new wipe fails if a
            // planned file is gone, so `moved` equals the size of the plan here and the
            // subtraction below cannot go under zero. With 12 moved, PAID.KES, the journal and 2
            // kept files among them, 12 - 1 - 3 leaves 8 record files.
            const auto others = static_cast<std::size_t>(
                std::count_if(plan.entries.begin(), plan.entries.end(), [](const std::string& entry) {
                    // The journal's name is in the plan as the disk spells it, so case is ignored;
                    // PAID.KES was added from the constant itself and can be compared exactly.
                    return SameTextIgnoringCase(entry, kJournalName) || IsKeptFileName(entry);
                }));
            Say(Files(outcome.moved - (paid ? 1 : 0) - others) +
                (paid ? " and " + std::string(kPaidFileName) : "") + " moved to " + plan.archive + ".");
            if (others > 0) Say(OthersMoved(others, plan.archive) + " are there too.");
            SayAccounts(outcome);
            SayWhatIsLeft(plan.filePath);
            return kWipeDone;
        }
        // This failure and the next come before the first file is moved, so there is no undo to
        // report on.
        case WipeResult::CannotMakeArchive:
            Say("Cannot create the archive directory " + plan.archive + error + ".");
            Say("Nothing changed.");
            return kWipeNothingChanged;
        case WipeResult::CannotWriteJournal:
            Say("Cannot create the wipe's journal " + outcome.failed + " in " + plan.archive + error + ".");
            Say("Nothing changed.");
            return kWipeNothingChanged;
        // From here on the wipe has already run its own undo before returning: `failed` and
        // `error` tell what went wrong, the other fields what the undo left behind.
        case WipeResult::CannotMove:
            Say("Cannot move " + outcome.failed + " into " + plan.archive + error + ".");
            return ReportUndo(outcome, plan);
        case WipeResult::CannotKeepAccounts:
            Say("Cannot keep a copy of ACCOUNTS.KES in " + plan.archive + error + ".");
            return ReportUndo(outcome, plan);
        case WipeResult::CannotResetAccounts:
            Say("Cannot create file ACCOUNTS.KES.");
            return ReportUndo(outcome, plan);
    }
    return kWipeIncomplete;
}

// The password is asked for before anything is moved; the typed text is wiped once checked.
bool PasswordIsRight(const TConfig& config) {
    os::console::Write("Password: ");
    SecretText typed;
    const bool ended = !ReadPassword(typed);
    const bool right = !ended && CheckPassword(config, typed.text());
    // Wiped before any message is written instead of at the end of the scope; the destructor's
    // second wipe does no harm.
    typed.Wipe();
    if (right) return true;
    // ReadPassword ends the line only on Enter, so when the input ends first the empty text moves
    // off the prompt's line.
    Say(ended ? "" : "Incorrect Password!");
    Say("Nothing changed.");
    return false;
}

// The newest modification time among the record files, with the file's name.
std::pair<std::int64_t, std::string> NewestRecordFile(const std::string& data,
                                                      const std::vector<std::string>& entries) {
    // An empty name means no file has been timed yet, so the first time found is taken whatever
    // its value. Files without a readable time are passed over, and of equal times the first file
    // stays.
    std::pair<std::int64_t, std::string> newest{0, ""};
    for (const std::string& entry : entries) {
        const auto time = disk::ModifiedTime(disk::Join(data, entry));
        if (time && (newest.second.empty() || *time > newest.first)) newest = {*time, entry};
    }
    return newest;
}

// What the operator should know before the event is put away: the items no one has bought or
// taken back yet, and whether the ledger was made after the last change.
std::vector<std::string> StandingOfTheEvent(const std::string& filePath,
                                            const std::vector<std::string>& entries) {
    std::vector<std::string> lines;
    // Without record files there is nothing to be on sale and nothing for a ledger to be older
    // than.
    if (entries.empty()) return lines;
    int onSale = 0;
    for (const std::string& number : RecordNumbers(filePath).value_or(std::vector<std::string>{})) {
        if (StatusOf(filePath, number) == ItemStatus::OnSale) ++onSale;
    }
    lines.push_back(onSale == 0 ? "No item is still on sale: every one is sold or handed back."
                                : std::to_string(onSale) + (onSale == 1 ? " item is" : " items are") +
                                      " still on sale: not sold, and not yet handed back to the owner.");
    const auto newest = NewestRecordFile(os::HostPath(filePath), entries);
    const std::string ledgerPath = os::HostPath(kLedgerFileName);
    const auto ledger = disk::ModifiedTime(ledgerPath, true);
    // Only a plain file with something in it can be a ledger: a FIFO, a directory or an empty
    // file under that name says nothing of when the event was settled.
    std::error_code error;
    // The status call follows links, so a link to a plain file counts as one. With the error
    // argument it does not throw; a failure gives a type other than regular and is caught by the
    // tests below.
    const auto kind = std::filesystem::status(ledgerPath, error).type();
    if (!ledger) {
        lines.push_back("There is no LEDGER.TXT: the event has not been settled with LEDGR.");
    } else if (kind != std::filesystem::file_type::regular) {
        lines.push_back(std::string("LEDGER.TXT is ") +
                        (kind == std::filesystem::file_type::directory ? "a directory" : "not a plain file") +
                        ", not a ledger: the event has not been settled with LEDGR.");
    } else if (std::filesystem::file_size(ledgerPath, error) == 0 || error) {
        // A size that cannot be read sets `error` and ends here too, so such a file is never
        // reported as up to date.
        lines.push_back("LEDGER.TXT is empty: the event has not been settled with LEDGR.");
    } else if (*ledger < newest.first) {
        lines.push_back("LEDGER.TXT is older than the newest record file, " + newest.second +
                        ": run LEDGR again to settle the event as it stands.");
    } else {
        // Equal times count as written after, because the test above is strict: with the newest
        // record at 1000, a ledger of 1000 comes here and one of 999 is called older.
        lines.push_back("LEDGER.TXT was written after the last change to the record files.");
    }
    return lines;
}

int ReportFinish(const WipeOutcome& outcome, const WipeJournal& journal) {
    const std::string error = " (error " + std::to_string(outcome.error) + ")";
    switch (outcome.result) {
        case WipeResult::Done:
            // `moved` counts the files that were in the archive before this run as well as those
            // moved now. For a plan of 10 with 6 there already, 3 moved now and 1 gone, it is 9,
            // and `missing` holds the one.
            Say("The wipe is finished: " + Files(outcome.moved) + " in " + journal.archive + ".");
            if (!outcome.missing.empty())
                Say(Files(outcome.missing.size()) + " of its plan were in neither place.");
            SayAccounts(outcome);
            SayWhatIsLeft(journal.filePath);
            return kWipeDone;
        // Unlike a new wipe, a carried-on one is not undone when a step fails, so these cases
        // share the closing lines below instead of calling ReportUndo.
        case WipeResult::CannotMove:
            Say("Cannot move " + outcome.failed + " into " + journal.archive + error + ".");
            break;
        // `failed` names what was to be written in the archive, ACCOUNTS.KES or the journal.
        // Finishing makes no archive directory, so CannotMakeArchive is listed only to cover the
        // whole enum.
        case WipeResult::CannotKeepAccounts:
        case WipeResult::CannotWriteJournal:
        case WipeResult::CannotMakeArchive:
            Say("Cannot create " + outcome.failed + " in " + journal.archive + error + ".");
            break;
        case WipeResult::CannotResetAccounts: Say("Cannot create file ACCOUNTS.KES."); break;
    }
    Say("The wipe is still unfinished: run WIPER again to finish or undo it.");
    return kWipeIncomplete;
}

int ReportUndone(const WipeOutcome& outcome, const WipeJournal& journal) {
    // The result field is no guide here, as UndoWipe passes Done whatever happens; only the
    // stranded files and a copy still kept show that the undo fell short.
    if (outcome.strandedFiles.empty() && !outcome.accountsKept) {
        Say("The wipe is undone: every record file is back in " + journal.filePath + ",");
        Say("and ACCOUNTS.KES holds what it held before the wipe.");
        return kWipeDone;
    }
    // Stranded files and a kept copy can occur singly or together, so each is reported by its own
    // test.
    if (!outcome.strandedFiles.empty()) {
        Say("These files could not be put back (a file of the same name is there, or the move was refused)");
        Say("and are still in " + journal.archive + ":");
        for (const std::string& entry : outcome.strandedFiles) Say("  " + entry);
    }
    // An undo that finds changed accounts sets accountsKept too, so this case must be tested
    // first.
    if (outcome.accountsChanged) {
        Say("ACCOUNTS.KES has changed since the wipe kept it: it is left as it is, and the copy stays in");
        Say(journal.archive + " to compare.");
    } else if (outcome.accountsKept) {
        Say("ACCOUNTS.KES could not be put back from its copy in " + journal.archive + ".");
    }
    Say("The wipe is still unfinished: sort these out, then run WIPER again.");
    return kWipeIncomplete;
}

// A wipe stopped half-way: its state, the password, and the operator's choice.
int CarryOn(const TConfig& config, const WipeJournal& journal) {
    // The state is shown before the password is asked for, so the operator knows what the choice
    // will be about.
    for (const std::string& line : DescribeUnfinishedWipe(journal, StateOf(journal))) Say(line);
    if (!PasswordIsRight(config)) return kWipeNothingChanged;
    os::console::Write("Type " + std::string(kFinishWord) + " to finish the wipe, " + std::string(kUndoWord) +
                       " to undo it, anything else to stop: ");
    const std::string answer = os::console::ReadLine();
    // The answer must match the word exactly, case included; any other answer leaves files and
    // journal as they are.
    if (answer == kFinishWord) return ReportFinish(FinishWipe(journal), journal);
    if (answer == kUndoWord) return ReportUndone(UndoWipe(journal), journal);
    Say("Nothing changed: the wipe is still unfinished.");
    // The code tells what this run did, not how the wipe stands: it is still unfinished.
    return kWipeNothingChanged;
}

// The owners of the register not marked paid at the desk (Owner Statement), said before the
// event is put away: once wiped, nothing at the desk shows what they are owed.
std::vector<std::string> UnpaidOwners(const TConfig& config) {
    const PaidList paid = ReadPaidList(config.FilePath);
    std::vector<std::string> unpaid;
    for (const OwnerGroup& owner : RegisterOwners(config)) {
        if (FindPayment(paid, KeyOf(owner))) continue;
        unpaid.push_back("  " + OwnerLabel(owner) + ": \x9C" + StatementMoney(owner.due) + " due");
    }
    // With everyone paid the result is empty, so no heading is shown over an empty list.
    if (unpaid.empty()) return {};
    std::vector<std::string> lines{unpaid.size() == 1 ? "1 owner is not marked paid at the desk:"
                                                      : std::to_string(unpaid.size()) +
                                                            " owners are not marked paid at the desk:"};
    lines.insert(lines.end(), unpaid.begin(), unpaid.end());
    return lines;
}

}  // namespace

bool ReadPassword(SecretText& secret) {
    // A reference, so that the characters go straight into the reserved room. At most
    // kPasswordLength are added and one more than that is reserved, so the string never has to
    // move and leave a copy of the password behind.
    std::string& typed = secret.text();
    typed.clear();
    for (;;) {
        const int key = os::console::ReadKey();
        // What was typed so far is still in `secret`; wiping it is left to the caller.
        if (key < 0) return false;
        if (key == 0) {
            // The second value must be read off here, or the next turn would take it for a typed
            // character: a 72, say, would be added to the password as H.
            if (os::console::ReadKey() < 0) return false;  // an arrow or function key: ignored
        } else if (key == '\r') {
            os::console::WriteLine();
            // Enter on an empty line is a complete answer too; the empty password then goes to the
            // check like any other.
            return true;
        } else if (key == 8) {
            if (!typed.empty()) {
                typed.pop_back();
                // Step back, write a space over the asterisk, step back again.
                os::console::Write("\b \b");
            }
        } else if (key == 27) {
            // The asterisks are erased before the text is cleared, because its length tells how
            // many there are.
            for (std::size_t i = 0; i < typed.size(); ++i) os::console::Write("\b \b");
            typed.clear();
        } else if (key >= 32 && typed.size() < kPasswordLength) {
            // Text and asterisks grow together, which Backspace and Esc rely on. Other control
            // keys, and characters beyond the limit, change neither.
            typed += static_cast<char>(key);
            os::console::Write("*");
        }
        // Each asterisk must be on the screen before the loop waits for the next key.
        os::console::Flush();
    }
}

int RunWiper(const os::LocalTime& now) {
    Say("WIPER: moves an event's record files into an archive and resets the accounts.");
    TConfig config;
    if (!ReadWholeConfig(config, "WIPER")) return kWipeNothingChanged;
    EnsureStoredPassword(config);  // an old file's password in the clear, as the main program takes it
    // Only whether the directory can be listed matters here. The list itself is not kept, since a
    // till may still change the files until the locks below are held.
    if (!ListRecordFiles(config.FilePath)) {
        Say("The item file directory " + config.FilePath + " does not exist.");
        return kWipeNothingChanged;
    }
    // Held to the end: no till may run, or begin an operation, while the register is cleared.
    os::FileLock tillsOut;
    os::FileLock operations;
    // An empty message means both locks were obtained; otherwise it gives the reason for the
    // refusal.
    if (const std::string refused = LockOutMessage(LockOutTheTills(config.FilePath, tillsOut, operations));
        !refused.empty()) {
        Say(refused + ".");
        Say("Nothing changed.");
        return kWipeNothingChanged;
    }
    // This comes before any new plan: part of the files are perhaps in the earlier archive
    // already, and a second wipe would spread one event over two directories.
    if (const auto journal = FindUnfinishedWipe(config.FilePath)) return CarryOn(config, *journal);
    // What a till stopped half-way is finished or undone before the event is put away.
    if (!SettleStoppedOperations(config.FilePath, "WIPER", true)) return kWipeNothingChanged;
    // Listed again now that the tills are locked out and their stopped operations settled, as
    // either may have changed what is there.
    const auto files = ListRecordFiles(config.FilePath);
    if (!files) return kWipeNothingChanged;
    std::vector<std::string> records;
    for (const RecordFileName& file : *files) records.push_back(file.entry);
    // `records` holds the record files alone, while the plan adds the kept files and the journal;
    // the messages below depend on that difference. The archive stays blank until the password is
    // accepted.
    WipePlan plan{config.FilePath, "", WipeEntries(config.FilePath)};
    Say("The item file directory " + config.FilePath + " holds " + Files(records.size()) + ".");
    if (!PasswordIsRight(config)) return kWipeNothingChanged;
    // This only picks a free name. The directory is made in CarryOutWipe, so stopping at the
    // prompt leaves none behind.
    plan.archive = ChooseArchiveDirectory(config.FilePath, now);
    // Only the record files are passed, so the time of the journal or a kept file cannot make the
    // ledger look old.
    for (const std::string& line : StandingOfTheEvent(config.FilePath, records)) Say(line);
    for (const std::string& line : UnpaidOwners(config)) Say(line);
    Say("The " + Files(records.size()) + " will be moved to " + plan.archive + ",");
    Say("and ACCOUNTS.KES reset to 0 after a copy of it is kept there.");
    // PAID.KES is not in the plan yet, so the difference is just the journal and the kept files:
    // 14 entries with 11 record files leave 3.
    if (const std::string others = OthersMoved(plan.entries.size() - records.size(), config.FilePath);
        !others.empty())
        Say(others + " go with them; the next event starts a fresh journal.");
    os::console::Write("Type " + std::string(kWipeWord) + " to go ahead, anything else to stop: ");
    if (os::console::ReadLine() != kWipeWord) {
        Say("Nothing changed.");
        return kWipeNothingChanged;
    }
    // Added only after the counts above, where it would have passed for a file kept by a
    // correction. Being last in the plan, it is moved last, and first if the wipe is undone.
    AddPaidFile(config.FilePath, plan.entries);
    // Report gets the same plan because it tells the kinds of file apart by the names in it.
    return Report(CarryOutWipe(plan), plan);
}

}  // namespace companions
