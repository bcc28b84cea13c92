// Changing the settings (Configure, Printer) and printing the questionnaire.
#include <memory>
#include <string>
#include <vector>

#include "accounts/amounts.h"
#include "items/item_operations.h"
#include "printing/dialogs/questionnaire.h"
#include "settings/config.h"
#include "settings/dialogs/printer_connection_dialog.h"
#include "settings/dialogs/settings_dialogs.h"
#include "settings/shared_settings.h"
#include "shell/commands.h"

namespace {

bool ChargeTooLarge(std::string_view text) {
    return IsNumberTooLarge(text) || !IsStorableAmount(ParseAmount(text));
}

}  // namespace

namespace commands {

// Only the fields the operator changed are this till's change: the others keep whatever the
// file holds by then, which another till may have changed while the dialog was open.
void Configure(TCommandHost& host, TSettings& settings) {
    auto dialog = std::make_unique<TConfigureDialog>();
    const TSettings shown = settings;
    dialog->setData(ConfigureDataOf(shown));
    // A charge that no total could take is refused with the dialog still open on what was typed.
    for (;;) {
        if (host.RunDialog(*dialog) == tv::cmCancel) return;
        if (!ChargeTooLarge(dialog->data().ChargePerItem)) break;
        host.ShowMessage(kChargeTooLarge);
    }
    TSettings taken = shown;
    TakeConfigureData(dialog->data(), taken);
    dialog.reset();
    settings.lastItemNumber = taken.lastItemNumber;  // this till's own count, never shared
    // In force from here on, whether or not the file can be written.
    const bool saved = SaveConfigChange(
        settings, [&](TConfig& config) { TakeChangedFields(config, shown.config, taken.config); });
    if (!saved) host.ShowMessage("Cannot create file KESBO.CFG");
}

void PrinterSetup(TCommandHost& host, TSettings& settings) {
    auto dialog = std::make_unique<TPrinterDialog>();
    const TPrinterConfig shown = settings.printer;
    dialog->setData(shown);
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
    const TPrinterConfig taken = dialog->data();
    dialog.reset();
    const bool saved = SavePrinterChange(
        settings, [&](TPrinterConfig& printer) { TakeChangedFields(printer, shown, taken); });
    if (!saved) host.ShowMessage("Cannot create file PRINTER.CFG");
}

void PrinterConnection(TCommandHost& host, TSettings&) {
    // The dialog edits the file, not the run's connection, which the environment may override;
    // what cannot be used in the file was named at the start.
    TPrinterConnection saved;
    std::vector<std::string> problems;
    ReadPrinterConnection(saved, problems);
    auto dialog = std::make_unique<TPrinterConnectionDialog>();
    dialog->setData(saved);
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
    const TPrinterConnection connection = dialog->data();
    dialog.reset();
    if (!SavePrinterConnection(connection)) host.ShowMessage("Cannot create file PRINTCON.CFG");
}

void PrintQuestionnaire(TCommandHost& host, const TSettings& settings, PrintQueue& queue) {
    if (PrintingSwitchedOff(settings.config)) {
        host.ShowMessage(kPrinterNotSelectedMessage);
        return;
    }
    auto dialog = std::make_unique<TQuestionnaireDialog>();
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
    const std::int16_t copies = CopyCountOf(dialog->countText());
    dialog.reset();
    if (!QueueQuestionnaireCopies(settings.config, settings.printer, queue, copies, settings.connection))
        host.ShowMessage(kNoQuestionnaireMessage);
}

}  // namespace commands
