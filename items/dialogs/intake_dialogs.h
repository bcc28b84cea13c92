// The three dialogs of the stall's counter work: taking an item in, recording its sale and
// handing it back. Each is built empty at its fixed place on the desktop with its controls in
// their fixed order (which is also the Tab order) and read back through typed accessors after
// it has run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "items/dialogs/item_details_dialog.h"
#include "items/item_files.h"
#include "platform/tv/dialog.h"

namespace tv {
class TButton;
class TInputLine;
class TRadioButtons;
}  // namespace tv

// " Item [n]": the owner's details, the equipment and the payment the owner accepts.
// 40 x 23 at column 12, row 0 of the desktop; the focus starts on " ~O~K ".
class TIntakeDialog : public TItemDetailsDialog {
public:
    explicit TIntakeDialog(std::string_view itemNumber);

    tv::TButton* okButton = nullptr;
};

// " Sold Item ": the item number, the buyer and the price paid.
// 40 x 15 at column 12, row 3 of the desktop; the focus starts on " ~O~K ". A scanned number
// fills the item number and moves on to the buyer's name.
class TSaleDialog : public TSaleDetailsDialog {
public:
    TSaleDialog();
    void handleEvent(tv::TEvent& event) override;

    tv::TButton* okButton = nullptr;
};

// " Reclaim Item ": only the item number. 40 x 11 at column 12, row 3 of the desktop. The button
// goes in first, so the input line (the last selectable view) holds the focus when it opens and
// the operator can type the number at once. A scanned number fills it and moves on to the
// button.
class TReclaimDialog : public tv::TDialog {
public:
    TReclaimDialog();
    void handleEvent(tv::TEvent& event) override;

    std::string itemNumber() const;

    tv::TButton* okButton = nullptr;
    tv::TInputLine* numberLine = nullptr;
};

// The title of the intake dialog for an item number text: " Item [12]".
std::string IntakeTitle(std::string_view itemNumber);
