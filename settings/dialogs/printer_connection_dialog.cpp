/*
 * Lays out the printer connection form and moves a TPrinterConnection into its controls and back.
 * setData and data both translate the kind through the list from PrinterKindChoices, because the
 * radio buttons number only the kinds this build prints. The constructor makes the button titles
 * from the same list, so all three agree on which button is which. Nothing is saved here.
 */
#include "settings/dialogs/printer_connection_dialog.h"

#include <algorithm>

#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"
#include "platform/tv/static_text.h"

namespace {

std::string KindTitle(PrinterKind kind) {
    switch (kind) {
        case PrinterKind::Text: return "Te~x~t (80 columns)";
        case PrinterKind::EscPos58: return "ESC/POS ~5~8 mm roll";
        case PrinterKind::EscPos80: return "ESC/POS ~8~0 mm roll";
        case PrinterKind::Pdf: return "~P~DF, A4 (lp, CUPS)";
    }
    return {};
}

}  // namespace

std::vector<PrinterKind> PrinterKindChoices() {
    std::vector<PrinterKind> kinds;
    for (PrinterKind kind :
         {PrinterKind::Text, PrinterKind::EscPos58, PrinterKind::EscPos80, PrinterKind::Pdf}) {
        if (PrinterKindBuilt(kind)) kinds.push_back(kind);
    }
    return kinds;
}

TPrinterConnectionDialog::TPrinterConnectionDialog()
    : tv::TDialog(tv::TRect(8, 2, 72, 22), " Printer Connection ") {
    target = make<tv::TInputLine>(tv::TRect(3, 2, 61, 3), kPrinterTargetLength);
    make<tv::TLabel>(tv::TRect(2, 1, 61, 2), "~T~arget: LPT1, a device, a file or |command", target);
    std::vector<std::string> kinds;
    for (PrinterKind k : PrinterKindChoices()) kinds.push_back(KindTitle(k));
    // One row for each kind built: all four take rows 5 to 8, and fewer give a shorter group.
    kind = make<tv::TRadioButtons>(tv::TRect(3, 5, 31, 5 + static_cast<int>(kinds.size())), kinds);
    make<tv::TLabel>(tv::TRect(2, 4, 20, 5), "~K~ind", kind);
    charset = make<tv::TRadioButtons>(tv::TRect(34, 5, 61, 7),
                                      std::vector<std::string>{"Code page ~4~37", "~U~TF-8"});
    make<tv::TLabel>(tv::TRect(33, 4, 50, 5), "C~h~arset (text)", charset);
    barcode = make<tv::TRadioButtons>(tv::TRect(34, 9, 61, 11),
                                      std::vector<std::string>{"~I~mage (every printer)", "Printer's ~o~wn"});
    make<tv::TLabel>(tv::TRect(33, 8, 55, 9), "~B~arcode (ESC/POS)", barcode);
    make<tv::TStaticText>(tv::TRect(3, 12, 61, 15),
                          "Kept in PRINTCON.CFG and used from the next start of KESBO. KESBO_PRINTER, "
                          "KESBO_PRINTER_KIND and KESBO_PRINTER_CHARSET take its place for one run.");
    okButton = make<tv::TButton>(tv::TRect(22, 16, 42, 18), " ~O~K ", tv::cmOK, tv::bfDefault);
}

void TPrinterConnectionDialog::setData(const TPrinterConnection& connection) {
    target->setValue(connection.target);
    const std::vector<PrinterKind> kinds = PrinterKindChoices();
    const auto at = std::find(kinds.begin(), kinds.end(), connection.kind);
    // The button is the position in the list, not the enum value: with only Text and Pdf built,
    // Pdf is button 1. A kind this build does not print selects button 0.
    kind->setValue(static_cast<std::uint16_t>(at == kinds.end() ? 0 : at - kinds.begin()));
    charset->setValue(connection.charset == os::PrinterCharset::Utf8 ? 1 : 0);
    barcode->setValue(connection.barcode == BarcodeMode::PrinterCommand ? 1 : 0);
}

// Starts from a default connection, not from the one given to setData. For charset and barcode, a
// value other than 1 reads as Cp437 and Image.
TPrinterConnection TPrinterConnectionDialog::data() const {
    TPrinterConnection connection;
    connection.target = target->value();
    const std::vector<PrinterKind> kinds = PrinterKindChoices();
    // Undoes the lookup in setData. The limit keeps the index inside the list, which must hold at
    // least one kind for size() - 1 to be a valid index.
    connection.kind = kinds[std::min(static_cast<std::size_t>(kind->value()), kinds.size() - 1)];
    connection.charset = charset->value() == 1 ? os::PrinterCharset::Utf8 : os::PrinterCharset::Cp437;
    connection.barcode = barcode->value() == 1 ? BarcodeMode::PrinterCommand : BarcodeMode::Image;
    return connection;
}
