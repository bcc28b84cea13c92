// " Owner Intake ": one owner's details once, then one item after another. The dialog only
// collects: each of its buttons ends the modal run with its command, the command does the work
// (registering the row, loading a list, queueing the labels) and runs the dialog again, which
// keeps what it holds. 76 x 23 at column 2, row 0 of the desktop; the focus starts on the
// callsign, since a known callsign fills the rest of the owner.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_files.h"
#include "platform/tv/dialog.h"

namespace tv {
class TButton;
class TInputLine;
class TRadioButtons;
class TStaticText;
}  // namespace tv

// The commands the dialog's buttons end it with, besides cmOK (" ~E~nd ") and cmCancel (Esc).
enum : std::uint16_t {
    cmRegisterRow = 230,  // " ~R~egister ", the default button: the row as New Item takes it
    cmLoadList = 231,     // " L~o~ad ": the list file named
    cmLabelSheet = 232,   // " La~b~els ": the label sheet of the items taken in
};

class TOwnerIntakeDialog : public tv::TDialog {
public:
    // `knownOwner` is asked when the focus leaves a callsign that changed; what it gives fills
    // the name, address and telephone, which the operator can still correct.
    explicit TOwnerIntakeDialog(std::function<std::optional<ItemRecord>(std::string_view)> knownOwner);
    void handleEvent(tv::TEvent& event) override;

    // The owner's fields and the item row as they stand.
    ItemRecord record() const;
    // After a row was registered: the item's fields empty for the next, the focus on the
    // description, the item in the list below.
    void rowTaken(std::string_view number, const ItemRecord& record);
    std::string listFile() const;
    int labelsToSkip() const;  // what the field holds as a number, 0 when it holds none

    tv::TInputLine* ownerCallsign = nullptr;
    tv::TInputLine* ownerName = nullptr;
    tv::TInputLine* ownerAddress = nullptr;
    tv::TInputLine* ownerTel = nullptr;
    tv::TInputLine* description = nullptr;
    tv::TInputLine* askingPrice = nullptr;
    tv::TInputLine* lowestPrice = nullptr;
    tv::TRadioButtons* payKind = nullptr;
    tv::TButton* registerButton = nullptr;
    tv::TButton* endButton = nullptr;
    tv::TStaticText* taken = nullptr;  // the items taken in, the latest last
    tv::TInputLine* listFileLine = nullptr;
    tv::TButton* loadButton = nullptr;
    tv::TInputLine* skipLine = nullptr;
    tv::TButton* labelsButton = nullptr;

private:
    void lookUpOwner();

    std::function<std::optional<ItemRecord>(std::string_view)> knownOwner_;
    std::string lookedUp_;  // the callsign last looked up
    std::vector<std::string> takenLines_;
};

inline constexpr std::string_view kOwnerIntakeTitle = " Owner Intake ";
// How many of the items taken in the dialog shows (the latest).
inline constexpr std::size_t kTakenRowsShown = 5;
