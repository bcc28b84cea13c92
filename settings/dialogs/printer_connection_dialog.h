// " Printer Connection ": where the printer is and what kind it is, kept in PRINTCON.CFG. A new
// dialog beside " Configure Printer ", which keeps PRINTER.CFG's form feed and margin.
#pragma once
#include "platform/tv/dialog.h"
#include "settings/printer_connection.h"

namespace tv {
class TButton;
class TInputLine;
class TRadioButtons;
}  // namespace tv

// The kinds in the order of the dialog's buttons: those this build prints.
std::vector<PrinterKind> PrinterKindChoices();

class TPrinterConnectionDialog : public tv::TDialog {
public:
    TPrinterConnectionDialog();

    void setData(const TPrinterConnection& connection);
    TPrinterConnection data() const;

    tv::TInputLine* target = nullptr;
    tv::TRadioButtons* kind = nullptr;
    tv::TRadioButtons* charset = nullptr;
    tv::TRadioButtons* barcode = nullptr;
    tv::TButton* okButton = nullptr;
};
