/*
 * Runs the password dialog on a headless screen and checks its layout, what it shows while open
 * and what it gives back. Tests that run it queue keys, texts and screen checks on the screen
 * object first, then call Run, which returns the closing command. The typed texts are read from
 * the dialog object afterwards, so it has to outlive Run. The last test checks a password line by
 * itself, without a program.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/frame.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/label.h"
#include "platform/tv/password_line.h"
#include "platform/tv/program.h"
#include "settings/dialogs/password_dialog.h"
#include "settings/dialogs/password_line.h"

namespace {

// A program on a headless screen that runs one dialog over its desktop.
class PasswordDialog : public testing::Test {
protected:
    PasswordDialog() { app.init(); }
    // Returns only when the dialog has ended, so whatever should happen inside it must be queued
    // before this call.
    std::uint16_t Run(tv::TDialog& dialog) { return app.deskTop->execView(&dialog); }

    // app is built from screen, so screen comes first: members are constructed in declaration
    // order and destroyed in reverse.
    tv::THeadlessScreen screen{80, 25};
    tv::TProgram app{screen};
};

TEST_F(PasswordDialog, HasTwoEmptyPasswordLinesAndOkWithTheFocus) {
    TPasswordDialog dialog;
    EXPECT_EQ(dialog.title, " Configure Password ");
    EXPECT_EQ(dialog.getBounds(), tv::TRect(20, 3, 60, 22));

    std::vector<tv::TView*> controls;
    // children() includes the frame; skipping it leaves the controls, where each label follows the
    // line it names.
    for (tv::TView* v : dialog.children())
        if (v != dialog.frame) controls.push_back(v);
    ASSERT_EQ(controls.size(), 5u);
    EXPECT_EQ(controls[0], dialog.oldLine);
    EXPECT_EQ(dialog.oldLine->getBounds(), tv::TRect(3, 3, 37, 4));
    auto* oldLabel = dynamic_cast<tv::TLabel*>(controls[1]);
    ASSERT_NE(oldLabel, nullptr);
    EXPECT_EQ(oldLabel->getBounds(), tv::TRect(2, 2, 24, 3));
    EXPECT_EQ(oldLabel->getText(), "~O~ld Password");
    EXPECT_EQ(oldLabel->link(), dialog.oldLine);
    EXPECT_EQ(controls[2], dialog.newLine);
    EXPECT_EQ(dialog.newLine->getBounds(), tv::TRect(3, 5, 37, 6));
    auto* newLabel = dynamic_cast<tv::TLabel*>(controls[3]);
    ASSERT_NE(newLabel, nullptr);
    EXPECT_EQ(newLabel->getBounds(), tv::TRect(2, 4, 24, 5));
    EXPECT_EQ(newLabel->getText(), "~N~ew Password");
    EXPECT_EQ(newLabel->link(), dialog.newLine);
    EXPECT_EQ(controls[4], dialog.okButton);
    EXPECT_EQ(dialog.okButton->getBounds(), tv::TRect(10, 16, 30, 18));
    EXPECT_EQ(dialog.okButton->title(), " ~O~K ");
    EXPECT_EQ(dialog.okButton->command(), tv::cmOK);
    EXPECT_TRUE(dialog.okButton->isDefault());

    EXPECT_EQ(dialog.oldLine->maxLen(), kPasswordLength);
    EXPECT_EQ(dialog.newLine->maxLen(), kPasswordLength);
    EXPECT_EQ(dialog.oldPassword(), "");
    EXPECT_EQ(dialog.newPassword(), "");
    EXPECT_EQ(dialog.current, dialog.okButton);
}

TEST_F(PasswordDialog, TakesBothTextsExactlyAndShowsOnlyAsterisks) {
    TPasswordDialog dialog;
    screen.pushKey(tv::kbTab);  // from OK round to the old password
    screen.pushText(" Topsail ");
    screen.pushKey(tv::kbTab);
    // The escape ends at 'r', which is no hexadecimal digit, so this is seven bytes and must show
    // as seven asterisks.
    screen.pushText("Sec\x9Cret");
    // Queued ahead of Enter so that it sees the screen while the dialog is still open.
    screen.pushCheck([&](tv::THeadlessScreen& s) {
        // The dialog's row 3 is desktop row 6, screen row 7; the text starts one cell into
        // the line, after the room of the scroll mark.
        EXPECT_EQ(s.text(20 + 4, 1 + 3 + 3, 10), "********* ");
        EXPECT_EQ(s.text(20 + 4, 1 + 3 + 5, 8), "******* ");
        EXPECT_FALSE(s.findText("Topsail"));
        EXPECT_FALSE(s.findText("Sec"));
        EXPECT_FALSE(s.findText("ret"));
    });
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmOK);
    EXPECT_EQ(dialog.oldPassword(), " Topsail ");
    EXPECT_EQ(dialog.newPassword(), "Sec\x9Cret");
}

TEST_F(PasswordDialog, ANewPasswordTakes128CharactersAndRefusesThe129th) {
    TPasswordDialog dialog;
    const std::string longest = std::string(64, 'a') + std::string(64, 'Z');
    // Alt+N, the letter marked in the label, takes the focus from OK to the new password line.
    screen.pushKey(tv::kbAltN);
    // 64 + 64 letters fill the line, so the X is the 129th character.
    screen.pushText(longest + "X");
    screen.pushCheck([&](tv::THeadlessScreen& s) {
        // However far it scrolled, the line shows asterisks and nothing typed.
        const std::string shown = s.text(20 + 3, 1 + 3 + 5, 34);
        EXPECT_EQ(shown.find_first_of("aZX"), std::string::npos) << shown;
        EXPECT_NE(shown.find('*'), std::string::npos) << shown;
    });
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmOK);
    EXPECT_EQ(dialog.newPassword(), longest);
}

TEST_F(PasswordDialog, EscCancels) {
    TPasswordDialog dialog;
    screen.pushKey(tv::kbEsc);
    EXPECT_EQ(Run(dialog), tv::cmCancel);
}

TEST(PasswordLineOfTheProgram, StartsEmptyAndHolds128) {
    auto line = PasswordLine(tv::TRect(0, 0, 20, 1));
    EXPECT_EQ(line->maxLen(), 128u);
    EXPECT_EQ(line->value(), "");
    // The limit holds for values set by code as well as for typed ones: 130 characters are cut to
    // 128.
    line->setValue(std::string(130, 'p'));
    EXPECT_EQ(line->value(), std::string(128, 'p'));
}

}  // namespace
