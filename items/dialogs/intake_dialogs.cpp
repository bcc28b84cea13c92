/*
 * Completes the shared detail dialogs with the labels and OK button of the counter work, and
 * builds the reclaim request from a single line. The base constructors insert their fields before
 * the button is added, so the button comes last in the Tab order there, while the reclaim request
 * reverses this. The sale and reclaim dialogs let TakeScannedNumber claim an event before their
 * base class handles it.
 */
#include "items/dialogs/intake_dialogs.h"

#include "items/dialogs/scanned_number.h"
#include "platform/tv/button.h"
#include "platform/tv/input_line.h"

namespace {

// `top` is the dialog's height less 3, since the button is two rows high and the frame takes the
// last row: the 15-row sale dialog passes 12, which puts the button on rows 12 and 13 and the
// frame on row 14.
tv::TButton* AddOkButton(tv::TDialog& dialog, int top) {
    return dialog.make<tv::TButton>(tv::TRect(10, top, 30, top + 2), " ~O~K ", tv::cmOK, tv::bfDefault);
}

}  // namespace

std::string IntakeTitle(std::string_view itemNumber) { return " Item [" + std::string(itemNumber) + "]"; }

TIntakeDialog::TIntakeDialog(std::string_view itemNumber)
    : TItemDetailsDialog(IntakeTitle(itemNumber), {.ownerName = "Owners ~N~ame",
                                                   .ownerAddress = "Owners A~d~dress",
                                                   .ownerTel = "Owners ~T~el. No.",
                                                   .ownerCallsign = "Owners ~C~allsign",
                                                   .description = "~I~tem Description",
                                                   .askingPrice = "~A~sking Price",
                                                   .lowestPrice = "~L~owest Price"}) {
    okButton = AddOkButton(*this, 20);
}

TSaleDialog::TSaleDialog() : TSaleDetailsDialog(tv::TRect(12, 3, 52, 18), " Sold Item ") {
    okButton = AddOkButton(*this, 12);
}

void TSaleDialog::handleEvent(tv::TEvent& event) {
    if (!TakeScannedNumber(*this, event, *itemNumber)) TSaleDetailsDialog::handleEvent(event);
}

TReclaimDialog::TReclaimDialog() : tv::TDialog(tv::TRect(12, 3, 52, 14), " Reclaim Item ") {
    okButton = AddOkButton(*this, 8);
    numberLine = AddLabelledLine(*this, 2, 5, "~I~tem Number");
}

void TReclaimDialog::handleEvent(tv::TEvent& event) {
    if (!TakeScannedNumber(*this, event, *numberLine)) tv::TDialog::handleEvent(event);
}

std::string TReclaimDialog::itemNumber() const { return numberLine->value(); }
