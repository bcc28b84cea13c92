/*
 * Turns the two text lines of the accounts file into amounts, the amounts into the view's text,
 * and lays out the two dialogs. AmountsOf parses the lines, AccountsViewText formats its result,
 * and the accounts dialog shows that text. The dialogs hold controls and no decisions: comparing
 * the password and resetting the file are not done here.
 */
#include "accounts/dialogs/accounts_dialogs.h"

#include "accounts/amounts.h"
#include "platform/tv/button.h"
#include "platform/tv/label.h"
#include "platform/tv/password_line.h"
#include "platform/tv/static_text.h"
#include "settings/dialogs/password_line.h"

namespace {

constexpr char kLineBreak = 13;
constexpr char kPound = static_cast<char>(0x9C);

// Money is always shown seven characters wide with two decimals.
std::string Money(double amount) { return kPound + FormatFixed(amount, 7, 2); }

}  // namespace

AccountsAmounts AmountsOf(const AccountsTexts& texts) {
    AccountsAmounts amounts;
    amounts.commissions = ParseAmount(texts.commissions);
    amounts.charges = ParseAmount(texts.charges);
    // Summed before rounding, so the total shown may differ from the sum of the two lines shown:
    // 0.004 and 0.004 appear as 0.00 and 0.00 with a total of 0.01.
    amounts.total = amounts.commissions + amounts.charges;
    return amounts;
}

std::string AccountsViewText(const AccountsAmounts& amounts) {
    // Braces give a string of two breaks; parentheses would take the first as a count and give
    // thirteen.
    const std::string gap{kLineBreak, kLineBreak};
    return " Commissions: " + Money(amounts.commissions) + gap + " Charges: " + Money(amounts.charges) + gap +
           " Total : " + Money(amounts.total);
}

TAccountsDialog::TAccountsDialog(const AccountsAmounts& amounts)
    : tv::TDialog(tv::TRect(12, 0, 52, 13), " Accounts ") {
    amountsText = make<tv::TStaticText>(tv::TRect(2, 2, 30, 10), AccountsViewText(amounts));
    okButton = make<tv::TButton>(tv::TRect(15, 8, 25, 10), "O~K", tv::cmOK, tv::bfDefault);
}

TResetAccountsDialog::TResetAccountsDialog() : tv::TDialog(tv::TRect(12, 3, 52, 14), " Reset Accounts ") {
    // Made before the label, which takes this pointer as its link.
    passwordLine = static_cast<tv::TPasswordLine*>(insert(PasswordLine(tv::TRect(3, 4, 37, 5))));
    passwordLabel = make<tv::TLabel>(tv::TRect(2, 3, 24, 4), "~P~assword", passwordLine);
    okButton = make<tv::TButton>(tv::TRect(10, 8, 30, 10), " ~O~K ", tv::cmOK, tv::bfDefault);
}

std::string TResetAccountsDialog::password() const { return passwordLine->value(); }
