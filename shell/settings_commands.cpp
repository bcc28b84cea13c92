// Changing the settings (Configure, Printer) and printing the questionnaire.
#include <memory>

#include "printing/questionnaire.h"
#include "settings/config.h"
#include "settings/settings_dialogs.h"
#include "shell/rally_app.h"

void TRallyApp::Configure() {
    TSettings& settings = State().settings;
    auto dialog = std::make_unique<TConfigureDialog>();
    dialog->setData(ConfigureDataOf(settings));
    if (RunDialog(*dialog) == tv::cmCancel) return;
    // In force from here on, whether or not the file can be written.
    TakeConfigureData(dialog->data(), settings);
    dialog.reset();
    if (!SaveConfig(settings.config)) ShowMessage("Cannot create file KESBO.CFG");
}

void TRallyApp::PrinterSetup() {
    TSettings& settings = State().settings;
    auto dialog = std::make_unique<TPrinterDialog>();
    dialog->setData(settings.printer);
    if (RunDialog(*dialog) == tv::cmCancel) return;
    settings.printer = dialog->data();
    dialog.reset();
    if (!SavePrinterConfig(settings.printer)) ShowMessage("Cannot create file PRINTER.CFG");
}

void TRallyApp::PrintQuestionnaire() {
    const TSettings& settings = State().settings;
    if (PrintingSwitchedOff(settings.config)) {
        ShowMessage(kPrinterNotSelectedMessage);
        return;
    }
    auto dialog = std::make_unique<TQuestionnaireDialog>();
    if (RunDialog(*dialog) == tv::cmCancel) return;
    const std::int16_t copies = CopyCountOf(dialog->countText());
    dialog.reset();
    // The file is opened afresh for every copy, so a missing one is reported once per copy.
    for (int copy = 1; copy <= copies; ++copy) {
        if (!QueueQuestionnaireCopy(settings.config, settings.printer, State().printQueue)) {
            ShowMessage(kNoQuestionnaireMessage);
        }
    }
}
