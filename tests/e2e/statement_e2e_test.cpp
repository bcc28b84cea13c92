// Owner Statement in the real program: two tills on one item directory, the desk handing an
// owner's unsold items back while the other till sells one of them at the same moment; then
// Paid, which a restarted till still shows and LEDGR lists.
#include <filesystem>
#include <string>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;
using namespace std::chrono_literals;

const std::string kLedgr = KESBO_PROGRAM_LEDGR;

std::string Item(int number, const std::string& owner, const std::string& callsign) {
    const std::string n = std::to_string(number);
    return "Bring and Buy at Dayton\r\nITEM NUMBER" + n + " Time: 9:15:00 a.m.\r\n" + owner +
           "\r\n1 High St\r\n01234\r\n" + callsign + "\r\nRig " + n + "\r\n20\r\n15\r\n0\r\n";
}

// One directory serves as start directory for both tills and for LEDGR, so they meet only through
// the files in it. SetUp writes these before a till starts.
class StatementE2E : public ::testing::Test {
protected:
    void SetUp() override {
        // Printing off, 10 % above a break of 10, 0.5 per item; the item files beside the settings.
        e2e::WriteBytes(dir.file("KESBO.CFG"), "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n1\r\n10\r\n0.5\r\n10\r\n");
        e2e::WriteBytes(dir.file("PRINTER.CFG"), "1\r\n0\r\n");
        e2e::WriteBytes(dir.file("ACCOUNTS.KES"), "0\r\n0\r\n");
        // Odd items belong to "Ann Lee", G3ABC, even ones to "ann lee " with a trailing space,
        // g3abc. The statement must take all four as one owner's, hence "On sale (4):" later.
        for (int n = 1; n <= 4; ++n)
            e2e::WriteBytes(dir.file("ITEM" + std::to_string(n) + ".INF"),
                            Item(n, n % 2 ? "Ann Lee" : "ann lee ", n % 2 ? "G3ABC" : "g3abc"));
        // Another owner's item: it must not be handed back, and it leaves one owner unpaid in the
        // ledger.
        e2e::WriteBytes(dir.file("ITEM5.INF"), Item(5, "Bob Marsh", "M0BOB"));
    }
    ::testing::AssertionResult Start(e2e::TmuxSession& till) {
        if (auto started =
                till.start("exec '" KESBO_BINARY "'", dir.path(), {{"KESBO_PRINTER", dir.file("lpt.txt")}});
            !started)
            return started;
        return shell_e2e::CloseAbout(till);
    }
    // The owner may be given by call sign or by name, in another case than in the files: the test
    // types "G3abc" first and "ANN LEE" after the restart.
    void OpenStatement(e2e::TmuxSession& till, const std::string& owner) {
        EXPECT_TRUE(till.sendKeys("M-F8"));
        EXPECT_TRUE(till.waitForText("Owners on the register:"));
        EXPECT_TRUE(till.sendText(owner));
        EXPECT_TRUE(till.sendKeys("Enter"));
        EXPECT_TRUE(till.waitForText("Amount due:"));
    }
    bool Has(const std::string& name) const { return std::filesystem::exists(dir.file(name)); }

    e2e::TempDir dir{"kesbo-statement"};
};

TEST_F(StatementE2E, HandBackWhileAnotherTillSellsThenPaidAcrossARestartAndInLedgr) {
    e2e::TmuxSession desk;
    e2e::TmuxSession other;
    ASSERT_TRUE(Start(desk));
    ASSERT_TRUE(Start(other));
    OpenStatement(desk, "G3abc");
    EXPECT_TRUE(desk.waitForText("On sale (4):"));
    // The other till has the sale of item 3 typed, waiting for its OK.
    ASSERT_TRUE(other.sendKeys("M-F2"));
    ASSERT_TRUE(other.waitForText(" Sold Item "));
    // Tab comes before each text, so the number goes into the field after the one focused at
    // opening. The last text is the price, 50.
    for (const char* text : {"3", "A Buyer", "0700 900", "Low Rd", "50"}) {
        ASSERT_TRUE(other.sendKeys("Tab"));
        ASSERT_TRUE(other.sendText(text));
    }
    // Both tills are brought to their last confirmation first, so the two deciding keys can follow
    // each other without a wait between them.
    ASSERT_TRUE(desk.sendText("h"));
    ASSERT_TRUE(desk.waitForText(" Hand Back Unsold "));
    // Yes at the desk and OK at the other till, together.
    ASSERT_TRUE(desk.sendText("y"));
    ASSERT_TRUE(other.sendKeys("Enter"));
    ASSERT_TRUE(desk.waitForText("Handed back:"));
    ASSERT_TRUE(WaitUntil([&] { return other.screen().find(" Sold Item ") == std::string::npos; }))
        << other.screen();
    // Either till may win. Exactly one of the two records must exist for item 3, and which one it
    // is chooses the texts and sums expected from here on.
    const bool sold = Has("SOLD3.INF");
    EXPECT_NE(sold, Has("REC3.INF"));
    const auto accounts = CrLfLines(e2e::ReadFileBytes(dir.file("ACCOUNTS.KES")).value_or(""));
    ASSERT_FALSE(accounts.empty());
    if (sold) {
        EXPECT_TRUE(desk.waitForText("Not handed back: 3 (sold meanwhile)"));
        // 50 is above the break of 10, so 10 % of it, 5.0, is booked on the first line of the
        // accounts.
        EXPECT_NEAR(std::stod(accounts[0]), 5.0, 1e-9);
    } else {
        EXPECT_TRUE(other.waitForText("Item 3 was handed back to its owner at another"));
        EXPECT_TRUE(other.sendKeys("Enter"));
        EXPECT_NEAR(std::stod(accounts[0]), 0.0, 1e-9);
    }
    for (const char* name : {"REC1.INF", "REC2.INF", "REC4.INF"}) EXPECT_TRUE(Has(name)) << name;
    EXPECT_FALSE(Has("REC5.INF"));
    ASSERT_TRUE(desk.sendKeys("Enter"));
    EXPECT_TRUE(desk.waitForText(sold ? "Reclaimed (3):" : "Reclaimed (4):"));
    // Sold, 50 less the 5 commission leaves 45.00; with all four items handed back nothing is due.
    // The literal is split after \xA3 because a hex escape would take the digits that follow as
    // part of itself.
    EXPECT_TRUE(desk.waitForText(sold ? "Amount due:   \xC2\xA3"
                                        "45.00"
                                      : "Amount due:   \xC2\xA3"
                                        "0.00"));

    // Paid, kept when the desk's till is started again.
    ASSERT_TRUE(desk.sendText("p"));
    ASSERT_TRUE(desk.waitForText("is marked paid"));
    ASSERT_TRUE(desk.sendKeys("Enter"));
    ASSERT_TRUE(desk.waitForText("Paid at the desk"));
    ASSERT_TRUE(desk.sendKeys("Escape"));
    ASSERT_TRUE(shell_e2e::ExitWithZero(desk));
    // A new process has only the files to go by, so the paid mark must have been stored there.
    e2e::TmuxSession again;
    ASSERT_TRUE(Start(again));
    OpenStatement(again, "ANN LEE");
    EXPECT_TRUE(again.waitForText("Paid at the desk"));
    ASSERT_TRUE(again.sendKeys("Escape"));
    ASSERT_TRUE(shell_e2e::ExitWithZero(again));
    ASSERT_TRUE(shell_e2e::ExitWithZero(other));

    e2e::TmuxSession ledgr;
    ASSERT_TRUE(ledgr.start("exec '" + kLedgr + "'", dir.path(), {}, 100, 50));
    int status = -1;
    ASSERT_TRUE(ledgr.waitForExit(&status, 20s));
    EXPECT_EQ(status, 0) << ledgr.screen();
    const std::string ledger = e2e::ReadFileBytes(dir.file("LEDGER.TXT")).value_or("");
    // The ledger has the pound sign as the single byte 9C of code page 437, not as the UTF-8 pair
    // seen on the screen.
    EXPECT_NE(ledger.find("Paid at the desk: \x9C" + std::string(sold ? "45.00" : "0.00") +
                          "; 1 owner not yet paid."),
              std::string::npos)
        << ledger;
}

}  // namespace
