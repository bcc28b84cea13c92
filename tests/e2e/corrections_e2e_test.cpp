// Void Sale and Undo Reclaim in the real program: a wrong password refused with nothing
// changed, the confirmation showing the item, the sale voided with ACCOUNTS.KES exact to the
// penny and its file kept, a reclaim undone; then LEDGR's check of the journal agrees, and
// fails, naming the line, once a line is taken out of the journal.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

const std::string kLedgr = KESBO_PROGRAM_LEDGR;

class CorrectionsRun : public shell_e2e::PreparedRun {
public:
    void Register() {
        Open("M-F1", " Item [");
        PressEnterUntilGone(" Item [");
    }
    void Sell(const std::string& number, const std::string& price) {
        Open("M-F2", " Sold Item ");
        for (const std::string& text : {number, std::string("A. Buyer"), std::string(), std::string(), price})
            NextField(text);
        PressEnterUntilGone(" Sold Item ");
        ASSERT_TRUE(WaitUntil([&] { return Exists("SOLD" + number + ".INF"); }));
    }
    // Items menu, the entry's hot letter, the number and the password.
    void Correction(const std::string& letter, const std::string& title, const std::string& number,
                    const std::string& password) {
        ASSERT_TRUE(tmux.sendKeys("M-i"));
        ASSERT_TRUE(tmux.waitForText("Undo Reclaim"));
        Open(letter, title);
        NextField(number);
        NextField(password);
        ASSERT_TRUE(tmux.sendKeys("Enter"));
    }
    int Ledgr(std::string* said) {
        return e2e::RunProgram(
            {"/bin/sh", "-c", "cd '" + dir.path() + "' && exec '" + kLedgr + "' < /dev/null"}, said);
    }
};

TEST(CorrectionsE2E, AVoidAndAnUndoUnderThePasswordKeepTheAccountsExactAndTheJournalChecks) {
    CorrectionsRun run;
    ASSERT_TRUE(run.StartPastAbout());
    for (int i = 0; i < 3; ++i) run.Register();
    run.Sell("1", "25.50");
    run.Sell("2", "12.35");
    ASSERT_TRUE(WaitUntil([&] {
        return run.File("ACCOUNTS.KES") == " 3.7850000000E+00\r\n 1.5000000000E+00\r\n";
    })) << run.File("ACCOUNTS.KES");
    run.Open("M-F3", " Reclaim Item ");
    ASSERT_TRUE(run.tmux.sendText("3"));
    run.PressEnterUntilGone(" Reclaim Item ");
    ASSERT_TRUE(WaitUntil([&] { return run.Exists("REC3.INF"); }));
    const std::string sold = run.File("SOLD1.INF");

    // The wrong password: refused, nothing changed.
    run.Correction("v", " Void Sale ", "1", "wrong");
    ASSERT_TRUE(run.tmux.waitForText("Incorrect Password!"));
    run.PressEnterUntilGone("Incorrect Password!");
    EXPECT_EQ(run.File("SOLD1.INF"), sold);
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 3.7850000000E+00\r\n 1.5000000000E+00\r\n");
    EXPECT_FALSE(run.Exists("VOID1.1"));

    // The right one: the confirmation shows the sale; No (the default) keeps it.
    run.Correction("v", " Void Sale ", "1", "secret");
    ASSERT_TRUE(
        run.tmux.waitForText("Commission: \xC2\xA3"
                             "2.55 to come off ACCOUNTS.KES"))
        << run.tmux.screen();
    const std::string shown = run.tmux.screen();
    EXPECT_NE(shown.find("Item Number: 1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Buyer: A. Buyer"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Price: \xC2\xA3"
                         "25.50"),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("secret"), std::string::npos) << shown;
    run.PressEnterUntilGone("Void this sale");
    EXPECT_EQ(run.File("SOLD1.INF"), sold);

    run.Correction("v", " Void Sale ", "1", "secret");
    ASSERT_TRUE(run.tmux.waitForText("Void this sale"));
    ASSERT_TRUE(run.tmux.sendText("y"));
    ASSERT_TRUE(run.tmux.waitForText("Item 1 is on sale again")) << run.tmux.screen();
    EXPECT_TRUE(
        run.tmux.waitForText("\xC2\xA3"
                             "2.55 taken off the commissions"));
    EXPECT_TRUE(run.tmux.waitForText("The sale is kept as VOID1.1"));
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 1.2350000000E+00\r\n 1.5000000000E+00\r\n");
    EXPECT_FALSE(run.Exists("SOLD1.INF"));
    EXPECT_EQ(run.File("VOID1.1"), sold);
    run.PressEnterUntilGone("Item 1 is on sale again");

    // A void of an item not sold is refused.
    run.Correction("v", " Void Sale ", "3", "secret");
    ASSERT_TRUE(run.tmux.waitForText("Item 3 has not been sold!"));
    run.PressEnterUntilGone("Item 3 has not been sold!");

    // The reclaim undone.
    const std::string reclaim = run.File("REC3.INF");
    run.Correction("u", " Undo Reclaim ", "3", "secret");
    ASSERT_TRUE(run.tmux.waitForText("Undo this reclaim"));
    ASSERT_TRUE(run.tmux.sendText("y"));
    ASSERT_TRUE(run.tmux.waitForText("The reclaim is kept as UNREC3.1"));
    run.PressEnterUntilGone("Item 3 is on sale again");
    EXPECT_FALSE(run.Exists("REC3.INF"));
    EXPECT_EQ(run.File("UNREC3.1"), reclaim);
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 1.2350000000E+00\r\n 1.5000000000E+00\r\n");

    // The item list shows both on sale again.
    ASSERT_TRUE(run.Exit());

    std::string said;
    EXPECT_EQ(run.Ledgr(&said), 0) << said;
    EXPECT_NE(said.find("The journal and the accounts agree."), std::string::npos) << said;
    const auto takings = CrLfLines(run.File("TAKINGS.TXT"));
    EXPECT_TRUE(std::any_of(takings.begin(), takings.end(), [](const std::string& line) {
        return line.rfind("    kept as VOID1.1, at ", 0) == 0;
    })) << run.File("TAKINGS.TXT");

    // A line taken out of the journal: the second sale's.
    auto journal = CrLfLines(run.File("JOURNAL.KES"));
    ASSERT_EQ(journal.size(), 8u) << run.File("JOURNAL.KES");
    journal.erase(journal.begin() + 4);
    std::string bytes;
    for (const auto& line : journal) bytes += line + "\r\n";
    e2e::WriteBytes(run.dir.file("JOURNAL.KES"), bytes);
    said.clear();
    EXPECT_EQ(run.Ledgr(&said), 0) << said;
    EXPECT_NE(said.find("The journal and the accounts do not agree."), std::string::npos) << said;
    EXPECT_NE(said.find("Line 6 (VOID item 1 at "), std::string::npos) << said;
    EXPECT_EQ(said.find("The journal and the accounts agree."), std::string::npos) << said;

    // A line that cannot be read is named with why.
    journal[1] = "scribbled over";
    bytes.clear();
    for (const auto& line : journal) bytes += line + "\r\n";
    e2e::WriteBytes(run.dir.file("JOURNAL.KES"), bytes);
    said.clear();
    EXPECT_EQ(run.Ledgr(&said), 0) << said;
    EXPECT_NE(said.find("Line 2 of JOURNAL.KES cannot be read: it does not begin with a state mark."),
              std::string::npos)
        << said;
}

}  // namespace
