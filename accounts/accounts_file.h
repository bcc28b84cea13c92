// The accounts file "ACCOUNTS.KES" in the current directory: line 1 the commissions total,
// line 2 the charges total, in pounds. Totals are only ever added to, or reset to "0"/"0".
// Tills started in one directory share the file: every change reads, adds and rewrites it
// while holding a lock on the file, so no till's addition is lost.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view kAccountsFileName = "ACCOUNTS.KES";

enum class AccountsResult {
    Ok,
    CannotOpen,    // the file could not be opened for reading; nothing changed
    CannotCreate,  // the file could not be created for writing; it keeps its old content
    Busy,          // another till held the lock for the whole wait; nothing changed
    NoLocks,       // the file system keeps no locks, so the file is not changed blindly
    Refused,       // the lock file beside it (a Windows till's ACCOUNTS.KES.LCK) cannot be a
                   // lock: nothing changed
    // A total the change needs is not a number (a damaged or hand-edited file): the file is
    // left as it is, for the operator to compare with the ledger before anything is added.
    CommissionsUnreadable,  // line 1
    ChargesUnreadable,      // line 2
    TooLarge,               // the new total would not be a finite amount that reads back: nothing written
};
// The operator's words for Busy, NoLocks and Refused (empty for the others).
std::string AccountsLockMessage(AccountsResult result);
// The operator's words for a total that cannot be read, naming the file and its line (empty
// for the other results).
std::string AccountsUnreadableMessage(AccountsResult result);

// Registration: reads both totals, adds the charge to the charges total and rewrites both
// lines in the exponent form.
AccountsResult AddCharge(double charge);

// Sale: reads both totals; when the price is strictly above the charge break, adds
// price x percent / 100 to the commissions total and rewrites line 1 in the exponent form and
// line 2 exactly as read. At or below the break the file is not rewritten (result Ok).
AccountsResult AddSaleCommission(double price, double percent, double chargeBreak);

// What AddSaleCommission would meet, found before anything of the sale is written: TooLarge
// when the commission, or the commissions total with it, would not be a storable amount;
// CommissionsUnreadable for a line 1 that is not a number; Ok otherwise (also when the file
// cannot be opened: the sale then meets that itself, as it always did). Writes nothing and
// takes no lock, so the change itself checks again.
AccountsResult CheckSaleCommission(double price, double percent, double chargeBreak);

// Both totals zero ("0" and "0"). False when the file cannot be created, or when the lock
// cannot be had (a reset in the middle of another till's addition would be undone by it).
bool ResetAccountsFile();
// The same, saying which: CannotCreate, or Busy / NoLocks for the lock.
AccountsResult ResetAccountsTotals();
bool CreateAccountsFile();

// Both lines as texts (at most 255 characters each), for the view; nullopt when the file
// cannot be opened. Missing lines are empty. Another name reads a saved copy of the file.
struct AccountsTexts {
    std::string commissions;
    std::string charges;
};
std::optional<AccountsTexts> ReadAccountsTexts(std::string_view fileName = kAccountsFileName);

// One change of the file whole with the changes of other files: lock, read, prepare the new
// lines (the file is created but not yet put in place), and only then, once the caller has
// recorded what it is about to do, commit. Every failure the operator can be told of comes
// before Commit, so nothing has been changed when one is reported. The lock is held until the
// object goes.
class AccountsChange {
public:
    AccountsChange();
    ~AccountsChange();
    AccountsChange(const AccountsChange&) = delete;
    AccountsChange& operator=(const AccountsChange&) = delete;

    // Ok, Busy or NoLocks.
    AccountsResult Lock();
    // Ok or CannotOpen; with `strict` also CommissionsUnreadable for a line 1 that is not a
    // number, as every addition refuses it.
    AccountsResult Read(bool strict = true);
    const AccountsTexts& Before() const { return before_; }
    // The lines after adding a charge (both in the exponent form), or a sale's commission
    // (`after` empty at or below the break: the file is not rewritten). Ok, or why there are
    // none: CommissionsUnreadable, ChargesUnreadable, TooLarge.
    AccountsResult WithCharge(double charge, AccountsTexts& after) const;
    AccountsResult WithCommission(double price, double percent, double chargeBreak,
                                  std::optional<AccountsTexts>& after) const;
    // Ok or CannotCreate: the new file is written but not yet in place.
    AccountsResult Prepare(const AccountsTexts& after);
    // Puts the prepared file in place (a failure there is a fatal file error).
    void Commit();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
    AccountsTexts before_;
    std::optional<double> commissions_;  // nullopt: line 1 is not a number
};
