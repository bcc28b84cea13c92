// The dialogs of the corrections under the password: the request for the item number and the
// password (laid out as Edit Item's), and the confirmation that shows what is to be taken back.
#pragma once
#include <string>
#include <vector>

#include "platform/tv/dialog.h"

namespace tv {
class TButton;
class TInputLine;
class TPasswordLine;
class TStaticText;
}  // namespace tv

// " Void Sale " or " Undo Reclaim ": 40 x 11 at column 12, row 3 of the desktop, the item
// number and the password. A scanned number fills the item number and moves on.
class TCorrectionRequestDialog : public tv::TDialog {
public:
    explicit TCorrectionRequestDialog(const std::string& title);
    void handleEvent(tv::TEvent& event) override;

    std::string itemNumber() const;

    tv::TInputLine* numberLine = nullptr;
    tv::TPasswordLine* passwordLine = nullptr;
    tv::TButton* okButton = nullptr;
};

// The confirmation: one line of text for each of `lines` (cut to the dialog), a question, and
// " ~Y~es " (cmYes) and " ~N~o " (cmNo). No is the default and has the focus, so Enter pressed
// out of habit takes nothing back. 60 wide at column 10, row 4 of the desktop.
class TCorrectionConfirmDialog : public tv::TDialog {
public:
    TCorrectionConfirmDialog(const std::string& title, const std::vector<std::string>& lines,
                             const std::string& question);

    std::vector<tv::TStaticText*> texts;
    tv::TButton* yesButton = nullptr;
    tv::TButton* noButton = nullptr;
};
