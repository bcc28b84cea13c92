/*
 * Builds the dialogs for finding an item and showing what is recorded about it and its sale.
 * Constructor flags decide which optional controls exist, and the pointer of a control left out
 * stays null, so callers must test it before use. The detail dialogs are constructed empty and
 * filled afterwards through their load methods. The sale's figures and note are added later as
 * static text, which takes no focus and so leaves the starting button alone.
 */
#include "items/dialogs/lookup_dialogs.h"

#include <vector>

#include "items/dialogs/scanned_number.h"
#include "items/lookup_operations.h"
#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"
#include "platform/tv/static_text.h"
#include "settings/dialogs/password_line.h"

TItemRequestDialog::TItemRequestDialog(bool editMode)
    : tv::TDialog(tv::TRect(12, 3, 52, 14), editMode ? " Edit Item " : " Check Item ") {
    numberLine = AddLabelledLine(*this, 2, kItemNumberLength, "~I~tem Number");
    if (editMode) {
        passwordLine = static_cast<tv::TPasswordLine*>(insert(PasswordLine(tv::TRect(3, 5, 37, 6))));
        make<tv::TLabel>(tv::TRect(2, 4, 24, 5), "~P~assword", passwordLine);
    }
    okButton = make<tv::TButton>(tv::TRect(10, 8, 30, 10), " ~O~K ", tv::cmOK, tv::bfDefault);
}

void TItemRequestDialog::handleEvent(tv::TEvent& event) {
    if (!TakeScannedNumber(*this, event, *numberLine)) tv::TDialog::handleEvent(event);
}

std::string TItemRequestDialog::itemNumber() const { return numberLine->value(); }

// Check mode has no password line to read, hence the test for null.
std::string TItemRequestDialog::password() const {
    return passwordLine ? passwordLine->value() : std::string();
}

TItemInfoDialog::TItemInfoDialog(bool editMode, bool offerSale)
    : TItemDetailsDialog(" Item Info ", {.ownerName = "Owners ~N~ame",
                                         .ownerAddress = "Owners ~A~ddress",
                                         .ownerTel = "Owners ~T~el. No.",
                                         .ownerCallsign = "Owners ~C~allsign",
                                         .description = "Item ~D~escription",
                                         .askingPrice = "Asking ~P~rice",
                                         .lowestPrice = "~L~owest Price"}) {
    const tv::TRect mainBounds(5, 20, 15, 22);
    // In check mode the main button gives the same command as cancelling, so the caller sees one
    // result for both ways of leaving. Only cmYes then means that the sale is wanted.
    mainButton = editMode ? make<tv::TButton>(mainBounds, " ~O~K ", tv::cmOK, tv::bfDefault)
                          : make<tv::TButton>(mainBounds, " ~G~O ", tv::cmCancel, tv::bfDefault);
    // Only a check leads on to the sale: an edit stays with the item's own details.
    if (!editMode && offerSale)
        seeSaleButton = make<tv::TButton>(tv::TRect(18, 20, 32, 22), " ~S~ee Sale ", tv::cmYes, tv::bfNormal);
}

// Fills the same eight fields that the inherited record() reads, so an edit that changes nothing
// gives back the values loaded. A field added to one has to be added to the other.
void TItemInfoDialog::load(const ItemRecord& record) {
    ownerName->setValue(record.OwnerName);
    ownerAddress->setValue(record.OwnerAddress);
    ownerTel->setValue(record.OwnerTel);
    ownerCallsign->setValue(record.OwnerCallsign);
    description->setValue(record.Description);
    askingPrice->setValue(record.AskingPrice);
    lowestPrice->setValue(record.LowestPrice);
    payKind->setValue(record.PayKind);
}

TSaleViewDialog::TSaleViewDialog(bool printingOn) : TSaleDetailsDialog(tv::TRect(12, 0, 52, 22), " Sale ") {
    okButton = make<tv::TButton>(tv::TRect(10, 19, 20, 21), " ~O~K ", tv::cmOK, tv::bfDefault);
    // When present, this button is inserted last and so takes the starting focus, although OK
    // remains the default.
    if (printingOn)
        receiptButton = make<tv::TButton>(tv::TRect(20, 19, 35, 21), " ~R~eciept ", tv::cmYes, tv::bfNormal);
}

// Meant to be called once for each dialog: a call inserts new text views and repoints the members,
// and the texts are worked out from `figures` at that moment.
void TSaleViewDialog::addFigures(const SaleFigures& figures) {
    balanceText = make<tv::TStaticText>(tv::TRect(3, 13, 36, 14), BalanceText(figures));
    commissionText = make<tv::TStaticText>(tv::TRect(3, 15, 36, 16), CommissionText(figures));
}

void TSaleViewDialog::addNote(const std::string& note) {
    if (!note.empty()) noteText = make<tv::TStaticText>(tv::TRect(3, 17, 37, 19), note);
}
