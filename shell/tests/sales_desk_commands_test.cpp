// The Sales Desk window on the headless screen: scans and typed numbers add lines, refusals
// show beside the number, a marked price is kept on the second Enter, a line is removed, and F9
// pays the basket with the change shown and one receipt queued, the window staying open for
// the next buyer.
#include <string>

#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

// Rows of the screen: the desk fills the desktop from screen row 1.
constexpr int kNumberRow = 2;
// The basket's first line. Each further item takes the row below it, so the tests reach the second
// and third items as kFirstLineRow + 1 and + 2.
constexpr int kFirstLineRow = 5;
constexpr int kPriceRow = 15;
constexpr int kChangeRow = 20;
constexpr int kKeysRow = 22;

// Gives the lines of a registered item's file in their order. The number follows "ITEM NUMBER"
// with no space, and the asking price comes before the lowest price. An empty `lowest` leaves its
// line blank but still there, so the lines after it keep their places.
std::string ItemFile(std::string_view n, std::string_view what, std::string_view call,
                     std::string_view asking, std::string_view lowest) {
    return CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER" + std::string(n) + " Time: 2:05:00 p.m.",
                      "Owner", "1 Road", "0123", call, what, asking, lowest, "0"});
}

class DeskWindow : public ::testing::Test {
protected:
    // Items 1, 2 and 4 can be sold. Item 5 has a SOLD file and item 6 a REC file beside its ITEM
    // file, which is what gets them refused, and 9 has no file at all.
    DeskWindow() {
        f.WriteFile("ACCOUNTS.KES", "0\r\n0\r\n");
        f.state.settings.config.RallyName = "Dayton";
        f.state.settings.config.OrganiserName = "G4ABC";
        f.WriteFile("ITEM1.INF", ItemFile("1", "Valve receiver", "G3AAA", "20", "15"));
        f.WriteFile("ITEM2.INF", ItemFile("2", "Morse key", "G3BBB", "10", "8"));
        f.WriteFile("ITEM4.INF", ItemFile("4", "Rotator", "G3AAA", "45", "40"));
        f.WriteFile("ITEM5.INF", ItemFile("5", "Sold mic", "G3EEE", "5", ""));
        f.WriteFile("SOLD5.INF", "sold\r\n");
        f.WriteFile("ITEM6.INF", ItemFile("6", "Kept PSU", "G3FFF", "5", ""));
        f.WriteFile("REC6.INF", "Reclaimed at 2:05:00 p.m.\r\n");
    }
    // The marker keeps a file that was never written apart from an empty one, and it shows up in
    // the failed comparison.
    std::string File(const char* name) { return f.ReadFile(name).value_or("<missing>"); }
    // Only queues the check. It runs when the script reaches it, inside the later SalesDesk()
    // call, so whatever it captures by reference must live until that call returns.
    void Check(std::function<void(tv::THeadlessScreen&)> check) { f.screen.pushCheck(std::move(check)); }

    AppFixture f;
};

TEST_F(DeskWindow, OpensTitledWithItsKeysOnItsBottomLineAndStaysOpenAfterPay) {
    // The whole script has to be queued before SalesDesk(), since that call comes back only once
    // the window is closed, here by the Esc at the end.
    f.screen.pushScan("1");
    f.screen.pushKey(tv::kbF9);
    Check([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Sales Desk ")) << s.dump();
        EXPECT_NE(s.rowText(kKeysRow).find("F9 Pay"), std::string::npos) << s.dump();
        EXPECT_NE(s.rowText(kNumberRow).find("Paid: 1 item, total \x9C  20.00"), std::string::npos)
            << s.dump();
        EXPECT_EQ(s.rowText(kFirstLineRow).find("Valve"), std::string::npos) << s.dump();  // the next buyer's
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().SalesDesk();
    // No buyer and no price were typed, so the three buyer lines are empty and the price is the
    // asking price, 20.
    EXPECT_EQ(File("SOLD1.INF"), CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER1", "", "", "", "20"}));
}

TEST_F(DeskWindow, RefusalsShowBesideTheNumberAndAnUnknownOneSoundsTwice) {
    const struct {
        const char* number;
        const char* reason;
        int tones;
    } cases[] = {
        {"9", "Item 9 is not registered", 2},
        {"5", "Item 5 is already sold", 0},
        {"6", "Item 6 has been reclaimed", 0},
        {"1", "Item 1 is already in the basket", 0},
    };
    // Item 1 goes into the basket first, so that the last case meets it there as a duplicate.
    f.screen.pushScan("1");
    int heard = 0;  // tones up to the case before
    for (const auto& c : cases) {
        f.screen.pushText(c.number);
        f.screen.pushKey(tv::kbEnter);
        // `heard` is shared by reference because each check moves it on for the next one. The
        // tones only add up: after item 9 there are 2, so item 5 must find 2 - 2 = 0 new ones.
        Check([&, c](tv::THeadlessScreen& s) {
            EXPECT_NE(s.rowText(kNumberRow).find(c.reason), std::string::npos) << s.dump();
            EXPECT_EQ(f.tones - heard, c.tones) << c.number;
            heard = f.tones;
        });
    }
    Check([](tv::THeadlessScreen& s) {  // nothing came in after the first line
        EXPECT_EQ(s.text(2, kFirstLineRow + 1, 76), std::string(76, ' ')) << s.dump();
    });
    // Esc leaves with item 1 still in the basket and unpaid, so no SOLD1.INF may appear.
    f.screen.pushKey(tv::kbEsc);
    f.app().SalesDesk();
    EXPECT_FALSE(f.ReadFile("SOLD1.INF"));
}

TEST_F(DeskWindow, ABasketIsFilledMendedAndPaidWithChangeAndOneReceipt) {
    // 0 is the "Yes" of Use Printer. The receipt checked at the end needs printing on.
    f.state.settings.config.UsePrinter = 0;
    f.screen.pushScan("1");
    f.screen.pushScan("4");
    f.screen.pushText("2");
    f.screen.pushKey(tv::kbEnter);
    Check([](tv::THeadlessScreen& s) {
        EXPECT_EQ(s.text(2, kFirstLineRow, 5), "1    ") << s.dump();
        EXPECT_NE(s.rowText(kFirstLineRow).find("Valve receiver"), std::string::npos);
        EXPECT_NE(s.rowText(kFirstLineRow).find("G3AAA"), std::string::npos);
        EXPECT_NE(s.rowText(kFirstLineRow + 1).find("Rotator"), std::string::npos);
        EXPECT_NE(s.rowText(kFirstLineRow + 2).find("Morse key"), std::string::npos);
        // 20 + 45 + 10 = 75, the asking prices of items 1, 4 and 2.
        EXPECT_TRUE(s.findText("Total: \x9C  75.00  (3 items)")) << s.dump();
    });
    // The rotator goes for 35, below its lowest price of 40: marked, then kept.
    f.screen.pushKey(tv::kbUp);
    // The item added last, the morse key, is the current line. The Up before this moves to the
    // rotator, so Alt+P opens the rotator's price.
    f.screen.pushKey(tv::kbAltP);
    f.screen.pushText("35");
    f.screen.pushKey(tv::kbEnter);
    Check([](tv::THeadlessScreen& s) {
        EXPECT_NE(s.rowText(kFirstLineRow + 1).find("below lowest 40?"), std::string::npos) << s.dump();
        EXPECT_NE(s.rowText(kPriceRow).find("Enter again to keep"), std::string::npos) << s.dump();
        // The marked price already counts in the total: 20 + 35 + 10 = 65.
        EXPECT_TRUE(s.findText("Total: \x9C  65.00")) << s.dump();
    });
    f.screen.pushKey(tv::kbF9);  // a marked price is not paid
    Check([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("A marked price waits for its second Enter")) << s.dump();
    });
    // Two Enters are needed: one answers the message F9 brought up, the other is the second Enter
    // that keeps the 35.
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushKey(tv::kbEnter);
    Check([](tv::THeadlessScreen& s) {
        EXPECT_EQ(s.rowText(kFirstLineRow + 1).find("below"), std::string::npos) << s.dump();
    });
    // The morse key comes out again.
    f.screen.pushKey(tv::kbDown);
    // Down has made the morse key the current line, and Tab moves the focus on from the price
    // before Del removes the item.
    f.screen.pushKey(tv::kbTab);
    f.screen.pushKey(tv::kbDel);
    f.screen.pushKey(tv::kbAltB);
    f.screen.pushText("A. Buyer");
    f.screen.pushKey(tv::kbAltD);
    f.screen.pushText("60");
    Check([](tv::THeadlessScreen& s) {
        EXPECT_EQ(s.rowText(kFirstLineRow + 2).find("Morse"), std::string::npos) << s.dump();
        // The change shows before anything is paid: 60 tendered less 20 + 35 leaves 5.
        EXPECT_NE(s.rowText(kChangeRow).find("Change: \x9C   5.00"), std::string::npos) << s.dump();
    });
    f.screen.pushKey(tv::kbF9);
    Check([](tv::THeadlessScreen& s) {
        EXPECT_NE(s.rowText(kNumberRow).find("Paid: 2 items, total \x9C  55.00, change \x9C   5.00"),
                  std::string::npos)
            << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().SalesDesk();
    EXPECT_EQ(File("SOLD1.INF"),
              CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER1", "A. Buyer", "", "", "20"}));
    // The price written is the kept 35, not the asking price of 45. Both items carry the same
    // buyer, each in a file of its own.
    EXPECT_EQ(File("SOLD4.INF"),
              CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER4", "A. Buyer", "", "", "35"}));
    EXPECT_FALSE(f.ReadFile("SOLD2.INF"));
    // 5.5 is ten percent of the 55 taken, 2.0 on item 1 and 3.5 on item 4. The removed morse key
    // adds nothing.
    EXPECT_EQ(File("ACCOUNTS.KES"), " 5.5000000000E+00\r\n0\r\n");
    // One receipt, from the rally name to the form feed: what the idle feed printed meanwhile,
    // and what still waits.
    std::string receipt = f.Printed();
    while (f.state.printQueue.Waiting()) receipt += f.state.printQueue.TakeNextLine() + "\r\n";
    // The pound sign and the price are separate literals because a hex escape takes in every hex
    // digit after it: "\x9C20" would be read as one oversized character. Where a blank follows the
    // sign, no split is needed.
    EXPECT_EQ(receipt, CrLfLines({"Dayton", "Bring and Buy", "Organised by G4ABC", std::string(80, '-'), "",
                                  " To A. Buyer", " Item Number 1 Valve receiver",
                                  "   Price \x9C"
                                  "20",
                                  " Item Number 4 Rotator",
                                  "   Price \x9C"
                                  "35",
                                  "", " Total = \x9C  55.00", " Tendered = \x9C  60.00",
                                  " Change = \x9C   5.00", "", "", "\f"}));
}

TEST_F(DeskWindow, AnEmptyBasketIsNotPaid) {
    f.screen.pushKey(tv::kbF9);
    Check([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("The basket is empty: there is nothing to pay")) << s.dump();
    });
    // Enter closes the message and Esc then closes the window. With the Esc alone the script would
    // end before the window did.
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushKey(tv::kbEsc);
    f.app().SalesDesk();
    // The refused payment must leave no journal behind either, not just no sale.
    EXPECT_FALSE(f.ReadFile("JOURNAL.KES"));
}

}  // namespace
