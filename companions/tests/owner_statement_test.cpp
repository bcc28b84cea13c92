// An owner's statement at the desk against LEDGR's figures for the same owner, the Paid mark
// kept in PAID.KES across a restart and listed by LEDGR, and the unsold items handed back
// while a second till sells one of them.
#include <gtest/gtest.h>

#include <sstream>

#include "companions/ledger.h"
#include "companions/tests/companions_fixture.h"
#include "companions/wiper.h"
#include "items/item_operations.h"
#include "items/owner_statement.h"
#include "items/record_files.h"
#include "items/till_state.h"
#ifndef _WIN32
#include "platform/os/tests/other_process.h"
#endif

namespace {

using namespace companions_test;

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

class OwnerStatementTest : public CompanionsTest {
protected:
    void SetUp() override {
        CompanionsTest::SetUp();
        WriteConfig();
        WriteAccounts("0", "0");
        config_.FilePath = "C:\\DATA";
        config_.CommissionPercent = "10";
        config_.ChargePerItem = "0.5";
        config_.ChargeBreak = "10";
    }

    // 42 items over 6 owners, each typed more than one way; sold, reclaimed and on sale.
    void WriteRally() {
        struct Owner {
            const char* names[3];
            const char* callsigns[3];
        };
        const Owner owners[6] = {
            {{"Ann Lee", "ann lee", " Ann Lee "}, {"G3ABC", "g3abc", "G3ABC "}},
            {{"Bob Marsh", "BOB MARSH", "Bob Marsh"}, {"M0BOB", "M0BOB", "m0bob"}},
            {{"Cy Dee", "Cy Dee\t", "cy dee"}, {"", " ", ""}},
            {{"Di Fenn", "Di Fenn", "DI FENN"}, {"2E0DIF", "2e0dif", "2E0DIF"}},
            {{"Ed Gray", "ed gray", "Ed Gray"}, {"G8EDG", "G8EDG", "g8edg "}},
            {{"Flo Hart", "Flo Hart ", "flo hart"}, {"G4FLO", "g4flo", "G4FLO"}},
        };
        const char* prices[] = {"50", "8", "10", "10.01", "125", "20 ", "33.33"};
        for (int n = 1; n <= 42; ++n) {
            const Owner& owner = owners[n % 6];
            const std::string number = std::to_string(n);
            WriteItem(number, owner.names[(n / 6) % 3], owner.callsigns[(n / 6) % 3], "Thing " + number);
            if (n % 4 == 0) WriteSold(number, prices[n % 7]);
            if (n % 5 == 1) WriteReclaim(number);
        }
    }

    TConfig config_;
};

// Each owner's statement shows, item by item and in total, what LEDGR's report shows for them.
TEST_F(OwnerStatementTest, EachStatementIsTheLedgersFiguresForThatOwner) {
    WriteRally();
    const auto numbers = RecordNumbers("C:\\DATA");
    ASSERT_TRUE(numbers);
    ASSERT_EQ(numbers->size(), 42u);
    const auto report =
        companions::LedgerReport(companions::BuildLedger(config_, "C:\\DATA", *numbers, {}), kEventEnd);
    const std::vector<OwnerGroup> owners = RegisterOwners(config_);
    ASSERT_EQ(owners.size(), 6u);
    int soldSeen = 0;
    for (const OwnerGroup& owner : owners) {
        SCOPED_TRACE(owner.name);
        const auto lines = StatementLines(owner, config_, nullptr);
        // The owner's part of the ledger: from its title to the next blank line.
        const std::string title = "Owner: " + OwnerLabel(owner);
        auto at = std::find(report.begin(), report.end(), title);
        ASSERT_NE(at, report.end());
        std::map<std::string, std::vector<std::string>> ledgerRows;
        std::string ledgerDue;
        for (++at; at != report.end() && !at->empty(); ++at) {
            const auto words = Words(*at);
            if (at->rfind("         Total due to ", 0) == 0) ledgerDue = words.back().substr(1);
            if (!words.empty() && words.size() >= 7 && (*at)[0] == ' ' && std::isdigit(words[0][0]) &&
                words[words.size() - 5] == "sold")
                ledgerRows[words[0]] = {words[words.size() - 3], words[words.size() - 2], words.back()};
        }
        // The statement's sold items: " 12  Thing 12" then "    price P  commission C  to you D".
        std::map<std::string, std::vector<std::string>> statementRows;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            const auto next = Words(lines[i + 1]);
            if (next.size() == 7 && next[0] == "price")
                statementRows[Words(lines[i])[0]] = {next[1], next[3], next[6]};
        }
        EXPECT_EQ(statementRows, ledgerRows);
        soldSeen += static_cast<int>(statementRows.size());
        const std::string due = "Amount due:   \x9C" + ledgerDue;
        EXPECT_NE(std::find(lines.begin(), lines.end(), due), lines.end()) << due;
        // Each item in exactly one of the three lists.
        const OwnerFigures figures = FiguresOf(owner, config_);
        EXPECT_EQ(figures.sold + figures.onSale + figures.reclaimed, static_cast<int>(owner.items.size()));
        EXPECT_EQ(figures.registered, 7);
        EXPECT_DOUBLE_EQ(figures.charges, 3.5);
    }
    EXPECT_EQ(soldSeen, 10);
    // One owner worked out by hand, typed three ways: items 6 to 42, sold 12 at "20 " (the
    // receipt's 20, no commission), 24 at 10.01 (9.01 to the owner), 36 at 8: 37.01 due.
    const auto ann = ReadOwner(config_, OwnerKeyOf("G3ABC", " Ann Lee"));
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->items.size(), 7u);
    EXPECT_EQ(ann->spellings.size(), 3u);
    EXPECT_EQ(StatementMoney(ann->due), "37.01");
}

// Paid is written to PAID.KES through the journal: a till started afresh sees it, a second mark
// is refused, LEDGR lists it after its totals, and taking it back leaves the owner unpaid.
TEST_F(OwnerStatementTest, PaidSurvivesARestartAndShowsInLedgr) {
    WriteRally();
    const auto bob = ReadOwner(config_, OwnerKeyOf("M0BOB", "Bob Marsh"));
    ASSERT_TRUE(bob);
    const std::string due = StatementMoney(bob->due);
    {
        TillState till = CompanionTill("DESK");
        EXPECT_EQ(MarkPaidAtTill(till, config_, *bob, due), PaidResult::Recorded);
    }
    {
        TillState restarted = CompanionTill("DESK");
        const PaidList paid = ReadPaidList("C:\\DATA");
        const OwnerPayment* mark = FindPayment(paid, OwnerKeyOf(" m0bob", "bob marsh "));
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->paid, due);
        EXPECT_EQ(MarkPaidAtTill(restarted, config_, *bob, due), PaidResult::AlreadyPaid);
    }
    const std::string journal = ReadBytes(Data() / "JOURNAL.KES");
    EXPECT_NE(journal.find("+ 2024-06-01 17:30:00 PAID "), std::string::npos) << journal;

    companions::LedgerOptions options;
    ASSERT_EQ(companions::RunLedger(options), companions::kLedgerDone) << screen_;
    const std::string ledger = ReadBytes(root_ / "LEDGER.TXT");
    EXPECT_NE(ledger.find("\r\nPaid at the desk "), std::string::npos) << ledger;
    EXPECT_NE(ledger.find("  Bob Marsh  M0BOB"), std::string::npos) << ledger;
    EXPECT_NE(ledger.find("Paid at the desk: \x9C" + due + "; 5 owners not yet paid."), std::string::npos)
        << ledger;

    TillState till = CompanionTill("DESK");
    EXPECT_EQ(TakeBackPaidAtTill(till, config_, KeyOf(*bob)), PaidResult::Recorded);
    EXPECT_EQ(FindPayment(ReadPaidList("C:\\DATA"), KeyOf(*bob)), nullptr);
    EXPECT_EQ(TakeBackPaidAtTill(till, config_, KeyOf(*bob)), PaidResult::NotPaid);
}

// Without a PAID.KES the ledger's report ends as it always did.
TEST_F(OwnerStatementTest, NoPaidFileAddsNothingToTheLedger) {
    WriteRally();
    const auto numbers = RecordNumbers("C:\\DATA");
    const auto report =
        companions::LedgerReport(companions::BuildLedger(config_, "C:\\DATA", *numbers, {}), kEventEnd);
    for (const std::string& line : report)
        EXPECT_EQ(line.find("Paid at the desk"), std::string::npos) << line;
}

// WIPER names the owners not marked paid before it asks for the word, and moves PAID.KES into
// the archive with the record files.
TEST_F(OwnerStatementTest, WiperNamesTheUnpaidOwnersAndArchivesThePaidFile) {
    WriteRally();
    {
        TillState till = CompanionTill("DESK");
        for (const OwnerGroup& owner : RegisterOwners(config_)) {
            if (owner.callsign == "M0BOB") continue;
            EXPECT_EQ(MarkPaidAtTill(till, config_, owner, StatementMoney(owner.due)), PaidResult::Recorded);
        }
    }
    const std::string paid = ReadBytes(Data() / "PAID.KES");
    keyboard_ = "SECRET\nWIPE\n";
    ASSERT_EQ(companions::RunWiper(kEventEnd), companions::kWipeDone) << screen_;
    const auto bob = screen_.find(
        "1 owner is not marked paid at the desk:\r\n  Bob Marsh  M0BOB: \xC2\xA3"
        "0.00 due\r\n");
    EXPECT_NE(bob, std::string::npos) << screen_;
    EXPECT_LT(bob, screen_.find("Type WIPE to go ahead")) << screen_;
    EXPECT_EQ(screen_.find("Ann Lee"), std::string::npos) << screen_;
    EXPECT_NE(screen_.find("61 record files and PAID.KES moved to"), std::string::npos) << screen_;
    EXPECT_FALSE(fs::exists(Data() / "PAID.KES"));
    EXPECT_EQ(ReadBytes(Data() / kArchive / "PAID.KES"), paid);
}

#ifndef _WIN32
enum class Race { SaleFirst, HandBackFirst, SameMoment };
struct RaceCase {
    const char* name;
    Race race;
};
void PrintTo(const RaceCase& c, std::ostream* out) { *out << c.name; }

class HandBackRaceTest : public OwnerStatementTest, public ::testing::WithParamInterface<RaceCase> {};

// One owner's six unsold items are handed back while a second till, a process of its own, sells
// item 4 of them: one of the two wins, the operator is told which items went back, and the sale
// is on the accounts only when it won.
TEST_P(HandBackRaceTest, OneWinsAndNothingIsCountedTwice) {
    for (int n = 1; n <= 6; ++n) WriteItem(std::to_string(n), "Ann Lee", n % 2 ? "G3ABC" : "g3abc ", "Thing");
    const auto sell = [this](const std::function<void(const std::string&)>& report) {
        TillState other = CompanionTill("SECOND");
        report("ready");
        SaleRecord sale{"4", "A Buyer", "555", "Low Road", "50"};
        report(std::to_string(static_cast<int>(SellAtTill(other, config_, sale))));
    };
    TillState desk = CompanionTill("DESK");
    const auto owner = ReadOwner(config_, OwnerKeyOf("G3ABC", "Ann Lee"));
    ASSERT_TRUE(owner);
    std::string saleResult;
    HandBackOutcome outcome;
    if (GetParam().race == Race::SaleFirst) {
        testutil::OtherProcess second(sell);
        ASSERT_EQ(second.NextLine(), "ready");
        saleResult = second.NextLine();
        outcome = HandBackUnsold(desk, config_, *owner);
    } else if (GetParam().race == Race::HandBackFirst) {
        outcome = HandBackUnsold(desk, config_, *owner);
        testutil::OtherProcess second(sell);
        ASSERT_EQ(second.NextLine(), "ready");
        saleResult = second.NextLine();
    } else {
        testutil::OtherProcess second(sell);
        ASSERT_EQ(second.NextLine(), "ready");
        outcome = HandBackUnsold(desk, config_, *owner);
        saleResult = second.NextLine();
    }
    const bool sold = saleResult == std::to_string(static_cast<int>(SaleResult::Recorded));
    const bool handedBack =
        std::find(outcome.handedBack.begin(), outcome.handedBack.end(), "4") != outcome.handedBack.end();
    EXPECT_NE(sold, handedBack) << saleResult;
    EXPECT_EQ(outcome.handedBack.size() + outcome.notHandedBack.size(), 6u);
    EXPECT_EQ(outcome.handedBack.size(), sold ? 5u : 6u);
    const std::string message = HandBackMessage(outcome);
    const std::string accounts = ReadBytes(root_ / "ACCOUNTS.KES");
    if (sold) {
        EXPECT_EQ(StatusOf("C:\\DATA", "4"), ItemStatus::Sold);
        EXPECT_FALSE(fs::exists(Data() / "REC4.INF"));
        EXPECT_NE(message.find("Not handed back: 4 (sold meanwhile)"), std::string::npos) << message;
        EXPECT_EQ(accounts, DosText({" 5.0000000000E+00", "0"})) << accounts;
    } else {
        EXPECT_EQ(saleResult, std::to_string(static_cast<int>(SaleResult::HandedBackElsewhere)));
        EXPECT_FALSE(fs::exists(Data() / "SOLD4.INF"));
        EXPECT_EQ(message.find("Not handed back"), std::string::npos) << message;
        EXPECT_EQ(accounts, DosText({"0", "0"})) << accounts;
    }
    for (const char* number : {"1", "2", "3", "5", "6"})
        EXPECT_EQ(StatusOf("C:\\DATA", number), ItemStatus::Reclaimed);
    // The register's figures count the item once: sold, or reclaimed.
    const auto after = ReadOwner(config_, KeyOf(*owner));
    ASSERT_TRUE(after);
    const OwnerFigures figures = FiguresOf(*after, config_);
    EXPECT_EQ(figures.sold, sold ? 1 : 0);
    EXPECT_EQ(figures.reclaimed, sold ? 5 : 6);
    EXPECT_EQ(figures.onSale, 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, HandBackRaceTest,
                         ::testing::Values(RaceCase{"SaleFirst", Race::SaleFirst},
                                           RaceCase{"HandBackFirst", Race::HandBackFirst},
                                           RaceCase{"SameMoment", Race::SameMoment}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

}  // namespace
