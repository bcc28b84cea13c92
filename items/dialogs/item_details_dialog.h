// The item's details as the intake and the " Item Info " dialogs both show them: seven labelled
// input lines and the payment radio buttons, at the same places, in the same (Tab) order, with
// the record's lengths as limits. Only some label texts differ between the two, so each dialog
// names all seven.
#pragma once
#include <string>

#include "items/item_files.h"
#include "platform/tv/dialog.h"

namespace tv {
class TInputLine;
class TRadioButtons;
}  // namespace tv

struct ItemFieldLabels {
    std::string ownerName;
    std::string ownerAddress;
    std::string ownerTel;
    std::string ownerCallsign;
    std::string description;
    std::string askingPrice;
    std::string lowestPrice;
};

class TItemDetailsDialog : public tv::TDialog {
public:
    // What the lines and buttons hold, as it stands (nothing is checked).
    ItemRecord record() const;

    tv::TInputLine* ownerName = nullptr;
    tv::TInputLine* ownerAddress = nullptr;
    tv::TInputLine* ownerTel = nullptr;
    tv::TInputLine* ownerCallsign = nullptr;
    tv::TInputLine* description = nullptr;
    tv::TInputLine* askingPrice = nullptr;
    tv::TInputLine* lowestPrice = nullptr;
    tv::TRadioButtons* payKind = nullptr;

protected:
    // 40 x 23 at column 12, row 0 of the desktop; the buttons go in after the details.
    TItemDetailsDialog(std::string title, const ItemFieldLabels& labels);
};

// A sale's details as the " Sold Item " and " Sale " dialogs both show them: five labelled input
// lines at the same places, in the same (Tab) order, with the sale record's lengths as limits.
// Each dialog has its own size and adds its own buttons afterwards.
class TSaleDetailsDialog : public tv::TDialog {
public:
    SaleRecord record() const;
    void load(const SaleRecord& sale);

    tv::TInputLine* itemNumber = nullptr;
    tv::TInputLine* buyerName = nullptr;
    tv::TInputLine* buyerTel = nullptr;
    tv::TInputLine* buyerAddress = nullptr;
    tv::TInputLine* buyingPrice = nullptr;

protected:
    TSaleDetailsDialog(const tv::TRect& bounds, std::string title);
};

// The labelled input line of these dialogs: it spans columns 3 to 36 with its label on the row
// above.
tv::TInputLine* AddLabelledLine(tv::TDialog& dialog, int row, std::size_t maxLen, std::string label);
