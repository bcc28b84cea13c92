// " Configure Password ": the old password and the new one, each in a password line, and OK.
// 40 x 19 at column 20, row 3 of the desktop; both lines start empty and the focus starts on
// " ~O~K ". Esc and the close icon cancel.
#pragma once
#include <string_view>

#include "platform/tv/dialog.h"

namespace tv {
class TButton;
class TPasswordLine;
}  // namespace tv

class TPasswordDialog : public tv::TDialog {
public:
    TPasswordDialog();

    // The texts exactly as typed, without a copy: valid while the dialog lives. The lines
    // overwrite them when the dialog goes.
    std::string_view oldPassword() const;
    std::string_view newPassword() const;

    tv::TPasswordLine* oldLine = nullptr;
    tv::TPasswordLine* newLine = nullptr;
    tv::TButton* okButton = nullptr;
};
