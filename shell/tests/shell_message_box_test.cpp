// The message box every operation talks through: its place, its text rules and how it closes.
#include <fcntl.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;

// 50 x 14 centred on the 80 x 23 desktop (screen rows 1..23): the box's top-left corner is at
// screen (15, 5), the text's interior at (16, 6) and 48 wide, the OK button at (33, 15).
constexpr int kBoxX = 15;
constexpr int kBoxY = 5;
constexpr int kTextX = kBoxX + 1;
constexpr int kTextY = kBoxY + 1;
constexpr int kTextWidth = 48;
constexpr int kTextRows = 9;

std::string TextRow(const tv::THeadlessScreen& s, int row) {
    return s.text(kTextX, kTextY + row, kTextWidth);
}

std::string Trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::string Centred(std::string_view text) {
    std::string row((kTextWidth - text.size()) / 2, ' ');
    row += text;
    row.resize(kTextWidth, ' ');
    return row;
}

TEST(ShellMessageBox, StandsCentredWithTitleTextAndDefaultButton) {
    AppFixture f;
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_EQ(s.charAt(kBoxX, kBoxY), 0xC9) << s.dump();            // double top-left corner
        EXPECT_EQ(s.charAt(kBoxX + 49, kBoxY + 13), 0xBC) << s.dump();  // bottom-right corner
        EXPECT_NE(s.text(kBoxX, kBoxY, 50).find(" Message "), std::string::npos) << s.dump();
        // Two empty lines, then the text centred on the third.
        EXPECT_EQ(Trimmed(TextRow(s, 0)), "");
        EXPECT_EQ(Trimmed(TextRow(s, 1)), "");
        EXPECT_EQ(TextRow(s, 2), Centred("Printer not ready!!"));
        // The button's face spans columns 18..28 of the box on row 10 (the shadow is beside it).
        EXPECT_NE(s.text(kBoxX + 18, kBoxY + 10, 11).find("OK"), std::string::npos) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowMessage("Printer not ready!!");
}

TEST(ShellMessageBox, ShowsOnlyTheFirst252CharactersOfALongText) {
    // No blanks, so the rows break exactly at the width and nothing is lost to word wrap.
    std::string text;
    for (int i = 0; i < 255; ++i) text += static_cast<char>('A' + i % 26);
    AppFixture f;
    f.screen.pushCheck([&](tv::THeadlessScreen& s) {
        std::string shown;
        for (int row = 2; row < kTextRows; ++row) shown += Trimmed(TextRow(s, row));
        EXPECT_EQ(shown, text.substr(0, 252)) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowMessage(text);
}

TEST(ShellMessageBox, TwoCentredLinesStandBelowTheEmptyOnes) {
    AppFixture f;
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_EQ(Trimmed(TextRow(s, 0)), "") << s.dump();
        EXPECT_EQ(Trimmed(TextRow(s, 1)), "") << s.dump();
        // The centring mark of the box itself stands before an empty line here.
        EXPECT_EQ(Trimmed(TextRow(s, 2)), "") << s.dump();
        EXPECT_EQ(TextRow(s, 3), Centred("Item Number 12")) << s.dump();
        EXPECT_EQ(TextRow(s, 4), Centred("Not Found")) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowMessage("\r\x03Item Number 12\r\x03Not Found");
}

// Whatever closes the box, ShowMessage returns (a box that stayed open would use up the
// script and fail the test).
TEST(ShellMessageBox, EnterEscAndAClickOnOkAllCloseIt) {
    struct Case {
        const char* name;
        void (*push)(tv::THeadlessScreen&);
    };
    const Case cases[] = {
        {"Enter", [](tv::THeadlessScreen& s) { s.pushKey(tv::kbEnter); }},
        {"Esc", [](tv::THeadlessScreen& s) { s.pushKey(tv::kbEsc); }},
        {"Alt-O", [](tv::THeadlessScreen& s) { s.pushKey(tv::kbAltO); }},
        {"click on OK",
         [](tv::THeadlessScreen& s) {
             s.pushClick({kBoxX + 22, kBoxY + 10});
         }},
        {"close icon",
         [](tv::THeadlessScreen& s) {
             s.pushClick({kBoxX + 3, kBoxY});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        c.push(f.screen);
        f.app().ShowMessage("Closed");
        EXPECT_TRUE(f.screen.scriptEmpty());
    }
}

TEST(ShellMessageBox, ErrorBeepSoundsTheToneOncePerCall) {
    AppFixture f;
    f.app().ErrorBeep();
    f.app().ErrorBeep();
    EXPECT_EQ(f.tones, 2);
}

// Where no speaker answers, the tone is the terminal bell, and it goes out through the screen
// (writing BEL around the screen would land in the middle of its output).
TEST(ShellMessageBox, WithoutASpeakerTheToneRingsTheScreensBell) {
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    const bool speaker = tty >= 0 && ::ioctl(tty, KIOCSOUND, 0) == 0;
    if (tty >= 0) ::close(tty);
    if (speaker) GTEST_SKIP() << "this console has a speaker";
    AppFixture f;
    f.app().SetToneForTesting({});
    f.app().ErrorBeep();
    EXPECT_EQ(f.screen.bellCount(), 1);
}

}  // namespace
