// The file and money work of taking items in, selling them and handing them back. Each function
// does every file step of its operation and returns a small result code; the application turns
// the code into the operator's message (the *Message functions give the exact texts).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/accounts_file.h"
#include "common/print_document.h"
#include "items/item_files.h"
#include "items/till_state.h"
#include "settings/config.h"

class TillSession;

// Registration gives out no number above kHighestItemNumber (items/item_files.h).
inline bool ItemNumberTooHigh(std::int16_t number) { return number > kHighestItemNumber; }
// "This item is invalid!" and "Item number too high!", each centred on a line of its own.
std::string TooHighMessage();

// ---- New item -------------------------------------------------------------------------------
enum class RegisterResult : std::uint8_t {
    Registered,            // ItemFile written, charge added, any old SoldFile of the number gone
    CannotCreateItemFile,  // nothing written; the number stays used
    CannotFindAccounts,    // nothing written; the number is given back
    CannotCreateAccounts,  // nothing written (ACCOUNTS.KES keeps its old content); number given back
    // Only at a till (RegisterAtTill):
    TooHigh,           // every number up to the highest was taken at other tills: nothing written;
                       // the message says so below TooHighMessage's two lines
    ItemFilesBusy,     // another till held the item files' lock too long: nothing written, number given back
    ItemFilesNoLocks,  // the item directory keeps no locks: nothing written, number given back
    ItemFilesRefused,  // KESBO.LCK cannot be a lock (os::LastLockRefusal): the same
    AccountsBusy,      // the same for ACCOUNTS.KES: nothing written, number given back
    AccountsNoLocks,
    AccountsRefused,
    CannotDeleteSoldFile,  // a SoldFile of the number is there and cannot be removed: nothing booked
    // A total of ACCOUNTS.KES is not a number: nothing written, number given back.
    CommissionsUnreadable,
    ChargesUnreadable,
    ChargeTooLarge,  // the charge, or the charges total with it, is no storable amount: the same
};
// Records item `number` (plain decimal text) with the details of `record`: the charge per item
// goes onto the charges total of ACCOUNTS.KES, a SoldFile left from an earlier use of the number
// is deleted, and the ten-line ItemFile is written with the time of day. The ItemFile only
// appears once the accounts have been rewritten, so a failure leaves no empty record behind
// (the next New Item offers the same number again).
RegisterResult RegisterItem(const TConfig& config, std::string_view number, const ItemRecord& record);
// True when the failure hands the number back to the next New Item.
bool GivesNumberBack(RegisterResult result);
// The message for a failure (empty for Registered).
std::string RegisterMessage(RegisterResult result, std::string_view number);

// The two-part item ticket: the owner's half and the item's half, each with the number in
// bars, parted by a tear. `dateLine` is asked for each time the date line is printed, so it
// carries the time of that line.
PrintDocument ItemTicketDocument(std::string_view number, const ItemRecord& record, const TConfig& config,
                                 const std::function<std::string()>& dateLine = {});
// The ticket as a text printer prints it: 24 lines, and a 25th holding a form feed when
// FormFeed is 0.
std::vector<std::string> ItemTicketLines(std::string_view number, const ItemRecord& record,
                                         const TConfig& config, const TPrinterConfig& printer,
                                         const std::function<std::string()>& dateLine = {});
// "Date:" + the long date of today + " Time:" + the time now.
std::string TicketDateLine();

// ---- Several tills -------------------------------------------------------------------------
// Two or more tills may work on one item directory (a network share, or two programs started
// in one directory). Each operation below holds the lock of KESBO.LCK in the item directory for
// its whole length (items/till_session.h), writes its line in JOURNAL.KES before the first file
// changes and marks it done after the last, so that it is whole or, after a stop half-way,
// finished or undone by the next till to take the lock. Every failure the operator is told of
// comes before the first change. A record file another till wrote is never replaced
// (items/till_state.h says whose file is whose); alone, a till behaves as it always did.
// The lock file is kItemLockName (items/item_files.h).

// The number New Item offers: `wanted`, or the first after it whose item file is another till's.
std::int16_t NextNumberForTill(TillState& till, std::string_view filePath, std::int16_t wanted);

struct TillRegistration {
    RegisterResult result = RegisterResult::Registered;
    std::int16_t number = 0;  // the number registered, or the one the failure concerns
};
// RegisterItem under the item files' lock: when another till took `wanted` meanwhile, the item
// goes under the next number free at every till (the result's number differs from `wanted`).
TillRegistration RegisterAtTill(TillState& till, const TConfig& config, std::int16_t wanted,
                                const ItemRecord& record);
// "Item 6 was taken at another till: registered as 7".
std::string MovedNumberMessage(std::int16_t wanted, std::int16_t registered);

// ---- Sale -----------------------------------------------------------------------------------
enum class SaleResult : std::uint8_t {
    Recorded,              // SoldFile written; commission added when the price is above the break
    NoItem,                // no ItemFile for the typed number: nothing written
    CannotCreateSoldFile,  // nothing written
    CannotOpenAccounts,    // the SoldFile stays; no commission recorded
    CannotCreateAccounts,  // the SoldFile stays; ACCOUNTS.KES keeps its old content
    // Only at a till (SellAtTill):
    SoldElsewhere,        // another till sold it meanwhile: its SoldFile stays, nothing written
    HandedBackElsewhere,  // another till handed it back to its owner meanwhile: nothing written
    ItemFilesBusy,        // nothing written
    ItemFilesNoLocks,     // nothing written
    ItemFilesRefused,     // nothing written
    AccountsBusy,         // SellAtTill: nothing written
    AccountsNoLocks,      // the same
    AccountsRefused,      // the same
    // Met after the SoldFile was written, when a check before it (CheckSale) passed: the
    // SoldFile stays; no commission recorded.
    CommissionsUnreadable,
    PriceTooLarge,
};
// Records the sale of `sale.ItemNumber` (the text as typed) in its SoldFile and adds the
// commission to the commissions total; ACCOUNTS.KES is rewritten only when commission is taken.
SaleResult RecordSale(const TConfig& config, const SaleRecord& sale);
// RecordSale under both locks, whole: ACCOUNTS.KES is locked, read and its new lines made ready
// before the SoldFile is written, so a sale is recorded with its commission or not at all (a
// sale refused for the accounts writes nothing). A sale made at another till is never replaced.
SaleResult SellAtTill(TillState& till, const TConfig& config, const SaleRecord& sale);
// The same steps inside a session that holds the lock already (the sales desk records a whole
// basket under one), each sale its own journal line and its own change of ACCOUNTS.KES.
SaleResult SellInSession(TillSession& session, TillState& till, const TConfig& config,
                         const SaleRecord& sale);
// The message for a failure (empty for Recorded).
std::string SaleMessage(SaleResult result, std::string_view number);
// What the sale would meet in ACCOUNTS.KES, found before anything is written: PriceTooLarge
// for a price that is a number too large for any amount, or whose commission (or the
// commissions total with it) would be; CommissionsUnreadable for a commissions total that is
// not a number; Recorded otherwise.
SaleResult CheckSale(const TConfig& config, const SaleRecord& sale);
inline constexpr std::string_view kPriceTooLarge = "Price too large";
inline constexpr std::string_view kChargeTooLarge = "Charge too large";

// ---- Reclaim --------------------------------------------------------------------------------
enum class ReclaimResult : std::uint8_t {
    Reclaimed,
    CannotCreate,
    // Only at a till (ReclaimAtTill):
    ReclaimedElsewhere,  // another till reclaimed it meanwhile: its ReclaimFile stays
    ItemFilesBusy,
    ItemFilesNoLocks,
    ItemFilesRefused,
    NoLongerOnSale,  // ReclaimAtTill while on sale only: sold or reclaimed meanwhile, nothing written
};
// Writes "Reclaimed at " + the time of day as the ReclaimFile of the typed number, whatever its
// status (registered or not, sold or not); an earlier ReclaimFile is replaced.
ReclaimResult RecordReclaim(const TConfig& config, std::string_view number);
// RecordReclaim under the item files' lock; a reclaim made at another till is not replaced.
// `whileOnSale` (an owner's unsold items handed back at once): only an item still on sale,
// looked at under the lock, so that a sale at another till and the hand back never both win.
ReclaimResult ReclaimAtTill(TillState& till, const TConfig& config, std::string_view number,
                            bool whileOnSale = false);
std::string ReclaimMessage(ReclaimResult result, std::string_view number = {});

// ---- Edit -----------------------------------------------------------------------------------
enum class EditResult : std::uint8_t {
    Rewritten,
    CannotCreate,      // nothing written; the old item file stays
    ChangedElsewhere,  // the item file was saved since it was read: nothing written
    ItemFilesBusy,
    ItemFilesNoLocks,
    ItemFilesRefused,
};
// What the item file of a number holds now, its lines each ended by CR LF (nullopt: none, or it
// cannot be read), taken when it is read for an edit. Every writer puts the time in line 2, so
// a file saved again never holds the same.
std::optional<std::string> ItemFileContent(std::string_view filePath, std::string_view number);
// The edit's rewrite of the item file under the lock, refused when the file no longer holds
// what was read (`asRead`).
EditResult EditAtTill(TillState& till, const TConfig& config, std::string_view number,
                      const ItemRecord& record, const std::optional<std::string>& asRead,
                      std::string_view timeText);
// "Item 7 was changed at another till: look again", and the others (empty for Rewritten).
std::string EditMessage(EditResult result, std::string_view number);

// ---- Reset ----------------------------------------------------------------------------------
// Both totals "0" and "0", under the item files' lock and in the journal like every change of
// the accounts (the old totals are in its line). CannotCreate, Busy or NoLocks.
AccountsResult ResetAccountsAtTill(TillState& till, const TConfig& config);

// What the last operations found stopped half-way and settled, for the operator; emptied.
std::vector<std::string> TakeNotices(TillState& till);
