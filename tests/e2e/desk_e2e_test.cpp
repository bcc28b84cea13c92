// The sales desk in the real program: a buyer's basket of five items, three scanned and two
// typed, one taken out again and one kept below its lowest price on the second Enter, paid
// with change: the sold files byte for byte, the commission to the penny and the one receipt
// the printer got; and the refusals of an unknown, a sold and a reclaimed number.
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

// Builds the bytes of an ITEMn.INF file, one value to a line. An empty lowest price still takes up
// its own line, so the closing 0 stays at the same place in each file.
std::string ItemFile(const std::string& n, const std::string& what, const std::string& asking,
                     const std::string& lowest) {
    return "Bring and Buy at Dayton\r\nITEM NUMBER" + n + " Time: 2:05:00 p.m.\r\nOwner " + n +
           "\r\n1 Road\r\n0123\r\nG3AA" + n + "\r\n" + what + "\r\n" + asking + "\r\n" + lowest + "\r\n0\r\n";
}

// The bytes expected of a sale: heading, number, buyer, phone, address, price. The buyer's details
// are fixed to the ones the basket test types, so a sale without a buyer needs its own literal.
std::string Sold(const std::string& n, const std::string& price) {
    return "Bring and Buy at Dayton\r\nITEM NUMBER" + n + "\r\nA. Buyer\r\n01234 5678\r\n2 Lane\r\n" + price +
           "\r\n";
}

// Each test gets a fresh fixture, and so its own run, with the item files in place before the
// program starts. Numbers 6 and 9 are left unregistered, and the basket test uses 9 as its unknown
// number.
class DeskE2E : public ::testing::Test {
protected:
    void SetUp() override {
        const struct {
            const char* n;
            const char* what;
            const char* asking;
            const char* lowest;
        } items[] = {
            {"1", "Valve receiver", "20", "15"}, {"2", "Morse key", "10", "8"},
            {"3", "SWR bridge", "12.50", ""},    {"4", "Rotator", "45", "40"},
            {"5", "Dummy load", "30", ""},       {"7", "Sold mic", "5", ""},
            {"8", "Kept PSU", "5", ""},
        };
        for (const auto& item : items)
            e2e::WriteBytes(run.dir.file("ITEM" + std::string(item.n) + ".INF"),
                            ItemFile(item.n, item.what, item.asking, item.lowest));
        // Item 7 counts as sold because this file is there. Its text is unlike a real sale, so any
        // rewrite of it would show up in the later comparison.
        e2e::WriteBytes(run.dir.file("SOLD7.INF"), "sold before\r\n");
        e2e::WriteBytes(run.dir.file("REC8.INF"), "Reclaimed at 2:05:00 p.m.\r\n");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no keys are sent to a
        // program that did not start.
        ASSERT_TRUE(run.StartPastAbout());
    }
    // ASSERT_TRUE leaves only this helper when it fails; the calling test carries on with its next
    // line. The screen goes into the message to show what was there instead.
    void Wait(const std::string& text) { ASSERT_TRUE(run.tmux.waitForText(text)) << run.tmux.screen(); }
    void WaitGone(const std::string& text) {
        ASSERT_TRUE(run.tmux.waitForTextGone(text)) << run.tmux.screen();
    }
    // A number typed at a person's pace, then Enter.
    void Type(const std::string& number) {
        ASSERT_TRUE(run.tmux.sendText(number));
        ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    }

    shell_e2e::PreparedRun run;
};

TEST_F(DeskE2E, ABasketOfFiveIsMendedAndPaidWithChangeAndOneReceipt) {
    run.Open("M-F6", " Sales Desk ");
    // Each line is waited for before the next number goes in, which fixes the basket's order. The
    // Up keys further down and the receipt both depend on it.
    ASSERT_TRUE(run.tmux.sendScan("1"));
    Wait("Valve receiver");
    ASSERT_TRUE(run.tmux.sendScan("2"));
    Wait("Morse key");
    ASSERT_TRUE(run.tmux.sendScan("3"));
    Wait("SWR bridge");
    Type("4");
    Wait("Rotator");
    // Refusals, each beside the number; none adds a line.
    Type("9");
    Wait("Item 9 is not registered");
    ASSERT_TRUE(run.tmux.sendScan("7"));
    Wait("Item 7 is already sold");
    ASSERT_TRUE(run.tmux.sendScan("8"));
    Wait("Item 8 has been reclaimed");
    Type("5");
    Wait("Dummy load");
    // 20 + 10 + 12.50 + 45 + 30 = 117.50, so the three refused numbers added nothing. Amounts are
    // padded to seven characters, which is why smaller ones have more blanks after the pound sign.
    Wait("Total: £ 117.50  (5 items)");
    // The rotator for 35, below its lowest price of 40: marked, then kept on the second Enter.
    ASSERT_TRUE(run.tmux.sendKeys("Up"));
    // Up has moved from the last line, the dummy load, to the rotator, whose price is changed
    // here.
    ASSERT_TRUE(run.tmux.sendKeys("M-p"));
    ASSERT_TRUE(run.tmux.sendText("35"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    Wait("below lowest 40?");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    WaitGone("below lowest 40?");
    // 117.50 - 45 + 35 = 107.50: the total follows the new price once the second Enter has
    // accepted it.
    Wait("Total: £ 107.50");
    // The morse key comes out.
    ASSERT_TRUE(run.tmux.sendKeys("Up"));
    // The first Up goes from the rotator to the SWR bridge, this one on to the Morse key.
    ASSERT_TRUE(run.tmux.sendKeys("Up"));
    ASSERT_TRUE(run.tmux.sendKeys("Tab"));
    // DC is tmux's name for the Delete key.
    ASSERT_TRUE(run.tmux.sendKeys("DC"));
    WaitGone("Morse key");
    // 107.50 - 10 = 97.50, with items 1, 3, 4 and 5 left.
    Wait("Total: £  97.50  (4 items)");
    ASSERT_TRUE(run.tmux.sendKeys("M-b"));
    ASSERT_TRUE(run.tmux.sendText("A. Buyer"));
    ASSERT_TRUE(run.tmux.sendKeys("M-t"));
    ASSERT_TRUE(run.tmux.sendText("01234 5678"));
    ASSERT_TRUE(run.tmux.sendKeys("M-a"));
    ASSERT_TRUE(run.tmux.sendText("2 Lane"));
    ASSERT_TRUE(run.tmux.sendKeys("M-d"));
    ASSERT_TRUE(run.tmux.sendText("100"));
    // 100 - 97.50 = 2.50. Waiting for it shows that the money typed has been taken in before F9
    // pays.
    Wait("Change: £   2.50");
    ASSERT_TRUE(run.tmux.sendKeys("F9"));
    // The files below are read once, without waiting, so this message has to be seen first.
    Wait("Paid: 4 items, total £  97.50, change £   2.50");
    // Prices are stored as they were entered, 20 and not 20.00; item 4 carries the agreed 35
    // instead of its asking price of 45.
    EXPECT_EQ(run.File("SOLD1.INF"), Sold("1", "20"));
    EXPECT_EQ(run.File("SOLD3.INF"), Sold("3", "12.50"));
    EXPECT_EQ(run.File("SOLD4.INF"), Sold("4", "35"));
    EXPECT_EQ(run.File("SOLD5.INF"), Sold("5", "30"));
    // The line taken out of the basket must leave no sale behind.
    EXPECT_FALSE(run.Exists("SOLD2.INF"));
    EXPECT_EQ(run.File("SOLD7.INF"), "sold before\r\n");
    // 10 % of each price above the break of 10: 2 + 1.25 + 3.50 + 3 = 9.75.
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 9.7500000000E+00\r\n0\r\n");
    // \x9C is the pound sign in the DOS code page. The literals are split after it because a hex
    // escape would otherwise swallow the digits that follow. Item prices appear as entered, while
    // the three sums have two decimals.
    const std::vector<std::string> receipt = {"Dayton",
                                              "Bring and Buy",
                                              "Organised by G3ABC",
                                              std::string(80, '-'),
                                              "",
                                              " To A. Buyer",
                                              " Item Number 1 Valve receiver",
                                              "   Price \x9C"
                                              "20",
                                              " Item Number 3 SWR bridge",
                                              "   Price \x9C"
                                              "12.50",
                                              " Item Number 4 Rotator",
                                              "   Price \x9C"
                                              "35",
                                              " Item Number 5 Dummy load",
                                              "   Price \x9C"
                                              "30",
                                              "",
                                              " Total = \x9C  97.50",
                                              " Tendered = \x9C 100.00",
                                              " Change = \x9C   2.50",
                                              "",
                                              "",
                                              "\f"};
    EXPECT_TRUE(run.PrintedAtLeast(receipt.size())) << run.File("lpt1.txt");
    // The whole output is compared, so an extra line or a second receipt would fail as well.
    EXPECT_EQ(run.Printed(), receipt);
    // The desk stays open for the next buyer, its basket empty.
    EXPECT_EQ(run.tmux.screen().find("Valve receiver"), std::string::npos) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("Escape"));
    WaitGone(" Sales Desk ");
    ASSERT_TRUE(run.Exit());
}

// Starts with no desk open: the one scan has to open it and also put the scanned item in the
// basket.
TEST_F(DeskE2E, AScanAtTheDesktopOpensTheDeskWithItsLine) {
    ASSERT_TRUE(run.tmux.sendScan("5"));
    Wait(" Sales Desk ");
    Wait("Dummy load");
    // Paid with no buyer and no money entered, which the desk accepts.
    ASSERT_TRUE(run.tmux.sendKeys("F9"));
    Wait("Paid: 1 item, total £  30.00");
    // The three empty lines stand for buyer, phone and address, so the price keeps its place in
    // the file.
    EXPECT_EQ(run.File("SOLD5.INF"), "Bring and Buy at Dayton\r\nITEM NUMBER5\r\n\r\n\r\n\r\n30\r\n");
    ASSERT_TRUE(run.tmux.sendKeys("Escape"));
    WaitGone(" Sales Desk ");
    ASSERT_TRUE(run.Exit());
}

}  // namespace
