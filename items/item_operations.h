// The file and money work of taking items in, selling them and handing them back. Each function
// does every file step of its operation and returns a small result code; the application turns
// the code into the operator's message (the *Message functions give the exact texts).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/print_document.h"
#include "items/item_files.h"
#include "settings/config.h"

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
// in one directory). Each claims numbers and writes records while it holds the lock of
// KESBO.LCK in the item directory, and creates a new item file in one step that fails when the
// name is there already. A till tells its own records from those of other tills by what it
// has seen: every record file in the directory when it started, and every one it wrote since,
// by identity (a file written again is another file). A record file it has not seen was made
// at another till. Alone, a till has seen everything, so it behaves exactly as it always did:
// a number set back in Configure is registered again over its old item file. The lock file is
// kItemLockName (items/item_files.h).

// Records what the item directory holds at start: called once, after the start-up scan, with
// the LastItemNumber it found. An item file numbered above it appeared after the scan, so it
// counts as another till's. A directory met later (a new FilePath) is taken as it is at first use.
void NoteRecordsAtStart(std::string_view filePath, std::int16_t lastItemNumber);
// After this till wrote a record file by other means (an edit), it is this till's own.
void NoteOwnRecord(std::string_view filePath, ItemFileKind kind, std::string_view number);
// True when the record file exists and this till has not seen it as it is now.
bool MadeAtAnotherTill(std::string_view filePath, ItemFileKind kind, std::string_view number);

// The number New Item offers: `wanted`, or the first after it whose item file no other till
// has taken since this till last looked.
std::int16_t NextNumberForTill(std::string_view filePath, std::int16_t wanted);

struct TillRegistration {
    RegisterResult result = RegisterResult::Registered;
    std::int16_t number = 0;  // the number registered, or the one the failure concerns
};
// RegisterItem under the item files' lock: when another till took `wanted` meanwhile, the item
// goes under the next number free at every till (the result's number differs from `wanted`).
TillRegistration RegisterAtTill(const TConfig& config, std::int16_t wanted, const ItemRecord& record);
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
    SoldElsewhere,     // another till sold it meanwhile: its SoldFile stays, nothing written
    ItemFilesBusy,     // nothing written
    ItemFilesNoLocks,  // nothing written
    ItemFilesRefused,  // nothing written
    AccountsBusy,      // the SoldFile stays; no commission recorded
    AccountsNoLocks,   // the same
    AccountsRefused,   // the same
    // Met after the SoldFile was written, when a check before it (CheckSale) passed: the
    // SoldFile stays; no commission recorded.
    CommissionsUnreadable,
    PriceTooLarge,
};
// Records the sale of `sale.ItemNumber` (the text as typed) in its SoldFile and adds the
// commission to the commissions total; ACCOUNTS.KES is rewritten only when commission is taken.
SaleResult RecordSale(const TConfig& config, const SaleRecord& sale);
// RecordSale under the item files' lock. A sale made at another till is never replaced; the
// commission is added under the accounts' lock.
SaleResult SellAtTill(const TConfig& config, const SaleRecord& sale);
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
};
// Writes "Reclaimed at " + the time of day as the ReclaimFile of the typed number, whatever its
// status (registered or not, sold or not); an earlier ReclaimFile is replaced.
ReclaimResult RecordReclaim(const TConfig& config, std::string_view number);
// RecordReclaim under the item files' lock; a reclaim made at another till is not replaced.
ReclaimResult ReclaimAtTill(const TConfig& config, std::string_view number);
std::string ReclaimMessage(ReclaimResult result, std::string_view number = {});
