// The item list windows of the application (numbering, place, Alt+number, tile and cascade, and
// the list following the counter work), the accounts view and the accounts reset.
#include <string>
#include <vector>

#include "items/dialogs/item_list_window.h"
#include "platform/os/file_lock.h"
#include "platform/os/tests/other_process.h"
#include "platform/tv/desktop.h"
#include "platform/tv/window.h"
#include "settings/password.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;
using tv::THeadlessScreen;

// The windows on the desktop, front-most first.
std::vector<tv::TWindow*> Windows(TRallyApp& app) {
    // A view that is not a TWindow stays in the result as a null pointer instead of being skipped,
    // so positions in the vector still match the front-to-back order of the desktop.
    std::vector<tv::TWindow*> out;
    for (tv::TView* v : app.deskTop->windows()) out.push_back(dynamic_cast<tv::TWindow*>(v));
    return out;
}

// Reads the numbers in the order Windows gives, front-most first, and puts -1 where a view is not
// a window. A test can therefore check stacking order and numbering with one comparison.
std::vector<int> Numbers(TRallyApp& app) {
    std::vector<int> out;
    for (tv::TWindow* w : Windows(app)) out.push_back(w != nullptr ? w->number : -1);
    return out;
}

// Runs the program's loop over the script so far, then ends it.
void Play(AppFixture& f) {
    // The quit command goes to the end of the script, so keys and checks pushed earlier are
    // handled before the loop ends. Anything a test wants played must be pushed before this call.
    f.screen.pushEvent(tv::TEvent::command(tv::cmQuit));
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

// Fills the text with spaces up to the width, and would cut a longer text. Padded("No Item 1", 20)
// is 9 characters and 11 spaces, so comparing a whole row also proves that nothing of an earlier,
// longer text is left behind it.
std::string Padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// ---------------------------------------------------------------------------------------------
// Item list windows. The desktop starts at screen row 1, so a list window's first row (item 0
// when it opens) is screen row 4, from column 3.

TEST(ListWindows, EachCommandOpensOneMoreNumberedWindowAtTheSamePlaceInFront) {
    AppFixture f;
    for (int i = 0; i < 3; ++i) f.app().OpenItemListWindow();
    EXPECT_EQ(f.state.itemListWindowCount, 3);
    EXPECT_EQ(Numbers(f.app()), (std::vector<int>{3, 2, 1}));
    for (tv::TWindow* w : Windows(f.app())) {
        ASSERT_NE(dynamic_cast<TItemListWindow*>(w), nullptr);
        // The bounds are in desktop coordinates with the right and bottom edges exclusive: 40
        // columns by 7 rows including the frame.
        EXPECT_EQ(w->getBounds(), tv::TRect(2, 2, 42, 9));
        EXPECT_EQ(w->title, " Item List Window ");
        // Tile and cascade arrange just the windows that carry this flag.
        EXPECT_NE(w->options & tv::ofTileable, 0);
    }
    EXPECT_EQ(f.app().deskTop->current, Windows(f.app()).front());
    EXPECT_TRUE(Windows(f.app()).front()->getState(tv::sfActive));
    EXPECT_FALSE(Windows(f.app())[1]->getState(tv::sfActive));
}

TEST(ListWindows, AClosedWindowsNumberIsNotGivenOutAgain) {
    AppFixture f;
    // Opens windows 1, 2 and 3, giving the order 3, 2, 1. Alt+2 then lifts window 2 to 2, 3, 1,
    // closing it leaves 3, 1, and the next one opened must be 4. A number taken from the count of
    // open windows would be 3 again and clash with the one still there.
    for (int i = 0; i < 3; ++i) f.screen.pushKey(tv::kbAltL);
    f.screen.pushKey(tv::kbAlt2);
    f.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(Numbers(f.app()), (std::vector<int>{2, 3, 1})); });
    f.screen.pushEvent(tv::TEvent::command(tv::cmClose));
    f.screen.pushKey(tv::kbAltL);
    f.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(Numbers(f.app()), (std::vector<int>{4, 3, 1}));
        // The frame of the active window shows its number.
        EXPECT_EQ(s.charAt(35, 3), '4') << s.dump();
    });
    Play(f);
    // The counter holds how many windows were ever opened, so closing one does not lower it: it is
    // 4 with three windows open.
    EXPECT_EQ(f.state.itemListWindowCount, 4);
}

TEST(ListWindows, AltAndTheNumberBringsThatWindowToTheFront) {
    AppFixture f;
    // Eleven windows put the numbers past 9 as well, and leave 11 in front. Alt+1 gives 1, 11, 10
    // and so on; Alt+9 then gives 9, 1, 11, which is why window 1 is expected second.
    for (int i = 0; i < 11; ++i) f.app().OpenItemListWindow();
    f.screen.pushKey(tv::kbAlt1);
    f.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(Numbers(f.app()).front(), 1); });
    f.screen.pushKey(tv::kbAlt9);
    f.screen.pushCheck([&](THeadlessScreen&) {
        EXPECT_EQ(Numbers(f.app()).front(), 9);
        EXPECT_EQ(Numbers(f.app())[1], 1);
        EXPECT_TRUE(Windows(f.app()).front()->getState(tv::sfActive));
    });
    Play(f);
}

TEST(ListWindows, TileAndCascadeArrangeTheWindowsOverTheWholeDesktop) {
    AppFixture f;
    for (int i = 0; i < 3; ++i) f.app().OpenItemListWindow();
    const tv::TRect desk = f.app().deskTop->getExtent();
    // The rectangles expected below are worked out from this size, so the test stops here if it
    // differs.
    ASSERT_EQ(desk, tv::TRect(0, 0, 80, 23));

    // Three windows make two rows: the 23 lines split into 11 and 12, the upper row is halved at
    // column 40, and the window left over gets the full width below.
    f.app().TileWindows();
    std::vector<tv::TRect> tiled;
    for (tv::TWindow* w : Windows(f.app())) tiled.push_back(w->getBounds());
    // Window 3 (in front) takes the first place; together they cover the desktop, each once.
    EXPECT_EQ(tiled, (std::vector<tv::TRect>{tv::TRect(0, 0, 40, 11), tv::TRect(40, 0, 80, 11),
                                             tv::TRect(0, 11, 80, 23)}));

    // The back-most window 1 fills the desktop and each window nearer the front starts one column
    // and one row further in, with the same lower right corner. Read front-most first, the
    // starting corners run 2, 1, 0.
    f.app().CascadeWindows();
    std::vector<tv::TRect> cascaded;
    for (tv::TWindow* w : Windows(f.app())) cascaded.push_back(w->getBounds());
    EXPECT_EQ(cascaded, (std::vector<tv::TRect>{tv::TRect(2, 2, 80, 23), tv::TRect(1, 1, 80, 23),
                                                tv::TRect(0, 0, 80, 23)}));
}

TEST(ListWindows, TheWindowMenusTileCommandReachesTheListWindows) {
    AppFixture f;
    f.app().OpenItemListWindow();
    f.app().OpenItemListWindow();
    f.screen.pushEvent(tv::TEvent::command(tv::cmTile));
    f.screen.pushCheck([](THeadlessScreen& s) {
        // Side by side, each 38 wide inside, both from item 0.
        EXPECT_EQ(s.text(1, 2, 38), Padded("No Item 0", 38)) << s.dump();
        EXPECT_EQ(s.text(41, 2, 38), Padded("No Item 0", 38)) << s.dump();
        // A tiled window is 23 rows high, so 21 rows are left inside the frame, screen rows 2 to
        // 22. Row 22 is therefore item 20.
        EXPECT_EQ(s.text(41, 22, 38), Padded("No Item 20", 38)) << s.dump();
    });
    Play(f);
}

TEST(ListWindows, RegisteringAndSellingShowInTheOpenListWhenTheDialogCloses) {
    AppFixture f;
    // Starts both totals at zero, in the same two-line form that a reset writes.
    f.WriteFile("ACCOUNTS.KES", CrLfLines({"0", "0"}));
    f.screen.pushKey(tv::kbAltL);
    f.screen.pushCheck(
        [](THeadlessScreen& s) { EXPECT_EQ(s.text(3, 5, 20), Padded("No Item 1", 20)) << s.dump(); });
    f.screen.pushKey(tv::kbAltF1);
    f.screen.pushCheck([](THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [1]")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_FALSE(s.findText(" Item [1]")) << s.dump();
        // This text is exactly 20 characters long and needs no padding. No key went to the list
        // window since the check above, so the new row comes from the list being drawn again after
        // the dialog.
        EXPECT_EQ(s.text(3, 5, 20), "Item 1 Still on Sale") << s.dump();
        // The colour tells the states apart too: 0x05 for an item on sale, 0x02 once it is sold.
        EXPECT_EQ(s.attrAt(3, 5), 0x05);
    });
    f.screen.pushKey(tv::kbAltF2);
    f.screen.pushKey(tv::kbTab);  // from OK to the item number
    f.screen.pushText("1");
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_EQ(s.text(3, 5, 20), Padded("Item 1 Sold!", 20)) << s.dump();
        EXPECT_EQ(s.attrAt(3, 5), 0x02);
    });
    Play(f);
    EXPECT_TRUE(f.ReadFile("SOLD1.INF").has_value());
}

TEST(ListWindows, TheListReadsTheFilePathSettingAtEveryDraw) {
    AppFixture f;
    std::filesystem::create_directory(f.dir.file("DATA"));
    app_test::WriteFileBytes(f.dir.file("DATA/ITEM3.INF"), "x\r\n");
    f.app().OpenItemListWindow();
    // No event loop runs in this test, so it brings the screen up to date itself before reading
    // it.
    f.app().flushScreen();
    EXPECT_EQ(f.screen.text(3, 7, 20), Padded("No Item 3", 20));
    // Drive C: stands for the fixture's directory, so this names the DATA directory made above.
    // The window stays open and is not told of the change; a redraw alone has to find ITEM3.INF.
    f.state.settings.config.FilePath = "C:\\DATA";
    f.app().redraw();
    f.app().flushScreen();
    EXPECT_EQ(f.screen.text(3, 7, 20), "Item 3 Still on Sale");
}

// ---------------------------------------------------------------------------------------------
// See Accounts

const std::string kPound = "\x9C";

TEST(SeeAccounts, ShowsTheTwoTotalsAndTheirSumAndLeavesTheFileAlone) {
    AppFixture f;
    const std::string file = CrLfLines({" 2.0000000000E+00", " 5.0000000000E-01"});
    f.WriteFile("ACCOUNTS.KES", file);
    // The check and the Enter are queued before the command is sent, because handleEvent returns
    // only after the dialog has taken its closing key from the script.
    f.screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_NE(s.text(12, 1, 40).find(" Accounts "), std::string::npos) << s.dump();
        // The dialog is at desktop column 12, row 0: its text starts at screen column 14, row 3.
        EXPECT_EQ(s.text(14, 3, 22), " Commissions: " + kPound + "   2.00") << s.dump();
        EXPECT_EQ(s.text(14, 5, 18), " Charges: " + kPound + "   0.50");
        EXPECT_EQ(s.text(14, 7, 17), " Total : " + kPound + "   2.50");
    });
    f.screen.pushKey(tv::kbEnter);
    tv::TEvent see = tv::TEvent::command(cmSeeAccounts);
    f.app().handleEvent(see);
    EXPECT_TRUE(f.screen.scriptEmpty());
    // Compared byte for byte: writing the same amounts back in another number format would fail
    // here.
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), file);
}

TEST(SeeAccounts, AMissingFileIsReportedAndNoDialogShows) {
    AppFixture f;
    f.screen.pushCheck([](THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Cannot open file ACCOUNTS.KES")) << s.dump();
        EXPECT_FALSE(s.findText("Commissions")) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowAccounts();
    EXPECT_TRUE(f.screen.scriptEmpty());
    // Looking at the accounts must not create the file as a side effect.
    EXPECT_FALSE(f.ReadFile("ACCOUNTS.KES").has_value());
}

// ---------------------------------------------------------------------------------------------
// Reset Accounts

class ResetAccounts : public testing::Test {
protected:
    // The setting holds the stored form, never the typed text. The member f is already constructed
    // when this body runs, although it is declared further down.
    ResetAccounts() { f.state.settings.config.Password = StorePassword("Top Sail"); }
    // The reset dialog opens with the focus on OK: Tab to the line, type, Enter.
    void TypePassword(const std::string& typed) {
        // These calls only queue input, so the helper has to come before the call that opens the
        // dialog.
        f.screen.pushKey(tv::kbTab);
        f.screen.pushText(typed);
        f.screen.pushKey(tv::kbEnter);
    }
    void ExpectMessageThenClose(const std::string& text) {
        // The text is captured by value because the check runs later, when the parameter is gone.
        // Expecting no tone while the message is up means that a tone counted afterwards sounded
        // once the box was closed.
        f.screen.pushCheck([this, text](THeadlessScreen& s) {
            EXPECT_TRUE(s.findText(text)) << s.dump();
            EXPECT_FALSE(s.findText(" Reset Accounts ")) << s.dump();
            EXPECT_EQ(f.tones, 0);
        });
        f.screen.pushKey(tv::kbEnter);
    }
    AppFixture f;
    const std::string earlier = CrLfLines({" 2.0000000000E+00", " 5.0000000000E-01"});
};

TEST_F(ResetAccounts, AWrongPasswordIsToldThenOneToneAndTheFileStaysAsItWas) {
    f.WriteFile("ACCOUNTS.KES", earlier);
    // Differs from the password only in its capitals, so this also shows that letter case counts.
    TypePassword("top sail");
    ExpectMessageThenClose("Incorrect Password!");
    f.app().ResetAccounts();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_EQ(f.tones, 1);
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), earlier);
}

TEST_F(ResetAccounts, TheRightPasswordWritesZeroAndZeroWhetherOrNotThereWasAFile) {
    for (const bool hadFile : {true, false}) {
        SCOPED_TRACE(hadFile ? "file there" : "no file");
        if (hadFile) f.WriteFile("ACCOUNTS.KES", earlier);
        TypePassword("Top Sail");
        ExpectMessageThenClose("Accounts File Reset!");
        f.app().ResetAccounts();
        EXPECT_TRUE(f.screen.scriptEmpty());
        EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), CrLfLines({"0", "0"}));
        EXPECT_EQ(f.tones, 0);
        // The second round must start without the file that the first reset has just written.
        std::filesystem::remove(f.dir.file("ACCOUNTS.KES"));
    }
}

TEST_F(ResetAccounts, TheCommandTableRunsIt) {
    f.WriteFile("ACCOUNTS.KES", earlier);
    TypePassword("Top Sail");
    ExpectMessageThenClose("Accounts File Reset!");
    tv::TEvent reset = tv::TEvent::command(cmResetAccounts);
    f.app().handleEvent(reset);
    // handleEvent clears an event it has dealt with, so no later handler acts on it again.
    EXPECT_EQ(reset.what, tv::evNothing);
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), CrLfLines({"0", "0"}));
}

TEST_F(ResetAccounts, CancellingWritesNothingAndSaysNothing) {
    struct Case {
        const char* how;
        bool withFile;
    };
    for (const Case c : {Case{"Esc", true}, Case{"Esc", false}, Case{"close icon", true}}) {
        SCOPED_TRACE(std::string(c.how) + (c.withFile ? " with file" : " without file"));
        if (c.withFile) f.WriteFile("ACCOUNTS.KES", earlier);
        f.screen.pushKey(tv::kbTab);
        // The right password is typed in each case, so only the cancelling can keep the reset from
        // happening.
        f.screen.pushText("Top Sail");
        if (std::string(c.how) == "Esc") {
            f.screen.pushKey(tv::kbEsc);
        } else {
            // The dialog's frame is at screen row 4 from column 12; its close icon at columns 14-16.
            f.screen.pushCheck([](THeadlessScreen& s) { EXPECT_EQ(s.text(14, 4, 3), "[\xFE]") << s.dump(); });
            f.screen.pushClick({15, 4});
        }
        // A message box would ask the empty script for a key and fail the test at once.
        f.app().ResetAccounts();
        EXPECT_TRUE(f.screen.scriptEmpty());
        // With no file beforehand, nullopt is expected: cancelling must not create one either.
        EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"),
                  c.withFile ? std::optional<std::string>(earlier) : std::nullopt);
        EXPECT_EQ(f.tones, 0);
        std::filesystem::remove(f.dir.file("ACCOUNTS.KES"));
    }
}

TEST_F(ResetAccounts, AFileThatCannotBeCreatedIsReported) {
    // A directory that already has the file's name makes creating the file fail, whatever rights
    // the user running the test has.
    std::filesystem::create_directory(f.dir.file("ACCOUNTS.KES"));
    TypePassword("Top Sail");
    ExpectMessageThenClose("Cannot create file ACCOUNTS.KES");
    f.app().ResetAccounts();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_TRUE(std::filesystem::is_directory(f.dir.file("ACCOUNTS.KES")));
    EXPECT_EQ(f.tones, 0);
}

TEST_F(ResetAccounts, AnotherTillHoldingTheFileIsToldAndTheFileStaysAsItWas) {
    f.WriteFile("ACCOUNTS.KES", earlier);
    // The lock lives in the other process for as long as this function does not return, so the
    // holder stays there until it is killed. It reports only after trying for the lock.
    testutil::OtherProcess holder([this](const auto& report) {
        os::FileLock lock;
        const auto got =
            lock.Acquire(f.dir.file("ACCOUNTS.KES"), std::chrono::seconds(1), os::LockTarget::TheFileItself);
        report(got == os::LockResult::Locked ? "locked" : "failed");
        testutil::StayUntilKilled();
    });
    // Waits for the holder's report, so the reset cannot run before the file is really locked.
    ASSERT_EQ(holder.NextLine(), "locked");
    TypePassword("Top Sail");
    ExpectMessageThenClose("ACCOUNTS.KES is in use at another till: please");  // wrapped before "try again"
    f.app().ResetAccounts();
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), earlier);
    // The holder is let go only after the checks, so the reset met the lock for its whole run.
    holder.Kill();
}

}  // namespace
