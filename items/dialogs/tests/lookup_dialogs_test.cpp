/*
 * Checks the look-up dialogs for items and sales on an 80 by 25 screen without a real display. A
 * layout test builds a dialog and compares its children, turned into lines of text, with an
 * expected list. A behaviour test first queues keys, text and checks on the screen and then runs
 * the dialog, which works through that queue until a command ends it. The queue has to be filled
 * before the run, because the run returns only once the dialog has closed. The dialog is a local
 * of the test, so its fields can still be read afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/dialogs/lookup_dialogs.h"
#include "items/lookup_operations.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/frame.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/password_line.h"
#include "platform/tv/program.h"
#include "platform/tv/radio_buttons.h"
#include "platform/tv/static_text.h"
#include "tests/support/case_names.h"

namespace {

// Gives left, top, right and bottom relative to the owner, with right and bottom just outside the
// view. "3,2,37,3" is therefore one row high and 34 cells wide, and a dialog at "12,3,52,14"
// measures 40 by 11.
std::string Bounds(const tv::TView& v) {
    const tv::TRect r = v.getBounds();
    return std::to_string(r.a.x) + "," + std::to_string(r.a.y) + "," + std::to_string(r.b.x) + "," +
           std::to_string(r.b.y);
}

// One control in a line of text: its kind, bounds and what it holds, so a whole dialog reads
// as a list that shows any fault of order, place, text or limit.
std::string Describe(const tv::TView& v, const std::vector<tv::TView*>& controls) {
    const std::string at = " " + Bounds(v);
    // A cast to a base class also succeeds for an object of a derived class, so the narrower kind
    // has to be asked first: password before line, and label before static text. With the order
    // turned round, a label could be listed as plain text and its link would no longer be checked.
    if (auto* p = dynamic_cast<const tv::TPasswordLine*>(&v))
        return "password" + at + " max " + std::to_string(p->maxLen());
    if (auto* l = dynamic_cast<const tv::TInputLine*>(&v))
        return "line" + at + " max " + std::to_string(l->maxLen());
    // The command is printed as its number, so the expected lists show 10 for cmOK, 11 for
    // cmCancel and 12 for cmYes.
    if (auto* b = dynamic_cast<const tv::TButton*>(&v))
        return "button" + at + " '" + b->title() + "' " + std::to_string(b->command()) +
               (b->isDefault() ? " default" : "");
    if (auto* r = dynamic_cast<const tv::TRadioButtons*>(&v)) {
        std::string items;
        for (const auto& item : r->items()) items += " '" + item + "'";
        return "radio" + at + items;
    }
    if (auto* l = dynamic_cast<const tv::TLabel*>(&v)) {
        // The link is shown as the position of the linked control in the list, counted from 0. A
        // link to nothing in the list gives the size of the list, a number that belongs to no
        // control, so the comparison fails instead of the search running past the end.
        std::size_t linked = 0;
        while (linked < controls.size() && controls[linked] != l->link()) ++linked;
        return "label" + at + " '" + l->getText() + "' for " + std::to_string(linked);
    }
    if (auto* s = dynamic_cast<const tv::TStaticText*>(&v)) return "text" + at + " '" + s->getText() + "'";
    // A view of a kind not foreseen above still takes up a line, so an extra control cannot slip
    // through the comparison.
    return "other" + at;
}

// Works in two passes, because a label is described by the position of its control and that needs
// the finished list. The frame is left out before counting, so position 0 is the first control the
// dialog itself puts in.
std::vector<std::string> Controls(tv::TDialog& dialog) {
    std::vector<tv::TView*> controls;
    for (tv::TView* v : dialog.children())
        if (v != dialog.frame) controls.push_back(v);
    std::vector<std::string> described;
    for (tv::TView* v : controls) described.push_back(Describe(*v, controls));
    return described;
}

// A program on a headless screen that runs one dialog over its desktop.
class DialogHarness : public testing::Test {
protected:
    // Has to happen before Run, which works through the desktop of the program.
    DialogHarness() { app.init(); }
    // Runs the dialog modally and returns the command that ended it.
    std::uint16_t Run(tv::TDialog& dialog) { return app.deskTop->execView(&dialog); }

    // Must stay declared before app: members are built in this order and destroyed in reverse, so
    // the screen exists for as long as the program that is built on it.
    tv::THeadlessScreen screen{80, 25};
    tv::TProgram app{screen};
};

using RequestDialog = DialogHarness;

TEST_F(RequestDialog, ToEditAsksForTheNumberAndThePassword) {
    TItemRequestDialog dialog(true);
    EXPECT_EQ(dialog.title, " Edit Item ");
    EXPECT_EQ(Bounds(dialog), "12,3,52,14");
    EXPECT_EQ(Controls(dialog), (std::vector<std::string>{
                                    "line 3,2,37,3 max 5",
                                    "label 2,1,24,2 '~I~tem Number' for 0",
                                    "password 3,5,37,6 max 128",
                                    "label 2,4,24,5 '~P~assword' for 2",
                                    "button 10,8,30,10 ' ~O~K ' 10 default",
                                }));
    // The focus starts on OK and not on the first line, which is why the typing test below begins
    // with a Tab.
    EXPECT_EQ(dialog.current, dialog.okButton);
}

TEST_F(RequestDialog, ToCheckAsksOnlyForTheNumber) {
    TItemRequestDialog dialog(false);
    EXPECT_EQ(dialog.title, " Check Item ");
    EXPECT_EQ(Bounds(dialog), "12,3,52,14");
    EXPECT_EQ(Controls(dialog), (std::vector<std::string>{
                                    "line 3,2,37,3 max 5",
                                    "label 2,1,24,2 '~I~tem Number' for 0",
                                    "button 10,8,30,10 ' ~O~K ' 10 default",
                                }));
    // Without the password line the pointer is null, yet password() may still be called and gives
    // an empty text.
    EXPECT_EQ(dialog.passwordLine, nullptr);
    EXPECT_EQ(dialog.password(), "");
    EXPECT_EQ(dialog.current, dialog.okButton);
}

TEST_F(RequestDialog, TabGoesFromTheButtonToTheNumberAndPasswordAndGivesThemExactly) {
    TItemRequestDialog dialog(true);
    screen.pushKey(tv::kbTab);  // from OK round to the number
    // The number is handled as text, so its leading zeros must come back unchanged.
    screen.pushText("007");
    screen.pushKey(tv::kbTab);
    // Ten characters, with a blank at each end and one inside; none of them may be trimmed.
    screen.pushText(" Top sail ");
    // The check waits in the queue like a key, so it sees the screen after the password is typed
    // and before Enter closes the dialog.
    screen.pushCheck([&](tv::THeadlessScreen& s) {
        // The dialog is at desktop row 3, screen row 4; the password line on its row 5.
        // The text starts one cell into the line, after the room of the scroll mark.
        EXPECT_EQ(s.text(12 + 4, 1 + 3 + 5, 11), "********** ");
        // The text above reads eleven cells: ten stars for the ten characters and one blank, so a
        // star too many would show. Here the password must not stand in plain letters anywhere on
        // the screen.
        EXPECT_FALSE(s.findText("Top"));
    });
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmOK);
    EXPECT_EQ(dialog.itemNumber(), "007");
    EXPECT_EQ(dialog.password(), " Top sail ");
}

TEST_F(RequestDialog, EscCancels) {
    TItemRequestDialog dialog(false);
    // The dialog has no cancel button; Esc alone has to end it with cmCancel.
    screen.pushKey(tv::kbEsc);
    EXPECT_EQ(Run(dialog), tv::cmCancel);
}

using ItemInfo = DialogHarness;

// The part of the layout that is the same in each mode. Each control is followed by its label, so
// controls have even positions and a label names the position just before its own. The buttons
// follow from position 16.
const std::vector<std::string> kItemInfoFields{
    "line 3,2,37,3 max 128",
    "label 2,1,24,2 'Owners ~N~ame' for 0",
    "line 3,4,37,5 max 255",
    "label 2,3,24,4 'Owners ~A~ddress' for 2",
    "line 3,6,37,7 max 30",
    "label 2,5,24,6 'Owners ~T~el. No.' for 4",
    "line 3,8,37,9 max 7",
    "label 2,7,24,8 'Owners ~C~allsign' for 6",
    "line 3,10,37,11 max 255",
    "label 2,9,24,10 'Item ~D~escription' for 8",
    "line 3,12,37,13 max 6",
    "label 2,11,24,12 'Asking ~P~rice' for 10",
    "line 3,14,37,15 max 6",
    "label 2,13,24,14 '~L~owest Price' for 12",
    "radio 2,16,30,19 '~C~ash/Cheques' '~C~ash Only' '~C~heques Only'",
    "label 2,15,20,16 'Pay' for 14",
};

// Adds to a copy, so the shared list stays as it is for the next case. The buttons go last because
// the dialog is expected to hold them after its fields.
std::vector<std::string> WithButtons(std::vector<std::string> buttons) {
    std::vector<std::string> all = kItemInfoFields;
    all.insert(all.end(), buttons.begin(), buttons.end());
    return all;
}

// The two flags given to the dialog and the buttons they must lead to.
struct InfoCase {
    bool editMode;
    bool offerSale;
    std::vector<std::string> buttons;
};

// Needs no screen or program, as its dialogs are built and inspected but not run.
class ItemInfoButtons : public testing::TestWithParam<InfoCase> {};

// seeSaleButton is null where no sale is offered, so the expected focus then falls back to
// mainButton.
TEST_P(ItemInfoButtons, FollowTheModeAndTheSale) {
    const InfoCase& c = GetParam();
    TItemInfoDialog dialog(c.editMode, c.offerSale);
    EXPECT_EQ(dialog.title, " Item Info ");
    EXPECT_EQ(Bounds(dialog), "12,0,52,23");
    EXPECT_EQ(Controls(dialog), WithButtons(c.buttons));
    // The focus starts on the last button.
    EXPECT_EQ(dialog.current, dialog.seeSaleButton ? dialog.seeSaleButton : dialog.mainButton);
}

INSTANTIATE_TEST_SUITE_P(Modes, ItemInfoButtons,
                         testing::Values(InfoCase{true, false, {"button 5,20,15,22 ' ~O~K ' 10 default"}},
                                         // An edit never leads to the sale, sold or not.
                                         InfoCase{true, true, {"button 5,20,15,22 ' ~O~K ' 10 default"}},
                                         InfoCase{false, false, {"button 5,20,15,22 ' ~G~O ' 11 default"}},
                                         InfoCase{false,
                                                  true,
                                                  {"button 5,20,15,22 ' ~G~O ' 11 default",
                                                   "button 18,20,32,22 ' ~S~ee Sale ' 12"}}),
                         [](const auto& info) {
                             // Yields Edit, EditOfferingTheSale, Check and CheckOfferingTheSale.
                             // GoogleTest wants these names unique and free of blanks and
                             // punctuation.
                             return std::string(info.param.editMode ? "Edit" : "Check") +
                                    (info.param.offerSale ? "OfferingTheSale" : "");
                         });

// Each text is shorter than the limit of its line, so a load followed by record() must give back
// the same values. The description holds a byte above 127 to show that such characters survive,
// and PayKind is not 0, so it differs from the first choice.
ItemRecord SampleItem() {
    ItemRecord r;
    r.OwnerName = "Jo Owner";
    r.OwnerAddress = "2 Low Rd";
    r.OwnerTel = "555";
    r.OwnerCallsign = "G4ABC";
    r.Description = "Valve receiver \x9C";
    r.AskingPrice = "20";
    r.LowestPrice = "15";
    r.PayKind = 1;
    return r;
}

// Compares field by field; a field added to ItemRecord has to be added here too, or a difference
// in it goes unnoticed.
bool SameItem(const ItemRecord& a, const ItemRecord& b) {
    return a.OwnerName == b.OwnerName && a.OwnerAddress == b.OwnerAddress && a.OwnerTel == b.OwnerTel &&
           a.OwnerCallsign == b.OwnerCallsign && a.Description == b.Description &&
           a.AskingPrice == b.AskingPrice && a.LowestPrice == b.LowestPrice && a.PayKind == b.PayKind;
}

TEST_F(ItemInfo, OpensFilledAndEnterOnSeeSaleGoesToTheSale) {
    TItemInfoDialog dialog(false, true);
    dialog.load(SampleItem());
    screen.pushCheck([&](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Jo Owner"));
        EXPECT_TRUE(s.findText("Valve receiver \x9C"));
        EXPECT_TRUE(s.findText(" Item Info "));
    });
    // Go is the default button, but See Sale has the focus and takes the Enter, so the answer is
    // cmYes and not the cmCancel of Go.
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmYes);
    EXPECT_TRUE(SameItem(dialog.record(), SampleItem()));
}

TEST_F(ItemInfo, EnterInACheckOfAnUnsoldItemPressesGo) {
    TItemInfoDialog dialog(false, false);
    dialog.load(SampleItem());
    screen.pushKey(tv::kbEnter);
    // The Go button carries cmCancel (11), so leaving a check by Go is reported as a cancel.
    EXPECT_EQ(Run(dialog), tv::cmCancel);
}

TEST_F(ItemInfo, AnEditTakesWhatWasTyped) {
    TItemInfoDialog dialog(true, false);
    dialog.load(SampleItem());
    // Alt with the marked letter of a label moves to its line, and what is typed there replaces
    // the old value: "Jo Owner" becomes "New Name", not a mix of both.
    screen.pushKey(tv::kbAltN);
    screen.pushText("New Name");
    screen.pushKey(tv::kbAltL);
    screen.pushText("12");
    // The focus is still in the price line, so it is the default OK button that answers.
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmOK);
    ItemRecord expected = SampleItem();
    expected.OwnerName = "New Name";
    expected.LowestPrice = "12";
    EXPECT_TRUE(SameItem(dialog.record(), expected));
}

// The limits already apply on load, without running the dialog: nine characters of callsign are
// cut to 7 and seven of price to 6. The pay kind, here the last of the three choices, passes
// through as it is.
TEST_F(ItemInfo, LoadCutsFieldsToTheirLines) {
    TItemInfoDialog dialog(true, false);
    ItemRecord r;
    r.OwnerCallsign = "G4ABCDEFG";
    r.AskingPrice = "1234567";
    r.PayKind = 2;
    dialog.load(r);
    EXPECT_EQ(dialog.record().OwnerCallsign, "G4ABCDE");
    EXPECT_EQ(dialog.record().AskingPrice, "123456");
    EXPECT_EQ(dialog.record().PayKind, 2);
}

using SaleView = DialogHarness;

SaleRecord SampleSale() {
    SaleRecord s;
    s.ItemNumber = "12";
    s.BuyerName = "A. Buyer";
    s.BuyerTel = "0777";
    s.BuyerAddress = "Flat 3";
    s.BuyingPrice = "50";
    return s;
}

TEST_F(SaleView, WithPrintingOnOffersTheReceiptAndHoldsTheFocusThere) {
    TSaleViewDialog dialog(true);
    // The figures arrive as finished text, and their leading blanks must show up unchanged in the
    // last two controls.
    dialog.addFigures(SaleFigures{"  45.00", "   5.00"});
    EXPECT_EQ(dialog.title, " Sale ");
    EXPECT_EQ(Bounds(dialog), "12,0,52,22");
    EXPECT_EQ(Controls(dialog), (std::vector<std::string>{
                                    "line 3,2,37,3 max 5",
                                    "label 2,1,24,2 '~I~tem Number' for 0",
                                    "line 3,4,37,5 max 128",
                                    "label 2,3,24,4 'Buyers ~N~ame' for 2",
                                    "line 3,6,37,7 max 30",
                                    "label 2,5,24,6 'Buyers ~T~el. No.' for 4",
                                    "line 3,8,37,9 max 255",
                                    "label 2,7,24,8 'Buyers ~A~ddress' for 6",
                                    "line 3,10,37,11 max 6",
                                    "label 2,9,24,10 'Buying ~P~rice' for 8",
                                    "button 10,19,20,21 ' ~O~K ' 10 default",
                                    "button 20,19,35,21 ' ~R~eciept ' 12",
                                    "text 3,13,36,14 'Customer Balance: \x9C  45.00'",
                                    "text 3,15,36,16 'Commission: \x9C   5.00'",
                                }));
    // Adding the figures must not move the focus off the receipt button. Enter then gives cmYes
    // (12), although OK is the default.
    EXPECT_EQ(dialog.current, dialog.receiptButton);
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmYes);
}

TEST_F(SaleView, WithPrintingOffHasOnlyOk) {
    TSaleViewDialog dialog(false);
    dialog.addFigures(SaleFigures{"8", "0"});
    dialog.load(SampleSale());
    EXPECT_EQ(dialog.receiptButton, nullptr);
    EXPECT_EQ(dialog.current, dialog.okButton);
    screen.pushCheck([&](tv::THeadlessScreen& s) {
        // The literal is split because a hex escape takes in all hex digits that follow: "\x9C8"
        // would be read as one oversized character. A blank after the escape, as in the figures of
        // the test above, ends it without a split.
        EXPECT_TRUE(
            s.findText("Customer Balance: \x9C"
                       "8"));
        EXPECT_TRUE(
            s.findText("Commission: \x9C"
                       "0"));
        EXPECT_TRUE(s.findText("A. Buyer"));
        EXPECT_TRUE(s.findText("Flat 3"));
        EXPECT_FALSE(s.findText("Reciept"));
    });
    screen.pushKey(tv::kbEnter);
    EXPECT_EQ(Run(dialog), tv::cmOK);
}

TEST_F(SaleView, EscClosesItLikeOk) {
    TSaleViewDialog dialog(true);
    dialog.addFigures(SaleFigures{"8", "0"});
    screen.pushKey(tv::kbEsc);
    // Only cmYes, the answer of the receipt button, is ruled out; which other command Esc gives is
    // left open.
    EXPECT_NE(Run(dialog), tv::cmYes);
}

}  // namespace
