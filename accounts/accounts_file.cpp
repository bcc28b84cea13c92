#include "accounts/accounts_file.h"

#include "accounts/amounts.h"
#include "common/file_helpers.h"
#include "platform/os/fatal.h"
#include "platform/os/file_lock.h"
#include "platform/os/text_file.h"

namespace {

constexpr int kInvalidNumber = 106;

// What registration and sale read: line 1 by the strict number read, line 2 as text.
struct Totals {
    double commissions = 0;
    std::string chargesText;
};

// Line 1 must hold a number: anything else is a damaged file and ends the program.
double ReadNumberLine(os::TextFile& file) {
    const auto token = file.ReadToken();
    if (!token) return 0;
    const auto value = ParseNumber(*token);
    if (!value) os::FatalFileError(kInvalidNumber);
    return *value;
}

bool ReadTotals(Totals& totals) {
    os::TextFile file;
    if (!OpenForReading(file, kAccountsFileName)) return false;
    totals.commissions = ReadNumberLine(file);
    file.ReadLine(totals.chargesText, 255);
    file.Close();
    return true;
}

bool WriteLines(std::string_view line1, std::string_view line2) {
    os::TextFile file;
    if (!OpenForWriting(file, kAccountsFileName)) return false;
    file.WriteLine(line1);
    file.WriteLine(line2);
    file.Close();
    return true;
}

AccountsResult Rewrite(std::string_view line1, std::string_view line2) {
    return WriteLines(line1, line2) ? AccountsResult::Ok : AccountsResult::CannotCreate;
}

// Takes the lock on the file for one change. The lock is on the file itself, so no lock file
// joins the settings files; a change replaces the file, and a till waiting meanwhile then locks
// the new one. A file that cannot be opened for the lock (missing, read-only) leaves the change
// to meet the file's own failure and its message, as a till alone always did.
AccountsResult LockAccounts(os::FileLock& lock) {
    switch (os::GateOf(lock.Acquire(kAccountsFileName, os::kLockWait, os::LockTarget::TheFileItself))) {
        case os::LockGate::Go: return AccountsResult::Ok;
        case os::LockGate::Busy: return AccountsResult::Busy;
        case os::LockGate::NoLocks: return AccountsResult::NoLocks;
        case os::LockGate::Refused: return AccountsResult::Refused;
    }
    return AccountsResult::Busy;
}

}  // namespace

AccountsResult AddCharge(double charge) {
    os::FileLock lock;
    if (const AccountsResult locked = LockAccounts(lock); locked != AccountsResult::Ok) return locked;
    Totals totals;
    if (!ReadTotals(totals)) return AccountsResult::CannotOpen;
    return Rewrite(FormatScientific(totals.commissions),
                   FormatScientific(ParseAmount(totals.chargesText) + charge));
}

AccountsResult AddSaleCommission(double price, double percent, double chargeBreak) {
    os::FileLock lock;
    if (const AccountsResult locked = LockAccounts(lock); locked != AccountsResult::Ok) return locked;
    Totals totals;
    if (!ReadTotals(totals)) return AccountsResult::CannotOpen;
    if (!TakesCommission(price, chargeBreak)) return AccountsResult::Ok;
    const double commissions = totals.commissions + SaleCommission(price, percent);
    return Rewrite(FormatScientific(commissions), totals.chargesText);
}

std::string AccountsLockMessage(AccountsResult result) {
    switch (result) {
        case AccountsResult::Busy: return "ACCOUNTS.KES is in use at another till: please try again";
        case AccountsResult::NoLocks: return "Cannot lock ACCOUNTS.KES: this disk keeps no locks";
        case AccountsResult::Refused: return CutText("Cannot lock the accounts: " + os::LastLockRefusal());
        default: return {};
    }
}

AccountsResult ResetAccountsTotals() {
    os::FileLock lock;
    if (const AccountsResult locked = LockAccounts(lock); locked != AccountsResult::Ok) return locked;
    return WriteLines("0", "0") ? AccountsResult::Ok : AccountsResult::CannotCreate;
}

bool ResetAccountsFile() { return ResetAccountsTotals() == AccountsResult::Ok; }

bool CreateAccountsFile() { return WriteLines("0", "0"); }

std::optional<AccountsTexts> ReadAccountsTexts(std::string_view fileName) {
    os::TextFile file;
    if (!OpenForReading(file, fileName)) return std::nullopt;
    AccountsTexts texts;
    file.ReadLine(texts.commissions, 255);
    file.ReadLine(texts.charges, 255);
    file.Close();
    return texts;
}
