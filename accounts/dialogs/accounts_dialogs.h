// The two dialogs of the takings: " Accounts ", which shows the commissions, the charges and
// their sum, and " Reset Accounts ", which asks for the password before both go back to zero.
#pragma once
#include <string>
#include <string_view>

#include "accounts/accounts_file.h"
#include "platform/tv/dialog.h"

namespace tv {
class TButton;
class TLabel;
class TPasswordLine;
class TStaticText;
}  // namespace tv

// The three amounts of the view. Each line of the file is taken leniently: a line that is
// missing or is not a number (a trailing blank is enough) counts as 0.
struct AccountsAmounts {
    double commissions = 0;
    double charges = 0;
    double total = 0;
};
AccountsAmounts AmountsOf(const AccountsTexts& texts);

// The text of the view: " Commissions: £", " Charges: £" and " Total : £" each followed by its
// amount in seven characters with two decimals, an empty line between them (code 13 breaks the
// lines; the pound sign is code page 437 byte 0x9C).
std::string AccountsViewText(const AccountsAmounts& amounts);

// " Accounts ": 40 x 13 at column 12, row 0 of the desktop; the amounts and "O~K".
class TAccountsDialog : public tv::TDialog {
public:
    explicit TAccountsDialog(const AccountsAmounts& amounts);

    tv::TStaticText* amountsText = nullptr;
    tv::TButton* okButton = nullptr;
};

// " Reset Accounts ": 40 x 11 at column 12, row 3 of the desktop; the password line, its label
// and " ~O~K ", in that (Tab) order. The line starts empty and the focus on the button.
class TResetAccountsDialog : public tv::TDialog {
public:
    TResetAccountsDialog();

    // The text exactly as typed.
    std::string password() const;

    tv::TPasswordLine* passwordLine = nullptr;
    tv::TLabel* passwordLabel = nullptr;
    tv::TButton* okButton = nullptr;
};

// What the operator is told.
inline constexpr std::string_view kCannotOpenAccounts = "Cannot open file ACCOUNTS.KES";
inline constexpr std::string_view kCannotCreateAccounts = "Cannot create file ACCOUNTS.KES";
inline constexpr std::string_view kIncorrectPassword = "Incorrect Password!";
inline constexpr std::string_view kAccountsReset = "Accounts File Reset!";
