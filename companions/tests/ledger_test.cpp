// The ledger on fixture installations: per-owner balances and totals, the comparison with the
// accounts file, the spreadsheet copy, damaged files, and the ends that write nothing.
#include <gtest/gtest.h>

#include <sstream>

#include "accounts/accounts_file.h"
#include "companions/ledger.h"
#include "companions/tests/companions_fixture.h"
#include "platform/os/tests/dos_lines.h"

namespace companions_test {
namespace {

using companions::BuildLedger;
using companions::Ledger;
using companions::LedgerOptions;
using companions::RunLedger;

using testutil::DosLines;

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The figures that follow `label` on the first line that begins with it.
std::vector<std::string> FiguresAfter(const std::vector<std::string>& lines, const std::string& label) {
    for (const auto& line : lines) {
        if (line.compare(0, label.size(), label) == 0) return Words(line.substr(label.size()));
    }
    ADD_FAILURE() << "no line begins with " << label;
    return {};
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// One row of a CSV text: fields split at commas outside quotes, doubled quotes undone.
std::vector<std::string> CsvFields(const std::string& row) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted && c == '"' && i + 1 < row.size() && row[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

const std::string kPound = "\x9C";
const std::string kLongName(128, 'L');

class LedgerTest : public CompanionsTest {
 protected:
    // A day at the stall with 10 % above 10 pounds and 0.50 per item: sold, reclaimed and
    // unsold items, an item sold twice, a short and an over-long item file, an item file with a
    // damaged line 10, a sale and a reclaim without an item file. The accounts file is kept by
    // the main program's own accounts code, as the day went.
    void WriteEvent() {
        WriteConfig();
        WriteAccounts("0", "0");
        WriteItem("1", "John Smith", "G4ABC", "Yaesu FT-101ZD", "60");
        WriteSold("1", "50");
        WriteItem("2", "John Smith", "G4ABC", "Power supply 13.8V", "12");
        WriteSold("2", "10");
        WriteItem("3", "John Smith", "G4ABC", "Desk mic, \"D104\" style, " + kPound + "5 spares", "25");
        WriteItem("4", "Mary Jones", "G0XYZ", "Antenna");
        WriteReclaim("4");
        WriteItem("5", "Mary Jones", "G0XYZ", "Morse key");
        WriteSold("5", "30", "First Buyer");
        WriteSold("5", "35", "Second Buyer");  // sold again: the second sale replaces the first
        WriteBytes(Data() / "ITEM6.INF",
                   DosText({"Bring and Buy at Hamfest", "ITEM NUMBER6 Time:", "Peter Short", "Flat 2", "0777"}));
        WriteSold("6", "12.50");
        WriteItem("7", kLongName + "-tail one", "G4LONGCALL", std::string(300, 'd'));
        WriteSold("7", "20");
        WriteItem("8", kLongName + "-tail two", "G4LONGCX", "Rotator");
        WriteBytes(Data() / "ITEM9.INF", DosText({"Bring and Buy at Hamfest", "ITEM NUMBER9 Time:", "Dan Damage",
                                                  "Mill Lane", "0161", "G3DMG", "Valve tester", "14", "11", "cash"}));
        WriteSold("9", "11");
        WriteSold("10", "15");
        WriteReclaim("11");
        WriteItem("012", "Not Counted", "", "not a number the program writes");
        WriteBytes(Data() / "FEEDBACK.FRM", DosText({"Questionnaire"}));

        for (int i = 0; i < 9; ++i) ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
        for (double price : {50.0, 10.0, 30.0, 35.0, 12.5, 20.0, 11.0, 15.0})
            ASSERT_EQ(AddSaleCommission(price, 10, 10), AccountsResult::Ok);
    }

    std::vector<std::string> Report() { return DosLines(ReadBytes(root_ / "LEDGER.TXT")); }
};

TEST_F(LedgerTest, EveryOwnerHasTheirItemsBalancesAndItemsToHandBack) {
    WriteEvent();
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    const auto lines = Report();

    EXPECT_TRUE(HasLine(lines, "Owner: John Smith  G4ABC"));
    EXPECT_TRUE(HasLine(lines, "         Total due to John Smith  G4ABC: " + kPound + "55.00"));
    EXPECT_TRUE(HasLine(lines, "         To hand back: 3"));
    EXPECT_EQ(FiguresAfter(lines, "      1  Yaesu FT-101ZD"),
              (std::vector<std::string>{"sold", "60", "50.00", "5.00", "45.00"}));
    // At the charge break itself no commission is taken.
    EXPECT_EQ(FiguresAfter(lines, "      2  Power supply 13.8V"),
              (std::vector<std::string>{"sold", "12", "10.00", "0.00", "10.00"}));
    // The description is cut to its column.
    EXPECT_EQ(FiguresAfter(lines, "      3  Desk mic, \"D104\" style, "),
              (std::vector<std::string>{"on", "sale", "25"}));

    // The second sale of item 5 is the one its sold file holds.
    EXPECT_TRUE(HasLine(lines, "         Total due to Mary Jones  G0XYZ: " + kPound + "31.50"));
    EXPECT_EQ(FiguresAfter(lines, "      4  Antenna"), (std::vector<std::string>{"reclaimed", "20"}));
    EXPECT_TRUE(HasLine(lines, "         Nothing to hand back."));

    // A short item file: the missing lines are empty, the owner has no callsign.
    EXPECT_TRUE(HasLine(lines, "Owner: Peter Short"));
    EXPECT_TRUE(HasLine(lines, "         Total due to Peter Short: " + kPound + "11.25"));

    // Over-long lines are cut to their fields, so both items are one owner's.
    EXPECT_TRUE(HasLine(lines, "Owner: " + kLongName + "  G4LONGC"));
    EXPECT_TRUE(HasLine(lines, "      7  " + std::string(24, 'd') + " sold          20    20.00       2.00    18.00"));
    EXPECT_TRUE(HasLine(lines, "         To hand back: 8"));

    // A damaged line 10 is reported, and the item still counts.
    EXPECT_TRUE(HasLine(lines, "         ! ITEM9.INF is damaged: its line 10 (the kind of payment) is not a number"));
    EXPECT_TRUE(HasLine(lines, "         Total due to Dan Damage  G3DMG: " + kPound + "9.90"));

    // Files without an item file: the owner is not known.
    EXPECT_TRUE(HasLine(lines, "Owner not known (no readable item file)"));
    EXPECT_TRUE(HasLine(lines, "         ! there is no ITEM10.INF: the owner is not known"));
    EXPECT_TRUE(HasLine(lines, "         Total due to the owner not known: " + kPound + "13.50"));

    // Owners in name order, letter case ignored; those not known last.
    std::vector<std::string> owners;
    for (const auto& line : lines) {
        if (line.rfind("Owner", 0) == 0) owners.push_back(line.substr(0, 12));
    }
    EXPECT_EQ(owners, (std::vector<std::string>{"Owner: Dan D", "Owner: John ", "Owner: LLLLL", "Owner: Mary ",
                                                "Owner: Peter", "Owner not kn"}));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Owner: John Smith  G4ABC"), 1);
    for (const auto& line : lines) EXPECT_EQ(line.find("Not Counted"), std::string::npos) << line;
}

TEST_F(LedgerTest, TotalsStandBesideTheAccountsWithTheDifference) {
    WriteEvent();
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    const auto lines = Report();

    EXPECT_EQ(FiguresAfter(lines, "Prices paid (7 sold)"), std::vector<std::string>{"153.50"});
    EXPECT_EQ(FiguresAfter(lines, "Balances due to owners"), std::vector<std::string>{"139.15"});
    // The twice-sold item booked its commission twice; the ledger knows of one sale only.
    EXPECT_EQ(FiguresAfter(lines, "Commissions  "), (std::vector<std::string>{"14.35", "17.35", "3.00"}));
    EXPECT_EQ(FiguresAfter(lines, "Charges (9 items x " + kPound + "0.50)"),
              (std::vector<std::string>{"4.50", "4.50"}));
    EXPECT_EQ(FiguresAfter(lines, "Commissions and charges"), (std::vector<std::string>{"18.85", "21.85", "3.00"}));
    EXPECT_TRUE(HasLine(lines, "Items: 9 registered, 7 sold, 2 reclaimed, 2 still on sale."));
    EXPECT_TRUE(HasLine(lines, "The accounts disagree with the ledger; the Difference is Accounts less Ledger."));
}

TEST_F(LedgerTest, AccountsThatMatchShowNoDifference) {
    WriteConfig();
    WriteAccounts("0", "0");
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    WriteItem("2", "John Smith", "G4ABC", "Key");
    WriteSold("1", "10.01");
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
    ASSERT_EQ(AddSaleCommission(10.01, 10, 10), AccountsResult::Ok);
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    const auto lines = Report();
    EXPECT_EQ(FiguresAfter(lines, "Commissions  "), (std::vector<std::string>{"1.00", "1.00"}));
    EXPECT_EQ(FiguresAfter(lines, "Charges (2 items x " + kPound + "0.50)"),
              (std::vector<std::string>{"1.00", "1.00"}));
    EXPECT_TRUE(HasLine(lines, "The accounts agree with the ledger."));
}

TEST_F(LedgerTest, AReportWithoutAnAccountsFileSaysSoAndStillEnds) {
    WriteConfig();
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    const auto lines = Report();
    EXPECT_EQ(FiguresAfter(lines, "Commissions  "), std::vector<std::string>{"0.00"});
    EXPECT_TRUE(HasLine(lines, "The accounts file cannot be opened: there is nothing to compare the totals with."));
}

TEST_F(LedgerTest, TheScreenShowsTheReportAndWhereItWent) {
    WriteEvent();
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone);
    EXPECT_NE(screen_.find("Owner: John Smith  G4ABC\r\n"), std::string::npos);
    EXPECT_NE(screen_.find("Total due to Mary Jones  G0XYZ: \xC2\xA3" "31.50"), std::string::npos)
        << "the pound sign shows as the terminal's character";
    EXPECT_NE(screen_.find("The ledger is in LEDGER.TXT.\r\n"), std::string::npos);
}

TEST_F(LedgerTest, TheSpreadsheetCopyHasOneRowPerItemInUtf8) {
    WriteEvent();
    LedgerOptions options;
    options.csv = "ledger.csv";
    ASSERT_EQ(RunLedger(options), companions::kLedgerDone) << screen_;
    const auto rows = DosLines(ReadBytes(root_ / "ledger.csv"));
    ASSERT_EQ(rows.size(), 12u) << "a heading and 11 item numbers";
    EXPECT_EQ(CsvFields(rows[0]), (std::vector<std::string>{"Owner", "Callsign", "Item", "Description", "Status",
                                                             "Asking price", "Price paid", "Commission",
                                                             "Balance due", "Note"}));
    std::map<std::string, std::vector<std::string>> byItem;
    std::map<std::string, std::string> rowOf;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto fields = CsvFields(rows[i]);
        ASSERT_EQ(fields.size(), 10u) << rows[i];
        rowOf[fields[2]] = rows[i];
        byItem[fields[2]] = fields;
    }
    EXPECT_EQ(byItem["1"], (std::vector<std::string>{"John Smith", "G4ABC", "1", "Yaesu FT-101ZD", "sold", "60",
                                                     "50.00", "5.00", "45.00", ""}));
    EXPECT_EQ(byItem["3"], (std::vector<std::string>{"John Smith", "G4ABC", "3",
                                                     "Desk mic, \"D104\" style, \xC2\xA3" "5 spares", "on sale", "25",
                                                     "", "", "", ""}));
    EXPECT_EQ(byItem["4"][4], "reclaimed");
    EXPECT_EQ(byItem["7"][3], std::string(255, 'd')) << "the whole description, as read";
    EXPECT_EQ(byItem["9"][9], "ITEM9.INF is damaged: its line 10 (the kind of payment) is not a number");
    EXPECT_EQ(byItem["10"], (std::vector<std::string>{"", "", "10", "", "sold", "", "15.00", "1.50", "13.50",
                                                      "there is no ITEM10.INF: the owner is not known"}));
    EXPECT_EQ(rowOf["3"], "John Smith,G4ABC,3,\"Desk mic, \"\"D104\"\" style, \xC2\xA3" "5 spares\",on sale,25,,,,");
}

TEST_F(LedgerTest, ItChangesNoFileOfTheRegister) {
    WriteEvent();
    const auto before = Snapshot(root_);
    LedgerOptions options;
    options.csv = "ledger.csv";
    ASSERT_EQ(RunLedger(options), companions::kLedgerDone);
    auto after = Snapshot(root_);
    EXPECT_EQ(after.erase("LEDGER.TXT"), 1u);
    EXPECT_EQ(after.erase("ledger.csv"), 1u);
    EXPECT_EQ(after, before);
}

TEST_F(LedgerTest, AMissingOrEmptyItemFileDirectoryEndsWithCodeOne) {
    WriteConfig();
    fs::remove_all(Data());
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("The item file directory C:\\DATA does not exist.\r\n"), std::string::npos) << screen_;

    // Only files and folders that are no record files of this event.
    screen_.clear();
    fs::create_directories(Data() / "SAMPLES");
    WriteBytes(Data() / "SAMPLES" / "ITEM1.INF", DosText({"sample"}));
    WriteBytes(Data() / "FEEDBACK.FRM", DosText({"Questionnaire"}));
    WriteBytes(Data() / "ITEM012.INF", DosText({"not a plain number"}));
    fs::create_directories(Data() / "ITEM5.INF");
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("There are no item, sale or reclaim files in C:\\DATA: there is nothing to settle.\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_FALSE(fs::exists(root_ / "LEDGER.TXT"));
}

TEST_F(LedgerTest, NoConfigurationEndsWithCodeOne) {
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("Cannot open KESBO.CFG: run LEDGR in the installation directory.\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(root_ / "LEDGER.TXT"));
}

TEST_F(LedgerTest, AReportFileThatCannotBeCreatedEndsWithCodeOne) {
    WriteConfig();
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    fs::create_directories(root_ / "LEDGER.TXT");
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("Cannot create LEDGER.TXT: the ledger is on the screen only.\r\n"), std::string::npos);
    EXPECT_NE(screen_.find("Owner: John Smith  G4ABC"), std::string::npos);
}

TEST_F(LedgerTest, AnArchivedEventIsReadFromItsArchive) {
    WriteConfig();
    WriteAccounts("0", "0");  // the next event's accounts, not compared with
    WriteItem("1", "Live Owner", "", "Today's item");
    const fs::path archive = Data() / "ARCHIVE-20240601-173000";
    fs::create_directories(archive);
    WriteBytes(archive / "ITEM1.INF", ReadBytes(Data() / "ITEM1.INF"));
    WriteBytes(archive / "ITEM2.INF", DosText({"h", "h", "Old Owner", "", "", "G8OLD", "Old rig", "30", "20", "0"}));
    WriteBytes(archive / "SOLD2.INF", DosText({"h", "h", "b", "t", "a", "30"}));
    WriteBytes(archive / "ACCOUNTS.KES", DosText({" 3.0000000000E+00", " 1.0000000000E+00"}));
    LedgerOptions options;
    options.archive = "C:\\DATA\\ARCHIVE-20240601-173000";
    options.out = "OLD.TXT";
    ASSERT_EQ(RunLedger(options), companions::kLedgerDone) << screen_;
    const auto lines = DosLines(ReadBytes(root_ / "OLD.TXT"));
    EXPECT_TRUE(HasLine(lines, "         Total due to Old Owner  G8OLD: " + kPound + "27.00"));
    EXPECT_EQ(FiguresAfter(lines, "Commissions  "), (std::vector<std::string>{"3.00", "3.00"}));
    EXPECT_TRUE(HasLine(lines, "The accounts agree with the ledger."));
    EXPECT_TRUE(HasLine(lines, "Item files: C:\\DATA\\ARCHIVE-20240601-173000"));
    EXPECT_TRUE(HasLine(lines, "Accounts:   C:\\DATA\\ARCHIVE-20240601-173000\\ACCOUNTS.KES"));
}

// ---- One sale by the rule of the sale -------------------------------------------------------

struct SaleCase {
    const char* name;
    const char* percent;
    const char* chargeBreak;
    const char* price;
    double commission;  // as the sale booked it
    double balance;     // as the owner's receipt shows it
    bool noted;         // the price is no number
};

// Shown in the test list by its name.
void PrintTo(const SaleCase& c, std::ostream* out) { *out << c.name; }

class LedgerSaleTest : public CompanionsTest, public ::testing::WithParamInterface<SaleCase> {};

TEST_P(LedgerSaleTest, CommissionAboveTheBreakAndTheReceiptsBalance) {
    const SaleCase& c = GetParam();
    TConfig config;
    config.CommissionPercent = c.percent;
    config.ChargeBreak = c.chargeBreak;
    WriteItem("4", "Owner", "G1AAA", "Thing");
    WriteSold("4", c.price);
    const auto item = companions::ReadLedgerItem(config, "C:\\DATA", "4");
    EXPECT_EQ(item.status, ItemStatus::Sold);
    EXPECT_DOUBLE_EQ(item.commission, c.commission);
    EXPECT_DOUBLE_EQ(item.balance, c.balance);
    EXPECT_EQ(!item.notes.empty(), c.noted);
    EXPECT_EQ(item.buyingPrice, c.price);
}

INSTANTIATE_TEST_SUITE_P(Prices, LedgerSaleTest,
                         ::testing::Values(SaleCase{"TwentyAboveTheBreak", "10", "10", "20", 2, 18, false},
                                           SaleCase{"AtTheBreak", "10", "10", "10", 0, 10, false},
                                           SaleCase{"APennyAboveTheBreak", "10", "10", "10.01", 10.01 * 10 / 100, 9.01, false},
                                           SaleCase{"SevenAndAHalfPercent", "7.5", "10", "10.01", 10.01 * 7.5 / 100, 9.26, false},
                                           SaleCase{"AWideAmount", "10", "10", "99999", 9999.9, 89999.1, false},
                                           SaleCase{"BelowTheBreak", "10", "10", "8", 0, 8, false},
                                           SaleCase{"LeadingBlanks", "10", "10", " 12.5", 1.25, 11.25, false},
                                           SaleCase{"AWord", "10", "10", "twenty", 0, 0, true},
                                           SaleCase{"ATrailingBlank", "10", "10", "20 ", 0, 0, true},
                                           SaleCase{"NoPrice", "10", "10", "", 0, 0, true},
                                           SaleCase{"ABreakThatIsNoNumber", "10", "x", "5", 0.5, 4.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LedgerTest, ItemNumbersArePlainDecimalsInNumberOrder) {
    for (const char* name : {"ITEM10.INF", "ITEM2.INF", "item3.inf", "SOLD7.INF", "REC0.INF", "ITEM012.INF",
                             "REC 4.INF", "ITEM123456.INF", "ITEMS.INF", "FEEDBACK.FRM"})
        WriteBytes(Data() / name, "x\r\n");
    fs::create_directories(Data() / "ITEM5.INF");
    const auto numbers = companions::LedgerNumbers("C:\\DATA");
    ASSERT_TRUE(numbers);
    EXPECT_EQ(*numbers, (std::vector<std::string>{"0", "2", "3", "7", "10"}));
    EXPECT_FALSE(companions::LedgerNumbers("C:\\NOWHERE"));
}

TEST_F(LedgerTest, OwnersAreGroupedByNameAndCallsignExactlyAsTyped) {
    WriteConfig();
    WriteItem("1", "John Smith", "G4ABC", "a");
    WriteItem("2", "john smith", "G4ABC", "b");
    WriteItem("3", "John Smith", "G4ABD", "c");
    WriteItem("4", "John Smith", "G4ABC", "d");
    TConfig config;
    ASSERT_TRUE(ReadConfigFile(config));
    const Ledger ledger = BuildLedger(config, "C:\\DATA", {"1", "2", "3", "4"}, std::nullopt);
    ASSERT_EQ(ledger.owners.size(), 3u);
    std::vector<std::pair<std::string, std::size_t>> groups;
    for (const auto& owner : ledger.owners) groups.emplace_back(owner.name + "/" + owner.callsign, owner.items.size());
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::size_t>>{
                          {"John Smith/G4ABC", 2}, {"john smith/G4ABC", 1}, {"John Smith/G4ABD", 1}}));
}

}  // namespace
}  // namespace companions_test
