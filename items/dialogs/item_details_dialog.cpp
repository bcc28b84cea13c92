/*
 * Lays out the fields that several item and sale dialogs share and moves their contents to and
 * from the plain records. A derived dialog passes its title, and its labels or size, to the
 * protected constructor, then inserts its own buttons, which therefore follow the fields in the
 * Tab order. Values are copied as the controls hold them, so any checking falls to the caller.
 */
#include "items/dialogs/item_details_dialog.h"

#include <utility>
#include <vector>

#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"

// The line is made before its label because the label needs the pointer to link to. For row 4 the
// label lies on row 3, so lines stacked this way must be at least two rows apart, and the first
// can be no higher than row 2 or its label would cover the frame.
tv::TInputLine* AddLabelledLine(tv::TDialog& dialog, int row, std::size_t maxLen, std::string label) {
    auto* line = dialog.make<tv::TInputLine>(tv::TRect(3, row, 37, row + 1), maxLen);
    dialog.make<tv::TLabel>(tv::TRect(2, row - 1, 24, row), std::move(label), line);
    return line;
}

TItemDetailsDialog::TItemDetailsDialog(std::string title, const ItemFieldLabels& labels)
    : tv::TDialog(tv::TRect(12, 0, 52, 23), std::move(title)) {
    ownerName = AddLabelledLine(*this, 2, kOwnerNameLength, labels.ownerName);
    ownerAddress = AddLabelledLine(*this, 4, kOwnerAddressLength, labels.ownerAddress);
    ownerTel = AddLabelledLine(*this, 6, kOwnerTelLength, labels.ownerTel);
    ownerCallsign = AddLabelledLine(*this, 8, kOwnerCallsignLength, labels.ownerCallsign);
    description = AddLabelledLine(*this, 10, kDescriptionLength, labels.description);
    askingPrice = AddLabelledLine(*this, 12, kPriceLength, labels.askingPrice);
    lowestPrice = AddLabelledLine(*this, 14, kPriceLength, labels.lowestPrice);
    // record() copies the value of these buttons straight into PayKind, so the order of the three
    // strings decides what a stored value means. Reordering them would change how existing records
    // are shown.
    payKind =
        make<tv::TRadioButtons>(tv::TRect(2, 16, 30, 19),
                                std::vector<std::string>{"~C~ash/Cheques", "~C~ash Only", "~C~heques Only"});
    make<tv::TLabel>(tv::TRect(2, 15, 20, 16), "Pay", payKind);
}

ItemRecord TItemDetailsDialog::record() const {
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

TSaleDetailsDialog::TSaleDetailsDialog(const tv::TRect& bounds, std::string title)
    : tv::TDialog(bounds, std::move(title)) {
    itemNumber = AddLabelledLine(*this, 2, kItemNumberLength, "~I~tem Number");
    buyerName = AddLabelledLine(*this, 4, kBuyerNameLength, "Buyers ~N~ame");
    buyerTel = AddLabelledLine(*this, 6, kBuyerTelLength, "Buyers ~T~el. No.");
    buyerAddress = AddLabelledLine(*this, 8, kBuyerAddressLength, "Buyers ~A~ddress");
    buyingPrice = AddLabelledLine(*this, 10, kPriceLength, "Buying ~P~rice");
}

SaleRecord TSaleDetailsDialog::record() const {
    SaleRecord r;
    r.ItemNumber = itemNumber->value();
    r.BuyerName = buyerName->value();
    r.BuyerTel = buyerTel->value();
    r.BuyerAddress = buyerAddress->value();
    r.BuyingPrice = buyingPrice->value();
    return r;
}

// The counterpart of record(): both must cover the same five fields, or a sale loaded and read
// back would lose one.
void TSaleDetailsDialog::load(const SaleRecord& sale) {
    itemNumber->setValue(sale.ItemNumber);
    buyerName->setValue(sale.BuyerName);
    buyerTel->setValue(sale.BuyerTel);
    buyerAddress->setValue(sale.BuyerAddress);
    buyingPrice->setValue(sale.BuyingPrice);
}
