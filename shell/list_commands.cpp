// The item list windows and the takings: seeing the accounts and resetting them under the
// password.
#include <memory>
#include <string>

#include "accounts/accounts_dialogs.h"
#include "accounts/accounts_file.h"
#include "items/item_list_window.h"
#include "platform/tv/desktop.h"
#include "platform/tv/password_line.h"
#include "settings/password.h"
#include "shell/rally_app.h"

void TRallyApp::OpenItemListWindow() {
    // Numbers are never given out twice in a run, also after windows were closed.
    std::int16_t& count = State().itemListWindowCount;
    count = static_cast<std::int16_t>(count + 1);
    auto window = std::make_unique<TItemListWindow>(ItemListWindowBounds(), std::string(kItemListTitle), count,
                                                    State().settings.config.FilePath);
    window->options |= tv::ofTileable;
    // Every new window opens at the same place, in front, as the active window.
    deskTop->insert(std::move(window));
}

void TRallyApp::ShowAccounts() {
    const auto texts = ReadAccountsTexts();
    if (!texts) {
        ShowMessage(kCannotOpenAccounts);
        return;
    }
    auto dialog = std::make_unique<TAccountsDialog>(AmountsOf(*texts));
    RunDialog(*dialog);
}

void TRallyApp::ResetAccounts() {
    auto dialog = std::make_unique<TResetAccountsDialog>();
    if (RunDialog(*dialog) == tv::cmCancel) return;
    const bool passwordRight = CheckPassword(State().settings.config, dialog->passwordLine->typed());
    dialog.reset();

    if (!passwordRight) {
        ShowMessage(kIncorrectPassword);
        flushScreen();  // the box has gone before the tone sounds
        ErrorBeep();
        return;
    }
    const AccountsResult reset = ResetAccountsTotals();
    if (reset == AccountsResult::Busy || reset == AccountsResult::NoLocks) {
        ShowMessage(AccountsLockMessage(reset));
        return;
    }
    if (reset != AccountsResult::Ok) {
        ShowMessage(kCannotCreateAccounts);
        return;
    }
    ShowMessage(kAccountsReset);
}
