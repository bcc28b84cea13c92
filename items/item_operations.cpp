/*
 * Registers, sells, hands back and edits the items of a bring and buy stall, books their charges
 * and commissions in the accounts, and builds the item ticket and the operator's messages.
 * RegisterItem, RecordSale and RecordReclaim work on the files directly; the functions for several
 * tills first open a TillSession on the shared item directory and ask its gate. Registration,
 * sale, reclaim and edit there keep one order: check, prepare the new record, begin a journal
 * entry, change the files, mark the entry done. Where money moves, the entry also carries the
 * accounts lines from before and after. Outcomes come back as result codes, which the message
 * functions turn into text, empty for success.
 */
#include "items/item_operations.h"

#include "accounts/accounts_file.h"
#include "accounts/amounts.h"
#include "common/date_time.h"
#include "common/file_helpers.h"
#include "items/staged_record.h"
#include "items/till_presence.h"
#include "items/till_session.h"
#include "platform/os/dos_path.h"
#include "platform/os/fatal.h"
#include "platform/os/file_lock.h"

namespace {

// Joined texts never grow past the program's text length.
std::string Join(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    // The cut comes after the join, so it is the end of b that is lost first. Nested calls cut at
    // each step.
    return CutText(s);
}

// A SoldFile left from an earlier use of the number would make the new item show as sold.
// Failing to remove an entry that is there is a file error like any other.
void DeleteOldSoldFile(std::string_view filePath, std::string_view number) {
    // A number that names no file has no sold file either, so there is nothing to remove and
    // nothing to report.
    const auto soldName = ItemFileName(filePath, ItemFileKind::Sold, number);
    if (!soldName || !FileExists(*soldName)) return;
    int error = 0;
    // A failed removal that gives no code is raised as error 5, so the fatal error never carries
    // 0, which would read as no error.
    if (!os::RemoveFile(*soldName, error)) os::FatalFileError(error != 0 ? error : 5, *soldName);
}

// Ok leaves the switch and becomes Registered, so callers test for Registered to mean "go on", not
// that an item has been written. There is no default case, which lets a compiler warn when a new
// AccountsResult is not mapped here.
RegisterResult FromAccounts(AccountsResult result) {
    switch (result) {
        case AccountsResult::CannotOpen: return RegisterResult::CannotFindAccounts;
        case AccountsResult::CannotCreate: return RegisterResult::CannotCreateAccounts;
        case AccountsResult::Busy: return RegisterResult::AccountsBusy;
        case AccountsResult::NoLocks: return RegisterResult::AccountsNoLocks;
        case AccountsResult::Refused: return RegisterResult::AccountsRefused;
        case AccountsResult::CommissionsUnreadable: return RegisterResult::CommissionsUnreadable;
        case AccountsResult::ChargesUnreadable: return RegisterResult::ChargesUnreadable;
        case AccountsResult::TooLarge: return RegisterResult::ChargeTooLarge;
        case AccountsResult::Ok: break;
    }
    return RegisterResult::Registered;
}

// The sale's counterpart of FromAccounts: Recorded stands for "the accounts do not stop it".
// SellInSession relies on that when it tests the lock before anything has been recorded.
SaleResult SaleFromAccounts(AccountsResult result) {
    switch (result) {
        case AccountsResult::CannotOpen: return SaleResult::CannotOpenAccounts;
        case AccountsResult::CannotCreate: return SaleResult::CannotCreateAccounts;
        case AccountsResult::Busy: return SaleResult::AccountsBusy;
        case AccountsResult::NoLocks: return SaleResult::AccountsNoLocks;
        case AccountsResult::Refused: return SaleResult::AccountsRefused;
        // Line 2 is copied through as it stands, so only line 1 can stop a sale.
        case AccountsResult::CommissionsUnreadable:
        case AccountsResult::ChargesUnreadable: return SaleResult::CommissionsUnreadable;
        case AccountsResult::TooLarge: return SaleResult::PriceTooLarge;
        case AccountsResult::Ok: break;
    }
    return SaleResult::Recorded;
}

// A charge typed as a number too large for any amount would count as 0 (ParseAmount).
AccountsResult AddChargeOf(const TConfig& config) {
    // This has to be asked before ParseAmount, whose 0 could not be told from a charge that really
    // is 0.
    if (IsNumberTooLarge(config.ChargePerItem)) return AccountsResult::TooLarge;
    return AddCharge(ParseAmount(config.ChargePerItem));
}

SaleResult AddCommissionOf(const TConfig& config, const SaleRecord& sale) {
    if (IsNumberTooLarge(sale.BuyingPrice)) return SaleResult::PriceTooLarge;
    return SaleFromAccounts(AddSaleCommission(ParseAmount(sale.BuyingPrice),
                                              ParseAmount(config.CommissionPercent),
                                              ParseAmount(config.ChargeBreak)));
}

// The three ways the item directory's lock can fail. The register, sale, reclaim and edit results
// each have their own codes for them; mapping those to this one type keeps the wording the same in
// all four messages.
enum class TillLock { Busy, NoLocks, Refused };

// A refusal names the lock file and why it is no lock.
std::string TillLockMessage(TillLock why) {
    switch (why) {
        case TillLock::Busy: return "The item files are in use at another till: please try again";
        case TillLock::NoLocks: return "Cannot lock the item files: this disk keeps no locks";
        case TillLock::Refused: break;
    }
    // The reason is fetched when the message is built, not carried in the result code, so the
    // message should be made before another lock is tried.
    return CutText("Cannot lock the item files: " + os::LastLockRefusal());
}

}  // namespace

std::string TooHighMessage() { return "\r\x03This item is invalid!\r\x03Item number too high!"; }

// Registration without session or journal. The item file is opened first, so that a number or disk
// that allows no file is found out before the charge is booked; its content is written last, when
// the charge stands and the old sold file is gone.
RegisterResult RegisterItem(const TConfig& config, std::string_view number, const ItemRecord& record) {
    os::TextFile itemFile;
    if (!OpenItemFileForWriting(itemFile, config.FilePath, ItemFileKind::Item, number)) {
        return RegisterResult::CannotCreateItemFile;
    }
    if (const RegisterResult accounts = FromAccounts(AddChargeOf(config));
        accounts != RegisterResult::Registered) {
        // The file was opened only to prove that it can be made. With no charge booked the item is
        // not registered, so the writer is given up instead of closed as a finished record.
        itemFile.Abandon();
        return accounts;
    }
    // This must come before the item file is completed: a sold file outweighs the item file in
    // StatusOf, so the new item would be listed as sold.
    DeleteOldSoldFile(config.FilePath, number);
    WriteItemFile(itemFile, config.RallyName, number, TimeText(), record);
    itemFile.Close();
    return RegisterResult::Registered;
}

// Tells the caller whether a failed registration leaves the number to be used again: true for
// failures of the locks, the accounts and the charge. False does not mean that a charge was
// booked, for RegisterAtTill returns CannotCreateItemFile and CannotDeleteSoldFile before it
// begins its journal entry too. A new result code must be put on one side or the other here.
bool GivesNumberBack(RegisterResult result) {
    switch (result) {
        case RegisterResult::CannotFindAccounts:
        case RegisterResult::CannotCreateAccounts:
        case RegisterResult::ItemFilesBusy:
        case RegisterResult::ItemFilesNoLocks:
        case RegisterResult::ItemFilesRefused:
        case RegisterResult::AccountsBusy:
        case RegisterResult::AccountsNoLocks:
        case RegisterResult::AccountsRefused:
        case RegisterResult::CommissionsUnreadable:
        case RegisterResult::ChargesUnreadable:
        case RegisterResult::ChargeTooLarge: return true;
        case RegisterResult::CannotDeleteSoldFile:
        case RegisterResult::Registered:
        case RegisterResult::CannotCreateItemFile:
        case RegisterResult::TooHigh: return false;
    }
    // Reached only by a value that is none of the enumerators; the number is then kept back.
    return false;
}

// An empty text means there is nothing to tell. The number is used only in the texts that name a
// file, so it has to be the number the registration ended on, which may differ from the one asked
// for.
std::string RegisterMessage(RegisterResult result, std::string_view number) {
    switch (result) {
        case RegisterResult::Registered: return {};
        case RegisterResult::CannotCreateItemFile:
            return "DISK ERROR: Cannot create file ITEM" + std::string(number) + ".INF";
        case RegisterResult::CannotFindAccounts: return "Cannot Find ACCOUNTS.KES";
        case RegisterResult::CannotCreateAccounts: return "Cannot create ACCOUNTS.KES";
        case RegisterResult::TooHigh:
            // The limit is taken from kHighestItemNumber, so the text now names 499 and follows
            // the constant if that is changed.
            return TooHighMessage() + "\r\x03The last number, " + std::to_string(kHighestItemNumber) +
                   ", was taken at another till";
        case RegisterResult::ItemFilesBusy: return TillLockMessage(TillLock::Busy);
        case RegisterResult::ItemFilesNoLocks: return TillLockMessage(TillLock::NoLocks);
        case RegisterResult::ItemFilesRefused: return TillLockMessage(TillLock::Refused);
        case RegisterResult::AccountsBusy: return AccountsLockMessage(AccountsResult::Busy);
        case RegisterResult::AccountsNoLocks: return AccountsLockMessage(AccountsResult::NoLocks);
        case RegisterResult::AccountsRefused: return AccountsLockMessage(AccountsResult::Refused);
        case RegisterResult::CannotDeleteSoldFile:
            return CutText("DISK ERROR: Cannot delete file SOLD" + std::string(number) + ".INF");
        case RegisterResult::CommissionsUnreadable:
            return AccountsUnreadableMessage(AccountsResult::CommissionsUnreadable);
        case RegisterResult::ChargesUnreadable:
            return AccountsUnreadableMessage(AccountsResult::ChargesUnreadable);
        case RegisterResult::ChargeTooLarge: return std::string(kChargeTooLarge);
    }
    return {};
}

std::string TicketDateLine() {
    return Join(Join("Date:", LongDateText(TodayDayNumber(), true, true)), " Time:" + TimeText());
}

// Builds the ticket without touching printer or files, so the same content can go to any kind of
// printer. The two halves differ only below their common heading: the owner's details stand on
// one, the description and asking price on the other.
PrintDocument ItemTicketDocument(std::string_view number, const ItemRecord& record, const TConfig& config,
                                 const std::function<std::string()>& dateLine) {
    // Called once for each half. Without a dateLine the clock is read each time, so the halves can
    // show different times when the minute changes between them; a caller who needs them equal
    // passes a dateLine that returns a fixed text.
    const auto date = [&] { return dateLine ? CutText(dateLine()) : TicketDateLine(); };
    const std::string rally = Join("Bring and Buy at ", config.RallyName);
    const std::string organiser = Join("Organised by ", config.OrganiserName);
    const std::string itemNumber = Join("Item Number :", number);
    PrintDocument ticket;
    // Both halves open alike and carry the number in bars, for the scanner at the till.
    const auto heading = [&] {
        ticket.Line(rally);
        ticket.Line(date());
        ticket.Line(organiser);
        ticket.Line(itemNumber);
        ticket.Barcode(number);
        ticket.Line("");
    };
    // The owner's half, kept by the stall.
    heading();
    ticket.Line("Owner Data");
    ticket.Line(Join("Name:", record.OwnerName));
    ticket.Line(Join("Address:", record.OwnerAddress));
    ticket.Line(Join("Tel. No. ", record.OwnerTel));
    ticket.Line(Join("Callsign:", record.OwnerCallsign));
    ticket.Line("");
    // The tear lies between the halves and must stay ahead of the second heading, or the item's
    // half would start on the owner's piece.
    ticket.Tear();
    ticket.Line("");
    // The equipment's half, which goes with the item.
    heading();
    ticket.Line("Equipment Data");
    ticket.Line("Description:");
    // The description is the one record field printed without a label on its line, so it does not
    // pass through Join and has to be cut here.
    ticket.Line(CutText(record.Description));
    // The price is joined at run time, so its digits cannot run into the \x9C escape. Written in
    // the same literal, a digit straight after it would be read as part of the escape.
    ticket.Line(Join("Price: \x9C", record.AskingPrice));
    ticket.Line("");
    ticket.Line("");
    ticket.End();
    return ticket;
}

std::vector<std::string> ItemTicketLines(std::string_view number, const ItemRecord& record,
                                         const TConfig& config, const TPrinterConfig& printer,
                                         const std::function<std::string()>& dateLine) {
    // The lines come from the same document as any other print of the ticket, so a change of
    // layout belongs in ItemTicketDocument. The flag handed on is true when FormFeed is 0.
    return TextPrinterLines(ItemTicketDocument(number, record, config, dateLine), printer.FormFeed == 0);
}

// Sale without session or journal. The sold file is closed before the commission is added, so a
// result such as PriceTooLarge or AccountsBusy can come back although the item already counts as
// sold. CheckSale asks the same questions beforehand, without writing the sale.
SaleResult RecordSale(const TConfig& config, const SaleRecord& sale) {
    if (!ItemFileExists(config.FilePath, sale.ItemNumber)) return SaleResult::NoItem;
    os::TextFile soldFile;
    if (!OpenItemFileForWriting(soldFile, config.FilePath, ItemFileKind::Sold, sale.ItemNumber)) {
        return SaleResult::CannotCreateSoldFile;
    }
    WriteSoldFile(soldFile, config.RallyName, sale);
    soldFile.Close();
    // The sale is recorded now, whatever happens to the accounts.
    return AddCommissionOf(config, sale);
}

// Empty for Recorded. The number is shown as the operator typed it, which is why the texts for
// other tills' changes are cut to the program's text length.
std::string SaleMessage(SaleResult result, std::string_view number) {
    switch (result) {
        case SaleResult::Recorded: return {};
        case SaleResult::NoItem: return "Item doesn't exist!";
        case SaleResult::CannotCreateSoldFile:
            return "DISK ERROR: Cannot create file SOLD" + std::string(number) + ".INF";
        case SaleResult::CannotOpenAccounts: return "Cannot open ACCOUNTS.KES";
        case SaleResult::CannotCreateAccounts: return "Cannot create ACCOUNTS.KES";
        case SaleResult::SoldElsewhere:
            return CutText("Item " + std::string(number) + " was sold at another till!");
        case SaleResult::HandedBackElsewhere:
            return CutText("Item " + std::string(number) + " was handed back to its owner at another till!");
        case SaleResult::ItemFilesBusy: return TillLockMessage(TillLock::Busy);
        case SaleResult::ItemFilesNoLocks: return TillLockMessage(TillLock::NoLocks);
        case SaleResult::ItemFilesRefused: return TillLockMessage(TillLock::Refused);
        case SaleResult::AccountsBusy: return AccountsLockMessage(AccountsResult::Busy);
        case SaleResult::AccountsNoLocks: return AccountsLockMessage(AccountsResult::NoLocks);
        case SaleResult::AccountsRefused: return AccountsLockMessage(AccountsResult::Refused);
        case SaleResult::CommissionsUnreadable:
            return AccountsUnreadableMessage(AccountsResult::CommissionsUnreadable);
        case SaleResult::PriceTooLarge: return std::string(kPriceTooLarge);
    }
    return {};
}

// Asks before a sale whether price or accounts would stop it. Recorded means here only that
// nothing stands in the way; no sold file is written. A missing item also gives Recorded, because
// RecordSale and SellInSession report NoItem themselves.
SaleResult CheckSale(const TConfig& config, const SaleRecord& sale) {
    if (!ItemFileExists(config.FilePath, sale.ItemNumber)) return SaleResult::Recorded;  // the sale says so
    if (IsNumberTooLarge(sale.BuyingPrice)) return SaleResult::PriceTooLarge;
    return SaleFromAccounts(CheckSaleCommission(ParseAmount(sale.BuyingPrice),
                                                ParseAmount(config.CommissionPercent),
                                                ParseAmount(config.ChargeBreak)));
}

// Hand-back without session or journal. The file is opened for writing, which replaces an old one,
// so a second reclaim of the same number leaves one file with the later time. The accounts are not
// touched.
ReclaimResult RecordReclaim(const TConfig& config, std::string_view number) {
    os::TextFile reclaimFile;
    if (!OpenItemFileForWriting(reclaimFile, config.FilePath, ItemFileKind::Reclaim, number)) {
        return ReclaimResult::CannotCreate;
    }
    WriteReclaimFile(reclaimFile, TimeText());
    reclaimFile.Close();
    return ReclaimResult::Reclaimed;
}

// ReclaimedElsewhere and NoLongerOnSale are kept apart so that the operator learns whether another
// till handed the item back or its status had changed in some other way.
std::string ReclaimMessage(ReclaimResult result, std::string_view number) {
    switch (result) {
        case ReclaimResult::Reclaimed: return {};
        case ReclaimResult::CannotCreate: return "Cannot create reclaimed file!";
        case ReclaimResult::ReclaimedElsewhere:
            return CutText("Item " + std::string(number) + " was reclaimed at another till!");
        case ReclaimResult::ItemFilesBusy: return TillLockMessage(TillLock::Busy);
        case ReclaimResult::ItemFilesNoLocks: return TillLockMessage(TillLock::NoLocks);
        case ReclaimResult::ItemFilesRefused: return TillLockMessage(TillLock::Refused);
        case ReclaimResult::NoLongerOnSale:
            return "Item " + std::string(number) + " is no longer on sale: it is not handed back";
    }
    return {};
}

// ---- Several tills -------------------------------------------------------------------------
namespace {

// No leading zeros: 7 gives "7", and so the file name ITEM7.INF. Files are looked up by this exact
// text, so padding it would miss the existing ones.
std::string NumberText(std::int16_t number) { return std::to_string(number); }

// Brings a pair of accounts texts into the form in which a journal entry holds them, used for both
// its before and its after side.
AccountsLines LinesOf(const AccountsTexts& texts) { return {texts.commissions, texts.charges}; }

// Where a record file is to go: nullopt for a number that names no file. What stands in its
// place (a directory, a link, a file the user may not write) is its writer's to refuse or follow.
std::optional<std::string> WritableTarget(std::string_view filePath, ItemFileKind kind,
                                          std::string_view number) {
    return ItemFileName(filePath, kind, number);
}

}  // namespace

namespace {

// The first number from `wanted` whose item file is not another till's, as far as the till knows.
std::int16_t NextFreeNumber(TillState& till, std::string_view filePath, std::int16_t wanted) {
    // Only other tills' files are passed over. With 12 and 13 made elsewhere, a wanted 12 gives
    // 14; a number whose file is this till's own is returned as it is, which lets an operator set
    // the number back. When none is left, the first number that is too high comes back, so the
    // caller must test for that.
    std::int16_t number = wanted;
    while (!ItemNumberTooHigh(number) &&
           MadeAtAnotherTill(till, filePath, ItemFileKind::Item, NumberText(number))) {
        ++number;
    }
    return number;
}

}  // namespace

std::int16_t NextNumberForTill(TillState& till, std::string_view filePath, std::int16_t wanted) {
    // What other tills wrote since this one last looked is read first (and anything a stopped
    // till left half-done is settled); a lock that cannot be had leaves what is known.
    { TillSession session(till, filePath); }
    // The session above has ended with its block, so this number is a proposal and not a
    // reservation. Another till may still take it, which is why RegisterAtTill searches again
    // within its own session.
    return NextFreeNumber(till, filePath, wanted);
}

// Registers under the wanted number or the next one free, and returns the number together with the
// result, since the two can differ. Each pass of the loop tries one number in full: accounts
// locked and computed, record prepared, journal begun, charge committed, file put in place.
TillRegistration RegisterAtTill(TillState& till, const TConfig& config, std::int16_t wanted,
                                const ItemRecord& record) {
    TillSession session(till, config.FilePath);
    // Nothing has been tried yet when the gate is shut, so the wanted number goes back unchanged.
    switch (session.Gate()) {
        case SessionGate::Busy: return {RegisterResult::ItemFilesBusy, wanted};
        case SessionGate::NoLocks: return {RegisterResult::ItemFilesNoLocks, wanted};
        case SessionGate::Refused: return {RegisterResult::ItemFilesRefused, wanted};
        case SessionGate::NoJournal: return {RegisterResult::CannotCreateItemFile, wanted};
        case SessionGate::Go: break;
    }
    const std::string staging = session.Staging();
    std::int16_t number = NextFreeNumber(till, config.FilePath, wanted);
    // A second pass happens only when the target turns up between the check and the placing; every
    // other path returns from within the loop or ends in a fatal error.
    for (;;) {
        if (ItemNumberTooHigh(number)) return {RegisterResult::TooHigh, number};
        const std::string text = NumberText(number);
        const auto target = WritableTarget(config.FilePath, ItemFileKind::Item, text);
        if (!target) return {RegisterResult::CannotCreateItemFile, number};
        // Decided once, before anything is written, because it chooses both how the record is
        // prepared and how it is put in place. NextFreeNumber has already passed over other tills'
        // files, so an entry found here is taken as one this till may write over.
        const bool replaces = os::IdentityOf(*target).has_value();
        // Every failure the operator is told of comes before the first change.
        // Where the journal cannot be made, neither can the item file: said before the accounts.
        if (!session.Ready()) return {RegisterResult::CannotCreateItemFile, number};
        // A charge typed as a number too large for any amount would count as 0 (ParseAmount).
        if (IsNumberTooLarge(config.ChargePerItem)) return {RegisterResult::ChargeTooLarge, number};
        // Declared inside the loop so that each pass starts with a fresh change. The continue
        // below destroys the old one before the accounts are locked again for the next number.
        AccountsChange accounts;
        if (const RegisterResult locked = FromAccounts(accounts.Lock()); locked != RegisterResult::Registered)
            return {locked, number};
        if (const AccountsResult read = accounts.Read(); read != AccountsResult::Ok)
            return {FromAccounts(read), number};
        // Holds the new accounts lines. They are computed and prepared here but take effect only
        // at Commit, so the returns up to that point book no charge.
        AccountsTexts after;
        if (const AccountsResult sum = accounts.WithCharge(ParseAmount(config.ChargePerItem), after);
            sum != AccountsResult::Ok)
            return {FromAccounts(sum), number};
        if (accounts.Prepare(after) != AccountsResult::Ok)
            return {RegisterResult::CannotCreateAccounts, number};
        // The time is read once and not inside the writing lambda, so the record holds the same
        // time however often it is written in this pass.
        const std::string time = TimeText();
        const auto write = [&](os::TextFile& file) {
            WriteItemFile(file, config.RallyName, text, time, record);
        };
        os::TextFile writer;  // over the till's own old item file, when the number was set back
        if (replaces ? !OpenRecord(writer, staging, *target, write) : !Stage(staging, write))
            return {RegisterResult::CannotCreateItemFile, number};
        // A sale left from an earlier use of the number goes before anything is booked.
        const auto sold = ItemFileName(config.FilePath, ItemFileKind::Sold, text);
        if (sold && os::EntryExists(*sold)) {
            int error = 0;
            if (!os::RemoveFile(*sold, error)) {
                // The writer is open only when an existing file is replaced; a new item was
                // written by Stage and leaves it closed. Either way the prepared record has to go,
                // as this number is not registered after all.
                if (writer.IsOpen()) writer.Abandon();
                DropStaging(staging);
                return {RegisterResult::CannotDeleteSoldFile, number};
            }
        }
        // The entry must be complete before Begin, with the accounts lines of both sides, for it
        // is all that Undo is given to take the charge back.
        JournalEntry entry = session.Entry(JournalOperation::NewItem, text, *target);
        entry.replaces = replaces;
        entry.before = LinesOf(accounts.Before());
        entry.after = LinesOf(after);
        session.Begin(entry);
        // The charge is committed before the item file gets its name. From Begin on, the
        // registration is either carried through to Done or taken back by Undo.
        accounts.Commit();
        int error = 0;
        if (replaces) {
            // A file this till has seen: the operator set the number back, and it is used again.
            CloseRecord(writer, staging);
        } else {
            switch (os::PlaceNewFile(staging, *target, error)) {
                case os::PlaceResult::Placed: break;
                case os::PlaceResult::TargetExists:  // a program that does not lock came in between
                    // The charge is already committed here, so it must be undone before the next
                    // pass books it again; otherwise one item would be charged twice. If 12 turned
                    // up in between, the search goes on from 13.
                    session.Undo(entry);
                    number = NextFreeNumber(till, config.FilePath, static_cast<std::int16_t>(number + 1));
                    continue;
                // Journal and accounts have already been changed, so this failure is not returned
                // as a result the operator could simply retry. A missing code is again raised as
                // 5.
                case os::PlaceResult::Failed: os::FatalFileError(error != 0 ? error : 5, *target);
            }
        }
        session.Done(entry);
        return {RegisterResult::Registered, number};
    }
}

// Told when the number returned is not the one asked for: wanted 12 and registered 14 gives "Item
// 12 was taken at another till: registered as 14".
std::string MovedNumberMessage(std::int16_t wanted, std::int16_t registered) {
    return "Item " + NumberText(wanted) + " was taken at another till: registered as " +
           NumberText(registered);
}

// Opens the session and leaves the sale to SellInSession, which a caller already holding a session
// can use directly.
SaleResult SellAtTill(TillState& till, const TConfig& config, const SaleRecord& sale) {
    TillSession session(till, config.FilePath);
    switch (session.Gate()) {
        case SessionGate::Busy: return SaleResult::ItemFilesBusy;
        case SessionGate::NoLocks: return SaleResult::ItemFilesNoLocks;
        case SessionGate::Refused: return SaleResult::ItemFilesRefused;
        case SessionGate::NoJournal:
            // Without a journal no sale can be made, but a wrong number is still reported as such,
            // so that a typing mistake is not shown as a disk error.
            return ItemFileExists(config.FilePath, sale.ItemNumber) ? SaleResult::CannotCreateSoldFile
                                                                    : SaleResult::NoItem;
        case SessionGate::Go: break;
    }
    return SellInSession(session, till, config, sale);
}

// Sells within a session whose gate the caller has found open; the gate is not asked again here.
// Unlike a registration, the sold file is put in place before the accounts are committed, so a
// clash over the file is met while the commission is still unbooked.
SaleResult SellInSession(TillSession& session, TillState& till, const TConfig& config,
                         const SaleRecord& sale) {
    if (!ItemFileExists(config.FilePath, sale.ItemNumber)) return SaleResult::NoItem;
    // Sold is asked before reclaimed, in keeping with StatusOf, where sold wins. A sold file that
    // is this till's own does not stop the sale: it is written over further down.
    if (MadeAtAnotherTill(till, config.FilePath, ItemFileKind::Sold, sale.ItemNumber))
        return SaleResult::SoldElsewhere;
    // The owner took it home from another till's desk while this sale was being typed.
    if (MadeAtAnotherTill(till, config.FilePath, ItemFileKind::Reclaim, sale.ItemNumber))
        return SaleResult::HandedBackElsewhere;
    const auto target = WritableTarget(config.FilePath, ItemFileKind::Sold, sale.ItemNumber);
    if (!target) return SaleResult::CannotCreateSoldFile;
    // The accounts are locked, read and their new lines prepared before the sale is written, so
    // a sale is never recorded without its commission.
    if (IsNumberTooLarge(sale.BuyingPrice)) return SaleResult::PriceTooLarge;
    AccountsChange accounts;
    if (const SaleResult locked = SaleFromAccounts(accounts.Lock()); locked != SaleResult::Recorded)
        return locked;
    if (const AccountsResult read = accounts.Read(); read != AccountsResult::Ok)
        return SaleFromAccounts(read);
    // Stays empty when WithCommission has no new lines to write. Prepare, the journal's accounts
    // lines and Commit are then all left out, and the sale is recorded alone.
    std::optional<AccountsTexts> after;
    if (const AccountsResult sum =
            accounts.WithCommission(ParseAmount(sale.BuyingPrice), ParseAmount(config.CommissionPercent),
                                    ParseAmount(config.ChargeBreak), after);
        sum != AccountsResult::Ok)
        return SaleFromAccounts(sum);
    if (after && accounts.Prepare(*after) != AccountsResult::Ok) return SaleResult::CannotCreateAccounts;
    if (!session.Ready()) return SaleResult::CannotCreateSoldFile;
    const std::string staging = session.Staging();
    os::TextFile writer;
    // Taken before the record is prepared, since it decides between writing over a file and
    // placing a new one, and the journal entry must say which of the two was done.
    const bool replaces = os::IdentityOf(*target).has_value();
    const auto write = [&](os::TextFile& file) { WriteSoldFile(file, config.RallyName, sale); };
    // A sold file not there yet is written once, under the staging name, and given its own in
    // one step; one that is there is written over through its own writer.
    if (replaces ? !OpenRecord(writer, staging, *target, write) : !Stage(staging, write))
        return SaleResult::CannotCreateSoldFile;
    JournalEntry entry = session.Entry(JournalOperation::ItemSold, sale.ItemNumber, *target);
    entry.replaces = replaces;
    entry.price = sale.BuyingPrice;  // the takings by hour and till are read from the journal
    if (after) {
        entry.before = LinesOf(accounts.Before());
        entry.after = LinesOf(*after);
    }
    // Everything that can be refused with a plain message lies above this line, except a target
    // that appears at the last moment.
    session.Begin(entry);
    if (replaces) {
        CloseRecord(writer, staging);
    } else {
        int error = 0;
        switch (os::PlaceNewFile(staging, *target, error)) {
            case os::PlaceResult::Placed: break;
            case os::PlaceResult::TargetExists:  // a program that does not lock came in between
                // The accounts are not yet committed at this point, so only the begun entry is
                // taken back. No other number is tried, as registration does: the sale belongs to
                // this item, and the file found there means it is already sold.
                session.Undo(entry);
                return SaleResult::SoldElsewhere;
            case os::PlaceResult::Failed: os::FatalFileError(error != 0 ? error : 5, *target);
        }
    }
    // The prepared lines take effect only now, with the sold file in place. Done must wait for
    // this, or the entry would be closed while the commission is still missing.
    if (after) accounts.Commit();
    session.Done(entry);
    return SaleResult::Recorded;
}

// Writes the reclaim file within a session. With whileOnSale the hand-back is refused unless the
// item's status is still OnSale; without it the status is not looked at. No money moves, so there
// is no accounts change and the journal entry gets no accounts lines.
ReclaimResult ReclaimAtTill(TillState& till, const TConfig& config, std::string_view number,
                            bool whileOnSale) {
    TillSession session(till, config.FilePath);
    switch (session.Gate()) {
        case SessionGate::Busy: return ReclaimResult::ItemFilesBusy;
        case SessionGate::NoLocks: return ReclaimResult::ItemFilesNoLocks;
        case SessionGate::Refused: return ReclaimResult::ItemFilesRefused;
        case SessionGate::NoJournal: return ReclaimResult::CannotCreate;
        case SessionGate::Go: break;
    }
    // Comes before the status check, because an item reclaimed at another till is no longer OnSale
    // either and would be given the less exact answer NoLongerOnSale.
    if (MadeAtAnotherTill(till, config.FilePath, ItemFileKind::Reclaim, number))
        return ReclaimResult::ReclaimedElsewhere;
    if (whileOnSale && StatusOf(config.FilePath, number) != ItemStatus::OnSale)
        return ReclaimResult::NoLongerOnSale;
    const auto target = WritableTarget(config.FilePath, ItemFileKind::Reclaim, number);
    // A number that names no file skips this check and is turned away below with the same result.
    if (target && !session.Ready()) return ReclaimResult::CannotCreate;
    const std::string staging = session.Staging();
    const std::string time = TimeText();
    os::TextFile writer;
    // Must be read before OpenRecord, which may itself create the target; afterwards an old file
    // could not be told from a new one.
    const bool replaces = target && os::IdentityOf(*target).has_value();
    // The test of target comes first so that *target is never read when it is empty. A new reclaim
    // file goes through OpenRecord as well; there is no separate staging path as for a sale.
    if (!target ||
        !OpenRecord(writer, staging, *target, [&](os::TextFile& file) { WriteReclaimFile(file, time); }))
        return ReclaimResult::CannotCreate;
    JournalEntry entry = session.Entry(JournalOperation::ItemReclaimed, number, *target);
    entry.replaces = replaces;
    session.Begin(entry);
    CloseRecord(writer, staging);
    session.Done(entry);
    return ReclaimResult::Reclaimed;
}

// The item file's text for comparing two readings, as EditAtTill does. Lines are read uncut, so a
// change beyond a field's length still counts, and each is closed with CR LF whatever stood in the
// file. An empty file gives an empty text, while one that cannot be opened gives nullopt.
std::optional<std::string> ItemFileContent(std::string_view filePath, std::string_view number) {
    os::TextFile file;
    if (!OpenItemFileForReading(file, filePath, ItemFileKind::Item, number)) return std::nullopt;
    std::string content;
    for (std::string line; file.ReadLine(line, std::string::npos);) content += line + "\r\n";
    file.Close();
    return content;
}

// Rewrites an item file unless it has changed since the operator read it. asRead must come from
// ItemFileContent, as it is compared with a new reading made under the session; if it is nullopt
// and a file is there now, that counts as changed too. The caller supplies timeText, so the time
// in the record need not be that of the edit.
EditResult EditAtTill(TillState& till, const TConfig& config, std::string_view number,
                      const ItemRecord& record, const std::optional<std::string>& asRead,
                      std::string_view timeText) {
    TillSession session(till, config.FilePath);
    switch (session.Gate()) {
        case SessionGate::Busy: return EditResult::ItemFilesBusy;
        case SessionGate::NoLocks: return EditResult::ItemFilesNoLocks;
        case SessionGate::Refused: return EditResult::ItemFilesRefused;
        case SessionGate::NoJournal: return EditResult::CannotCreate;
        case SessionGate::Go: break;
    }
    // Saving over a file written since it was read would lose that change without a word.
    // (A file that is gone is written afresh, or meets its own failure, as an edit always did.)
    if (const auto now = ItemFileContent(config.FilePath, number); now && now != asRead)
        return EditResult::ChangedElsewhere;
    const auto target = WritableTarget(config.FilePath, ItemFileKind::Item, number);
    if (!session.Ready()) return EditResult::CannotCreate;
    const std::string staging = session.Staging();
    os::TextFile writer;
    // The lambda writes the whole record anew, heading included, so record must hold every field
    // and not just the edited ones.
    if (!target || !OpenRecord(writer, staging, *target, [&](os::TextFile& file) {
            WriteItemFile(file, config.RallyName, number, timeText, record);
        })) {
        return EditResult::CannotCreate;
    }
    // An edit books no second charge, so the entry carries no accounts lines.
    JournalEntry entry = session.Entry(JournalOperation::EditItem, number, *target);
    entry.replaces = true;
    session.Begin(entry);
    CloseRecord(writer, staging);
    session.Done(entry);
    return EditResult::Rewritten;
}

// Empty for Rewritten. After ChangedElsewhere the item must be read again, since saving with the
// old asRead would be refused once more.
std::string EditMessage(EditResult result, std::string_view number) {
    switch (result) {
        case EditResult::Rewritten: return {};
        case EditResult::CannotCreate:
            return CutText("DISK ERROR: Cannot create file ITEM" + std::string(number) + ".INF");
        case EditResult::ChangedElsewhere:
            return CutText("Item " + std::string(number) + " was changed at another till: look again");
        case EditResult::ItemFilesBusy: return TillLockMessage(TillLock::Busy);
        case EditResult::ItemFilesNoLocks: return TillLockMessage(TillLock::NoLocks);
        case EditResult::ItemFilesRefused: return TillLockMessage(TillLock::Refused);
    }
    return {};
}

// Sets both accounts totals to "0". Where the session has no journal, or cannot get it ready,
// ResetAccountsTotals does the work instead, so a reset is still possible without an item
// directory.
AccountsResult ResetAccountsAtTill(TillState& till, const TConfig& config) {
    TillSession session(till, config.FilePath);
    switch (session.Gate()) {
        case SessionGate::Busy: return AccountsResult::Busy;
        case SessionGate::NoLocks: return AccountsResult::NoLocks;
        case SessionGate::Refused: return AccountsResult::Refused;
        // Without an item directory there is nothing to keep the reset whole with: it is the
        // one file, replaced whole, as ever.
        case SessionGate::NoJournal: return ResetAccountsTotals();
        case SessionGate::Go: break;
    }
    if (!session.Ready()) return ResetAccountsTotals();
    AccountsChange accounts;
    if (const AccountsResult locked = accounts.Lock(); locked != AccountsResult::Ok) return locked;
    const AccountsTexts zero{"0", "0"};
    std::optional<AccountsTexts> before;
    // A failed read is no reason to stop: the old lines are not needed to write zeros, so accounts
    // that cannot be read can still be reset. before then stays empty.
    if (accounts.Read(false) == AccountsResult::Ok) before = accounts.Before();
    if (accounts.Prepare(zero) != AccountsResult::Ok) return AccountsResult::CannotCreate;
    if (!before) {
        // Without the old lines an entry would have no before side to go back to, so this change
        // is made outside the journal.
        accounts.Commit();  // nothing was there to take back
        return AccountsResult::Ok;
    }
    JournalEntry entry = session.Entry(JournalOperation::ResetAccounts, "");
    entry.before = LinesOf(*before);
    entry.after = LinesOf(zero);
    // Same order as for an item: the entry with the old and new lines first, then the commit, then
    // Done.
    session.Begin(entry);
    accounts.Commit();
    session.Done(entry);
    return AccountsResult::Ok;
}

std::vector<std::string> TakeNotices(TillState& till) {
    std::vector<std::string> notices;
    // The swap leaves the till's own list empty, so each notice is handed out once and a second
    // call straight after returns none.
    notices.swap(till.Notices());
    return notices;
}
