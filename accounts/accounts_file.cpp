#include "accounts/accounts_file.h"

#include "accounts/amounts.h"
#include "common/file_helpers.h"
#include "platform/os/fatal.h"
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

}  // namespace

AccountsResult AddCharge(double charge) {
    Totals totals;
    if (!ReadTotals(totals)) return AccountsResult::CannotOpen;
    return Rewrite(FormatScientific(totals.commissions),
                   FormatScientific(ParseAmount(totals.chargesText) + charge));
}

AccountsResult AddSaleCommission(double price, double percent, double chargeBreak) {
    Totals totals;
    if (!ReadTotals(totals)) return AccountsResult::CannotOpen;
    if (!TakesCommission(price, chargeBreak)) return AccountsResult::Ok;
    const double commissions = totals.commissions + SaleCommission(price, percent);
    return Rewrite(FormatScientific(commissions), totals.chargesText);
}

bool ResetAccountsFile() { return WriteLines("0", "0"); }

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
