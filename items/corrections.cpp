/*
 * Takes back a sale or a reclaim by giving its record file a kept name and, for a sale, lowering
 * the commissions total. Each correction has two steps: a Find function reads the state on disk
 * for the operator to look at, and an AtTill function takes that picture, opens a TillSession,
 * reads the state again and goes on only if the two agree. The kept name, and for a commission the
 * accounts lock and the prepared new texts, are settled before TakeOff begins the journal entry.
 * Refusals come back as a CorrectionResult, which CorrectionMessage turns into words.
 */
#include "items/corrections.h"

#include <cctype>

#include "accounts/accounts_file.h"
#include "accounts/amounts.h"
#include "common/file_helpers.h"
#include "items/item_operations.h"
#include "items/till_session.h"
#include "platform/os/dos_path.h"

namespace {

// The cast to unsigned char is needed because toupper is undefined for the negative values a plain
// char can have.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Every operation other than VoidSale gets the prefix of an undone reclaim, so a new kind of
// correction needs a case of its own here.
std::string_view PrefixOf(JournalOperation operation) {
    return operation == JournalOperation::VoidSale ? kVoidedPrefix : kUndonePrefix;
}

// The lines of a record file as read, each ended by CR LF; nullopt when it cannot be read.
std::optional<std::string> RecordContent(std::string_view filePath, ItemFileKind kind,
                                         std::string_view number) {
    os::TextFile file;
    if (!OpenItemFileForReading(file, filePath, kind, number)) return std::nullopt;
    std::string content;
    // The length limit is npos so that a change far along a line is seen when two readings are
    // compared. An empty file gives an empty string, which differs from the nullopt of a file that
    // cannot be opened.
    for (std::string line; file.ReadLine(line, std::string::npos);) content += line + "\r\n";
    file.Close();
    return content;
}

// The item file's description and owner, for the confirmation; empty when there is none.
ItemRecord ItemOf(std::string_view filePath, std::string_view number) {
    ItemRecord record;
    os::TextFile file;
    if (!OpenItemFileForReading(file, filePath, ItemFileKind::Item, number)) return record;
    // The result is not looked at: a damaged item file leaves less to show to the operator but
    // does not stop the correction.
    TryReadItemRecord(file, record);
    file.Close();
    return record;
}

// SaleLineOf passes over a line in any other state, as if it had not been written.
bool Completed(JournalState state) {
    return state == JournalState::Done || state == JournalState::Finished ||
           state == JournalState::FilesFinished;
}

// The line that wrote the sold file of `number` as it stands: the last whole line on that file,
// when it is a sale. A void of it since, or a registration of the number again (which removes
// the sold file), means the file there now was written without a line.
std::optional<JournalEntry> SaleLineOf(std::string_view filePath, std::string_view number) {
    // A journal that cannot be read gives nullopt, the same as one without a line for the sale,
    // and FindCommission then falls back on today's settings.
    const auto journal = ReadJournal(filePath);
    if (!journal) return std::nullopt;
    // Both names go through RecordKey, so the name made here and the one in the journal are
    // compared in the same form.
    const std::string key = RecordKey("SOLD" + std::string(number) + ".INF");
    std::optional<JournalEntry> last;
    for (const JournalEntry& entry : journal->entries) {
        if (!Completed(entry.state)) continue;
        // This test stands before the one on the file name because a registration is matched by
        // its item number; after it, a line naming another file would be skipped. A sale of 7
        // followed by a new registration of 7 therefore gives nullopt.
        if (entry.operation == JournalOperation::NewItem && entry.item == number) last.reset();
        if (RecordKey(entry.file) != key) continue;
        if (entry.operation == JournalOperation::ItemSold) {
            // A later sale replaces an earlier one: sold, voided and sold again gives the second
            // sale.
            last = entry;
        } else if (entry.operation == JournalOperation::VoidSale) {
            last.reset();
        }
    }
    return last;
}

// What the sale added to the commissions total, and where that is known from.
void FindCommission(TillState& till, const TConfig& config, std::string_view number, SaleToVoid& found,
                    bool& elsewhere) {
    // Every result is set before the first return, so a way out that finds no commission leaves 0
    // and not an older amount.
    elsewhere = false;
    found.saleBefore.reset();
    found.saleAfter.reset();
    found.byTodaysRule = false;
    found.commission = 0;
    if (const auto line = SaleLineOf(config.FilePath, number)) {
        // Installations are compared, not tills, because tills of one installation share their
        // ACCOUNTS.KES.
        elsewhere = InstallationOf(line->till) != till.Installation();
        // A line without both amounts leaves the commission at 0, and the void then does not touch
        // the accounts.
        if (line->before && line->after) {
            found.saleBefore = line->before;
            found.saleAfter = line->after;
            // Taken from the two totals: 12.00 before and 12.50 after the sale give 0.50, even if
            // the percentage has been changed since.
            found.commission = ParseAmount(line->after->commissions) - ParseAmount(line->before->commissions);
        }
        return;
    }
    elsewhere = MadeAtAnotherTill(till, config.FilePath, ItemFileKind::Sold, number);
    // Marked before the price is looked at, so the flag is also set when no commission comes out.
    // VoidSaleAtTill compares it to notice a journal line that has turned up or gone since.
    found.byTodaysRule = true;
    const std::string& price = found.sale.BuyingPrice;
    if (IsNumberTooLarge(price)) return;  // refused at the sale, so nothing was booked
    const double amount = ParseAmount(price);
    // A price that takes no commission leaves 0 in place.
    if (TakesCommission(amount, ParseAmount(config.ChargeBreak)))
        found.commission = SaleCommission(amount, ParseAmount(config.CommissionPercent));
}

// Go becomes Done, which here means only that the caller may carry on. The switch has no default,
// so a compiler that warns about missing cases will point out a new gate value.
CorrectionResult FromGate(SessionGate gate) {
    switch (gate) {
        case SessionGate::Busy: return CorrectionResult::ItemFilesBusy;
        case SessionGate::NoLocks: return CorrectionResult::ItemFilesNoLocks;
        case SessionGate::Refused: return CorrectionResult::ItemFilesRefused;
        case SessionGate::NoJournal: return CorrectionResult::CannotKeep;
        case SessionGate::Go: break;
    }
    return CorrectionResult::Done;
}

// As with the gate, Ok becomes Done and lets the caller carry on. The two unreadable results share
// one answer.
CorrectionResult FromAccounts(AccountsResult result) {
    switch (result) {
        case AccountsResult::Busy: return CorrectionResult::AccountsBusy;
        case AccountsResult::NoLocks: return CorrectionResult::AccountsNoLocks;
        case AccountsResult::Refused: return CorrectionResult::AccountsRefused;
        case AccountsResult::CannotOpen: return CorrectionResult::CannotOpenAccounts;
        case AccountsResult::CannotCreate: return CorrectionResult::CannotCreateAccounts;
        case AccountsResult::CommissionsUnreadable:
        case AccountsResult::ChargesUnreadable: return CorrectionResult::CommissionsUnreadable;
        case AccountsResult::TooLarge: return CorrectionResult::TooLarge;
        case AccountsResult::Ok: break;
    }
    return CorrectionResult::Done;
}

// The commissions total after taking `seen`'s commission off `now`: the text before the sale
// when the total is still the one the sale left, else the total less the amount.
std::optional<std::string> CommissionsWithout(const SaleToVoid& seen, const std::string& now) {
    // The texts are compared, not the numbers. If the sale took the total from 12.00 to 12.50 and
    // it still reads 12.50, the old text for 12.00 goes back untouched by rounding. If it now
    // stands at 15.50, the result is 15.00, written anew.
    if (seen.saleAfter && seen.saleBefore && now == seen.saleAfter->commissions)
        return seen.saleBefore->commissions;
    const double total = ParseAmount(now) - seen.commission;
    // Tested before anything is written, so a total that cannot be stored stops the void with the
    // files as they were.
    if (!IsStorableAmount(total)) return std::nullopt;
    return FormatScientific(total);
}

// Gives the record file its kept name in one step (a hard link, then the old name removed), in
// the journal as `operation`, with the accounts change `accounts` (prepared) when there is one.
CorrectionResult TakeOff(TillSession& session, JournalEntry& entry, AccountsChange* accounts) {
    const std::string from = InItemDirectory(session.FilePath(), entry.file);
    const std::string kept = InItemDirectory(session.FilePath(), entry.kept);
    // The entry goes into the journal before the file is touched, so if the till stops halfway the
    // journal already holds both file names and, for a sale, the amounts before and after.
    session.Begin(entry);
    int error = 0;
    // If the file did not get its kept name the entry is taken back and the accounts are not
    // committed, so the total never drops for a sale that is still in place.
    if (os::PlaceNewFile(from, kept, error) != os::PlaceResult::Placed) {
        session.Undo(entry);
        return CorrectionResult::CannotKeep;
    }
    // The accounts follow once the file has its new name, and the entry is marked done after both.
    // Marking it earlier would call an operation complete with the total still to be written.
    if (accounts) accounts->Commit();
    session.Done(entry);
    return CorrectionResult::Done;
}

// \x9C is the pound sign in code page 437. An amount of 0.5 is shown with two decimals, as 0.50.
std::string Money(double amount) { return "\x9C" + FormatFixed(amount, 0, 2); }

}  // namespace

std::optional<std::string> FreeKeptName(std::string_view filePath, JournalOperation operation,
                                        std::string_view number) {
    // The sold file's name is asked for even when a reclaim is undone: it serves only to learn
    // whether the number can name a file at all.
    if (!ItemFileName(filePath, ItemFileKind::Sold, number)) return std::nullopt;
    // Takes the lowest free copy number: with copies 1 and 2 of item 7 on the disk the name ends
    // in 7.3. If copy 1 is removed, its number is used again.
    for (int copy = 1; copy <= kMostKeptCopies; ++copy) {
        const std::string name =
            std::string(PrefixOf(operation)) + std::string(number) + "." + std::to_string(copy);
        if (!os::EntryExists(InItemDirectory(filePath, name))) return Upper(name);
    }
    return std::nullopt;
}

CorrectionResult FindSaleToVoid(TillState& till, const TConfig& config, std::string_view number,
                                SaleToVoid& found) {
    // Cleared first, so nothing of an item looked up before stays in the picture. The number is
    // set at once because the messages need it after a refusal too.
    found = SaleToVoid{};
    found.sale.ItemNumber = std::string(number);
    // Existence is asked first, so that a missing file is NotSold and only one that is there but
    // will not open is CannotRead.
    if (!RecordFileExists(config.FilePath, ItemFileKind::Sold, number)) return CorrectionResult::NotSold;
    const auto content = RecordContent(config.FilePath, ItemFileKind::Sold, number);
    if (!content) return CorrectionResult::CannotRead;
    found.content = *content;
    // The file is read a second time: the first reading keeps the raw lines for the later
    // comparison, this one takes the fields out of them.
    os::TextFile file;
    if (!OpenItemFileForReading(file, config.FilePath, ItemFileKind::Sold, number))
        return CorrectionResult::CannotRead;
    ReadSaleRecord(file, found.sale);
    file.Close();
    found.description = ItemOf(config.FilePath, number).Description;
    bool elsewhere = false;
    FindCommission(till, config, number, found, elsewhere);
    // SoldElsewhere is returned with `found` filled in completely. VoidSaleAtTill relies on this,
    // as it compares the contents before it looks at this result.
    return elsewhere ? CorrectionResult::SoldElsewhere : CorrectionResult::Done;
}

CorrectionResult VoidSaleAtTill(TillState& till, const TConfig& config, const SaleToVoid& seen,
                                std::string* keptName) {
    const std::string& number = seen.sale.ItemNumber;
    // The session is declared before the accounts change and lives to the end of the function.
    // Whichever way the function returns, the accounts change is destroyed first and the session
    // last.
    TillSession session(till, config.FilePath);
    if (const CorrectionResult gate = FromGate(session.Gate()); gate != CorrectionResult::Done) return gate;
    // What the operator confirmed is still what there is, its line in the journal too.
    SaleToVoid now;
    const CorrectionResult found = FindSaleToVoid(till, config, number, now);
    // A sale that has gone is Changed here, not NotSold, because the operator has just seen it.
    // The commission is compared as well: for a sale without a journal line, new settings in
    // between could turn a confirmed 0.50 into 0.75 with the file unchanged.
    if (found == CorrectionResult::NotSold || found == CorrectionResult::CannotRead ||
        now.content != seen.content || now.commission != seen.commission ||
        now.byTodaysRule != seen.byTodaysRule)
        return found == CorrectionResult::CannotRead ? found : CorrectionResult::Changed;
    // Only SoldElsewhere can still arrive here; the other refusals were answered above.
    if (found != CorrectionResult::Done) return found;
    // Looked for inside the session, so that another till working under the same lock cannot pick
    // the same name in the meantime.
    const auto kept = FreeKeptName(config.FilePath, JournalOperation::VoidSale, number);
    if (!kept) return CorrectionResult::NoRoom;

    AccountsChange accounts;
    // With no commission to take off, the accounts are not locked, read or prepared, and a fault
    // in ACCOUNTS.KES cannot stop the void.
    const bool books = seen.commission != 0;
    if (books) {
        if (const auto locked = FromAccounts(accounts.Lock()); locked != CorrectionResult::Done)
            return locked;
        if (const auto read = FromAccounts(accounts.Read()); read != CorrectionResult::Done) return read;
    }
    std::optional<AccountsTexts> after;
    if (books) {
        // Works from the total just read under the accounts lock, not from the one the sale left,
        // so that sales booked since are kept.
        const auto commissions = CommissionsWithout(seen, accounts.Before().commissions);
        if (!commissions) return CorrectionResult::TooLarge;
        after = AccountsTexts{*commissions, accounts.Before().charges};
        // Prepared before the journal entry is begun, so a failure here leaves no entry to undo.
        // Every failure of this step is reported in the same way.
        if (accounts.Prepare(*after) != AccountsResult::Ok) return CorrectionResult::CannotCreateAccounts;
    }
    if (!session.Ready()) return CorrectionResult::CannotKeep;
    JournalEntry entry =
        session.Entry(JournalOperation::VoidSale, number, "SOLD" + std::string(number) + ".INF");
    entry.stage.clear();  // nothing is staged: the file only changes its name
    entry.kept = *kept;
    entry.price = seen.sale.BuyingPrice;
    // `after` is filled exactly when there is a commission. It decides both whether the entry
    // carries amounts and whether TakeOff gets an accounts change to commit, so the two cannot
    // disagree.
    if (after) {
        entry.before = AccountsLines{accounts.Before().commissions, accounts.Before().charges};
        entry.after = AccountsLines{after->commissions, after->charges};
    }
    const CorrectionResult result = TakeOff(session, entry, after ? &accounts : nullptr);
    // The caller may pass no string, and after a refusal the one it passed is left as it was.
    if (result == CorrectionResult::Done && keptName) *keptName = *kept;
    return result;
}

CorrectionResult FindReclaimToUndo(const TConfig& config, std::string_view number, ReclaimToUndo& found) {
    found = ReclaimToUndo{};
    found.number = std::string(number);
    if (!RecordFileExists(config.FilePath, ItemFileKind::Reclaim, number))
        return CorrectionResult::NotReclaimed;
    const auto content = RecordContent(config.FilePath, ItemFileKind::Reclaim, number);
    if (!content) return CorrectionResult::CannotRead;
    found.content = *content;
    // The first line without its line end. For an empty file find gives npos, and substr then
    // returns the whole, still empty, text.
    found.reclaimLine = content->substr(0, content->find("\r\n"));
    const ItemRecord item = ItemOf(config.FilePath, number);
    found.description = item.Description;
    found.ownerName = item.OwnerName;
    return CorrectionResult::Done;
}

// Runs like VoidSaleAtTill but leaves ACCOUNTS.KES alone, so the tills' lock is the only one it
// needs.
CorrectionResult UndoReclaimAtTill(TillState& till, const TConfig& config, const ReclaimToUndo& seen,
                                   std::string* keptName) {
    TillSession session(till, config.FilePath);
    if (const CorrectionResult gate = FromGate(session.Gate()); gate != CorrectionResult::Done) return gate;
    ReclaimToUndo now;
    const CorrectionResult found = FindReclaimToUndo(config, seen.number, now);
    if (found == CorrectionResult::CannotRead) return found;
    // A reclaim file that has gone since it was shown also counts as Changed.
    if (found != CorrectionResult::Done || now.content != seen.content) return CorrectionResult::Changed;
    const auto kept = FreeKeptName(config.FilePath, JournalOperation::UndoReclaim, seen.number);
    if (!kept) return CorrectionResult::NoRoom;
    if (!session.Ready()) return CorrectionResult::CannotKeep;
    JournalEntry entry =
        session.Entry(JournalOperation::UndoReclaim, seen.number, "REC" + seen.number + ".INF");
    // Cleared as for a void: the file is renamed, with no new contents waiting to be put in place.
    entry.stage.clear();
    entry.kept = *kept;
    // The null pointer tells TakeOff that there are no accounts to commit between the rename and
    // the end of the entry.
    const CorrectionResult result = TakeOff(session, entry, nullptr);
    if (result == CorrectionResult::Done && keptName) *keptName = *kept;
    return result;
}

// Refusals over the locks and the accounts borrow the words of a sale, so the operator reads the
// same text for the same trouble. Done gives an empty string.
std::string CorrectionMessage(CorrectionResult result, std::string_view number) {
    const std::string item = "Item " + std::string(number);
    switch (result) {
        case CorrectionResult::Done: return {};
        case CorrectionResult::NotSold: return CutText(item + " has not been sold!");
        case CorrectionResult::NotReclaimed: return CutText(item + " has not been reclaimed!");
        case CorrectionResult::CannotRead:
            return CutText("Cannot read the record file of item " + std::string(number));
        case CorrectionResult::SoldElsewhere:
            return CutText(item + " was sold at a till with its own ACCOUNTS.KES: void it there");
        case CorrectionResult::Changed: return CutText(item + " was changed at another till: look again");
        case CorrectionResult::NoRoom:
            // The 999 is written out in the text and has to be changed together with
            // kMostKeptCopies.
            return CutText(item + " has been corrected too often: 999 copies kept");
        case CorrectionResult::CannotKeep:
            return CutText("DISK ERROR: Cannot keep the record file of item " + std::string(number));
        case CorrectionResult::ItemFilesBusy: return SaleMessage(SaleResult::ItemFilesBusy, number);
        case CorrectionResult::ItemFilesNoLocks: return SaleMessage(SaleResult::ItemFilesNoLocks, number);
        case CorrectionResult::ItemFilesRefused: return SaleMessage(SaleResult::ItemFilesRefused, number);
        case CorrectionResult::AccountsBusy: return SaleMessage(SaleResult::AccountsBusy, number);
        case CorrectionResult::AccountsNoLocks: return SaleMessage(SaleResult::AccountsNoLocks, number);
        case CorrectionResult::AccountsRefused: return SaleMessage(SaleResult::AccountsRefused, number);
        case CorrectionResult::CannotOpenAccounts: return SaleMessage(SaleResult::CannotOpenAccounts, number);
        case CorrectionResult::CannotCreateAccounts:
            return SaleMessage(SaleResult::CannotCreateAccounts, number);
        case CorrectionResult::CommissionsUnreadable:
            return SaleMessage(SaleResult::CommissionsUnreadable, number);
        case CorrectionResult::TooLarge: return "The commissions total cannot be worked out";
    }
    return {};
}

// The carriage returns part the lines and \x03 stands at the head of each. A hex escape takes in
// the hex digits after it, so a line must not begin with a digit or a letter from A to F directly
// after \x03 unless the literal is split. A sale without commission still gets its middle line,
// with 0.00.
std::string VoidedMessage(std::string_view number, std::string_view kept, double commission) {
    return CutText("\x03Item " + std::string(number) + " is on sale again\r\x03" + Money(commission) +
                   " taken off the commissions\r\x03The sale is kept as " + std::string(kept));
}

// Built like VoidedMessage but without the line for the amount, because undoing a reclaim moves no
// money.
std::string UndoneMessage(std::string_view number, std::string_view kept) {
    return CutText("\x03Item " + std::string(number) + " is on sale again\r\x03The reclaim is kept as " +
                   std::string(kept));
}
