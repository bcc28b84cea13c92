/*
 * Builds the dialogs that take in an item, record its sale and reclaim it. Each constructor places
 * labelled input lines and an OK button through two shared helpers and keeps pointers to them.
 * Once the dialog has been run, the caller fetches the typed values through record() or
 * itemNumber(), which read the controls directly.
 */
#include "items/intake_dialogs.h"

#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"

namespace {

// Every input line of these dialogs spans the same columns; its label sits on the row above.
tv::TInputLine* AddLabelledLine(tv::TDialog& dialog, int row, std::size_t maxLen, std::string label) {
    // The line is made first because the label needs it as its link. As the label takes the row
    // above, row must be at least 2 to stay clear of the frame, and lines have to be two rows
    // apart.
    auto* line = dialog.make<tv::TInputLine>(tv::TRect(3, row, 37, row + 1), maxLen);
    dialog.make<tv::TLabel>(tv::TRect(2, row - 1, 24, row), std::move(label), line);
    return line;
}

tv::TButton* AddOkButton(tv::TDialog& dialog, int top) {
    // Being the default, the button also answers Enter pressed in an input line.
    return dialog.make<tv::TButton>(tv::TRect(10, top, 30, top + 2), " ~O~K ", tv::cmOK, tv::bfDefault);
}

}  // namespace

// Item number "12" gives " Item [12]".
std::string IntakeTitle(std::string_view itemNumber) {
    return " Item [" + std::string(itemNumber) + "]";
}

TIntakeDialog::TIntakeDialog(std::string_view itemNumber)
    : tv::TDialog(tv::TRect(12, 0, 52, 23), IntakeTitle(itemNumber)) {
    ownerName = AddLabelledLine(*this, 2, 128, "Owners ~N~ame");
    // The marked letter is d because A already leads to the asking price in this dialog.
    ownerAddress = AddLabelledLine(*this, 4, 255, "Owners A~d~dress");
    ownerTel = AddLabelledLine(*this, 6, 30, "Owners ~T~el. No.");
    ownerCallsign = AddLabelledLine(*this, 8, 7, "Owners ~C~allsign");
    description = AddLabelledLine(*this, 10, 255, "~I~tem Description");
    askingPrice = AddLabelledLine(*this, 12, 6, "~A~sking Price");
    lowestPrice = AddLabelledLine(*this, 14, 6, "~L~owest Price");
    payKind = make<tv::TRadioButtons>(tv::TRect(2, 16, 30, 19),
                                      std::vector<std::string>{"~C~ash/Cheques", "~C~ash Only", "~C~heques Only"});
    make<tv::TLabel>(tv::TRect(2, 15, 20, 16), "Pay", payKind);
    okButton = AddOkButton(*this, 20);
}

// Hands over the texts as typed, prices included, without parsing them. PayKind is the position of
// the chosen radio button, from 0 for cash or cheques to 2 for cheques only.
ItemRecord TIntakeDialog::record() const {
    ItemRecord r;
    r.OwnerName = ownerName->value();
    r.OwnerAddress = ownerAddress->value();
    r.OwnerTel = ownerTel->value();
    r.OwnerCallsign = ownerCallsign->value();
    r.Description = description->value();
    r.AskingPrice = askingPrice->value();
    r.LowestPrice = lowestPrice->value();
    r.PayKind = payKind->value();
    return r;
}

TSaleDialog::TSaleDialog() : tv::TDialog(tv::TRect(12, 3, 52, 18), " Sold Item ") {
    itemNumber = AddLabelledLine(*this, 2, 5, "~I~tem Number");
    buyerName = AddLabelledLine(*this, 4, 128, "Buyers ~N~ame");
    buyerTel = AddLabelledLine(*this, 6, 30, "Buyers ~T~el. No.");
    buyerAddress = AddLabelledLine(*this, 8, 255, "Buyers ~A~ddress");
    buyingPrice = AddLabelledLine(*this, 10, 6, "Buying ~P~rice");
    okButton = AddOkButton(*this, 12);
}

SaleRecord TSaleDialog::record() const {
    SaleRecord r;
    r.ItemNumber = itemNumber->value();
    r.BuyerName = buyerName->value();
    r.BuyerTel = buyerTel->value();
    r.BuyerAddress = buyerAddress->value();
    r.BuyingPrice = buyingPrice->value();
    return r;
}

TReclaimDialog::TReclaimDialog() : tv::TDialog(tv::TRect(12, 3, 52, 14), " Reclaim Item ") {
    // Made before the line, unlike in the other two dialogs, so the button comes first among the
    // controls.
    okButton = AddOkButton(*this, 8);
    numberLine = AddLabelledLine(*this, 2, 5, "~I~tem Number");
}

std::string TReclaimDialog::itemNumber() const { return numberLine->value(); }
