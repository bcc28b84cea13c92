// The item list windows, their arrangement on the desktop, and the takings: seeing the accounts
// and resetting them under the password.
#include <memory>
#include <string>

#include "accounts/accounts_file.h"
#include "accounts/dialogs/accounts_dialogs.h"
#include "items/dialogs/item_list_window.h"
#include "platform/tv/desktop.h"
#include "platform/tv/password_line.h"
#include "settings/password.h"
#include "shell/commands.h"

namespace commands {

void OpenItemListWindow(TCommandHost& host, TRallyState& state) {
    // Numbers are never given out twice in a run, also after windows were closed.
    std::int16_t& count = state.itemListWindowCount;
    count = static_cast<std::int16_t>(count + 1);
    auto window = std::make_unique<TItemListWindow>(ItemListWindowBounds(), std::string(kItemListTitle),
                                                    count, state.settings.config.FilePath);
    window->options |= tv::ofTileable;
    // Every new window opens at the same place, in front, as the active window.
    host.Desktop().insert(std::move(window));
}

void TileWindows(TCommandHost& host) { host.Desktop().tile(host.Desktop().getExtent()); }

void CascadeWindows(TCommandHost& host) { host.Desktop().cascade(host.Desktop().getExtent()); }

void ShowAccounts(TCommandHost& host) {
    const auto texts = ReadAccountsTexts();
    if (!texts) {
        host.ShowMessage(kCannotOpenAccounts);
        return;
    }
    auto dialog = std::make_unique<TAccountsDialog>(AmountsOf(*texts));
    host.RunDialog(*dialog);
}

void ResetAccounts(TCommandHost& host, TConfig& config) {
    auto dialog = std::make_unique<TResetAccountsDialog>();
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
    const bool passwordRight = CheckAndRenewPassword(config, dialog->passwordLine->typed());
    dialog.reset();

    if (!passwordRight) {
        host.ShowMessage(kIncorrectPassword);
        host.RefuseWithTones(1);  // once the box has gone
        return;
    }
    const AccountsResult reset = ResetAccountsTotals();
    if (!AccountsLockMessage(reset).empty()) {
        host.ShowMessage(AccountsLockMessage(reset));
        return;
    }
    if (reset != AccountsResult::Ok) {
        host.ShowMessage(kCannotCreateAccounts);
        return;
    }
    host.ShowMessage(kAccountsReset);
}

}  // namespace commands
