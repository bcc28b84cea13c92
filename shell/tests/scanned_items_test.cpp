// A ticket's barcode scanned at the counter: the scanner types the item number and Enter in one
// burst. At the desktop it opens the sales desk with the item's line; in Item Sold, Item Reclaimed and Check
// Item it fills the number wherever the focus is and moves the focus on, and its Enter presses nothing. The
// same keys at a person's pace do what they always did.
#include <string>

#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

class ScannedItems : public ::testing::Test {
protected:
    ScannedItems() {
        f.WriteFile("ACCOUNTS.KES", "0\r\n0\r\n");
        f.state.settings.config.RallyName = "Dayton";
        f.state.settings.lastItemNumber = 11;
        f.screen.pushKey(tv::kbEnter);
        f.app().NewItem();  // item 12, registered empty
    }
    // Ends the program's own loop once the script has come this far.
    void Quit() {
        f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
    }
    // The line of the focused view holds the cursor; the row tells which field it is.
    static int CursorRow(const tv::THeadlessScreen& s) { return s.cursor().y; }
    std::string File(const char* name) { return f.ReadFile(name).value_or("<missing>"); }

    AppFixture f;
};

// Rows of the screen (the desktop starts on row 1, the dialogs on desktop row 3).
constexpr int kNumberRow = 6;         // the item number's line
constexpr int kBuyerRow = 8;          // the buyer's name, next in the Sold Item dialog
constexpr int kDeskNumberRow = 2;     // the Sales Desk's number line
constexpr int kDeskFirstLineRow = 5;  // its basket's first line

TEST_F(ScannedItems, AtTheDesktopAScanOpensTheSalesDeskWithTheItemsLine) {
    f.screen.pushScan("12");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Sales Desk ")) << s.dump();
        EXPECT_EQ(s.text(2, kDeskFirstLineRow, 2), "12") << s.dump();
        EXPECT_EQ(CursorRow(s), kDeskNumberRow) << s.dump();  // ready for the next scan
    });
    // Registered without an asking price: the price to pay is typed.
    f.screen.pushKey(tv::kbAltP);
    f.screen.pushText("15");
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushKey(tv::kbAltB);
    f.screen.pushText("A. Buyer");
    f.screen.pushKey(tv::kbF9);
    f.screen.pushKey(tv::kbEsc);
    Quit();
    f.app().run();
    EXPECT_EQ(File("SOLD12.INF"),
              CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER12", "A. Buyer", "", "", "15"}));
}

TEST_F(ScannedItems, AtTheDesktopTypedDigitsAndEnterDoNothing) {
    f.screen.pushText("12\r");
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_FALSE(s.findText(" Sold Item ")) << s.dump(); });
    Quit();
    f.app().run();
    EXPECT_FALSE(f.ReadFile("SOLD12.INF"));
}

TEST_F(ScannedItems, InTheSaleDialogAScanFillsTheNumberWhereverTheFocusIs) {
    // The focus opens on OK; it is in the price line when the scan comes.
    for (int tab = 0; tab < 5; ++tab) f.screen.pushKey(tv::kbTab);
    f.screen.pushText("15");
    f.screen.pushScan("12");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Sold Item ")) << s.dump();
        EXPECT_EQ(CursorRow(s), kBuyerRow) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().SellItem();
    EXPECT_EQ(f.state.saleRecord.ItemNumber, "12");
    EXPECT_EQ(f.state.saleRecord.BuyingPrice, "15");
}

TEST_F(ScannedItems, InTheSaleDialogTypedDigitsOnOkAreDroppedAndEnterPressesOk) {
    f.screen.pushText("12\r");
    f.screen.pushCheck(
        [](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("Item doesn't exist!")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    f.app().SellItem();
    EXPECT_EQ(f.state.saleRecord.ItemNumber, "");
}

TEST_F(ScannedItems, InTheReclaimAndCheckDialogsTheScansEnterPressesNothing) {
    f.screen.pushKey(tv::kbTab);  // the focus on OK
    f.screen.pushScan("12");
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Reclaim Item ")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);  // OK, now the focus is back on it
    f.app().ReclaimItem();
    EXPECT_NE(File("REC12.INF"), "<missing>");

    f.state.EditMode = false;
    f.screen.pushScan("12");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Check Item ")) << s.dump();
        EXPECT_EQ(s.text(16, kNumberRow, 2), "12") << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);  // OK: the reclaim is told, then the item's details
    f.screen.pushCheck(
        [](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText("This Item has been Reclaimed")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item Info ")) << s.dump(); });
    f.screen.pushKey(tv::kbEsc);
    f.app().EditOrCheckItem();
}

}  // namespace
