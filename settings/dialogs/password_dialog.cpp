/*
 * Builds a dialog of two password lines, one above the other, and hands out what was typed in them
 * as views; it neither checks nor stores a password.
 */
#include "settings/dialogs/password_dialog.h"

#include "platform/tv/button.h"
#include "platform/tv/label.h"
#include "settings/dialogs/password_line.h"

namespace {

tv::TPasswordLine* AddPasswordLine(tv::TDialog& dialog, int row, std::string label) {
    // The cast back is sound because PasswordLine makes a TPasswordLine. The dialog takes over the
    // object, and the returned pointer only refers to it.
    auto* line = static_cast<tv::TPasswordLine*>(dialog.insert(PasswordLine(tv::TRect(3, row, 37, row + 1))));
    dialog.make<tv::TLabel>(tv::TRect(2, row - 1, 24, row), std::move(label), line);
    return line;
}

}  // namespace

TPasswordDialog::TPasswordDialog() : tv::TDialog(tv::TRect(20, 3, 60, 22), " Configure Password ") {
    oldLine = AddPasswordLine(*this, 3, "~O~ld Password");
    newLine = AddPasswordLine(*this, 5, "~N~ew Password");
    okButton = make<tv::TButton>(tv::TRect(10, 16, 30, 18), " ~O~K ", tv::cmOK, tv::bfDefault);
}

std::string_view TPasswordDialog::oldPassword() const { return oldLine->typed(); }

std::string_view TPasswordDialog::newPassword() const { return newLine->typed(); }
