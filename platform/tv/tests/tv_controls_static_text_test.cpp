// Static text: line breaks (13), centring (3 at a line's start), word wrap and the 255 cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tv/static_text.h"
#include "platform/tv/tests/tv_controls_support.h"

namespace tv::test {
namespace {

using Rows = std::vector<std::string>;

struct LayoutCase {
    const char* name;
    std::string text;
    int width;
    Rows rows;
};

std::string centred(const std::string& s, int width) {
    return std::string(static_cast<std::size_t>((width - static_cast<int>(s.size())) / 2), ' ') + s;
}

class TvControlsStaticTextLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TvControlsStaticTextLayout, MakesTheRows) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(TStaticText::layout(c.text, c.width), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TvControlsStaticTextLayout,
    ::testing::Values(
        // The about box: one empty line, then name, version, an empty line and the time.
        LayoutCase{"AboutBox", "\rKESBO", 38, {"", "KESBO"}},
        LayoutCase{"AboutBoxCentred",
                   "\r\3KESBO\r\3Version 2\r\r\3 2:05:00 p.m.",
                   38,
                   {"", centred("KESBO", 38), centred("Version 2", 38), "", centred(" 2:05:00 p.m.", 38)}},
        // A message box text of two centred lines behind its own two breaks and centring mark:
        // the mark followed by a break makes a third empty row, then the two lines.
        LayoutCase{"TwoCentredLinesInAMessage",
                   "\r\r\3\r\3This item is invalid!\r\3Item number too high!",
                   48,
                   {"", "", "", centred("This item is invalid!", 48), centred("Item number too high!", 48)}},
        LayoutCase{"CentringIsPerLine", "\3ab\rcd", 6, {"  ab", "cd"}},
        LayoutCase{"CentreOddRoom", "\3ab", 5, {" ab"}},
        LayoutCase{"MarkInsideALineIsAPlainCharacter", "a\3b", 10, {"a\3b"}},
        LayoutCase{"WrapsAtTheLastBlankThatFits",
                   "The quick brown fox jumps",
                   10,
                   {"The quick", "brown fox", "jumps"}},
        LayoutCase{"BlankRightAfterAFullRow", "abcde fgh", 5, {"abcde", "fgh"}},
        LayoutCase{"BlanksAtABreakAreDropped", "ab    cd", 4, {"ab", "cd"}},
        LayoutCase{"LeadingBlanksWiderThanTheRow", "      abc", 4, {"    ", "abc"}},
        LayoutCase{"WordLongerThanTheRowIsCut", "abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        LayoutCase{"WrappedRowsOfACentredLineAreCentred", "\3aaa bbb", 5, {" aaa", " bbb"}},
        // Dialog texts indent their lines with blanks: those stay.
        LayoutCase{"LeadingBlanksKept",
                   " Commissions: 1\r\r Charges: 2",
                   28,
                   {" Commissions: 1", "", " Charges: 2"}},
        LayoutCase{"BreakAtTheEndAddsNoRow", "abc\r", 10, {"abc"}}, LayoutCase{"EmptyText", "", 10, {}},
        LayoutCase{"NoWidth", "abc", 0, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(TvControlsStaticText, TextIsCutAt255Characters) {
    TStaticText t(TRect(0, 0, 10, 1), std::string(300, 'x'));
    EXPECT_EQ(t.getText().size(), 255u);
    t.setText(std::string(256, 'y'));
    EXPECT_EQ(t.getText(), std::string(255, 'y'));
}

// A message of 255 characters behind the box's "\r\r\3" keeps only its first 252.
TEST(TvControlsStaticText, MessageBehindTheBoxPrefixLosesItsLastThreeCharacters) {
    std::string message;
    for (int i = 0; i < 255; ++i) message += static_cast<char>('a' + i % 26);
    TStaticText t(TRect(1, 1, 49, 10), "\r\r\3" + message);
    const Rows rows = TStaticText::layout(t.getText(), 48);
    ASSERT_EQ(rows.size(), 8u);  // two empty rows, then 252 characters over six rows of 48
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "");
    std::string shown;
    for (std::size_t i = 2; i < rows.size(); ++i) shown += rows[i];
    // The last row is centred: its leading blanks are not part of the message.
    shown.erase(5 * 48, (48 - 12) / 2);
    EXPECT_EQ(shown, message.substr(0, 252));
}

TEST(TvControlsStaticText, DrawsCentredRowsInTheStaticTextColour) {
    ControlsHarness h;
    TDialog d(TRect(0, 0, 40, 13), "About");
    auto* text = d.make<TStaticText>(TRect(1, 1, 39, 9), "\r\3KESBO\r\3Version 2\r\r\3 2:05:00 p.m.");
    h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(shownRow(s, *text, 0), std::string(38, ' '));
        EXPECT_EQ(shownRow(s, *text, 1), centred("KESBO", 38) + std::string(38 - 16 - 5, ' '));
        EXPECT_EQ(shownRow(s, *text, 2), centred("Version 2", 38) + std::string(38 - 14 - 9, ' '));
        EXPECT_EQ(shownRow(s, *text, 3), std::string(38, ' '));
        EXPECT_EQ(shownRow(s, *text, 4).substr(12, 13), " 2:05:00 p.m.");
        EXPECT_EQ(shownRow(s, *text, 7), std::string(38, ' '));
        EXPECT_EQ(shownAttr(s, *text, 0, 0), dialogColour(dpStaticText));
        EXPECT_EQ(shownAttr(s, *text, 20, 1), dialogColour(dpStaticText));
    });
    h.screen.pushKey(kbEsc);
    EXPECT_EQ(h.run(d), cmCancel);
}

TEST(TvControlsStaticText, SetTextShowsTheNewText) {
    ControlsHarness h;
    TDialog d(TRect(0, 0, 30, 6), "T");
    auto* text = d.make<TStaticText>(TRect(1, 1, 29, 3), "old");
    text->setText("new text");
    h.screen.pushCheck([&](THeadlessScreen& s) { EXPECT_EQ(shownRow(s, *text).substr(0, 8), "new text"); });
    h.screen.pushKey(kbEsc);
    h.run(d);
}

}  // namespace
}  // namespace tv::test
