// LEDGR and WIPER on a register whose journal shows an operation stopped half-way: they finish
// it before they read or move a file and say so; and where the accounts disagree, the ledger
// names the items whose bookings in the journal differ.
#include <gtest/gtest.h>

#include "companions/ledger.h"
#include "companions/tests/companions_fixture.h"
#include "companions/wiper.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/till_state.h"
#include "platform/os/tests/dos_lines.h"
#include "settings/config.h"

namespace companions_test {
namespace {

class CompanionsJournal : public CompanionsTest {
protected:
    void SetUp() override {
        CompanionsTest::SetUp();
        till_ = CompanionTill("KESBO");  // in the installation directory, as the main program starts
    }
    // The till of this installation, as the main program started here would be.
    TConfig Config() {
        TConfig config;
        EXPECT_TRUE(ReadConfigFile(config));
        return config;
    }
    void Register(TillState& till, std::int16_t number) {
        ItemRecord record;
        record.OwnerName = "John Smith";
        record.OwnerCallsign = "G4ABC";
        ASSERT_EQ(RegisterAtTill(till, Config(), number, record).result, RegisterResult::Registered);
    }
    void Sell(TillState& till, const std::string& number, const std::string& price) {
        ASSERT_EQ(SellAtTill(till, Config(), SaleRecord{number, "A Buyer", "", "", price}),
                  SaleResult::Recorded);
    }
    // A sale of item 1 at 20 stopped after its line was written: its file still staged.
    void StopASale(const std::string& till) {
        JournalEntry entry;
        entry.date = "2024-06-01";
        entry.time = "17:00:00";
        entry.operation = JournalOperation::ItemSold;
        entry.till = till;
        entry.item = "1";
        entry.file = "SOLD1.INF";
        entry.stage = "TILL0BAD.TMP";
        const auto accounts = ReadAccountsTexts();
        ASSERT_TRUE(accounts);
        entry.before = AccountsLines{accounts->commissions, accounts->charges};
        entry.after = AccountsLines{" 2.0000000000E+00", accounts->charges};
        WriteBytes(Data() / "JOURNAL.KES", ReadBytes(Data() / "JOURNAL.KES") + JournalLine(entry) + "\r\n");
        WriteBytes(Data() / "TILL0BAD.TMP",
                   DosText({"Bring and Buy at Hamfest", "ITEM NUMBER1", "A Buyer", "", "", "20"}));
    }
    std::vector<std::string> Report() { return testutil::DosLines(ReadBytes(root_ / "LEDGER.TXT")); }
    bool Has(const std::vector<std::string>& lines, const std::string& wanted) {
        return std::find(lines.begin(), lines.end(), wanted) != lines.end();
    }

    TillState till_;
};

TEST_F(CompanionsJournal, LedgrFinishesAStoppedSaleFirstAndTheAccountsAgree) {
    WriteConfig();
    WriteAccounts("0", "0");
    Register(till_, 1);
    StopASale(till_.Name());
    ASSERT_EQ(companions::RunLedger(companions::LedgerOptions{}), companions::kLedgerDone) << screen_;
    EXPECT_NE(screen_.find("Item 1 was sold when the program stopped: the sale and its commission are kept"),
              std::string::npos)
        << screen_;
    EXPECT_EQ(ReadBytes(root_ / "ACCOUNTS.KES"), " 2.0000000000E+00\r\n 5.0000000000E-01\r\n");
    EXPECT_TRUE(Has(Report(), "The accounts agree with the ledger."));
    EXPECT_FALSE(fs::exists(Data() / "TILL0BAD.TMP"));
}

TEST_F(CompanionsJournal, TheDisagreementNamesTheItemsTheJournalBookedOtherwise) {
    WriteConfig();
    WriteAccounts("0", "0");
    for (std::int16_t n = 1; n <= 3; ++n) Register(till_, n);
    Sell(till_, "1", "20");
    Sell(till_, "1", "30");  // sold again at the same till: its commission is booked twice
    Sell(till_, "3", "20");
    ASSERT_EQ(companions::RunLedger(companions::LedgerOptions{}), companions::kLedgerDone) << screen_;
    const auto lines = Report();
    EXPECT_TRUE(Has(lines, "The accounts disagree with the ledger; the Difference is Accounts less Ledger."));
    EXPECT_TRUE(Has(lines, "The item that differs in JOURNAL.KES: item 1.")) << screen_;
}

TEST_F(CompanionsJournal, WithoutAJournalTheDisagreementSaysSo) {
    WriteEvent();
    ASSERT_EQ(companions::RunLedger(companions::LedgerOptions{}), companions::kLedgerDone) << screen_;
    EXPECT_TRUE(
        Has(Report(), "There is no JOURNAL.KES in the item file directory to say which items differ."));
    EXPECT_FALSE(fs::exists(Data() / "JOURNAL.KES"));
}

TEST_F(CompanionsJournal, WiperFinishesAStoppedSaleOfAnotherTillBeforeTheWipe) {
    WriteConfig();
    WriteAccounts("0", "0");
    Register(till_, 1);
    StopASale("other-pc:/till2#1");
    keyboard_ = "SECRET\nWIPE\n";
    EXPECT_EQ(companions::RunWiper(kEventEnd), companions::kWipeDone) << screen_;
    EXPECT_NE(
        screen_.find("Item 1 was sold at another till when it stopped: the sale and its commission are kept"),
        std::string::npos)
        << screen_;
    // The sale is in the archive with the item; this installation's accounts were not its to book.
    EXPECT_TRUE(fs::exists(Data() / kArchive / "SOLD1.INF"));
    EXPECT_TRUE(fs::exists(Data() / kArchive / "ITEM1.INF"));
    EXPECT_EQ(ReadBytes(Data() / kArchive / "ACCOUNTS.KES"), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
}

}  // namespace
}  // namespace companions_test
