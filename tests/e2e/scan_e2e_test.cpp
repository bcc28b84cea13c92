// A barcode scanner in the real program: tmux sends the item number and Enter in one burst, as
// a scanner types them, against the same digits and Enter typed 100 ms apart by a person. At the
// desktop the scan opens the sales desk with the item's line; in Item Sold, Item Reclaimed and Check Item it
// fills the number and moves the focus on, and its Enter presses nothing; typed, every key does what it
// always did.
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace std::chrono_literals;
using shell_e2e::WaitUntil;

class ScanE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.StartPastAbout());
        run.Open("M-F1", " Item [1] ");
        run.PressEnterUntilGone(" Item [1] ");
        ASSERT_TRUE(WaitUntil([&] { return run.Exists("ITEM1.INF"); }));
    }
    // Digits and Enter as a person types them, a key every 100 ms.
    void Type(const std::string& digits) {
        for (char digit : digits) {
            ASSERT_TRUE(run.tmux.sendText(std::string(1, digit)));
            std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    }
    // About opens only from the desktop: once it shows, every key before it was handled there.
    void ExpectAtTheDesktop() {
        ASSERT_TRUE(run.tmux.sendKeys("M-F9"));
        ASSERT_TRUE(run.tmux.waitForText("Version 2"));
        EXPECT_EQ(run.tmux.screen().find("Sales Desk"), std::string::npos) << run.tmux.screen();
        run.PressEnterUntilGone("Version 2");
    }

    // What the item number line below its label holds: the text after the dialog's left
    // border up to the next blank.
    std::string NumberLine() {
        int x = 0, y = 0;
        if (!run.tmux.locate("Item Number", &x, &y)) return "";
        std::istringstream rows(run.tmux.screen());
        std::string line;
        for (int row = 0; row <= y + 1; ++row) std::getline(rows, line);
        const std::string border = "\u2551";
        const std::size_t after = line.find(border);
        if (after == std::string::npos) return "";
        const std::size_t from = line.find_first_not_of(' ', after + border.size());
        return from == std::string::npos ? "" : line.substr(from, line.find(' ', from) - from);
    }

    shell_e2e::PreparedRun run;
};

TEST_F(ScanE2E, AtTheDesktopAScanOpensTheSalesDeskAndTypedKeysDoNothing) {
    Type("1");
    ExpectAtTheDesktop();

    ASSERT_TRUE(run.tmux.sendScan("1"));
    ASSERT_TRUE(run.tmux.waitForText(" Sales Desk "));
    // Item 1 came in without an asking price: its line is marked, and a price is typed for it.
    ASSERT_TRUE(run.tmux.waitForText("not a plain amount?")) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("M-p"));
    ASSERT_TRUE(run.tmux.sendText("15"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone("not a plain amount?"));
    ASSERT_TRUE(run.tmux.sendKeys("M-b"));
    ASSERT_TRUE(run.tmux.sendText("A. Buyer"));
    ASSERT_TRUE(run.tmux.sendKeys("F9"));
    ASSERT_TRUE(run.tmux.waitForText("Paid: 1 item")) << run.tmux.screen();
    EXPECT_EQ(run.File("SOLD1.INF"), "Bring and Buy at Dayton\r\nITEM NUMBER1\r\nA. Buyer\r\n\r\n\r\n15\r\n");
    ASSERT_TRUE(run.tmux.sendKeys("Escape"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Sales Desk "));
    ASSERT_TRUE(run.Exit());
}

TEST_F(ScanE2E, InItemSoldAScanFillsTheNumberAndTypedDigitsOnOkAreDropped) {
    run.Open("M-F2", " Sold Item ");
    Type("1");  // the focus opens on OK: the digit goes nowhere, Enter presses OK
    ASSERT_TRUE(run.tmux.waitForText("Item doesn't exist!"));
    run.PressEnterUntilGone("Item doesn't exist!");
    EXPECT_FALSE(run.Exists("SOLD1.INF"));

    run.Open("M-F2", " Sold Item ");
    ASSERT_TRUE(run.tmux.sendScan("1"));
    ASSERT_TRUE(run.tmux.sendText("Scanned Buyer"));
    ASSERT_TRUE(run.tmux.waitForText("Scanned Buyer"));
    run.PressEnterUntilGone(" Sold Item ");
    EXPECT_TRUE(WaitUntil([&] {
        return run.File("SOLD1.INF").find("\r\nScanned Buyer\r\n") != std::string::npos;
    })) << run.File("SOLD1.INF");
    ASSERT_TRUE(run.Exit());
}

TEST_F(ScanE2E, InItemReclaimedTheScansEnterWaitsForTheOperator) {
    run.Open("M-F3", " Reclaim Item ");
    ASSERT_TRUE(run.tmux.sendScan("1"));
    ASSERT_TRUE(WaitUntil([&] { return NumberLine() == "1"; })) << run.tmux.screen();
    // The focus went on to OK and the dialog waits: Tab comes back to the number, and what is
    // typed there replaces it. Had the scan's Enter pressed OK, item 1 would be reclaimed and
    // there would be no number to type into.
    ASSERT_TRUE(run.tmux.sendKeys("Tab"));
    ASSERT_TRUE(run.tmux.sendText("3"));
    ASSERT_TRUE(WaitUntil([&] { return NumberLine() == "3"; })) << run.tmux.screen();
    run.PressEnterUntilGone(" Reclaim Item ");
    ASSERT_TRUE(WaitUntil([&] { return run.Exists("REC3.INF"); }));
    EXPECT_FALSE(run.Exists("REC1.INF"));

    run.Open("M-F3", " Reclaim Item ");
    Type("2");  // typed into the number, Enter reclaims at once
    ASSERT_TRUE(run.tmux.waitForTextGone(" Reclaim Item "));
    EXPECT_TRUE(WaitUntil([&] { return run.Exists("REC2.INF"); }));
    ASSERT_TRUE(run.Exit());
}

TEST_F(ScanE2E, InCheckItemAScanFillsTheNumberAndTypedDigitsOnOkAreDropped) {
    run.Open("M-F5", " Check Item ");
    Type("1");
    ASSERT_TRUE(run.tmux.waitForText("Item Doesn't Exist!"));
    run.PressEnterUntilGone("Item Doesn't Exist!");

    run.Open("M-F5", " Check Item ");
    ASSERT_TRUE(run.tmux.sendScan("1"));
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));  // the operator's OK
    ASSERT_TRUE(run.tmux.waitForText(" Item Info "));
    ASSERT_TRUE(run.tmux.sendKeys("Escape"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Item Info "));
    ASSERT_TRUE(run.Exit());
}

}  // namespace
