// The About box: its place and lines, and the time of the moment it was opened.
#include <string>

#include "common/date_time.h"
#include "platform/os/clock.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;

// 40 x 13 centred on the 80 x 23 desktop: the box's corner at screen (20, 6); the text's
// interior starts at (21, 7) and is 38 wide.
constexpr int kBoxX = 20;
constexpr int kBoxY = 6;
constexpr int kTextWidth = 38;

std::string TextRow(const tv::THeadlessScreen& s, int row) {
    return s.text(kBoxX + 1, kBoxY + 1 + row, kTextWidth);
}

std::string Centred(std::string_view text) {
    std::string row((kTextWidth - text.size()) / 2, ' ');
    row += text;
    row.resize(kTextWidth, ' ');
    return row;
}

class ShellAboutBox : public ::testing::Test {
protected:
    void TearDown() override { os::SetClockForTesting(std::nullopt); }
    AppFixture f;
};

TEST_F(ShellAboutBox, ShowsNameVersionAndTimeCentredBelowAnEmptyLine) {
    os::SetClockForTesting(os::LocalTime{1991, 12, 21, 14, 5, 9});
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_EQ(s.charAt(kBoxX, kBoxY), 0xC9) << s.dump();
        EXPECT_EQ(s.charAt(kBoxX + 39, kBoxY + 12), 0xBC) << s.dump();
        EXPECT_NE(s.text(kBoxX, kBoxY, 40).find(" About "), std::string::npos) << s.dump();
        EXPECT_EQ(TextRow(s, 0), std::string(kTextWidth, ' ')) << s.dump();
        EXPECT_EQ(TextRow(s, 1), Centred("KESBO"));
        EXPECT_EQ(TextRow(s, 2), Centred("Version 2"));
        EXPECT_EQ(TextRow(s, 3), std::string(kTextWidth, ' '));
        EXPECT_EQ(TextRow(s, 4), Centred(TimeText(14, 5, 9)));
        // The button's face spans columns 15..23 of the box on row 10.
        EXPECT_NE(s.text(kBoxX + 15, kBoxY + 10, 9).find("OK"), std::string::npos) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowAbout();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

TEST_F(ShellAboutBox, EachBoxShowsTheTimeOfItsOwnMomentAndKeepsIt) {
    os::SetClockForTesting(os::LocalTime{1991, 12, 21, 9, 30, 0});
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_EQ(TextRow(s, 4), Centred(TimeText(9, 30, 0))); });
    // The clock moves on while the box is open; a key the box ignores makes it draw again.
    f.screen.pushCheck([](tv::THeadlessScreen&) {
        os::SetClockForTesting(os::LocalTime{1991, 12, 21, 9, 31, 0});
    });
    f.screen.pushKey(tv::kbF10);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_EQ(TextRow(s, 4), Centred(TimeText(9, 30, 0))); });
    f.screen.pushKey(tv::kbEsc);
    f.app().ShowAbout();

    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_EQ(TextRow(s, 4), Centred(TimeText(9, 31, 0))); });
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowAbout();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

// At start the About command is the only event waiting, so the box is the first screen.
TEST_F(ShellAboutBox, APostedAboutCommandOpensTheBoxBeforeAnyKey) {
    f.app().putEvent(tv::TEvent::command(cmAbout));
    f.screen.pushCheck(
        [](tv::THeadlessScreen& s) { EXPECT_EQ(TextRow(s, 2), Centred("Version 2")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_FALSE(s.findText("Version 2")) << s.dump(); });
    f.screen.pushEvent(tv::TEvent::command(tv::cmQuit));
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

}  // namespace
