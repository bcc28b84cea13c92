// The accounts view (its three amounts from the two lines of the file) and the two dialogs,
// built and run on a headless screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/dialogs/accounts_dialogs.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/frame.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/label.h"
#include "platform/tv/password_line.h"
#include "platform/tv/program.h"
#include "platform/tv/static_text.h"

namespace {

// A string rather than a char, because the expected texts add it to literals: a literal plus a
// char would move a pointer instead of joining.
const std::string kPound = "\x9C";

// Joins the lines with code 13, the break the view uses. An empty entry becomes an empty line:
// "a", "", "b" gives "a", two breaks, "b".
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i == 0 ? "" : "\r") + lines[i];
    return out;
}

TEST(AccountsViewText, AmountsFromTheFileLinesRightAlignedAfterThePoundSign) {
    struct Case {
        const char* line1;
        const char* line2;
        const char* commissions;
        const char* charges;
        const char* total;
    };
    // The leading blank of the exponent form is skipped, while a trailing one spoils the number.
    // 1.005 gives 1.01 because rounding works on the shortest decimal digits: 100 is kept and the
    // next digit, 5, rounds it up to 101. The double itself lies just below 1.005 and would
    // otherwise give 1.00.
    const std::vector<Case> cases = {
        {" 2.0000000000E+00", " 5.0000000000E-01", "   2.00", "   0.50", "   2.50"},
        {"0", "0", "   0.00", "   0.00", "   0.00"},
        // A trailing blank makes the line no number at all, so it counts as nothing.
        {" 2.0000000000E+00", " 5.0000000000E-01 ", "   2.00", "   0.00", "   2.00"},
        // Missing lines read as empty texts.
        {"", "", "   0.00", "   0.00", "   0.00"},
        // Wider than seven characters: shown whole.
        {"12345.678", "0", "12345.68", "   0.00", "12345.68"},
        {"five", "1.005", "   0.00", "   1.01", "   1.01"},
        {" 1.2500000000E+01", "-1.5", "  12.50", "  -1.50", "  11.00"},
    };
    for (const Case& c : cases) {
        // The quotes make leading and trailing blanks visible when a case fails.
        SCOPED_TRACE(std::string("'") + c.line1 + "' '" + c.line2 + "'");
        const AccountsAmounts amounts = AmountsOf(AccountsTexts{c.line1, c.line2});
        EXPECT_EQ(AccountsViewText(amounts),
                  Lines({" Commissions: " + kPound + c.commissions, "", " Charges: " + kPound + c.charges, "",
                         " Total : " + kPound + c.total}));
    }
}

// Left, top, right, bottom; the right and bottom edges lie just outside the view, so "12,0,52,13"
// is 40 wide and 13 high.
std::string Bounds(const tv::TView& v) {
    const tv::TRect r = v.getBounds();
    return std::to_string(r.a.x) + "," + std::to_string(r.a.y) + "," + std::to_string(r.b.x) + "," +
           std::to_string(r.b.y);
}

// Each control of a dialog in insertion (Tab) order, as kind, bounds and contents.
std::vector<std::string> Controls(tv::TDialog& dialog) {
    std::vector<std::string> out;
    for (tv::TView* v : dialog.children()) {
        // The frame is a child of the dialog too, but not a control to be listed.
        if (v == dialog.frame) continue;
        const std::string at = " " + Bounds(*v);
        // The order of the casts matters: in Turbo Vision a label is itself a static text, so the
        // plain text is tried last, or labels would be listed as "text".
        if (auto* p = dynamic_cast<tv::TPasswordLine*>(v)) {
            out.push_back("password" + at + " max " + std::to_string(p->maxLen()) + " '" + p->value() + "'");
        } else if (auto* b = dynamic_cast<tv::TButton*>(v)) {
            out.push_back("button" + at + " '" + b->title() + "' " + std::to_string(b->command()) +
                          (b->isDefault() ? " default" : ""));
        } else if (auto* l = dynamic_cast<tv::TLabel*>(v)) {
            out.push_back("label" + at + " '" + l->getText() + "' for " +
                          (l->link() ? Bounds(*l->link()) : "none"));
        } else if (dynamic_cast<tv::TStaticText*>(v) != nullptr) {
            out.push_back("text" + at);
        } else {
            // An unexpected kind of view still gets an entry, so the comparison with the expected
            // list fails instead of passing over it.
            out.push_back("other" + at);
        }
    }
    return out;
}

class AccountsViewDialogs : public testing::Test {
protected:
    AccountsViewDialogs() { app.init(); }
    // Returns the command that ended the dialog. The call lasts until the dialog closes, so a test
    // queues its keys and checks on the screen first.
    std::uint16_t Run(tv::TDialog& dialog) { return app.deskTop->execView(&dialog); }

    // Declared before the program, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    tv::THeadlessScreen screen{80, 25};
    tv::TProgram app{screen};
};

TEST_F(AccountsViewDialogs, AccountsDialogHoldsTheAmountsAndOK) {
    TAccountsDialog dialog(AmountsOf({" 2.0000000000E+00", " 5.0000000000E-01"}));
    EXPECT_EQ(dialog.title, " Accounts ");
    EXPECT_EQ(Bounds(dialog), "12,0,52,13");
    EXPECT_EQ(Controls(dialog),
              (std::vector<std::string>{"text 2,2,30,10", "button 15,8,25,10 'O~K' 10 default"}));
    EXPECT_EQ(dialog.amountsText->getText(),
              AccountsViewText(AmountsOf({" 2.0000000000E+00", " 5.0000000000E-01"})));
}

TEST_F(AccountsViewDialogs, AccountsDialogShowsTheThreeLinesAndClosesWithEnterOrEsc) {
    TAccountsDialog dialog(AmountsOf({" 2.0000000000E+00", " 5.0000000000E-01"}));
    // Dialog rows 2, 4 and 6 are screen rows 3, 5 and 7; its column 2 is screen column 14.
    screen.pushCheck([](tv::THeadlessScreen& s) {
        // Each expected row is filled with blanks to 28 columns, the width of the text's rectangle
        // (2 to 30): 14 for the caption, 1 for the pound sign, 7 for the amount and 6 blanks.
        EXPECT_EQ(s.text(14, 3, 28), " Commissions: " + kPound + "   2.00      ") << s.dump();
        EXPECT_EQ(s.text(14, 4, 28), std::string(28, ' '));
        EXPECT_EQ(s.text(14, 5, 28), " Charges: " + kPound + "   0.50          ");
        EXPECT_EQ(s.text(14, 7, 28), " Total : " + kPound + "   2.50           ");
        EXPECT_TRUE(s.findText(" Accounts "));
    });
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmOK);
    // The same dialog object is run a second time, this time to see Esc give the cancel command.
    screen.pushKey(tv::kbEsc);
    EXPECT_EQ(Run(dialog), tv::cmCancel);
}

TEST_F(AccountsViewDialogs, ResetDialogAsksForThePasswordBehindALabel) {
    TResetAccountsDialog dialog;
    EXPECT_EQ(dialog.title, " Reset Accounts ");
    EXPECT_EQ(Bounds(dialog), "12,3,52,14");
    EXPECT_EQ(Controls(dialog), (std::vector<std::string>{
                                    "password 3,4,37,5 max 128 ''",
                                    "label 2,3,24,4 '~P~assword' for 3,4,37,5",
                                    "button 10,8,30,10 ' ~O~K ' 10 default",
                                }));
    // The button has the focus although the password line was inserted first, so a test must move
    // the focus before it types.
    EXPECT_EQ(dialog.current, dialog.okButton);
}

TEST_F(AccountsViewDialogs, TabLeadsFromTheButtonToTheLineWhichShowsOnlyAsterisks) {
    TResetAccountsDialog dialog;
    // The button is last in the Tab order, so one Tab wraps round to the password line, the first.
    screen.pushKey(tv::kbTab);
    screen.pushText("Top s3cret");
    // Dialog row 4 is screen row 8; the line starts at screen column 15.
    screen.pushCheck([&](tv::THeadlessScreen& s) {
        EXPECT_EQ(dialog.current, dialog.passwordLine);
        const std::string line = s.text(15, 8, 34);
        // Ten asterisks are found and eleven are not, so there is exactly one for each of the ten
        // characters typed, the blank included.
        EXPECT_NE(line.find("**********"), std::string::npos) << s.dump();
        EXPECT_EQ(line.find("***********"), std::string::npos) << s.dump();
        EXPECT_FALSE(s.findText("s3cret"));
    });
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmOK);
    // The typed text outlives the run, since it belongs to the dialog object and not to the
    // screen.
    EXPECT_EQ(dialog.password(), "Top s3cret");
}

TEST_F(AccountsViewDialogs, TheLabelsHotKeyFocusesTheLine) {
    TResetAccountsDialog dialog;
    screen.pushKey(tv::kbAltP);
    screen.pushText("pw");
    screen.pushKey(tv::kbEsc);
    EXPECT_EQ(Run(dialog), tv::cmCancel);
    // Cancelling does not clear the line, so the command returned by the run, not the text, tells
    // whether the operator confirmed.
    EXPECT_EQ(dialog.password(), "pw");
}

}  // namespace
