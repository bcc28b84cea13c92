// The dialogs of Void Sale and Undo Reclaim on the headless screen: the request laid out as
// Edit Item's, and the confirmation whose default is No, so Enter out of habit takes nothing
// back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/dialogs/correction_dialogs.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/frame.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/password_line.h"
#include "platform/tv/program.h"
#include "platform/tv/static_text.h"

namespace {

// Gives left, top, right, bottom, with right and bottom just outside the view: "12,3,52,14" is 40
// columns by 11 rows.
std::string Bounds(const tv::TView& v) {
    const tv::TRect r = v.getBounds();
    return std::to_string(r.a.x) + "," + std::to_string(r.a.y) + "," + std::to_string(r.b.x) + "," +
           std::to_string(r.b.y);
}

// Describes each control in child order, so a test compares the layout and the order in one go. A
// view of a kind not asked for below is left out without notice.
std::vector<std::string> Controls(tv::TDialog& dialog) {
    std::vector<std::string> described;
    for (tv::TView* v : dialog.children()) {
        // The frame belongs to every window and says nothing about the layout.
        if (v == dialog.frame) continue;
        const std::string at = " " + Bounds(*v);
        // The order of the casts matters. A TLabel is also a TStaticText, so it must be asked for
        // first, and a password line is likewise tried before a plain input line.
        if (auto* p = dynamic_cast<const tv::TPasswordLine*>(v)) {
            described.push_back("password" + at + " max " + std::to_string(p->maxLen()));
        } else if (auto* l = dynamic_cast<const tv::TInputLine*>(v)) {
            described.push_back("line" + at + " max " + std::to_string(l->maxLen()));
        } else if (auto* b = dynamic_cast<const tv::TButton*>(v)) {
            described.push_back("button" + at + " '" + b->title() + "' " + std::to_string(b->command()) +
                                (b->isDefault() ? " default" : ""));
        } else if (auto* t = dynamic_cast<const tv::TLabel*>(v)) {
            described.push_back("label" + at + " '" + t->getText() + "'");
        } else if (auto* s = dynamic_cast<const tv::TStaticText*>(v)) {
            described.push_back("text" + at + " '" + s->getText() + "'");
        }
    }
    return described;
}

// `screen` is declared before `app` because the program is built on it and must be destroyed
// first.
class CorrectionDialogs : public testing::Test {
protected:
    CorrectionDialogs() { app.init(); }
    // Blocks until the dialog ends, so the keys and checks must be pushed beforehand. Returns the
    // command that ended it.
    std::uint16_t Run(tv::TDialog& dialog) { return app.deskTop->execView(&dialog); }

    tv::THeadlessScreen screen{80, 25};
    tv::TProgram app{screen};
};

// Pins the exact places, lengths and captions. The number after a button's caption is its command.
TEST_F(CorrectionDialogs, TheRequestAsksForTheNumberAndThePasswordAsEditItemDoes) {
    TCorrectionRequestDialog dialog(" Void Sale ");
    EXPECT_EQ(dialog.title, " Void Sale ");
    EXPECT_EQ(Bounds(dialog), "12,3,52,14");
    EXPECT_EQ(Controls(dialog), (std::vector<std::string>{
                                    "line 3,2,37,3 max 5",
                                    "label 2,1,24,2 '~I~tem Number'",
                                    "password 3,5,37,6 max 128",
                                    "label 2,4,24,5 '~P~assword'",
                                    "button 10,8,30,10 ' ~O~K ' 10 default",
                                }));
    // The focus starts on OK, which is why the next test needs a Tab to reach the number line.
    EXPECT_EQ(dialog.current, dialog.okButton);
}

// The first Tab goes round from OK to the number line and the second goes to the password.
TEST_F(CorrectionDialogs, TheRequestGivesTheNumberAndThePasswordWithoutShowingIt) {
    TCorrectionRequestDialog dialog(" Undo Reclaim ");
    screen.pushKey(tv::kbTab);
    screen.pushText("12");
    screen.pushKey(tv::kbTab);
    screen.pushText("secret");
    // Runs between the typing and Enter, while the dialog is still on the screen.
    screen.pushCheck([&](tv::THeadlessScreen& s) { EXPECT_FALSE(s.findText("secret")); });
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmOK);
    EXPECT_EQ(dialog.itemNumber(), "12");
    EXPECT_EQ(dialog.passwordLine->typed(), "secret");
}

// The literals are split after \x9C because a hex escape takes in all hex digits that follow, so
// "\x9C25" would not be the pound sign and "25".
const std::vector<std::string> kSale{"Item Number: 7", "Description: FT-101", "Buyer: A. Buyer",
                                     "Price: \x9C"
                                     "25.50",
                                     "Commission: \x9C"
                                     "2.55 to come off ACCOUNTS.KES"};

// The facts take one row each from row 2. Row 7 stays blank, and the question stands on row 8.
TEST_F(CorrectionDialogs, TheConfirmationShowsTheItemAndHasNoAsItsDefault) {
    TCorrectionConfirmDialog dialog(" Void Sale ", kSale, "Void this sale and put the item back on sale?");
    EXPECT_EQ(Bounds(dialog), "10,4,70,17");
    EXPECT_EQ(Controls(dialog), (std::vector<std::string>{
                                    "text 3,2,57,3 'Item Number: 7'",
                                    "text 3,3,57,4 'Description: FT-101'",
                                    "text 3,4,57,5 'Buyer: A. Buyer'",
                                    "text 3,5,57,6 'Price: \x9C"
                                    "25.50'",
                                    "text 3,6,57,7 'Commission: \x9C"
                                    "2.55 to come off ACCOUNTS.KES'",
                                    "text 3,8,57,9 'Void this sale and put the item back on sale?'",
                                    "button 15,10,27,12 ' ~Y~es ' 12",
                                    "button 32,10,44,12 ' ~N~o ' 13 default",
                                }));
    EXPECT_EQ(dialog.current, dialog.noButton);
}

// One way of answering: the keys pressed and the command they should end the dialog with. `name`
// becomes part of the test's name, so it may hold letters and digits only.
struct Answer {
    const char* name;
    std::vector<tv::TKey> keys;
    std::uint16_t command;
};

class ConfirmAnswers : public CorrectionDialogs, public testing::WithParamInterface<Answer> {};

// The keys start from the focused No button, so Enter alone refuses and Shift-Tab first steps back
// to Yes.
TEST_P(ConfirmAnswers, EndTheConfirmation) {
    TCorrectionConfirmDialog dialog(" Void Sale ", kSale, "Void this sale?");
    for (tv::TKey key : GetParam().keys) screen.pushKey(key);
    EXPECT_EQ(Run(dialog), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConfirmAnswers,
    testing::Values(Answer{"EnterIsNo", {tv::kbEnter}, tv::cmNo},
                    Answer{"YIsYes", {tv::TKey('y')}, tv::cmYes},
                    Answer{"ShiftTabThenEnterIsYes", {tv::kbShiftTab, tv::kbEnter}, tv::cmYes},
                    Answer{"EscCancels", {tv::kbEsc}, tv::cmCancel}),
    [](const auto& info) { return std::string(info.param.name); });

// The text runs from column 3 to 57, which is 54 characters: the 13 of "Description: " and 41 of
// the 100 x's.
TEST_F(CorrectionDialogs, ALongLineIsCutToTheDialog) {
    const std::string description = "Description: " + std::string(100, 'x');
    TCorrectionConfirmDialog dialog(" Void Sale ", {description}, "Void?");
    EXPECT_EQ(dialog.texts[0]->getText(), description.substr(0, 54));
}

}  // namespace
