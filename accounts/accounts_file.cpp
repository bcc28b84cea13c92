#include "accounts/accounts_file.h"

#include "accounts/amounts.h"
#include "common/file_helpers.h"
#include "platform/os/file_lock.h"
#include "platform/os/text_file.h"

namespace {

// What registration and sale read: line 1 by the strict number read, line 2 as text.
struct Totals {
    std::optional<double> commissions;  // nullopt: line 1 is not a number
    std::string chargesText;
};

// Line 1 by the strict number read; an empty file gives 0.
std::optional<double> ReadNumberLine(os::TextFile& file) {
    const auto token = file.ReadToken();
    if (!token) return 0.0;
    return ParseNumber(*token);
}

// Line 2 as the view reads it, except that a text which is not a number is not taken as 0: a
// registration would write the charge alone over the stall's charges. A missing or blank line
// is 0, as an empty file is.
std::optional<double> ChargesOf(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0.0;
    return ParseNumber(text.substr(first));
}

bool ReadTotals(Totals& totals) {
    os::TextFile file;
    if (!OpenForReading(file, kAccountsFileName)) return false;
    totals.commissions = ReadNumberLine(file);
    file.ReadLine(totals.chargesText, 255);
    file.Close();
    return true;
}

// The commissions total after a sale, or the reason there is none to write. Ok with nothing in
// `total` when the sale takes no commission.
AccountsResult CommissionsAfterSale(const Totals& totals, double price, double percent, double chargeBreak,
                                    std::optional<double>& total) {
    if (!totals.commissions) return AccountsResult::CommissionsUnreadable;
    if (!TakesCommission(price, chargeBreak)) return AccountsResult::Ok;
    const double commission = SaleCommission(price, percent);
    total = *totals.commissions + commission;
    if (!IsStorableAmount(commission) || !IsStorableAmount(*total)) return AccountsResult::TooLarge;
    return AccountsResult::Ok;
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
    if (!totals.commissions) return AccountsResult::CommissionsUnreadable;
    const auto charges = ChargesOf(totals.chargesText);
    if (!charges) return AccountsResult::ChargesUnreadable;
    const double total = *charges + charge;
    if (!IsStorableAmount(charge) || !IsStorableAmount(total)) return AccountsResult::TooLarge;
    return Rewrite(FormatScientific(*totals.commissions), FormatScientific(total));
}

AccountsResult AddSaleCommission(double price, double percent, double chargeBreak) {
    os::FileLock lock;
    if (const AccountsResult locked = LockAccounts(lock); locked != AccountsResult::Ok) return locked;
    Totals totals;
    if (!ReadTotals(totals)) return AccountsResult::CannotOpen;
    std::optional<double> total;
    const AccountsResult checked = CommissionsAfterSale(totals, price, percent, chargeBreak, total);
    if (checked != AccountsResult::Ok || !total) return checked;
    return Rewrite(FormatScientific(*total), totals.chargesText);
}

AccountsResult CheckSaleCommission(double price, double percent, double chargeBreak) {
    Totals totals;
    if (!ReadTotals(totals)) return AccountsResult::Ok;
    std::optional<double> total;
    return CommissionsAfterSale(totals, price, percent, chargeBreak, total);
}

std::string AccountsUnreadableMessage(AccountsResult result) {
    std::string line;
    switch (result) {
        case AccountsResult::CommissionsUnreadable: line = "line 1 (commissions)"; break;
        case AccountsResult::ChargesUnreadable: line = "line 2 (charges)"; break;
        default: return {};
    }
    return "ACCOUNTS.KES " + line + " is not a number: nothing is written over it. Compare it with LEDGR";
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

struct AccountsChange::Parts {
    os::FileLock lock;
    os::TextFile writer;
};

AccountsChange::AccountsChange() : parts_(std::make_unique<Parts>()) {}

AccountsChange::~AccountsChange() {
    if (parts_->writer.IsOpen()) parts_->writer.Abandon();
}

AccountsResult AccountsChange::Lock() { return LockAccounts(parts_->lock); }

AccountsResult AccountsChange::Read(bool strict) {
    const auto texts = ReadAccountsTexts();
    Totals totals;
    if (!texts || !ReadTotals(totals)) return AccountsResult::CannotOpen;
    if (strict && !totals.commissions) return AccountsResult::CommissionsUnreadable;
    before_ = *texts;
    commissions_ = totals.commissions;
    return AccountsResult::Ok;
}

AccountsResult AccountsChange::WithCharge(double charge, AccountsTexts& after) const {
    if (!commissions_) return AccountsResult::CommissionsUnreadable;
    const auto charges = ChargesOf(before_.charges);
    if (!charges) return AccountsResult::ChargesUnreadable;
    const double total = *charges + charge;
    if (!IsStorableAmount(charge) || !IsStorableAmount(total)) return AccountsResult::TooLarge;
    after = {FormatScientific(*commissions_), FormatScientific(total)};
    return AccountsResult::Ok;
}

AccountsResult AccountsChange::WithCommission(double price, double percent, double chargeBreak,
                                              std::optional<AccountsTexts>& after) const {
    std::optional<double> total;
    const Totals totals{commissions_, before_.charges};
    const AccountsResult checked = CommissionsAfterSale(totals, price, percent, chargeBreak, total);
    after.reset();
    if (checked == AccountsResult::Ok && total)
        after = AccountsTexts{FormatScientific(*total), before_.charges};
    return checked;
}

AccountsResult AccountsChange::Prepare(const AccountsTexts& after) {
    if (!OpenForWriting(parts_->writer, kAccountsFileName)) return AccountsResult::CannotCreate;
    parts_->writer.WriteLine(after.commissions);
    parts_->writer.WriteLine(after.charges);
    return AccountsResult::Ok;
}

void AccountsChange::Commit() { parts_->writer.Close(); }

std::optional<AccountsTexts> ReadAccountsTexts(std::string_view fileName) {
    os::TextFile file;
    if (!OpenForReading(file, fileName)) return std::nullopt;
    AccountsTexts texts;
    file.ReadLine(texts.commissions, 255);
    file.ReadLine(texts.charges, 255);
    file.Close();
    return texts;
}
