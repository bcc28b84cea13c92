/*
 * Builds the two dialogs that stand around a correction: one gathers an item number and a
 * password, the other shows the given lines with a question and a Yes or No choice. Controls sit
 * at fixed columns, and the order they are inserted in sets both the Tab order and the starting
 * focus. In the request, TakeScannedNumber sees an event first, and the base dialog handles it
 * only when that call returns false.
 */
#include "items/dialogs/correction_dialogs.h"

#include "items/dialogs/item_details_dialog.h"
#include "items/dialogs/scanned_number.h"
#include "items/item_files.h"
#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/password_line.h"
#include "platform/tv/static_text.h"
#include "settings/dialogs/password_line.h"

namespace {
constexpr int kConfirmWidth = 60;
constexpr int kTextWidth = kConfirmWidth - 6;
}  // namespace

TCorrectionRequestDialog::TCorrectionRequestDialog(const std::string& title)
    : tv::TDialog(tv::TRect(12, 3, 52, 14), title) {
    numberLine = AddLabelledLine(*this, 2, kItemNumberLength, "~I~tem Number");
    passwordLine = static_cast<tv::TPasswordLine*>(insert(PasswordLine(tv::TRect(3, 5, 37, 6))));
    make<tv::TLabel>(tv::TRect(2, 4, 24, 5), "~P~assword", passwordLine);
    okButton = make<tv::TButton>(tv::TRect(10, 8, 30, 10), " ~O~K ", tv::cmOK, tv::bfDefault);
}

void TCorrectionRequestDialog::handleEvent(tv::TEvent& event) {
    if (!TakeScannedNumber(*this, event, *numberLine)) tv::TDialog::handleEvent(event);
}

std::string TCorrectionRequestDialog::itemNumber() const { return numberLine->value(); }

// The height follows the number of lines: with 3 of them it is 11, so the lines take rows 2 to 4,
// the question row 6 and the buttons rows 8 and 9, which leaves row 10 to the frame. A change to
// the row steps below has to be matched in the 8 added here.
TCorrectionConfirmDialog::TCorrectionConfirmDialog(const std::string& title,
                                                   const std::vector<std::string>& lines,
                                                   const std::string& question)
    : tv::TDialog(tv::TRect(10, 4, 10 + kConfirmWidth, 4 + static_cast<int>(lines.size()) + 8), title) {
    int row = 2;
    for (const std::string& line : lines) {
        texts.push_back(make<tv::TStaticText>(tv::TRect(3, row, 3 + kTextWidth, row + 1),
                                              line.substr(0, static_cast<std::size_t>(kTextWidth))));
        ++row;
    }
    ++row;
    texts.push_back(make<tv::TStaticText>(tv::TRect(3, row, 3 + kTextWidth, row + 1), question));
    row += 2;
    yesButton = make<tv::TButton>(tv::TRect(15, row, 27, row + 2), " ~Y~es ", tv::cmYes, tv::bfNormal);
    // Inserted after Yes so that the starting focus lands on No.
    noButton = make<tv::TButton>(tv::TRect(32, row, 44, row + 2), " ~N~o ", tv::cmNo, tv::bfDefault);
}
