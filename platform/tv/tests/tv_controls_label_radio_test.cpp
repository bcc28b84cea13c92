// Labels focusing their controls, and radio buttons by key, hot letter, mouse and wheel;
// a hot letter shared by a label and radio items goes to the first view that claims it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"
#include "platform/tv/tests/tv_controls_support.h"

namespace tv::test {
namespace {

// Two labelled input lines and an OK button with the focus, as the settings dialogs are built.
struct LabelledDialog {
    LabelledDialog() : dialog(TRect(0, 0, 40, 12), "Labels") {
        name = dialog.make<TInputLine>(TRect(3, 2, 37, 3), 20);
        nameLabel = dialog.make<TLabel>(TRect(2, 1, 24, 2), "Owners ~N~ame", name);
        tel = dialog.make<TInputLine>(TRect(3, 4, 37, 5), 20);
        telLabel = dialog.make<TLabel>(TRect(2, 3, 24, 4), "Form feed?", tel);
        ok = dialog.make<TButton>(TRect(10, 8, 30, 10), " ~O~K ", cmOK, bfDefault);
    }
    TDialog dialog;
    TInputLine* name;
    TLabel* nameLabel;
    TInputLine* tel;
    TLabel* telLabel;
    TButton* ok;
};

TEST(TvControlsLabel, AltLetterFocusesTheLinkedControl) {
    ControlsHarness h;
    LabelledDialog d;
    h.screen.pushKey(kbAltN, kbAltMod);
    h.screen.pushText("Fred");
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
    EXPECT_EQ(d.name->value(), "Fred");
}

TEST(TvControlsLabel, PlainLetterFocusesOnlyWhenTheFocusedViewTakesNoText) {
    ControlsHarness h;
    LabelledDialog d;
    h.screen.pushText("n");  // the OK button has the focus: the label takes the letter
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_TRUE(d.name->getState(sfFocused)); });
    h.screen.pushText("nan");  // now a line has the focus: the letters are typed
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
    EXPECT_EQ(d.name->value(), "nan");
}

TEST(TvControlsLabel, ClickFocusesTheLinkedControl) {
    ControlsHarness h;
    LabelledDialog d;
    h.screen.pushClick(h.cell(d.dialog, *d.telLabel, 4));
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_TRUE(d.tel->getState(sfFocused)); });
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
}

TEST(TvControlsLabel, WithoutTildesItHasNoHotKey) {
    ControlsHarness h;
    LabelledDialog d;
    h.screen.pushText("f");
    h.screen.pushKey(kbAltF, kbAltMod);
    h.screen.pushCheck([&](THeadlessScreen&) {
        EXPECT_TRUE(d.ok->getState(sfFocused));
        EXPECT_FALSE(d.tel->getState(sfFocused));
    });
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
}

TEST(TvControlsLabel, DrawnLitWhileItsControlHasTheFocus) {
    ControlsHarness h;
    LabelledDialog d;
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(shownRow(s, *d.nameLabel).substr(0, 12), " Owners Name");
        EXPECT_EQ(shownAttr(s, *d.nameLabel, 1), dialogColour(dpLabelNormal));
        EXPECT_EQ(shownAttr(s, *d.nameLabel, 8), dialogColour(dpLabelShortcut));  // the N
        EXPECT_FALSE(d.nameLabel->light());
    });
    h.screen.pushKey(kbAltN, kbAltMod);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_TRUE(d.nameLabel->light());
        EXPECT_EQ(shownAttr(s, *d.nameLabel, 1), dialogColour(dpLabelSelected));
        EXPECT_EQ(shownAttr(s, *d.telLabel, 1), dialogColour(dpLabelNormal));
    });
    h.screen.pushKey(kbTab);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_FALSE(d.nameLabel->light());
        EXPECT_EQ(shownAttr(s, *d.nameLabel, 1), dialogColour(dpLabelNormal));
        EXPECT_EQ(shownAttr(s, *d.telLabel, 1), dialogColour(dpLabelSelected));
    });
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
}

// "~Y~es" / "~N~o" with an input line before them and OK last, as in the printer settings.
struct YesNoDialog {
    YesNoDialog() : dialog(TRect(0, 0, 40, 12), "Radio") {
        line = dialog.make<TInputLine>(TRect(3, 6, 37, 7), 5);
        radio = dialog.make<TRadioButtons>(TRect(2, 3, 30, 5), std::vector<std::string>{"~Y~es", "~N~o"});
        ok = dialog.make<TButton>(TRect(10, 8, 30, 10), " ~O~K ", cmOK, bfDefault);
    }
    TDialog dialog;
    TInputLine* line;
    TRadioButtons* radio;
    TButton* ok;
};

struct RadioCase {
    const char* name;
    std::vector<TKey> keys;  // Tab first moves the focus to the line, twice to the radio buttons
    std::uint16_t value;
};

class TvControlsRadioKeys : public ::testing::TestWithParam<RadioCase> {};

TEST_P(TvControlsRadioKeys, GiveTheValue) {
    const RadioCase& c = GetParam();
    ControlsHarness h;
    YesNoDialog d;
    for (TKey key : c.keys) {
        const bool alt = altCharOf(key) != 0;
        h.screen.pushKey(key, alt ? kbAltMod : 0);
    }
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
    EXPECT_EQ(d.radio->value(), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TvControlsRadioKeys,
    ::testing::Values(RadioCase{"StartsAtTheFirstItem", {}, 0},
                      RadioCase{"DownSelectsTheNext", {kbTab, kbTab, kbDown}, 1},
                      RadioCase{"RightSelectsTheNext", {kbTab, kbTab, kbRight}, 1},
                      RadioCase{"DownWrapsAround", {kbTab, kbTab, kbDown, kbDown}, 0},
                      RadioCase{"UpWrapsAround", {kbTab, kbTab, kbUp}, 1},
                      RadioCase{"SpaceKeepsTheItemUnderTheCursor", {kbTab, kbTab, kbDown, kbSpace}, 1},
                      RadioCase{"AltLetterFromAnotherView", {kbAltN}, 1},
                      RadioCase{"AltLetterFromTheInputLine", {kbTab, kbAltN}, 1},
                      RadioCase{"PlainLetterWhenFocused", {kbTab, kbTab, 'n'}, 1},
                      RadioCase{"PlainCapitalLetterWhenFocused", {kbTab, kbTab, 'N', 'Y'}, 0},
                      RadioCase{"PlainLetterWhileTheButtonHasTheFocus", {'n'}, 1},
                      RadioCase{"PlainLetterWhileTheLineHasTheFocusIsTyped", {kbTab, 'n'}, 0},
                      RadioCase{"ArrowsInTheLineDoNotReachIt", {kbTab, kbDown}, 0}),
    [](const ::testing::TestParamInfo<RadioCase>& info) { return std::string(info.param.name); });

TEST(TvControlsRadio, HotLetterMovesTheFocusToIt) {
    ControlsHarness h;
    YesNoDialog d;
    h.screen.pushKey(kbAltN, kbAltMod);
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_TRUE(d.radio->getState(sfFocused)); });
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
}

TEST(TvControlsRadio, DrawsTheMarksAndTheItemUnderTheCursor) {
    ControlsHarness h;
    YesNoDialog d;
    d.radio->setValue(1);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(shownRow(s, *d.radio, 0).substr(0, 8), " ( ) Yes");
        EXPECT_EQ(shownRow(s, *d.radio, 1).substr(0, 7), " (\x07) No");
        EXPECT_EQ(shownAttr(s, *d.radio, 5, 0), dialogColour(dpClusterShortcut));  // the Y
        EXPECT_EQ(shownAttr(s, *d.radio, 1, 1), dialogColour(dpClusterNormal));
    });
    h.screen.pushKey(kbTab);
    h.screen.pushKey(kbTab);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        // Focused: the item with the cursor stands out, the cursor sits in its mark.
        EXPECT_EQ(shownAttr(s, *d.radio, 1, 1), dialogColour(dpClusterSelected));
        EXPECT_EQ(shownAttr(s, *d.radio, 1, 0), dialogColour(dpClusterNormal));
        EXPECT_TRUE(s.cursorVisible());
        EXPECT_EQ(s.cursor(), at(*d.radio, 2, 1));
    });
    h.screen.pushKey(kbUp);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(shownRow(s, *d.radio, 0).substr(0, 8), " (\x07) Yes");
        EXPECT_EQ(shownRow(s, *d.radio, 1).substr(0, 7), " ( ) No");
    });
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
}

TEST(TvControlsRadio, ClickAndWheelSelect) {
    ControlsHarness h;
    YesNoDialog d;
    h.screen.pushClick(h.cell(d.dialog, *d.radio, 7, 1));
    h.screen.pushCheck([&](THeadlessScreen&) {
        EXPECT_EQ(d.radio->value(), 1);
        EXPECT_TRUE(d.radio->getState(sfFocused));
    });
    h.screen.pushWheel(h.cell(d.dialog, *d.radio, 3, 0), mwUp);
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(d.radio->value(), 0); });
    h.screen.pushWheel(h.cell(d.dialog, *d.radio, 3, 0), mwDown);
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
    EXPECT_EQ(d.radio->value(), 1);
}

TEST(TvControlsRadio, ClickBesideTheItemsChangesNothing) {
    ControlsHarness h;
    YesNoDialog d;
    d.radio->setValue(1);
    h.screen.pushMouse(evMouseDown, h.cell(d.dialog, *d.radio, 3, 0));
    h.screen.pushMouse(evMouseMove, h.cell(d.dialog, *d.radio, 3, 5));
    h.screen.pushMouse(evMouseUp, h.cell(d.dialog, *d.radio, 3, 5));  // let go below the items
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
    EXPECT_EQ(d.radio->value(), 1);
}

TEST(TvControlsRadio, ItemsFillFurtherColumnsWhenTheRowsRunOut) {
    ControlsHarness h;
    TDialog dialog(TRect(0, 0, 50, 8), "Cols");
    auto* radio = dialog.make<TRadioButtons>(TRect(2, 2, 40, 4),
                                             std::vector<std::string>{"~A~", "~B~ee", "~C~", "~D~"});
    h.screen.pushCheck([&](THeadlessScreen& s) {
        // The first column is as wide as its longest item ("Bee") plus the mark and a gap.
        EXPECT_EQ(shownRow(s, *radio, 0).substr(0, 15), " (\x07) A    ( ) C");
        EXPECT_EQ(shownRow(s, *radio, 1).substr(0, 15), " ( ) Bee  ( ) D");
    });
    h.screen.pushClick(h.cell(dialog, *radio, 12, 1));
    h.screen.pushKey(kbEsc);
    h.run(dialog);
    EXPECT_EQ(radio->value(), 3);
}

TEST(TvControlsRadio, ValuePastTheItemsIsKept) {
    TRadioButtons radio(TRect(0, 0, 20, 2), {"~Y~es", "~N~o"});
    radio.setValue(7);
    EXPECT_EQ(radio.value(), 7);
    EXPECT_EQ(radio.focusedItem(), 0);
}

// The intake dialog's shape: the callsign label carries C, and so do all three payment items.
// Alt+C reaches the label first (it was inserted before the radio buttons, and pre-process
// views are asked in insertion order), so it focuses the callsign line and the payment kind
// stays as it was. A plain C typed while the radio buttons have the focus picks their first C.
struct SharedLetterDialog {
    SharedLetterDialog() : dialog(TRect(0, 0, 40, 23), " Item [12]") {
        callsign = dialog.make<TInputLine>(TRect(3, 8, 37, 9), 7);
        dialog.make<TLabel>(TRect(2, 7, 24, 8), "Owners ~C~allsign", callsign);
        pay = dialog.make<TRadioButtons>(
            TRect(2, 16, 30, 19),
            std::vector<std::string>{"~C~ash/Cheques", "~C~ash Only", "~C~heques Only"});
        dialog.make<TLabel>(TRect(2, 15, 20, 16), "Pay", pay);
        dialog.make<TButton>(TRect(10, 20, 30, 22), " ~O~K ", cmOK, bfDefault);
    }
    TDialog dialog;
    TInputLine* callsign;
    TRadioButtons* pay;
};

TEST(TvControlsRadio, SharedHotLetterGoesToTheFirstViewThatClaimsIt) {
    ControlsHarness h;
    SharedLetterDialog d;
    d.pay->setValue(2);
    h.screen.pushKey(kbAltC, kbAltMod);
    h.screen.pushCheck([&](THeadlessScreen&) {
        EXPECT_TRUE(d.callsign->getState(sfFocused));
        EXPECT_EQ(d.pay->value(), 2);
    });
    h.screen.pushText("G4ABC");
    h.screen.pushKey(kbTab);  // to the radio buttons
    h.screen.pushText("c");
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(d.pay->value(), 0); });
    h.screen.pushKey(kbDown);
    // Even from the radio buttons Alt+C goes to the label.
    h.screen.pushKey(kbAltC, kbAltMod);
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_TRUE(d.callsign->getState(sfFocused)); });
    h.screen.pushKey(kbEnter);
    EXPECT_EQ(h.run(d.dialog), cmOK);
    EXPECT_EQ(d.callsign->value(), "G4ABC");
    EXPECT_EQ(d.pay->value(), 1);
}

}  // namespace
}  // namespace tv::test
