// Changing the settings (Configure, Printer) and printing the questionnaire.
#include <memory>

#include "accounts/amounts.h"
#include "items/item_operations.h"
#include "printing/dialogs/questionnaire.h"
#include "settings/config.h"
#include "settings/dialogs/settings_dialogs.h"
#include "shell/commands.h"

namespace {

bool ChargeTooLarge(std::string_view text) {
    return IsNumberTooLarge(text) || !IsStorableAmount(ParseAmount(text));
}

}  // namespace

namespace commands {

void Configure(TCommandHost& host, TSettings& settings) {
    auto dialog = std::make_unique<TConfigureDialog>();
    dialog->setData(ConfigureDataOf(settings));
    // A charge that no total could take is refused with the dialog still open on what was typed.
    for (;;) {
        if (host.RunDialog(*dialog) == tv::cmCancel) return;
        if (!ChargeTooLarge(dialog->data().ChargePerItem)) break;
        host.ShowMessage(kChargeTooLarge);
    }
    // In force from here on, whether or not the file can be written.
    TakeConfigureData(dialog->data(), settings);
    dialog.reset();
    if (!SaveConfig(settings.config)) host.ShowMessage("Cannot create file KESBO.CFG");
}

void PrinterSetup(TCommandHost& host, TSettings& settings) {
    auto dialog = std::make_unique<TPrinterDialog>();
    dialog->setData(settings.printer);
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
    settings.printer = dialog->data();
    dialog.reset();
    if (!SavePrinterConfig(settings.printer)) host.ShowMessage("Cannot create file PRINTER.CFG");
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
    if (!QueueQuestionnaireCopies(settings.config, settings.printer, queue, copies))
        host.ShowMessage(kNoQuestionnaireMessage);
}

}  // namespace commands
