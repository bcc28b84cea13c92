// Changing the settings (Configure, Printer) and printing the questionnaire.
#include <memory>
#include <string>
#include <vector>

#include "printing/dialogs/questionnaire.h"
#include "settings/config.h"
#include "settings/dialogs/printer_connection_dialog.h"
#include "settings/dialogs/settings_dialogs.h"
#include "shell/commands.h"

namespace commands {

void Configure(TCommandHost& host, TSettings& settings) {
    auto dialog = std::make_unique<TConfigureDialog>();
    dialog->setData(ConfigureDataOf(settings));
    if (host.RunDialog(*dialog) == tv::cmCancel) return;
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
    // The file is opened afresh for every copy, so a missing one is reported once per copy.
    for (int copy = 1; copy <= copies; ++copy) {
        if (!QueueQuestionnaireCopy(settings.config, settings.printer, queue, settings.connection)) {
            host.ShowMessage(kNoQuestionnaireMessage);
        }
    }
}

}  // namespace commands
