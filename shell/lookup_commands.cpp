// Looking an item up (to check it, or under the password to correct it), the sale view with
// its receipt, and changing the password.
#include <memory>
#include <string>

#include "common/date_time.h"
#include "items/dialogs/lookup_dialogs.h"
#include "items/item_files.h"
#include "items/item_operations.h"
#include "items/lookup_operations.h"
#include "platform/os/text_file.h"
#include "platform/tv/password_line.h"
#include "printing/printer_profile.h"
#include "settings/dialogs/password_dialog.h"
#include "settings/password.h"
#include "settings/shared_settings.h"
#include "shell/commands.h"

namespace commands {

void EditOrCheckItem(TCommandHost& host, TRallyState& state) {
    const TConfig& config = state.settings.config;

    auto request = std::make_unique<TItemRequestDialog>(state.EditMode);
    if (host.RunDialog(*request) == tv::cmCancel) return;
    const std::string number = request->itemNumber();
    const bool passwordRight =
        !state.EditMode || CheckAndRenewPassword(state.settings.config, request->passwordLine->typed());
    request.reset();

    if (!passwordRight) {
        // Two tones back to back, once the request has gone: one long tone tells this refusal
        // from the others.
        host.RefuseWithTones(2);
        host.ShowMessage("Incorrect Password! (EDIT DISABLED)");
        state.EditMode = false;  // the rest of this run is a check
    }

    // What the file holds before it is read: an edit saves over it only while it still holds
    // that (taken first, so a change during the reading counts as a change).
    const auto asRead = ItemFileContent(config.FilePath, number);
    os::TextFile itemFile;
    if (!OpenItemFileForReading(itemFile, config.FilePath, ItemFileKind::Item, number)) {
        host.RefuseWithTones(1);
        host.ShowMessage(ItemCannotBeOpenedMessage(config.FilePath, number));
        return;
    }
    if (RecordFileExists(config.FilePath, ItemFileKind::Reclaim, number))
        host.ShowMessage("This Item has been Reclaimed");
    ReadItemRecord(itemFile, state.itemRecord);
    itemFile.Close();

    const bool offerSale = !state.EditMode && RecordFileExists(config.FilePath, ItemFileKind::Sold, number);
    auto info = std::make_unique<TItemInfoDialog>(state.EditMode, offerSale);
    info->load(state.itemRecord);
    const std::uint16_t command = host.RunDialog(*info);
    if (command != tv::cmCancel && state.EditMode) {
        state.itemRecord = info->record();
        info.reset();
        const EditResult result =
            EditAtTill(state.till, config, number, state.itemRecord, asRead, TimeText());
        ShowNotices(host, state.till);
        if (result != EditResult::Rewritten) {
            host.ShowMessage(EditMessage(result, number));
        } else if (PrintingSwitchedOn(config)) {
            PrintItemTicket(state.settings, state.printQueue, number, state.itemRecord);
        }
    }
    info.reset();
    if (command == tv::cmYes) ShowSale(host, state, number);
}

void ShowSale(TCommandHost& host, TRallyState& state, std::string_view itemNumber) {
    const TConfig& config = state.settings.config;

    auto dialog = std::make_unique<TSaleViewDialog>(PrintingSwitchedOn(config));
    if (!ReadSaleForView(config, itemNumber, state.saleRecord)) {
        dialog.reset();
        host.RefuseWithTones(1);
        // Without its file there is no sale to show; say so rather than show an empty one.
        host.ShowMessage(CannotOpenSaleMessage(itemNumber));
        return;
    }
    dialog->addFigures(FiguresOfSale(state.saleRecord.BuyingPrice, config));
    dialog->addNote(NoCommissionNote(state.saleRecord.BuyingPrice, config));
    dialog->load(state.saleRecord);
    const bool receipt = host.RunDialog(*dialog) == tv::cmYes;
    dialog.reset();
    if (!receipt) return;
    QueueDocument(state.printQueue, ReceiptDocument(state.saleRecord, config), state.settings.printer,
                  state.settings.connection);
}

void ChangePassword(TCommandHost& host, TSettings& settings) {
    auto dialog = std::make_unique<TPasswordDialog>();
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
    // Checked against the password in force now, another till's latest change included.
    const bool oldRight = CheckPassword(settings.config, dialog->oldPassword());
    const std::string newStored = oldRight ? StorePassword(dialog->newPassword()) : std::string();
    dialog.reset();

    if (!oldRight) {
        host.ShowMessage("Incorrect Password");
        return;
    }
    // In force at once, for the rest of the run, whether or not the file can be written; the
    // other tills take it up before their next operation.
    if (!SaveConfigChange(settings, [&](TConfig& config) { config.Password = newStored; })) {
        host.ShowMessage("Cannot create password file");
        host.RefuseWithTones(1);  // once the box has gone
    }
}

}  // namespace commands
