// The file and money work of taking items in, selling them and handing them back. Each function
// does every file step of its operation and returns a small result code; the application turns
// the code into the operator's message (the *Message functions give the exact texts).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_files.h"
#include "settings/config.h"

// Registration gives out no number above this one.
inline constexpr std::int16_t kHighestItemNumber = 499;

inline bool ItemNumberTooHigh(std::int16_t number) { return number > kHighestItemNumber; }
// "This item is invalid!" and "Item number too high!", each centred on a line of its own.
std::string TooHighMessage();

// ---- New item -------------------------------------------------------------------------------
enum class RegisterResult : std::uint8_t {
    Registered,            // ItemFile written, charge added, any old SoldFile of the number gone
    CannotCreateItemFile,  // nothing written; the number stays used
    CannotFindAccounts,    // nothing written; the number is given back
    CannotCreateAccounts,  // nothing written (ACCOUNTS.KES keeps its old content); number given back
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

// The two-part item ticket: 24 lines, and a 25th holding a form feed when FormFeed is 0.
// `dateLine` is asked for each time the date line is printed, so it carries the time of that line.
std::vector<std::string> ItemTicketLines(std::string_view number, const ItemRecord& record,
                                         const TConfig& config, const TPrinterConfig& printer,
                                         const std::function<std::string()>& dateLine = {});
// "Date:" + the long date of today + " Time:" + the time now.
std::string TicketDateLine();

// ---- Sale -----------------------------------------------------------------------------------
enum class SaleResult : std::uint8_t {
    Recorded,              // SoldFile written; commission added when the price is above the break
    NoItem,                // no ItemFile for the typed number: nothing written
    CannotCreateSoldFile,  // nothing written
    CannotOpenAccounts,    // the SoldFile stays; no commission recorded
    CannotCreateAccounts,  // the SoldFile stays; ACCOUNTS.KES keeps its old content
};
// Records the sale of `sale.ItemNumber` (the text as typed) in its SoldFile and adds the
// commission to the commissions total; ACCOUNTS.KES is rewritten only when commission is taken.
SaleResult RecordSale(const TConfig& config, const SaleRecord& sale);
// The message for a failure (empty for Recorded).
std::string SaleMessage(SaleResult result, std::string_view number);

// ---- Reclaim --------------------------------------------------------------------------------
enum class ReclaimResult : std::uint8_t { Reclaimed, CannotCreate };
// Writes "Reclaimed at " + the time of day as the ReclaimFile of the typed number, whatever its
// status (registered or not, sold or not); an earlier ReclaimFile is replaced.
ReclaimResult RecordReclaim(const TConfig& config, std::string_view number);
std::string ReclaimMessage(ReclaimResult result);
