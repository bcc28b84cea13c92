// LEDGR's takings report from JOURNAL.KES: per hour and per till, the voids and the undone
// reclaims, and the journal replayed against ACCOUNTS.KES, which agrees after a session of
// sales, a void and an undo and names what differs when a line is removed or cannot be read.
#include <gtest/gtest.h>

#include <algorithm>

#include "companions/ledger.h"
#include "companions/takings_report.h"
#include "companions/tests/companions_fixture.h"
#include "items/corrections.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/till_state.h"
#include "platform/os/tests/dos_lines.h"
#include "settings/config.h"

namespace companions_test {
namespace {

// Plays a small till session against a real journal and accounts file, runs LEDGR on the result,
// and checks both the takings figures and the verdict on whether journal and accounts agree. The
// fixture starts the accounts at zero and holds one till; ASession drives it through
// registrations, sales, a void and an undone reclaim. Tests then run LEDGR at once, or first alter
// the journal or accounts on disk, and look for sentences on the screen and whole lines in
// TAKINGS.TXT. The last two tests skip the files and call CheckJournal directly.
class Takings : public CompanionsTest {
protected:
    void SetUp() override {
        CompanionsTest::SetUp();
        till_ = CompanionTill("KESBO");
        WriteConfig();
        // The replay takes 0 and 0 as the start of an event, so the first booking of the session
        // must find these figures.
        WriteAccounts("0", "0");
    }
    // Read again from disk on every call. The check is an EXPECT because an ASSERT cannot be used
    // in a function that returns a value.
    TConfig Config() {
        TConfig config;
        EXPECT_TRUE(ReadConfigFile(config));
        return config;
    }
    // The clock stands still until the next call, so steps between two calls carry the same time,
    // and the hour given here decides the report row they fall in.
    void At(int hour, int minute) { os::SetClockForTesting(os::LocalTime{2024, 6, 1, hour, minute, 0}); }
    // Each registration books a charge of 0.50, the second of the two figures in ACCOUNTS.KES. A
    // failed ASSERT here, as in Sell and Void, leaves only the helper; the test itself goes on.
    void Register(TillState& till, std::int16_t number) {
        ItemRecord record;
        record.OwnerName = "John Smith";
        record.Description = "2m handheld";
        ASSERT_EQ(RegisterAtTill(till, Config(), number, record).result, RegisterResult::Registered);
    }
    void Sell(TillState& till, const std::string& number, const std::string& price) {
        ASSERT_EQ(SellAtTill(till, Config(), SaleRecord{number, "A Buyer", "", "", price}),
                  SaleResult::Recorded);
    }
    // The find step fills the record that the void step needs, so the two must run in this order.
    void Void(TillState& till, const std::string& number) {
        SaleToVoid found;
        ASSERT_EQ(FindSaleToVoid(till, Config(), number, found), CorrectionResult::Done);
        ASSERT_EQ(VoidSaleAtTill(till, Config(), found), CorrectionResult::Done);
    }
    // Three items; at 10:15 item 1 sold for 25.50 and item 2 for 12; at 11:05 item 1 voided,
    // item 3 reclaimed and the reclaim undone.
    void ASession() {
        // The order fixes the journal's line numbers, which later tests rely on: 1 to 3 register,
        // 4 and 5 sell, 6 voids, 7 reclaims, 8 undoes. At 10 percent the commission goes 2.55,
        // 3.75, then back to 1.20; the charges stay at 1.50.
        At(10, 0);
        for (std::int16_t n = 1; n <= 3; ++n) Register(till_, n);
        At(10, 15);
        Sell(till_, "1", "25.50");
        Sell(till_, "2", "12");
        At(11, 5);
        Void(till_, "1");
        ASSERT_EQ(ReclaimAtTill(till_, Config(), "3"), ReclaimResult::Reclaimed);
        ReclaimToUndo found;
        ASSERT_EQ(FindReclaimToUndo(Config(), "3", found), CorrectionResult::Done);
        ASSERT_EQ(UndoReclaimAtTill(till_, Config(), found), CorrectionResult::Done);
        // Moves the clock on from 11:05, so that LEDGR runs at the event's end.
        os::SetClockForTesting(kEventEnd);
    }
    std::vector<std::string> JournalLines() { return testutil::DosLines(ReadBytes(Data() / "JOURNAL.KES")); }
    void WriteJournal(const std::vector<std::string>& lines) {
        WriteBytes(Data() / "JOURNAL.KES", DosText(lines));
    }
    std::vector<std::string> Report() { return testutil::DosLines(ReadBytes(root_ / "TAKINGS.TXT")); }
    // Compares whole lines, so the column spacing in the expected rows matters too.
    static bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    }
    int Run() { return companions::RunLedger(companions::LedgerOptions{}); }

    TillState till_;
};

TEST_F(Takings, AfterSalesAVoidAndAnUndoTheJournalAgreesAndTheTakingsAreByHourAndTill) {
    ASession();
    ASSERT_EQ(Run(), companions::kLedgerDone) << screen_;
    EXPECT_NE(screen_.find("The journal and the accounts agree.\r\n"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("The takings by hour and by till, and the voids, are in TAKINGS.TXT."),
              std::string::npos);
    const auto report = Report();
    const std::string columns = "                  Sales    Takings  Voids   Refunded        Net  Commission";
    // The heading takes the place of the first four blanks, which keeps the columns where they
    // are.
    EXPECT_TRUE(Has(report, "Hour" + columns.substr(4))) << testing::PrintToString(report);
    EXPECT_TRUE(Has(report, "2024-06-01 10:00      2      37.50      0       0.00      37.50        3.75"))
        << testing::PrintToString(report);
    // A void counts in the hour it is made, not the hour of the sale, so this row goes negative:
    // 0.00 - 25.50 = -25.50.
    EXPECT_TRUE(Has(report, "2024-06-01 11:00      0       0.00      1      25.50     -25.50       -2.55"));
    // The net commission, 3.75 - 2.55 = 1.20, is also what ACCOUNTS.KES holds after the session.
    EXPECT_TRUE(Has(report, "Total                 2      37.50      1      25.50      12.00        1.20"));
    EXPECT_TRUE(Has(report, till_.Name()));
    // The till's own row has no label, as its name stands on a separate line; with one till
    // trading it equals the total.
    EXPECT_TRUE(Has(report, "                      2      37.50      1      25.50      12.00        1.20"));
    // The pound sign is one byte of the DOS code page. The literal is split after it because the
    // digits that follow would otherwise be read as part of the hex escape.
    EXPECT_TRUE(Has(report,
                    "2024-06-01 11:05:00  item 1  price \x9C"
                    "25.50  commission \x9C"
                    "2.55 taken off"));
    EXPECT_TRUE(Has(report, "    kept as VOID1.1, at " + till_.Name()));
    EXPECT_TRUE(Has(report, "2024-06-01 11:05:00  item 3  kept as UNREC3.1, at " + till_.Name()));
    EXPECT_EQ(report.back(), "The journal and the accounts agree.");
    // The ledger itself is what it always was: the item voided is on sale again, and agrees.
    EXPECT_TRUE(
        Has(testutil::DosLines(ReadBytes(root_ / "LEDGER.TXT")), "The accounts agree with the ledger."));
}

// Each line taken out of the journal breaks the replay where it stood, and the check says where.
struct Removal {
    const char* name;
    int line;            // 1-based, of the session's journal
    const char* wanted;  // a piece of the sentence that names it
};

class LineRemoved : public Takings, public testing::WithParamInterface<Removal> {};

TEST_P(LineRemoved, TheCheckFailsNamingWhereTheAccountsDiffer) {
    ASession();
    auto lines = JournalLines();
    lines.erase(lines.begin() + (GetParam().line - 1));
    WriteJournal(lines);
    // A failed check does not change LEDGR's result: it still finishes as done, and only the text
    // tells.
    ASSERT_EQ(Run(), companions::kLedgerDone) << screen_;
    EXPECT_NE(screen_.find("The journal and the accounts do not agree.\r\n"), std::string::npos) << screen_;
    // The sentence of agreement is not contained in the one of disagreement, so this search really
    // rules it out.
    EXPECT_EQ(screen_.find("The journal and the accounts agree."), std::string::npos) << screen_;
    EXPECT_NE(screen_.find(GetParam().wanted), std::string::npos) << screen_;
    EXPECT_EQ(Report().back(), "The journal and the accounts do not agree.");
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineRemoved,
    testing::Values(Removal{"TheFirst", 1, "not at 0 and 0 as an event begins"},
                    Removal{"ASale", 5, "Line 5 (VOID item 1 at 2024-06-01 11:05:00) found ACCOUNTS.KES at"},
                    Removal{"TheVoid", 6,
                            "ACCOUNTS.KES holds \" 1.2000000000E+00\",\" 1.5000000000E+00\", but the "
                            "journal's last booking, line 5 (SOLD item 2 at 2024-06-01 10:15:00), "
                            "left it at \" 3.7500000000E+00\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Takings, ALineThatCannotBeReadIsNamedWithWhyAndTheCheckFails) {
    ASession();
    auto lines = JournalLines();
    lines[6] = "garbled by hand";  // the reclaim, which booked nothing
    WriteJournal(lines);
    ASSERT_EQ(Run(), companions::kLedgerDone) << screen_;
    EXPECT_NE(screen_.find("Line 7 of JOURNAL.KES cannot be read: it does not begin with a state mark.\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("The journal and the accounts do not agree."), std::string::npos);
    EXPECT_TRUE(Has(Report(), "Line 7 of JOURNAL.KES cannot be read: it does not begin with a state mark."));
}

TEST_F(Takings, AnotherInstallationsBookingsAreCountedButLeftToItsOwnCheck) {
    ASession();
    TillState other("laptop:/till2#1");
    other.HoldNoPresence();  // a till of this process already shows the register is in use
    Register(other, 4);  // its charge goes to this directory's ACCOUNTS.KES in the test, so set it back
    // The fourth registration raised the charges to 2.00; 1.20 and 1.50 are the figures the first
    // till's own bookings lead to.
    WriteBytes(root_ / "ACCOUNTS.KES", DosText({" 1.2000000000E+00", " 1.5000000000E+00"}));
    ASSERT_EQ(Run(), companions::kLedgerDone) << screen_;
    EXPECT_NE(screen_.find(
                  "1 booking is of tills with an ACCOUNTS.KES of their own: run LEDGR there to check them."),
              std::string::npos)
        << screen_;
    EXPECT_NE(screen_.find("The journal and the accounts agree."), std::string::npos) << screen_;
}

// A missing journal is no failure: LEDGR still finishes as done, but writes no TAKINGS.TXT.
TEST_F(Takings, WithoutAJournalThereIsNoTakingsReportAndItIsSaid) {
    WriteEvent();
    ASSERT_EQ(Run(), companions::kLedgerDone) << screen_;
    EXPECT_NE(
        screen_.find("There is no JOURNAL.KES in C:\\DATA: no takings report, and no check of the accounts."),
        std::string::npos)
        << screen_;
    EXPECT_FALSE(fs::exists(root_ / "TAKINGS.TXT"));
}

TEST(CheckJournal, WithoutAnAccountsFileItCannotAgree) {
    // Even an empty journal, with nothing to replay, does not count as agreeing when there are no
    // accounts to hold it against.
    const auto check = companions::CheckJournal(::JournalLines{}, "pc:/stall", std::nullopt, "ACCOUNTS.KES");
    EXPECT_FALSE(check.agrees);
    EXPECT_EQ(check.lines, (std::vector<std::string>{"There is no ACCOUNTS.KES to compare the journal with.",
                                                     "The journal and the accounts do not agree."}));
}

TEST(CheckJournal, APieceOfALineAtTheEndIsNamedButLeavesTheCheckWhole) {
    auto journal = ParseJournal("- 2024-06");
    // With no booking to replay, accounts of 0 and 0 match the start of an event.
    const auto check =
        companions::CheckJournal(journal, "pc:/stall", AccountsTexts{"0", "0"}, "ACCOUNTS.KES");
    EXPECT_TRUE(check.agrees);
    ASSERT_EQ(check.lines.size(), 2u);
    EXPECT_NE(check.lines[0].find("ends in a piece of a line"), std::string::npos);
}

}  // namespace
}  // namespace companions_test
