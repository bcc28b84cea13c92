// LEDGR, the end-of-rally ledger: every owner's items with what each fetched, the commission
// by the rule of the sale and the balance due, and the totals beside those of the accounts
// file. It reads the settings, the record files and the accounts file, and writes only its own
// report files.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/accounts_file.h"
#include "companions/takings_report.h"
#include "items/item_files.h"
#include "items/owner_figures.h"
#include "items/owner_payments.h"
#include "platform/os/clock.h"
#include "settings/config.h"

namespace companions {

inline constexpr std::string_view kLedgerFileName = "LEDGER.TXT";

// Files of the register beside the settings, the accounts and the record files, which the
// ledger never writes over: the questionnaire (in the item file directory) and the journal of
// whole operations. The tills' lock is kItemLockName, the wiper's journal kJournalFileName.
inline constexpr std::string_view kQuestionnaireFileName = "FEEDBACK.FRM";
inline constexpr std::string_view kOperationsJournalName = "JOURNAL.KES";

// The items and owners as the register gives them (items/owner_figures.h).
using LedgerItem = ::OwnerItem;
using OwnerSpelling = ::OwnerSpelling;
using OwnerGroup = ::OwnerGroup;

struct LedgerTotals {
    double prices = 0;
    double commissions = 0;  // the exact amounts the sales booked, summed
    double charges = 0;      // items registered x charge per item
    double balances = 0;
    int registered = 0;
    int sold = 0;
    int reclaimed = 0;
    int onSale = 0;
};

// The two totals of one till's accounts file, as See Accounts reads them (ParseAmount).
struct TillAccounts {
    std::string name;  // the file as named, a DOS path
    double commissions = 0;
    double charges = 0;
    std::vector<std::string> unreadable;  // a sentence for each total that is not a number
};

struct LedgerAccounts {
    bool readable = false;   // there are accounts to compare with
    double commissions = 0;  // the sums over every till
    double charges = 0;
    std::vector<TillAccounts> tills;
};

// What JOURNAL.KES says each item booked on the accounts since each till's last reset: the
// amounts its lines took from ACCOUNTS.KES "before" to "after".
struct JournalBookings {
    bool read = false;                          // there is a journal in the item directory
    std::map<std::string, double> commissions;  // item number -> commission booked
    std::map<std::string, double> charges;      // item number -> charge booked
    std::set<std::string> named;                // every item number a line names
};
// nullopt-free: an item directory without a journal gives read == false.
JournalBookings ReadJournalBookings(std::string_view dataDirectory);

struct Ledger {
    TConfig config;
    std::string dataDirectory;  // the DOS path the record files were read from
    std::vector<std::string> accountsNames{std::string(kAccountsFileName)};  // the files compared with
    std::vector<OwnerGroup> owners;  // owners by name and callsign (letter case ignored), the unknown last
    LedgerTotals totals;
    LedgerAccounts accounts;
    JournalBookings bookings;
    PaidList paid;  // the owners paid at the desk (PAID.KES), listed after the totals
};

// The item numbers the journal names whose bookings differ to the penny from what the ledger
// works out for them (the charge of a registered item, the commission of a sold one), in number
// order: where the accounts and the ledger disagree, these are the items to look at.
std::vector<std::string> ItemsThatDisagree(const Ledger& ledger);

// One till's accounts file; nullopt when it cannot be opened.
std::optional<TillAccounts> ReadTillAccounts(std::string_view name);

// The whole ledger from the files now on the disk, compared with the sum of the tills'
// accounts (none: nothing to compare with).
Ledger BuildLedger(const TConfig& config, std::string_view dataDirectory,
                   const std::vector<std::string>& numbers, const std::vector<TillAccounts>& tills);

// True for a name (its last part) that the register uses: the settings and accounts files, the
// questionnaire, the lock and journal files and every record file name. The ledger never writes
// over one of them (and compares its outputs with the register's files on the disk as well).
bool IsRegisterFileName(std::string_view name);

// The report, code page 437 lines without their line ends.
std::vector<std::string> LedgerReport(const Ledger& ledger, const os::LocalTime& made);

// The spreadsheet copy: a heading row and one row per item, UTF-8, comma separated, fields
// quoted where they need it. A typed text that a spreadsheet would take for a formula (it
// begins with = + - @, a tab or a carriage return) gets a leading "'"; the computed amounts
// stay numbers, negative ones included.
std::vector<std::string> LedgerCsv(const Ledger& ledger);

// The command line.
struct LedgerOptions {
    std::string out = std::string(kLedgerFileName);  // the report file
    std::optional<std::string> csv;                  // the spreadsheet copy, on request
    std::optional<std::string> archive;              // an archived event: its record files and ACCOUNTS.KES
    std::vector<std::string> accounts;               // the tills' accounts files; none: the one ACCOUNTS.KES
    std::string takings = std::string(kTakingsFileName);  // the report from JOURNAL.KES, when there is one
    bool help = false;
};
// nullopt, with *error set, for a command line that is not understood.
std::optional<LedgerOptions> ParseLedgerArguments(const std::vector<std::string>& args, std::string* error);
std::string LedgerUsage();
// The rows of the console the ledger is written to; a report of more lines scrolls its head off.
inline constexpr std::size_t kConsoleRows = 25;
// The line that says how to read a ledger whose head scrolled off the console: only when the
// screen is a console and the lines shown (report and closing line) fill it.
std::optional<std::string> PagingHint(bool toConsole, std::size_t linesShown, std::string_view out);

// Exit codes.
inline constexpr int kLedgerDone = 0;
inline constexpr int kLedgerFailed = 1;

// The whole run in the current directory: the report goes to the screen and to options.out,
// the spreadsheet copy to options.csv. Messages go to the console.
int RunLedger(const LedgerOptions& options);

}  // namespace companions
