// The dialogs of looking an item up: the request for the item number (and, to edit, the
// password), the item's details and the sale with its two figures. Each is built at its fixed
// place on the desktop with its controls in their fixed order (also the Tab order); the focus
// starts on the last button inserted.
#pragma once
#include <string>
#include <string_view>

#include "items/dialogs/item_details_dialog.h"
#include "items/item_files.h"
#include "platform/tv/dialog.h"

namespace tv {
class TButton;
class TInputLine;
class TPasswordLine;
class TRadioButtons;
class TStaticText;
}  // namespace tv

struct SaleFigures;

// " Edit Item " or " Check Item ": 40 x 11 at column 12, row 3 of the desktop. The password
// line is there only to edit. A scanned number fills the item number and moves on.
class TItemRequestDialog : public tv::TDialog {
public:
    explicit TItemRequestDialog(bool editMode);
    void handleEvent(tv::TEvent& event) override;

    std::string itemNumber() const;
    // The text typed into the password line; empty in check mode.
    std::string password() const;

    tv::TInputLine* numberLine = nullptr;
    tv::TPasswordLine* passwordLine = nullptr;  // null in check mode
    tv::TButton* okButton = nullptr;
};

// " Item Info ": the owner's details, the equipment and the payment, 40 x 23 at column 12,
// row 0 of the desktop. To edit, the main button is " ~O~K " (cmOK); to check it is " ~G~O "
// (cmCancel), and " ~S~ee Sale " (cmYes) follows it when `offerSale`.
class TItemInfoDialog : public TItemDetailsDialog {
public:
    TItemInfoDialog(bool editMode, bool offerSale);

    void load(const ItemRecord& record);

    tv::TButton* mainButton = nullptr;
    tv::TButton* seeSaleButton = nullptr;  // null unless offered
};

// " Sale ": the sale as recorded, 40 x 22 at column 12, row 0 of the desktop, with " ~O~K " and,
// when printing is on, " ~R~eciept " (cmYes). Nothing typed into it is taken back.
class TSaleViewDialog : public TSaleDetailsDialog {
public:
    explicit TSaleViewDialog(bool printingOn);

    // The two figure lines, below the fields.
    void addFigures(const SaleFigures& figures);
    // A note on a price that took no commission for what it is (NoCommissionNote), in the free
    // rows 17 and 18 between the figures and the buttons; nothing for an empty note.
    void addNote(const std::string& note);

    tv::TButton* okButton = nullptr;
    tv::TButton* receiptButton = nullptr;  // null when printing is off
    tv::TStaticText* balanceText = nullptr;
    tv::TStaticText* commissionText = nullptr;
    tv::TStaticText* noteText = nullptr;  // null without a note
};
