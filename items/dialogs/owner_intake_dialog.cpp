/*
 * Runs the entry form for one owner bringing several items. Leaving the callsign, or pressing one
 * of the three working buttons, first looks the owner up through the supplied function. Those
 * buttons then end the modal run with their own command, and the caller reads the fields through
 * the accessors. After registering a row the caller is to call rowTaken(), which lists the item
 * and clears its fields while the owner and the payment choice stay for the next one.
 */
#include "items/dialogs/owner_intake_dialog.h"

#include <charconv>
#include <utility>

#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"
#include "platform/tv/static_text.h"

namespace {

// The label sits on the row above the line and starts one column to its left. The width is given
// per label because lines share rows here: the callsign's label, 18 wide from column 2, ends at
// column 19, just before the name's label starts at column 21.
tv::TInputLine* AddLine(tv::TDialog& dialog, tv::TRect bounds, std::size_t maxLen, std::string label,
                        int labelWidth) {
    auto* line = dialog.make<tv::TInputLine>(bounds, maxLen);
    const int left = bounds.a.x - 1;
    dialog.make<tv::TLabel>(tv::TRect(left, bounds.a.y - 1, left + labelWidth, bounds.a.y), std::move(label),
                            line);
    return line;
}

}  // namespace

TOwnerIntakeDialog::TOwnerIntakeDialog(std::function<std::optional<ItemRecord>(std::string_view)> knownOwner)
    : tv::TDialog(tv::TRect(2, 0, 78, 23), std::string(kOwnerIntakeTitle)),
      knownOwner_(std::move(knownOwner)) {
    ownerCallsign = AddLine(*this, tv::TRect(3, 2, 14, 3), kOwnerCallsignLength, "Owners ~C~allsign", 18);
    ownerName = AddLine(*this, tv::TRect(22, 2, 73, 3), kOwnerNameLength, "Owners ~N~ame", 20);
    ownerAddress = AddLine(*this, tv::TRect(3, 4, 45, 5), kOwnerAddressLength, "Owners A~d~dress", 20);
    ownerTel = AddLine(*this, tv::TRect(48, 4, 73, 5), kOwnerTelLength, "Owners ~T~el. No.", 20);
    description = AddLine(*this, tv::TRect(3, 7, 73, 8), kDescriptionLength, "~I~tem Description", 22);
    askingPrice = AddLine(*this, tv::TRect(3, 9, 13, 10), kPriceLength, "~A~sking Price", 16);
    lowestPrice = AddLine(*this, tv::TRect(20, 9, 30, 10), kPriceLength, "~L~owest Price", 16);
    payKind =
        make<tv::TRadioButtons>(tv::TRect(36, 9, 56, 12),
                                std::vector<std::string>{"~C~ash/Cheques", "~C~ash Only", "~C~heques Only"});
    make<tv::TLabel>(tv::TRect(36, 8, 42, 9), "Pay", payKind);
    registerButton =
        make<tv::TButton>(tv::TRect(58, 9, 73, 11), " ~R~egister ", cmRegisterRow, tv::bfDefault);
    endButton = make<tv::TButton>(tv::TRect(58, 11, 73, 13), " ~E~nd ", tv::cmOK, tv::bfNormal);
    make<tv::TStaticText>(tv::TRect(2, 12, 40, 13), "Taken in:");
    // With five rows shown this text covers rows 13 to 17, and the label of the list file line is
    // on row 18. A larger kTakenRowsShown would need the controls below moved down.
    taken = make<tv::TStaticText>(tv::TRect(3, 13, 74, 13 + static_cast<int>(kTakenRowsShown)), "");
    listFileLine = AddLine(*this, tv::TRect(3, 19, 40, 20), 255, "List ~f~ile (CSV)", 20);
    loadButton = make<tv::TButton>(tv::TRect(41, 19, 51, 21), " L~o~ad ", cmLoadList, tv::bfNormal);
    skipLine = AddLine(*this, tv::TRect(53, 19, 57, 20), 2, "~S~kip", 6);
    labelsButton = make<tv::TButton>(tv::TRect(59, 19, 73, 21), " La~b~els ", cmLabelSheet, tv::bfNormal);
    // Moves the focus back from the last control inserted to the first field.
    ownerCallsign->select();
}

void TOwnerIntakeDialog::handleEvent(tv::TEvent& event) {
    // The broadcast is only observed, not cleared, so it still reaches the base dialog below.
    if (event.what == tv::evBroadcast && event.message.command == tv::cmReleasedFocus &&
        event.message.infoPtr == ownerCallsign)
        lookUpOwner();
    if (event.what == tv::evCommand) {
        const std::uint16_t command = event.message.command;
        // The base dialog ends a run for the standard commands such as cmOK and cmCancel, not for
        // these three, so they are ended here.
        if (command == cmRegisterRow || command == cmLoadList || command == cmLabelSheet) {
            // A callsign typed and the button pressed at once still fills the owner first.
            lookUpOwner();
            clearEvent(event);
            endModal(command);
            return;
        }
    }
    tv::TDialog::handleEvent(event);
}

void TOwnerIntakeDialog::lookUpOwner() {
    const std::string callsign = ownerCallsign->value();
    if (callsign == lookedUp_ || !knownOwner_) return;
    // Remembered before the answer is known, so an unknown callsign is not asked for again while
    // it stays unchanged. It also protects corrections: if the operator mends the name after a
    // lookup and presses Register, the callsign still matches and the fields are left alone.
    // Changing the callsign and then changing it back does ask again and overwrites them.
    lookedUp_ = callsign;
    const std::optional<ItemRecord> owner = knownOwner_(callsign);
    // An unknown owner leaves the name, address and telephone as typed.
    if (!owner) return;
    ownerName->setValue(owner->OwnerName);
    ownerAddress->setValue(owner->OwnerAddress);
    ownerTel->setValue(owner->OwnerTel);
    ownerName->drawView();
    ownerAddress->drawView();
    ownerTel->drawView();
}

ItemRecord TOwnerIntakeDialog::record() const {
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

void TOwnerIntakeDialog::rowTaken(std::string_view number, const ItemRecord& record) {
    std::string line(number);
    line += "  ";
    line += record.Description;
    // The text view is 71 columns wide, so a longer line would wrap and push the latest items out
    // of sight.
    takenLines_.push_back(line.substr(0, 71));
    std::string shown;
    // With 7 items taken in, `first` is 2 and the entries at 2 to 6 are shown; with 5 or fewer it
    // is 0. The comparison comes first because the unsigned subtraction would wrap round for a
    // short list.
    const std::size_t first = takenLines_.size() > kTakenRowsShown ? takenLines_.size() - kTakenRowsShown : 0;
    for (std::size_t i = first; i < takenLines_.size(); ++i) {
        if (!shown.empty()) shown += '\r';
        shown += takenLines_[i];
    }
    taken->setText(shown);
    taken->drawView();
    description->setValue("");
    askingPrice->setValue("");
    lowestPrice->setValue("");
    description->select();
}

std::string TOwnerIntakeDialog::listFile() const { return listFileLine->value(); }

int TOwnerIntakeDialog::labelsToSkip() const {
    const std::string text = skipLine->value();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: "12" gives 12, while "3a" stops before the end and gives
    // 0, as does an empty field, for which from_chars reports an error.
    return error == std::errc{} && end == text.data() + text.size() ? value : 0;
}
