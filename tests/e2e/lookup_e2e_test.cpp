// Looking items up in the real program, in a terminal: a sold item checked and its receipt
// printed, an item edited under the password, and a changed password that holds after a restart.
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

// Printing on, form feed on, no margin.
using LookupRun = shell_e2e::PreparedRun;

// A ticket is always counted whole, so the receipt that follows it starts at index 25 of the
// printed lines.
constexpr std::size_t kTicketLines = 25;  // with the form feed
// Matches the thirteen entries of the receipt expected below, its closing form feed included.
constexpr std::size_t kReceiptLines = 13;

// Ten CR LF lines, indexed from 0 by the tests: 0 is the heading, 2 the owner's name, 6 the
// description and 9 the closing "0". Adding or removing a line shifts those indexes and breaks the
// count of ten that the edit test waits for.
std::string ItemFileOfOne() {
    return "Bring and Buy at Dayton\r\nITEM NUMBER1 Time: 9:00:00 a.m.\r\nJ. Smith\r\n12 High St\r\n01234\r\n"
           "G4XYZ\r\nFT-101\r\n150\r\n120\r\n0\r\n";
}

TEST(LookupE2E, ASoldItemIsCheckedAndItsReceiptPrinted) {
    LookupRun run;
    ASSERT_TRUE(run.StartPastAbout());

    run.Open("M-F1", " Item [1] ");
    for (const char* text : {"J. Smith", "12 High St", "01234", "G4XYZ", "FT-101", "150", "120"})
        run.NextField(text);
    run.PressEnterUntilGone(" Item [1] ");
    // The ticket has to be out before the sale is checked, because the receipt is later cut from
    // the output by position.
    ASSERT_TRUE(run.PrintedAtLeast(kTicketLines)) << run.File("lpt1.txt") << run.tmux.screen();

    run.Open("M-F2", " Sold Item ");
    for (const char* text : {"1", "A. Buyer", "0700 900", "3 Low Road", "20"}) run.NextField(text);
    run.PressEnterUntilGone(" Sold Item ");
    // The sale's file shows that the sale is stored; only then can the check of item 1 offer See
    // Sale.
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(run.dir.file("SOLD1.INF")); }));

    // The request opens on its button: Tab leads round to the number.
    run.Open("M-F5", " Check Item ");
    run.NextField("1");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText(" Item Info "));
    ASSERT_TRUE(run.tmux.waitForText("See Sale"));
    ASSERT_TRUE(run.tmux.waitForText("FT-101"));
    // The focus is on See Sale, and then on Reciept: two Enters print the receipt.
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    // The sale price of 20 splits into 18.00 for the customer and 2.00 commission, and the receipt
    // must repeat both amounts.
    ASSERT_TRUE(run.tmux.waitForText("Customer Balance: £  18.00")) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.waitForText("Commission: £   2.00"));
    ASSERT_TRUE(run.tmux.waitForText("Reciept"));
    run.PressEnterUntilGone("Customer Balance");

    // 25 + 13 = 38 lines. This is only a lower bound; the equality below also rejects surplus
    // lines.
    ASSERT_TRUE(run.PrintedAtLeast(kTicketLines + kReceiptLines))
        << run.File("lpt1.txt") << run.tmux.screen();
    const auto printed = run.Printed();
    ASSERT_EQ(printed.size(), kTicketLines + kReceiptLines);
    // Compares just the lines after the ticket. \x9C is the pound sign in code page 437, and its
    // literal is split before "20" because a hex escape would otherwise take in the digits that
    // follow.
    EXPECT_EQ(
        std::vector<std::string>(printed.begin() + kTicketLines, printed.end()),
        (std::vector<std::string>{
            "Dayton", "Bring and Buy", "Organised by G3ABC", std::string(80, '-'), "", " Item Number 1",
            " Sold for \x9C"
            "20",
            " To A. Buyer", " Customer Balance = \x9C  18.00", " Commission = \x9C   2.00", "", "", "\x0C"}));
    ASSERT_TRUE(run.Exit());
}

TEST(LookupE2E, AnItemEditedUnderThePasswordIsRewrittenAndItsTicketPrinted) {
    LookupRun run;
    // Written before the program starts, so item 1 is already there without an intake and its
    // ticket.
    e2e::WriteBytes(run.dir.file("ITEM1.INF"), ItemFileOfOne());
    ASSERT_TRUE(run.StartPastAbout());

    run.Open("M-F4", " Edit Item ");
    run.NextField("1");
    run.NextField("secret");
    // Six asterisks for the six letters of "secret". Waiting for them first means the search for
    // the plain word looks at a screen where the typing has been drawn.
    ASSERT_TRUE(run.tmux.waitForText("******"));
    EXPECT_EQ(run.tmux.screen().find("secret"), std::string::npos);
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText(" Item Info "));
    ASSERT_TRUE(run.tmux.waitForText("FT-101"));
    ASSERT_TRUE(run.tmux.sendKeys("M-d"));
    ASSERT_TRUE(run.tmux.sendText("FT-101 with mic"));
    // Waits for the whole new text, since "FT-101" alone was on the screen before the edit.
    ASSERT_TRUE(run.tmux.waitForText("FT-101 with mic"));
    run.PressEnterUntilGone(" Item Info ");

    // The dialog closing does not prove that the file is complete, so this polls for all ten
    // lines. Exact equality at index 6 also shows that the typed text replaced the old description
    // instead of being added to it.
    ASSERT_TRUE(WaitUntil([&] {
        return CrLfLines(run.File("ITEM1.INF")).size() == 10 &&
               CrLfLines(run.File("ITEM1.INF"))[6] == "FT-101 with mic";
    })) << run.File("ITEM1.INF");
    const auto item = CrLfLines(run.File("ITEM1.INF"));
    // Samples lines around the edited one to show that they survive the rewrite; the time at index
    // 1 is not compared.
    EXPECT_EQ(item[0], "Bring and Buy at Dayton");
    EXPECT_EQ(item[2], "J. Smith");
    EXPECT_EQ(item[9], "0");
    ASSERT_TRUE(run.PrintedAtLeast(kTicketLines)) << run.File("lpt1.txt") << run.tmux.screen();
    const auto printed = run.Printed();
    // Exactly one ticket: the edit prints once, and the prepared item file printed nothing.
    ASSERT_EQ(printed.size(), kTicketLines);
    EXPECT_EQ(printed[3], "Item Number :1");
    EXPECT_EQ(printed[20], "FT-101 with mic");
    ASSERT_TRUE(run.Exit());
}

TEST(LookupE2E, AChangedPasswordHoldsAfterARestart) {
    LookupRun run;
    e2e::WriteBytes(run.dir.file("ITEM1.INF"), ItemFileOfOne());
    ASSERT_TRUE(run.StartPastAbout());

    run.Open("M-p", " Configure Password ");
    run.NextField("secret");
    run.NextField("Mast 2");
    // Searches for a part of the new password, so that even a partial echo fails.
    EXPECT_EQ(run.tmux.screen().find("Mast"), std::string::npos);
    run.PressEnterUntilGone(" Configure Password ");
    ASSERT_TRUE(run.Exit());
    // Read after the exit, so this is the configuration the second run starts from. Neither
    // password may stand in it as plain text.
    const std::string config = run.File("KESBO.CFG");
    EXPECT_EQ(config.find("Mast"), std::string::npos) << config;
    EXPECT_EQ(config.find("secret"), std::string::npos) << config;

    // A second session in the same directory, which still exists because run stays in scope. The
    // helpers of run drive its own, finished session, so the keys are sent directly from here on.
    e2e::TmuxSession again;
    ASSERT_TRUE(again.start("exec '" KESBO_BINARY "'", run.dir.path(), {{"KESBO_PRINTER", run.Printer()}}));
    ASSERT_TRUE(shell_e2e::CloseAbout(again));
    // The old password turns the edit into a check...
    ASSERT_TRUE(again.sendKeys("M-F4"));
    ASSERT_TRUE(again.waitForText(" Edit Item "));
    // Tab comes before each text, the first included, because the dialog does not open on the
    // number field.
    for (const char* text : {"1", "secret"}) {
        ASSERT_TRUE(again.sendKeys("Tab"));
        ASSERT_TRUE(again.sendText(text));
    }
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForText("Incorrect Password! (EDIT DISABLED)"));
    ASSERT_TRUE(again.sendKeys("Enter"));
    // The refused edit still shows the item, but with GO where the permitted edit further down has
    // OK.
    ASSERT_TRUE(again.waitForText(" GO "));
    ASSERT_TRUE(again.sendKeys("Enter"));
    // The view must be gone before the next attempt, or the later wait for the same title could
    // match this one.
    ASSERT_TRUE(again.waitForTextGone(" Item Info "));
    // ... the new one opens the edit.
    ASSERT_TRUE(again.sendKeys("M-F4"));
    ASSERT_TRUE(again.waitForText(" Edit Item "));
    for (const char* text : {"1", "Mast 2"}) {
        ASSERT_TRUE(again.sendKeys("Tab"));
        ASSERT_TRUE(again.sendText(text));
    }
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForText(" Item Info "));
    ASSERT_TRUE(again.waitForText(" OK "));
    // Checked only once the item and its OK are on the screen, as the absence of the warning would
    // mean nothing earlier.
    EXPECT_EQ(again.screen().find("EDIT DISABLED"), std::string::npos);
    ASSERT_TRUE(again.sendKeys("Enter"));
    ASSERT_TRUE(again.waitForTextGone(" Item Info "));
    ASSERT_TRUE(again.sendKeys("M-x"));
    int status = -1;
    ASSERT_TRUE(again.waitForExit(&status));
    EXPECT_EQ(status, 0);
}

}  // namespace
