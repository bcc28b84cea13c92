// Input line and password line: length limit, editing keys, refused characters, scrolling with
// the arrow marks, select-all on focus, asterisks only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tv/button.h"
#include "platform/tv/input_line.h"
#include "platform/tv/password_line.h"
#include "platform/tv/tests/tv_controls_support.h"

namespace tv::test {
namespace {

// The character the line draws in its first column while text is hidden to the left; column 0 is
// otherwise blank, so the text itself begins in column 1.
constexpr std::uint8_t kLeftMark = 0x11;
// Its counterpart in the last column, drawn while text is hidden to the right. The two mark cells
// are why a line of width w shows only w - 2 characters.
constexpr std::uint8_t kRightMark = 0x10;

// A dialog holding one input line (focused, as the last selectable view inserted).
struct LineDialog {
    // The dialog is six columns wider than the line, which leaves three on each side. The default
    // width of 34 gives 32 text cells; the scrolling and mouse tests pass a smaller one.
    explicit LineDialog(std::size_t maxLen, int width = 34, const std::string& initial = {})
        : dialog(TRect(0, 0, width + 6, 6), "Line") {
        line = dialog.make<TInputLine>(TRect(3, 2, 3 + width, 3), maxLen);
        // Set before the dialog runs, so the text is already there, and selected, when the first
        // queued key arrives: "old" followed by typing "new" ends as "new", not "oldnew".
        line->setValue(initial);
    }
    TDialog dialog;
    TInputLine* line;
};

// Keys: either a key code or text typed byte by byte.
struct Key {
    // Used only while text is empty. The test body looks at text first, so a Key holding both
    // would type the text and drop the code.
    TKey code = kbNoKey;
    std::uint8_t modifiers = 0;
    std::string text;
};
// The modifiers are not worked out from the code, so a case has to pass them itself, as the Shift
// selection cases do with kbShiftMod.
Key press(TKey code, std::uint8_t mods = 0) { return Key{code, mods, {}}; }
// The text must not be empty: typed("") would be taken for a key press with kbNoKey.
Key typed(std::string text) { return Key{kbNoKey, 0, std::move(text)}; }

// One row of the editing table: the text and limit to start from, the keys to send, and what the
// line must hold after the dialog has closed.
struct EditCase {
    const char* name;
    std::string initial;
    std::size_t maxLen;
    std::vector<Key> keys;
    std::string value;
    // Zero-based position in value, counted in characters: 0 is before the first one and
    // value.size() is after the last. It does not include the mark column.
    int cursor;
};

class TvControlsInputLineEditing : public ::testing::TestWithParam<EditCase> {};

// Queues the whole key sequence before the dialog runs, then reads the line afterwards. That works
// because the dialog object, and the line with it, outlives the run.
TEST_P(TvControlsInputLineEditing, GivesTheValue) {
    const EditCase& c = GetParam();
    ControlsHarness h;
    // The 32 text cells hold more than any text in the table, so sideways scrolling plays no part
    // in these cases.
    LineDialog d(c.maxLen, 34, c.initial);
    for (const Key& key : c.keys) {
        if (key.text.empty())
            h.screen.pushKey(key.code, key.modifiers);
        else
            h.screen.pushText(key.text);
    }
    // Esc ends the run, and the cmCancel expected below also shows that none of the case's own
    // keys closed the dialog first.
    h.screen.pushKey(kbEsc);
    EXPECT_EQ(h.run(d.dialog), cmCancel);
    EXPECT_EQ(d.line->value(), c.value);
    EXPECT_EQ(d.line->curPos(), c.cursor);
}

// Each non-empty text starts out fully selected, so cases that need a bare cursor first press
// Home, End or Left. ShiftHomeSelectsToTheStart: Left moves from 4 to 3 in "abcd", Shift+Home
// selects 0 to 3, and X replaces "abc", giving "Xd" with the cursor at 1. Keep "\x9C" and the "5"
// after it as separate literals, because a hex escape takes in every hex digit that follows it.
INSTANTIATE_TEST_SUITE_P(
    Cases, TvControlsInputLineEditing,
    ::testing::Values(
        EditCase{"TypingStopsAtTheMaximumLength", "", 3, {typed("12345")}, "123", 3},
        EditCase{"TypingReplacesTheTextSelectedOnFocus", "old", 10, {typed("new")}, "new", 3},
        EditCase{"FullLineSelectedIsReplacedToo", "abc", 3, {typed("x")}, "x", 1},
        EditCase{"HomeThenTypeInserts", "world", 20, {press(kbHome), typed("hello ")}, "hello world", 6},
        EditCase{"InsertStopsAtTheMaximumLength", "abc", 4, {press(kbHome), typed("xyz")}, "xabc", 1},
        EditCase{"EndKeepsTheText", "abc", 10, {press(kbEnd), typed("d")}, "abcd", 4},
        EditCase{"LeftThenType", "ac", 10, {press(kbEnd), press(kbLeft), typed("b")}, "abc", 2},
        EditCase{"RightStopsAtTheEnd",
                 "ab",
                 10,
                 {press(kbHome), press(kbRight), press(kbRight), press(kbRight), typed("c")},
                 "abc",
                 3},
        EditCase{"LeftStopsAtTheStart", "ab", 10, {press(kbHome), press(kbLeft), typed("x")}, "xab", 1},
        EditCase{"BackspaceDeletesBeforeTheCursor", "abc", 10, {press(kbEnd), press(kbBack)}, "ab", 2},
        EditCase{"BackspaceAtTheStartDoesNothing", "abc", 10, {press(kbHome), press(kbBack)}, "abc", 0},
        EditCase{"BackspaceClearsTheSelection", "abc", 10, {press(kbBack)}, "", 0},
        EditCase{"DeleteAtTheCursor", "abc", 10, {press(kbHome), press(kbDel)}, "bc", 0},
        EditCase{"DeleteAtTheEndDoesNothing", "abc", 10, {press(kbEnd), press(kbDel)}, "abc", 3},
        EditCase{"DeleteClearsTheSelection", "abc", 10, {press(kbDel)}, "", 0},
        EditCase{
            "InsertKeySwitchesToOverwrite", "abc", 10, {press(kbHome), press(kbIns), typed("XY")}, "XYc", 2},
        EditCase{"OverwritePastTheEndAppends", "ab", 3, {press(kbEnd), press(kbIns), typed("cd")}, "abc", 3},
        EditCase{"InsertKeyTwiceInsertsAgain",
                 "abc",
                 10,
                 {press(kbHome), press(kbIns), press(kbIns), typed("X")},
                 "Xabc",
                 1},
        EditCase{"ShiftLeftSelectsAndTypingReplaces",
                 "abcd",
                 10,
                 {press(kbEnd), press(kbShiftLeft, kbShiftMod), press(kbShiftLeft, kbShiftMod), typed("X")},
                 "abX",
                 3},
        EditCase{"ShiftHomeSelectsToTheStart",
                 "abcd",
                 10,
                 {press(kbLeft), press(kbHome, kbShiftMod), typed("X")},
                 "Xd",
                 1},
        EditCase{"ShiftEndSelectsToTheEnd",
                 "abcd",
                 10,
                 {press(kbHome), press(kbRight), press(kbEnd, kbShiftMod), press(kbDel)},
                 "a",
                 1},
        EditCase{"CtrlLeftGoesToTheWordStart",
                 "one two",
                 20,
                 {press(kbEnd), press(kbCtrlLeft), typed("X")},
                 "one Xtwo",
                 5},
        EditCase{"CtrlRightGoesToTheNextWord",
                 "one two",
                 20,
                 {press(kbHome), press(kbCtrlRight), typed("X")},
                 "one Xtwo",
                 5},
        // Control characters, DEL and Alt/Ctrl combinations never enter the text; code page
        // 437 bytes from 0x80 up do.
        EditCase{"ControlCharactersRefused",
                 "ab",
                 10,
                 {press(kbEnd), press(0x0001), press(0x001F), press(0x007F), press(kbCtrlA, kbCtrlMod),
                  press(0x0E7F, kbCtrlMod), press(kbAltX, kbAltMod), press(0x0061, kbAltMod)},
                 "ab",
                 2},
        EditCase{"ShiftArrowCodesDoNotTypeDigits",
                 "ab",
                 10,
                 {press(kbEnd), press(kbShiftUp, kbShiftMod), press(kbShiftDown, kbShiftMod)},
                 "ab",
                 2},
        EditCase{"PoundSignAndOtherHighBytesAccepted",
                 "",
                 10,
                 {typed("\x9C"
                        "5 \xE1\xFF")},
                 "\x9C"
                 "5 \xE1\xFF",
                 5},
        EditCase{"SpaceKeyTypesABlank", "", 10, {typed("a"), press(kbSpace), typed("b")}, "a b", 3}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Needs no dialog or screen, since the limit is applied by setValue itself. The first five
// characters are kept and the rest dropped.
TEST(TvControlsInputLine, SetValueCutsToTheMaximumLength) {
    TInputLine line(TRect(0, 0, 10, 1), 5);
    line.setValue("abcdefgh");
    EXPECT_EQ(line.value(), "abcde");
    line.setValue("");
    EXPECT_EQ(line.value(), "");
}

// Home and Right put the cursor at position 1, which is screen column 2 because the mark cell
// comes first.
TEST(TvControlsInputLine, ShowsTheTextAndTheCursorWhileFocused) {
    ControlsHarness h;
    LineDialog d(20, 10, "abc");
    h.screen.pushKey(kbHome);
    h.screen.pushKey(kbRight);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(shownRow(s, *d.line), " abc      ");
        EXPECT_TRUE(s.cursorVisible());
        EXPECT_EQ(s.cursor(), at(*d.line, 2));
        // Home has already dropped the selection, yet the 'a' still has this colour: the focused
        // line uses it with nothing selected.
        EXPECT_EQ(shownAttr(s, *d.line, 1), dialogColour(dpInputSelected));
    });
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
}

// Width 10: eight cells of text between the two mark cells.
TEST(TvControlsInputLine, ScrollsSidewaysWithArrowMarks) {
    // Twelve characters in eight text cells. With the cursor at 12 in the last text cell, seven
    // characters fit before it, so the first one shown is 12 - 7 = 5, the 'f'.
    ControlsHarness h;
    LineDialog d(20, 10);
    h.screen.pushText("abcdefghijkl");
    h.screen.pushCheck([&](THeadlessScreen& s) {
        // The cursor after the last character stays in the last text cell.
        EXPECT_EQ(d.line->firstPos(), 5);
        EXPECT_EQ(shownChar(s, *d.line, 0), kLeftMark);
        EXPECT_EQ(shownAttr(s, *d.line, 0), dialogColour(dpInputArrow));
        // Seven letters, the blank cell where the cursor stands, and a blank mark cell, as nothing
        // is hidden on the right.
        EXPECT_EQ(shownRow(s, *d.line).substr(1), "fghijkl  ");
        EXPECT_EQ(s.cursor(), at(*d.line, 8));
    });
    h.screen.pushKey(kbHome);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(d.line->firstPos(), 0);
        EXPECT_EQ(shownRow(s, *d.line).substr(0, 9), " abcdefgh");
        EXPECT_EQ(shownChar(s, *d.line, 9), kRightMark);
        EXPECT_EQ(shownAttr(s, *d.line, 9), dialogColour(dpInputArrow));
    });
    // Moving right past the last text cell scrolls one character.
    for (int i = 0; i < 8; ++i) h.screen.pushKey(kbRight);
    // Eight steps from Home put the cursor at 8. Position 7 was the last one visible, so the view
    // moves by one: 'a' is now hidden on the left and "jkl" on the right, and both marks show.
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(d.line->firstPos(), 1);
        EXPECT_EQ(shownChar(s, *d.line, 0), kLeftMark);
        EXPECT_EQ(shownChar(s, *d.line, 9), kRightMark);
        EXPECT_EQ(shownRow(s, *d.line).substr(1, 8), "bcdefghi");
    });
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
}

TEST(TvControlsInputLine, ClicksOnTheMarksScrollAndClicksInTheTextPlaceTheCursor) {
    ControlsHarness h;
    LineDialog d(20, 10, "abcdefghijkl");
    // Home brings firstPos back to 0, so that there is text hidden on the right for the first
    // click to scroll to.
    h.screen.pushKey(kbHome);
    h.screen.pushClick(h.cell(d.dialog, *d.line, 9));  // right mark
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(d.line->firstPos(), 1); });
    h.screen.pushClick(h.cell(d.dialog, *d.line, 9));
    h.screen.pushClick(h.cell(d.dialog, *d.line, 0));  // left mark
    // From 1, the right mark scrolls to 2 and the left mark back to 1.
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(d.line->firstPos(), 1); });
    h.screen.pushClick(h.cell(d.dialog, *d.line, 3));  // the third text cell: 'd'
    // The position is firstPos plus the column less the mark cell: 1 + 3 - 1 = 3. The X typed next
    // therefore goes in before the 'd'.
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(d.line->curPos(), 3); });
    h.screen.pushText("X");
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
    EXPECT_EQ(d.line->value(), "abcXdefghijkl");
}

// Columns 1 and 6 stand for positions 0 and 5, so the drag selects "hello". The end is exclusive:
// the blank at 5 stays when J replaces the selection.
TEST(TvControlsInputLine, DraggingSelectsAndDoubleClickSelectsAll) {
    ControlsHarness h;
    LineDialog d(20, 20, "hello world");
    h.screen.pushMouse(evMouseDown, h.cell(d.dialog, *d.line, 1));
    h.screen.pushMouse(evMouseMove, h.cell(d.dialog, *d.line, 6));
    h.screen.pushMouse(evMouseUp, h.cell(d.dialog, *d.line, 6));
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(d.line->selStart(), 0);
        EXPECT_EQ(d.line->selEnd(), 5);
        EXPECT_EQ(shownAttr(s, *d.line, 1), dialogColour(dpInputSelected));
    });
    h.screen.pushText("J");
    h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(d.line->value(), "J world"); });
    // The event is built by hand because the double click is a flag on the button press, which has
    // to be set before the event is queued.
    TEvent dbl = TEvent::mouseEvent(evMouseDown, h.cell(d.dialog, *d.line, 3));
    dbl.mouse.doubleClick = true;
    h.screen.pushEvent(dbl);
    h.screen.pushMouse(evMouseUp, h.cell(d.dialog, *d.line, 3));
    h.screen.pushText("Z");
    h.screen.pushKey(kbEsc);
    h.run(d.dialog);
    EXPECT_EQ(d.line->value(), "Z");
}

// Tab to a line that holds text: all of it is selected, so the first key typed replaces it.
TEST(TvControlsInputLine, GettingTheFocusSelectsAll) {
    ControlsHarness h;
    TDialog dialog(TRect(0, 0, 40, 8), "Two");
    auto* first = dialog.make<TInputLine>(TRect(3, 2, 37, 3), 20);
    auto* second = dialog.make<TInputLine>(TRect(3, 4, 37, 5), 20);
    first->setValue("first");
    second->setValue("second");
    h.screen.pushKey(kbTab);  // from the second (focused at start) to the first
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_TRUE(first->getState(sfFocused));
        EXPECT_EQ(first->selStart(), 0);
        EXPECT_EQ(first->selEnd(), 5);
        // Starts at column 1 because column 0 is the mark cell; "first" fills columns 1 to 5.
        for (int x = 1; x <= 5; ++x) EXPECT_EQ(shownAttr(s, *first, x), dialogColour(dpInputSelected));
        // The line without the focus shows its text in the normal colour.
        EXPECT_EQ(shownAttr(s, *second, 1), dialogColour(dpInputNormal));
    });
    h.screen.pushText("1");
    // With only two views to visit, this Tab wraps back to the second line and selects its text
    // again, so "2" replaces "second" entirely.
    h.screen.pushKey(kbTab);
    h.screen.pushText("2");
    h.screen.pushKey(kbEsc);
    h.run(dialog);
    EXPECT_EQ(first->value(), "1");
    EXPECT_EQ(second->value(), "2");
}

// The button is inserted before the line, which leaves the focus on the line. No Esc is queued, so
// it is Enter that must end the run.
TEST(TvControlsInputLine, KeysItDoesNotUseReachTheDialog) {
    ControlsHarness h;
    TDialog dialog(TRect(0, 0, 40, 8), "Keys");
    dialog.make<TButton>(TRect(10, 5, 20, 7), "~O~K", cmOK, bfDefault);
    auto* line = dialog.make<TInputLine>(TRect(3, 2, 37, 3), 20);
    h.screen.pushText("abc\r");  // Enter is not typed: it presses the default button
    EXPECT_EQ(h.run(dialog), cmOK);
    EXPECT_EQ(line->value(), "abc");
}

TEST(TvControlsPasswordLine, ShowsOnlyOneAsteriskPerCharacter) {
    ControlsHarness h;
    TDialog dialog(TRect(0, 0, 40, 8), "Password");
    auto* line = dialog.make<TPasswordLine>(TRect(3, 2, 37, 3), 128);
    // Thirteen characters, among them blanks and a byte above 0x7F, each of which must show as one
    // asterisk like the letters.
    const std::string secret = "Secret pass \x9C";
    h.screen.pushText(secret);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        // One mark cell, 13 asterisks and 20 blanks make up the width of 34.
        EXPECT_EQ(shownRow(s, *line),
                  " " + std::string(secret.size(), '*') + std::string(33 - secret.size(), ' '));
        // Searches every screen row, not just the line's own, so the text showing up elsewhere in
        // the dialog would fail too.
        for (int y = 0; y < 25; ++y) {
            const std::string row = s.rowText(y);
            EXPECT_EQ(row.find("Secret"), std::string::npos) << y;
            EXPECT_EQ(row.find('\x9C'), std::string::npos) << y;
        }
    });
    h.screen.pushKey(kbHome);
    h.screen.pushKey(kbDel);
    h.screen.pushCheck([&](THeadlessScreen& s) {
        // Deleting the first character leaves 12 asterisks, and the column the thirteenth stood in
        // must be blanked.
        EXPECT_EQ(shownRow(s, *line).substr(0, secret.size() + 1),
                  " " + std::string(secret.size() - 1, '*') + " ");
    });
    h.screen.pushKey(kbEsc);
    h.run(dialog);
    EXPECT_EQ(line->value(), secret.substr(1));
}

// Stopping at words would give away where the blanks are. Ctrl+Left goes to 0, so X comes first;
// the last Ctrl+Right goes to the end, so Y comes last.
TEST(TvControlsPasswordLine, WordMovesGoToTheEndsAndShowNoBlanks) {
    ControlsHarness h;
    TDialog dialog(TRect(0, 0, 40, 8), "Password");
    auto* line = dialog.make<TPasswordLine>(TRect(3, 2, 37, 3), 128);
    h.screen.pushText("ab cd ef");
    h.screen.pushKey(kbCtrlLeft);  // an input line would stop after "ab cd "
    h.screen.pushText("X");
    h.screen.pushKey(kbCtrlRight);
    h.screen.pushKey(kbCtrlLeft);
    h.screen.pushKey(kbCtrlRight);  // an input line would stop after "Xab "
    h.screen.pushText("Y");
    h.screen.pushKey(kbEsc);
    h.run(dialog);
    EXPECT_EQ(line->value(), "Xab cd efY");
}

TEST(TvControlsPasswordLine, TakesExactly128Characters) {
    ControlsHarness h;
    TDialog dialog(TRect(0, 0, 40, 8), "Password");
    // No length is passed here, so this also checks the default limit. Of the 129 characters
    // typed, the last must be refused.
    auto* line = dialog.make<TPasswordLine>(TRect(3, 2, 37, 3));
    h.screen.pushText(std::string(129, 'p'));
    h.screen.pushCheck([&](THeadlessScreen& s) {
        // Scrolled to the end: the left mark and asterisks, no 'p' anywhere.
        EXPECT_EQ(shownChar(s, *line, 0), kLeftMark);
        EXPECT_EQ(shownRow(s, *line).find('p'), std::string::npos);
    });
    h.screen.pushKey(kbEsc);
    h.run(dialog);
    // Read from the line itself, so a changed default fails here even if the typed text happened
    // to match.
    EXPECT_EQ(line->maxLen(), 128u);
    EXPECT_EQ(line->value(), std::string(128, 'p'));
}

}  // namespace
}  // namespace tv::test
