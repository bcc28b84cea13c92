// Dialogs built from the real controls, as the program builds them: where the focus starts,
// which view a key reaches, and what ends the modal loop.
#include <gtest/gtest.h>

#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"
#include "platform/tv/static_text.h"
#include "platform/tv/tests/tv_test_support.h"

namespace tv {
namespace {

using test::TestProgram;

class TvCoreDialog : public ::testing::Test {
protected:
    THeadlessScreen screen;
    // Declared after the screen it is built on: members are made in this order and torn down in
    // reverse, so the program never outlives its screen.
    TestProgram app{screen};
};

// Like the item dialogs: label, input line, radio buttons, then Cancel and the default OK last.
struct ItemDialog {
    // The desktop starts on screen row 1, so a dialog cell (x, y) shows at screen (10 + x, 4 + y).
    // The clicks in the cases below are worked out from this.
    std::unique_ptr<TDialog> dialog = std::make_unique<TDialog>(TRect(10, 3, 60, 17), "Item");
    TInputLine* callsign;
    TRadioButtons* payment;
    TButton* ok;
    TButton* cancel;
    ItemDialog() {
        callsign = dialog->make<TInputLine>(TRect(20, 2, 40, 3), 10);
        dialog->make<TLabel>(TRect(2, 2, 19, 3), "Owners ~C~allsign", callsign);
        payment = dialog->make<TRadioButtons>(
            TRect(20, 4, 45, 7), std::vector<std::string>{"~C~ash/Cheques", "~C~ash Only", "C~h~eques Only"});
        cancel = dialog->make<TButton>(TRect(26, 10, 38, 12), "~C~ancel", cmCancel, bfNormal);
        // Must stay the last insertion: the focus starts there, and the cases that send Enter or a
        // plain letter at once count on it.
        ok = dialog->make<TButton>(TRect(12, 10, 22, 12), "~O~K", cmOK, bfDefault);
    }
};

TEST_F(TvCoreDialog, FocusStartsOnTheLastSelectableViewInserted) {
    ItemDialog d;
    EXPECT_EQ(d.dialog->current, d.ok);

    // The reclaim dialog inserts its button first and the input line second.
    TDialog reclaim(TRect(0, 0, 40, 8), "Reclaim");
    reclaim.make<TButton>(TRect(14, 4, 26, 6), "~R~eclaim", cmOK, bfDefault);
    auto* number = reclaim.make<TInputLine>(TRect(14, 2, 26, 3), 8);
    EXPECT_EQ(reclaim.current, number);
    // The "\r" arrives as Enter. The line has the focus and leaves that key alone, so it gets
    // through to the button although that was inserted first.
    screen.pushText("42\r");
    EXPECT_EQ(app.deskTop->execView(&reclaim), cmOK) << "Enter in the line presses the default";
    EXPECT_EQ(number->value(), "42");
}

TEST_F(TvCoreDialog, KeysReachTheRightViewAndEndTheLoopWithTheRightCommand) {
    // Each case holds the input to script, the command that must end the loop, and what the two
    // data controls must hold afterwards.
    const struct {
        const char* what;
        std::function<void(THeadlessScreen&)> script;
        std::uint16_t result;
        std::string callsign;
        std::uint16_t payment;
    } cases[] = {
        {"Enter on the focused default OK", [](THeadlessScreen& s) { s.pushKey(kbEnter); }, cmOK, "", 0},
        {"Esc", [](THeadlessScreen& s) { s.pushKey(kbEsc); }, cmCancel, "", 0},
        {"Shift-Tab to Cancel, Enter presses the focused Cancel",
         [](THeadlessScreen& s) {
             s.pushKey(kbShiftTab);
             s.pushKey(kbEnter);
         },
         cmCancel, "", 0},
        {"the close icon",
         [](THeadlessScreen& s) {
             // Screen (13, 4) is dialog cell (3, 0), on the top frame row.
             s.pushClick({13, 4});
         },
         cmCancel, "", 0},
        {"plain o presses OK while a button has the focus", [](THeadlessScreen& s) { s.pushText("o"); }, cmOK,
         "", 0},
        {"Alt+C goes to the label inserted first: the line gets the focus, then the text",
         [](THeadlessScreen& s) {
             // Four captions mark C as their hot key: the label, two radio items and Cancel.
             // Insertion order decides between them.
             s.pushKey(kbAltC);
             s.pushText("g4abc\r");
         },
         cmOK, "g4abc", 0},
        {"a plain letter typed in the line is text, not a hot key",
         [](THeadlessScreen& s) {
             s.pushKey(kbAltC);
             // These are the hot letters of OK and Cancel. If either were taken as a hot key, the
             // loop would end early and the line would not hold "oc".
             s.pushText("oc");
             s.pushKey(kbAltO);
         },
         cmOK, "oc", 0},
        {"a click on the radio buttons, then Enter reaches the default",
         [](THeadlessScreen& s) {
             s.pushClick({32, 10});  // third item: dialog row 6 is screen row 10
             s.pushKey(kbEnter);
         },
         cmOK, "", 2},
        {"arrow keys in the radio buttons",
         [](THeadlessScreen& s) {
             // Screen row 8 is dialog row 4, the first item, so Down moves the choice from 0 to 1.
             s.pushClick({32, 8});
             s.pushKey(kbDown);
             s.pushKey(kbEnter);
         },
         cmOK, "", 1},
        {"Alt+H picks its item",
         [](THeadlessScreen& s) {
             s.pushKey(kbAltH);
             s.pushKey(kbEnter);
         },
         cmOK, "", 2},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, so no text, choice or focus carries over; the screen and the
        // program are shared.
        ItemDialog d;
        c.script(screen);
        EXPECT_EQ(app.deskTop->execView(d.dialog.get()), c.result) << c.what;
        EXPECT_EQ(d.callsign->value(), c.callsign) << c.what;
        EXPECT_EQ(d.payment->value(), c.payment) << c.what;
        // Input left over here would be fed to the next case and make it fail for the wrong
        // reason.
        EXPECT_TRUE(screen.scriptEmpty()) << c.what;
    }
}

TEST_F(TvCoreDialog, MessageBoxOfTheProgramShowsCentredTextAndReturnsOnOK) {
    TDialog box(TRect(0, 0, 50, 14), "Message");
    box.options |= ofCentered;
    // A hex escape runs on as long as hex digits follow. It ends after 03 here because P is not
    // one; a text starting with A to F would be swallowed into it.
    box.make<TStaticText>(TRect(1, 1, 49, 10), "\r\r\x03Printer not ready!!");
    box.make<TButton>(TRect(18, 10, 30, 12), "~O~K", cmOK, bfDefault);
    screen.pushCheck([](THeadlessScreen& s) {
        TPoint at;
        ASSERT_TRUE(s.findText("Printer not ready!!", &at));
        // Centred in the desktop (15..65 on a 80-column screen) and in its text row.
        EXPECT_EQ(s.charAt(15, 5), 0xC9);
        // The text row is 48 wide and the text 19 long, so 14 blanks go before it and it starts in
        // column 30.
        EXPECT_EQ(at.x, 15 + 1 + (48 - 19) / 2);
        EXPECT_EQ(at.y, 5 + 1 + 2);
    });
    screen.pushClick({41, 15});  // the OK button: dialog (18,10) is screen (33,15)
    EXPECT_EQ(app.deskTop->execView(&box), cmOK);
}

}  // namespace
}  // namespace tv
