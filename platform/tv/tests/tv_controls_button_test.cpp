// Buttons: Enter on the default button or on a focused other one, Space, the mouse, hot
// letters (plain letters not while an input line has the focus), drawing and disabled commands.
#include <gtest/gtest.h>

#include <string>

#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/tests/tv_controls_support.h"

namespace tv::test {
namespace {

constexpr std::uint16_t cmSeeSale = 200;

// An input line, a default " ~O~K " button and a second button " ~S~ee " that ends the
// dialog with cmYes; the focus starts on whatever `focusLast` puts last.
struct ButtonsDialog {
    enum class Focus { line, ok, see };
    explicit ButtonsDialog(Focus focus) : dialog(TRect(0, 0, 40, 10), "Buttons") {
        if (focus != Focus::line) line = dialog.make<TInputLine>(TRect(3, 2, 37, 3), 20);
        if (focus != Focus::ok) ok = dialog.make<TButton>(TRect(5, 6, 15, 8), " ~O~K ", cmOK, bfDefault);
        see = dialog.make<TButton>(TRect(18, 6, 30, 8), " ~S~ee ", cmYes, bfNormal);
        if (focus == Focus::ok) ok = dialog.make<TButton>(TRect(5, 6, 15, 8), " ~O~K ", cmOK, bfDefault);
        if (focus == Focus::line) line = dialog.make<TInputLine>(TRect(3, 2, 37, 3), 20);
    }
    TDialog dialog;
    TInputLine* line = nullptr;
    TButton* ok = nullptr;
    TButton* see = nullptr;
};

struct PressCase {
    const char* name;
    ButtonsDialog::Focus focus;
    TKey key;
    std::uint8_t modifiers;
    std::uint16_t result;
};

class TvControlsButtonPress : public ::testing::TestWithParam<PressCase> {};

TEST_P(TvControlsButtonPress, EndsTheDialogWithTheCommand) {
    const PressCase& c = GetParam();
    ControlsHarness h;
    ButtonsDialog d(c.focus);
    h.screen.pushKey(c.key, c.modifiers);
    h.screen.pushKey(kbEsc);  // ends it when the key pressed nothing
    EXPECT_EQ(h.run(d.dialog), c.result);
}

using F = ButtonsDialog::Focus;
INSTANTIATE_TEST_SUITE_P(
    Cases, TvControlsButtonPress,
    ::testing::Values(PressCase{"EnterInAnInputLinePressesTheDefault", F::line, kbEnter, 0, cmOK},
                      PressCase{"EnterOnTheDefaultButton", F::ok, kbEnter, 0, cmOK},
                      PressCase{"EnterOnAnotherFocusedButtonPressesThatOne", F::see, kbEnter, 0, cmYes},
                      PressCase{"SpaceOnTheFocusedButton", F::see, kbSpace, 0, cmYes},
                      PressCase{"SpaceAsCharacterOnTheFocusedButton", F::ok, ' ', 0, cmOK},
                      PressCase{"SpaceInAnInputLinePressesNothing", F::line, kbSpace, 0, cmCancel},
                      PressCase{"AltLetterWhileAnInputLineHasTheFocus", F::line, kbAltS, kbAltMod, cmYes},
                      PressCase{"AltLetterOfTheFocusedButton", F::see, kbAltS, kbAltMod, cmYes},
                      PressCase{"AltLetterOfAnotherButton", F::see, kbAltO, kbAltMod, cmOK},
                      PressCase{"PlainLetterWhileAButtonHasTheFocus", F::ok, 's', 0, cmYes},
                      PressCase{"PlainCapitalLetter", F::ok, 'S', 0, cmYes},
                      PressCase{"PlainLetterOfTheFocusedButton", F::see, 's', 0, cmYes},
                      PressCase{"PlainLetterWhileAnInputLineHasTheFocusIsTyped", F::line, 's', 0, cmCancel},
                      PressCase{"OtherLetterPressesNothing", F::ok, 'x', 0, cmCancel}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

TEST(TvControlsButton, PlainHotLetterGoesIntoTheFocusedInputLine) {
    ControlsHarness h;
    ButtonsDialog d(F::line);
    h.screen.pushText("so");
    h.screen.pushKey(kbEsc);
    EXPECT_EQ(h.run(d.dialog), cmCancel);
    EXPECT_EQ(d.line->value(), "so");
}

TEST(TvControlsButton, ClickPressesIt) {
    ControlsHarness h;
    ButtonsDialog d(F::line);
    h.screen.pushClick(h.cell(d.dialog, *d.see, 3));
    EXPECT_EQ(h.run(d.dialog), cmYes);
}

TEST(TvControlsButton, ReleasingOutsideDoesNotPress) {
    ControlsHarness h;
    ButtonsDialog d(F::line);
    h.screen.pushMouse(evMouseDown, h.cell(d.dialog, *d.see, 3));
    h.screen.pushCheck([&](THeadlessScreen& s) {
        // Held down: the face sits on its shadow, one cell to the right.
        EXPECT_EQ(shownChar(s, *d.see, 0), ' ');
        EXPECT_EQ(shownAttr(s, *d.see, 0), dialogColour(dpButtonShadow));
        EXPECT_EQ(shownAttr(s, *d.see, 1), dialogColour(dpButtonSelected));
    });
    h.screen.pushMouse(evMouseMove, h.cell(d.dialog, *d.see, 20));
    h.screen.pushMouse(evMouseUp, h.cell(d.dialog, *d.see, 20));
    h.screen.pushCheck([&](THeadlessScreen& s) { EXPECT_EQ(shownChar(s, *d.see, 11), 0xDC); });
    h.screen.pushKey(kbEsc);
    EXPECT_EQ(h.run(d.dialog), cmCancel);
}

TEST(TvControlsButton, DrawsTitleCentredWithShadowAndDefaultColours) {
    ControlsHarness h;
    ButtonsDialog d(F::line);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        // Ten columns: a face of nine with the title centred, then the shadow.
        EXPECT_EQ(shownRow(s, *d.ok, 0).substr(0, 9), "   OK    ");
        EXPECT_EQ(shownChar(s, *d.ok, 9, 0), 0xDC);
        EXPECT_EQ(shownChar(s, *d.ok, 0, 1), ' ');
        for (int x = 1; x < 10; ++x) EXPECT_EQ(shownChar(s, *d.ok, x, 1), 0xDF) << x;
        EXPECT_EQ(shownAttr(s, *d.ok, 9, 0), dialogColour(dpButtonShadow));
        EXPECT_EQ(shownAttr(s, *d.ok, 1, 0), dialogColour(dpButtonDefault));
        EXPECT_EQ(shownAttr(s, *d.ok, 3, 0), dialogColour(dpButtonShortcut));  // the O
        EXPECT_EQ(shownAttr(s, *d.see, 1, 0), dialogColour(dpButtonNormal));
    });
    h.screen.pushKey(kbTab);  // the order is OK, See, line: from the line Tab wraps to OK
    h.screen.pushKey(kbTab);  // to See: it answers Enter now, and OK no longer looks default
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_TRUE(d.see->getState(sfFocused));
        EXPECT_EQ(shownAttr(s, *d.see, 1, 0), dialogColour(dpButtonSelected));
        EXPECT_EQ(shownAttr(s, *d.ok, 1, 0), dialogColour(dpButtonNormal));
    });
    h.screen.pushKey(kbTab);  // back to the line: OK is the default again
    h.screen.pushCheck(
        [&](THeadlessScreen& s) { EXPECT_EQ(shownAttr(s, *d.ok, 1, 0), dialogColour(dpButtonDefault)); });
    h.screen.pushKey(kbEnter);
    EXPECT_EQ(h.run(d.dialog), cmOK);
}

TEST(TvControlsButton, LeftJustifiedTitle) {
    ControlsHarness h;
    TDialog dialog(TRect(0, 0, 40, 8), "B");
    auto* b = dialog.make<TButton>(TRect(2, 2, 20, 4), "~L~eft", cmOK, bfLeftJust);
    h.screen.pushCheck([&](THeadlessScreen& s) { EXPECT_EQ(shownRow(s, *b).substr(0, 6), " Left "); });
    h.screen.pushKey(kbEsc);
    h.run(dialog);
}

TEST(TvControlsButton, DisabledCommandIgnoresKeysAndClicks) {
    ControlsHarness h;
    constexpr std::uint16_t cmOff = 201;
    h.app.disableCommand(cmOff);
    TDialog dialog(TRect(0, 0, 40, 8), "B");
    auto* off = dialog.make<TButton>(TRect(2, 2, 14, 4), "~G~one", cmOff, bfNormal);
    dialog.make<TInputLine>(TRect(3, 5, 30, 6), 10);
    h.screen.pushKey(kbAltG, kbAltMod);
    h.screen.pushClick(h.cell(dialog, *off, 2));
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_FALSE(h.app.hasPendingEvents());
        EXPECT_EQ(shownAttr(s, *off, 2), dialogColour(dpButtonDisabled));
    });
    h.screen.pushKey(kbEsc);
    EXPECT_EQ(h.run(dialog), cmCancel);
}

// With bfBroadcast the command goes to the dialog's views instead of ending the dialog.
TEST(TvControlsButton, BroadcastButtonTellsTheOwner) {
    ControlsHarness h;
    TDialog dialog(TRect(0, 0, 40, 8), "B");
    dialog.make<TButton>(TRect(2, 2, 14, 4), "~T~ell", cmSeeSale, bfBroadcast);
    h.screen.pushKey(kbEnter);
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_FALSE(h.app.hasPendingEvents()); });
    h.screen.pushKey(kbEsc);
    EXPECT_EQ(h.run(dialog), cmCancel);
}

}  // namespace
}  // namespace tv::test
