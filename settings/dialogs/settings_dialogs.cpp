/*
 * Holds the two configuration dialogs and the steps that carry the settings through the first.
 * ConfigureDataOf turns the settings into texts cut to the input lines, setData shows them, data
 * reads them back as typed, and TakeConfigureData converts them into the settings again. The
 * printer dialog needs no such middle step, as it shows and returns a TPrinterConfig directly.
 * Neither dialog writes a file.
 */
#include "settings/dialogs/settings_dialogs.h"

#include <vector>

#include "platform/os/text_file.h"
#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"

namespace {

// The pound sign of code page 437, as the program's texts hold it.
constexpr std::string_view kPound = "\x9C";

// The order matters because the button number is stored as it is: Yes is 0 and No is 1, as in
// TPrinterUse, and also as in FormFeed, where 0 asks for the form feed.
std::vector<std::string> YesNo() { return {"~Y~es", "~N~o"}; }

// An input line of the Configure dialog with its label on the row above it.
tv::TInputLine* AddLine(tv::TDialog& dialog, int row, std::size_t maxLen, std::string label, int labelRight) {
    auto* line = dialog.make<tv::TInputLine>(tv::TRect(3, row, 37, row + 1), maxLen);
    dialog.make<tv::TLabel>(tv::TRect(2, row - 1, labelRight, row), std::move(label), line);
    return line;
}

// Both dialogs are 40 columns wide, so columns 10 to 30 centre the button and only its row
// differs.
tv::TButton* AddOk(tv::TDialog& dialog, int top) {
    return dialog.make<tv::TButton>(tv::TRect(10, top, 30, top + 2), " ~O~K ", tv::cmOK, tv::bfDefault);
}

}  // namespace

// Removes one backslash at most: "C:\ITEMS\" becomes "C:\ITEMS" and "C:\" becomes "C:". The test
// for an empty path comes first because back() needs a character.
std::string WithoutTrailingBackslash(std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return std::string(path);
}

// Leading spaces are skipped, and a blank text or one that is not a whole number gives 0 rather
// than an error. 40000 comes out as -25536, its low 16 bits read as signed.
std::int16_t LastItemNumberOf(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return 0;
    const auto value = os::ParseWholeNumber(text.substr(first));
    // The counter is a signed 16-bit number: a larger one keeps its low 16 bits.
    return value ? static_cast<std::int16_t>(*value) : std::int16_t{0};
}

// substr shortens a text that is longer than its input line and leaves a shorter one whole. The
// password is not carried over, as the dialog has no line for it.
TConfigureData ConfigureDataOf(const TSettings& settings) {
    const TConfig& c = settings.config;
    TConfigureData data;
    data.OrganiserName = c.OrganiserName.substr(0, kOrganiserNameLength);
    data.RallyName = c.RallyName.substr(0, kRallyNameLength);
    data.FilePath = c.FilePath.substr(0, kFilePathLength);
    data.LastItemNumber = std::to_string(settings.lastItemNumber);
    data.CommissionPercent = c.CommissionPercent.substr(0, kCommissionPercentLength);
    data.ChargePerItem = c.ChargePerItem.substr(0, kChargeLength);
    data.ChargeBreak = c.ChargeBreak.substr(0, kChargeLength);
    data.UsePrinter = c.UsePrinter;
    return data;
}

// Leaves the password in the settings as it was. Only the file path and the last item number are
// altered on the way; the rest is copied as typed.
void TakeConfigureData(const TConfigureData& data, TSettings& settings) {
    TConfig& c = settings.config;
    c.OrganiserName = data.OrganiserName;
    c.RallyName = data.RallyName;
    c.FilePath = WithoutTrailingBackslash(data.FilePath);
    c.UsePrinter = data.UsePrinter;
    c.CommissionPercent = data.CommissionPercent;
    c.ChargePerItem = data.ChargePerItem;
    c.ChargeBreak = data.ChargeBreak;
    settings.lastItemNumber = LastItemNumberOf(data.LastItemNumber);
}

TConfigureDialog::TConfigureDialog() : tv::TDialog(tv::TRect(20, 0, 60, 23), " Configure KESBO ") {
    organiserName = AddLine(*this, 3, kOrganiserNameLength, "~O~rganisers Name", 24);
    rallyName = AddLine(*this, 5, kRallyNameLength, "~R~ally Name", 24);
    filePath = AddLine(*this, 7, kFilePathLength, "KESBO ~F~ile Path", 24);
    lastItemNumber = AddLine(*this, 9, kLastItemNumberLength, "~L~ast Item Number", 28);
    commissionPercent = AddLine(*this, 11, kCommissionPercentLength, "Co~m~mision Percentage", 28);
    chargePerItem =
        AddLine(*this, 13, kChargeLength, "~C~harge Per Item (in " + std::string(kPound) + "'s)", 28);
    chargeBreak = AddLine(*this, 15, kChargeLength, "Charge ~B~reak (in " + std::string(kPound) + "'s)", 28);
    usePrinter = make<tv::TRadioButtons>(tv::TRect(2, 17, 30, 19), YesNo());
    make<tv::TLabel>(tv::TRect(2, 16, 20, 17), "~U~se Printer?", usePrinter);
    okButton = AddOk(*this, 20);
}

void TConfigureDialog::setData(const TConfigureData& data) {
    organiserName->setValue(data.OrganiserName);
    rallyName->setValue(data.RallyName);
    filePath->setValue(data.FilePath);
    lastItemNumber->setValue(data.LastItemNumber);
    commissionPercent->setValue(data.CommissionPercent);
    chargePerItem->setValue(data.ChargePerItem);
    chargeBreak->setValue(data.ChargeBreak);
    usePrinter->setValue(data.UsePrinter);
}

// Nothing is converted yet: the item number is still text, and the path may still end in a
// backslash until TakeConfigureData has run.
TConfigureData TConfigureDialog::data() const {
    TConfigureData data;
    data.OrganiserName = organiserName->value();
    data.RallyName = rallyName->value();
    data.FilePath = filePath->value();
    data.LastItemNumber = lastItemNumber->value();
    data.CommissionPercent = commissionPercent->value();
    data.ChargePerItem = chargePerItem->value();
    data.ChargeBreak = chargeBreak->value();
    data.UsePrinter = usePrinter->value();
    return data;
}

TPrinterDialog::TPrinterDialog() : tv::TDialog(tv::TRect(20, 3, 60, 22), " Configure Printer ") {
    formFeed = make<tv::TRadioButtons>(tv::TRect(2, 3, 30, 5), YesNo());
    make<tv::TLabel>(tv::TRect(2, 2, 20, 3), "Form feed?", formFeed);
    margin = make<tv::TInputLine>(tv::TRect(3, 6, 37, 7), kMarginLength);
    make<tv::TLabel>(tv::TRect(2, 5, 27, 6), "~M~argin (in characters)", margin);
    okButton = AddOk(*this, 16);
}

void TPrinterDialog::setData(const TPrinterConfig& printer) {
    formFeed->setValue(printer.FormFeed);
    margin->setValue(printer.Margin);
}

// The margin stays the text that was typed; it is not turned into a number here.
TPrinterConfig TPrinterDialog::data() const {
    TPrinterConfig printer;
    printer.FormFeed = formFeed->value();
    printer.Margin = margin->value();
    return printer;
}
