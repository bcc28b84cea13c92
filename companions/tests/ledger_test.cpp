// The ledger on fixture installations: per-owner balances and totals, the comparison with the
// accounts file, the spreadsheet copy, damaged files, and the ends that write nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <tuple>

#include "accounts/accounts_file.h"
#include "companions/ledger.h"
#include "items/record_files.h"
#include "companions/tests/companions_fixture.h"
#include "platform/os/tests/dos_lines.h"
#include "settings/password.h"

namespace companions_test {
namespace {

using companions::BuildLedger;
using companions::Ledger;
using companions::LedgerOptions;
using companions::RunLedger;

using testutil::DosLines;

// Splitting at white space lets the tests compare figures without their column padding. A status
// of two words comes back as two entries, so "on sale" is "on", "sale".
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The figures that follow `label` on the first line that begins with it.
std::vector<std::string> FiguresAfter(const std::vector<std::string>& lines, const std::string& label) {
    // The first match wins, so a label has to be long enough to be the only one. "Commissions  "
    // carries two blanks for this reason: "Commissions and charges" has one blank there and does
    // not match.
    for (const auto& line : lines) {
        if (line.compare(0, label.size(), label) == 0) return Words(line.substr(label.size()));
    }
    // ADD_FAILURE records the miss but does not stop the test, so an empty list is returned and
    // the caller's comparison fails as well.
    ADD_FAILURE() << "no line begins with " << label;
    return {};
}

// The whole line must match, leading blanks included, so the indent of a report line is part of
// what is checked.
bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

// One row of a CSV text: fields split at commas outside quotes, doubled quotes undone.
std::vector<std::string> CsvFields(const std::string& row) {
    // Starting with one empty field means that n commas outside quotes give n + 1 fields. A row
    // that ends in a comma therefore keeps its last, empty field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        // The doubled quote must be tested before the single one, or it would close and reopen the
        // field and be lost. For "a ""b""" the first quote opens, each inner pair adds one quote
        // and skips a character, and the last quote closes, which leaves a "b".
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

// The report file holds the pound sign as this one byte, while the screen and the spreadsheet copy
// hold it as C2 A3. Keeping it in a constant also ends the hex escape: written straight before a
// digit, as in "\x9C5", the escape would take the 5 into itself.
const std::string kPound = "\x9C";
// As long as the owner's name field. A tail added after these 128 characters is cut off when the
// item is read, which makes the owners of items 7 and 8 the same.
const std::string kLongName(128, 'L');

// Each test first writes the installation it needs below root_, then runs the ledger, then reads
// what was left there and on screen_. Report() belongs after a run, because the run is what
// creates LEDGER.TXT.
class LedgerTest : public CompanionsTest {
protected:
    // A day at the stall with 10 % above 10 pounds and 0.50 per item: sold, reclaimed and
    // unsold items, an item sold twice, a short and an over-long item file, an item file with a
    // damaged line 10, a sale and a reclaim without an item file. The accounts file is kept by
    // the main program's own accounts code, as the day went.
    void WriteEvent() {
        // The accounts start at 0 for commissions and for charges, so after the calls at the end
        // the totals are exactly what those calls added.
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
        // The file stops after its fifth line. The callsign would be the sixth and the description
        // the seventh, so both read as empty.
        WriteBytes(Data() / "ITEM6.INF", DosText({"Bring and Buy at Hamfest",
                                                  "ITEM NUMBER6 Time:", "Peter Short", "Flat 2", "0777"}));
        WriteSold("6", "12.50");
        // The callsigns G4LONGCALL and G4LONGCX both shrink to the seven characters G4LONGC, and
        // the two names to the same 128 letters. The description of 300 letters is longer than its
        // field too.
        WriteItem("7", kLongName + "-tail one", "G4LONGCALL", std::string(300, 'd'));
        WriteSold("7", "20");
        WriteItem("8", kLongName + "-tail two", "G4LONGCX", "Rotator");
        WriteBytes(Data() / "ITEM9.INF",
                   DosText({"Bring and Buy at Hamfest", "ITEM NUMBER9 Time:", "Dan Damage", "Mill Lane",
                            "0161", "G3DMG", "Valve tester", "14", "11", "cash"}));
        WriteSold("9", "11");
        WriteSold("10", "15");
        WriteReclaim("11");
        WriteItem("012", "Not Counted", "", "not a number the program writes");
        WriteBytes(Data() / "FEEDBACK.FRM", DosText({"Questionnaire"}));

        // One charge for each of the files ITEM1 to ITEM9, 9 x 0.50 = 4.50. Items 10 and 11 have
        // no item file and ITEM012 is no item number, so none is booked for them. A failed ASSERT
        // leaves WriteEvent only, and the calling test goes on.
        for (int i = 0; i < 9; ++i) ASSERT_EQ(AddCharge(0.5), AccountsResult::Ok);
        // Eight sales are booked for seven sold files, because item 5 was sold at 30 and again at
        // 35. The commissions are 5 + 0 + 3 + 3.50 + 1.25 + 2 + 1.10 + 1.50 = 17.35, which is 3.00
        // more than the sold files account for.
        for (double price : {50.0, 10.0, 30.0, 35.0, 12.5, 20.0, 11.0, 15.0})
            ASSERT_EQ(AddSaleCommission(price, 10, 10), AccountsResult::Ok);
    }

    // Reads the default report name only, so a test that sets another output name must read that
    // file itself.
    std::vector<std::string> Report() { return DosLines(ReadBytes(root_ / "LEDGER.TXT")); }
};

TEST_F(LedgerTest, EveryOwnerHasTheirItemsBalancesAndItemsToHandBack) {
    WriteEvent();
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    const auto lines = Report();

    EXPECT_TRUE(HasLine(lines, "Owner: John Smith  G4ABC"));
    // 50 less 5 commission is 45, and 10 at the break keeps its full 10, which makes 55.00. Item 3
    // is still on sale and adds nothing here, but it is the one to hand back.
    EXPECT_TRUE(HasLine(lines, "         Total due to John Smith  G4ABC: " + kPound + "55.00"));
    EXPECT_TRUE(HasLine(lines, "         To hand back: 3"));
    // The figures after the description are status, asking price, price paid, commission and
    // balance: 10 % of 50.00 is 5.00, and 45.00 is left.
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
    // An item without a sale shows its status and asking price and no money columns.
    EXPECT_EQ(FiguresAfter(lines, "      4  Antenna"), (std::vector<std::string>{"reclaimed", "20"}));
    EXPECT_TRUE(HasLine(lines, "         Nothing to hand back."));

    // A short item file: the missing lines are empty, the owner has no callsign.
    EXPECT_TRUE(HasLine(lines, "Owner: Peter Short"));
    // 12.50 is above the break of 10, so 1.25 is taken and 11.25 is due.
    EXPECT_TRUE(HasLine(lines, "         Total due to Peter Short: " + kPound + "11.25"));

    // Over-long lines are cut to their fields, so both items are one owner's.
    EXPECT_TRUE(HasLine(lines, "Owner: " + kLongName + "  G4LONGC"));
    // The line is compared whole, blanks included, so this is the check that fixes the column
    // widths. Of the long description 24 letters remain.
    EXPECT_TRUE(HasLine(
        lines, "      7  " + std::string(24, 'd') + " sold          20    20.00       2.00    18.00"));
    EXPECT_TRUE(HasLine(lines, "         To hand back: 8"));

    // A damaged line 10 is reported, and the item still counts.
    EXPECT_TRUE(
        HasLine(lines, "         ! ITEM9.INF is damaged: its line 10 (the kind of payment) is not a number"));
    // The damage touches only the kind of payment, so the sale is still worked out: 11 less 1.10
    // is 9.90.
    EXPECT_TRUE(HasLine(lines, "         Total due to Dan Damage  G3DMG: " + kPound + "9.90"));

    // Files without an item file: the owner is not known.
    EXPECT_TRUE(HasLine(lines, "Owner not known (no readable item file)"));
    EXPECT_TRUE(HasLine(lines, "         ! there is no ITEM10.INF: the owner is not known"));
    // Item 10 brings in 15 less 1.50. Item 11 was reclaimed and adds nothing to the total.
    EXPECT_TRUE(HasLine(lines, "         Total due to the owner not known: " + kPound + "13.50"));

    // Owners in name order, letter case ignored; those not known last.
    std::vector<std::string> owners;
    // Twelve characters are enough to tell these headings apart, and they also catch the heading
    // of the unknown owner, which has no colon.
    for (const auto& line : lines) {
        if (line.rfind("Owner", 0) == 0) owners.push_back(line.substr(0, 12));
    }
    EXPECT_EQ(owners, (std::vector<std::string>{"Owner: Dan D", "Owner: John ", "Owner: LLLLL",
                                                "Owner: Mary ", "Owner: Peter", "Owner not kn"}));
    // John Smith has three items, yet his heading may stand only once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Owner: John Smith  G4ABC"), 1);
    // ITEM012.INF is there and could be read, but a number with a leading zero is not one of the
    // register's, so its owner may appear nowhere.
    for (const auto& line : lines) EXPECT_EQ(line.find("Not Counted"), std::string::npos) << line;
}

TEST_F(LedgerTest, TotalsStandBesideTheAccountsWithTheDifference) {
    WriteEvent();
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    const auto lines = Report();

    EXPECT_EQ(FiguresAfter(lines, "Prices paid (7 sold)"), std::vector<std::string>{"153.50"});
    // The balances are the prices less the ledger's own commissions: 153.50 - 14.35 = 139.15.
    EXPECT_EQ(FiguresAfter(lines, "Balances due to owners"), std::vector<std::string>{"139.15"});
    // The twice-sold item booked its commission twice; the ledger knows of one sale only.
    EXPECT_EQ(FiguresAfter(lines, "Commissions  "), (std::vector<std::string>{"14.35", "17.35", "3.00"}));
    EXPECT_EQ(FiguresAfter(lines, "Charges (9 items x " + kPound + "0.50)"),
              (std::vector<std::string>{"4.50", "4.50"}));
    // Both columns add the same 4.50 of charges, 14.35 + 4.50 = 18.85 and 17.35 + 4.50 = 21.85, so
    // the difference of 3.00 comes from the commissions alone.
    EXPECT_EQ(FiguresAfter(lines, "Commissions and charges"),
              (std::vector<std::string>{"18.85", "21.85", "3.00"}));
    // Registered counts the item files, while sold and reclaimed count their own files. Items 10
    // and 11 are therefore in the 7 and the 2 although they are not in the 9. Items 3 and 8 are
    // the two still on sale.
    EXPECT_TRUE(HasLine(lines, "Items: 9 registered, 7 sold, 2 reclaimed, 2 still on sale."));
    EXPECT_TRUE(
        HasLine(lines, "The accounts disagree with the ledger; the Difference is Accounts less Ledger."));
}

TEST_F(LedgerTest, AccountsThatMatchShowNoDifference) {
    WriteConfig();
    WriteAccounts("0", "0");
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    WriteItem("2", "John Smith", "G4ABC", "Key");
    // 10 % of 10.01 is 1.001, a fraction of a penny more than can be shown. Both columns must come
    // to 1.00, and the fraction must not turn up as a difference.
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
    // Without accounts there is a single figure on the line: the Accounts and Difference columns
    // stay empty and do not show 0.00.
    EXPECT_EQ(FiguresAfter(lines, "Commissions  "), std::vector<std::string>{"0.00"});
    EXPECT_TRUE(
        HasLine(lines, "The accounts file cannot be opened: there is nothing to compare the totals with."));
}

TEST_F(LedgerTest, TheScreenShowsTheReportAndWhereItWent) {
    WriteEvent();
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone);
    EXPECT_NE(screen_.find("Owner: John Smith  G4ABC\r\n"), std::string::npos);
    // The text is split in two because a hex escape takes in every hex digit that follows it:
    // "\xA331" would be read as one escape.
    EXPECT_NE(screen_.find("Total due to Mary Jones  G0XYZ: \xC2\xA3"
                           "31.50"),
              std::string::npos)
        << "the pound sign shows as the terminal's character";
    EXPECT_NE(screen_.find("The ledger is in LEDGER.TXT.\r\n"), std::string::npos);
}

TEST_F(LedgerTest, TheSpreadsheetCopyHasOneRowPerItemInUtf8) {
    WriteEvent();
    LedgerOptions options;
    options.csv = "ledger.csv";
    ASSERT_EQ(RunLedger(options), companions::kLedgerDone) << screen_;
    const auto rows = DosLines(ReadBytes(root_ / "ledger.csv"));
    // The rows are the item numbers 1 to 11. Numbers 10 and 11 have a row although only a sale or
    // a reclaim file speaks of them.
    ASSERT_EQ(rows.size(), 12u) << "a heading and 11 item numbers";
    EXPECT_EQ(CsvFields(rows[0]),
              (std::vector<std::string>{"Owner", "Callsign", "Item", "Description", "Status", "Asking price",
                                        "Price paid", "Commission", "Balance due", "Note"}));
    // The rows are looked up by the item number in their third field, so the checks below do not
    // depend on the order of the rows.
    std::map<std::string, std::vector<std::string>> byItem;
    std::map<std::string, std::string> rowOf;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto fields = CsvFields(rows[i]);
        // The checks below index fields up to the tenth, so a row of another length has to stop
        // the test first.
        ASSERT_EQ(fields.size(), 10u) << rows[i];
        rowOf[fields[2]] = rows[i];
        byItem[fields[2]] = fields;
    }
    EXPECT_EQ(byItem["1"], (std::vector<std::string>{"John Smith", "G4ABC", "1", "Yaesu FT-101ZD", "sold",
                                                     "60", "50.00", "5.00", "45.00", ""}));
    EXPECT_EQ(byItem["3"], (std::vector<std::string>{"John Smith", "G4ABC", "3",
                                                     "Desk mic, \"D104\" style, \xC2\xA3"
                                                     "5 spares",
                                                     "on sale", "25", "", "", "", ""}));
    EXPECT_EQ(byItem["4"][4], "reclaimed");
    // The typed 300 letters are cut to 255 when the item file is read. The 24-letter column of the
    // report does not apply to the copy.
    EXPECT_EQ(byItem["7"][3], std::string(255, 'd')) << "the whole description, as read";
    EXPECT_EQ(byItem["9"][9], "ITEM9.INF is damaged: its line 10 (the kind of payment) is not a number");
    // What only the item file knows, such as owner, callsign, description and asking price, is
    // empty. The money comes from the sold file: 15.00 less 1.50 is 13.50.
    EXPECT_EQ(byItem["10"], (std::vector<std::string>{"", "", "10", "", "sold", "", "15.00", "1.50", "13.50",
                                                      "there is no ITEM10.INF: the owner is not known"}));
    // The raw row shows what CsvFields undoes: only the field with commas and quotes is wrapped in
    // quotes, and its inner quotes are doubled. The four commas at the end keep the row at ten
    // fields.
    EXPECT_EQ(rowOf["3"],
              "John Smith,G4ABC,3,\"Desk mic, \"\"D104\"\" style, \xC2\xA3"
              "5 spares\",on sale,25,,,,");
}

TEST_F(LedgerTest, ItChangesNoFileOfTheRegister) {
    WriteEvent();
    const auto before = Snapshot(root_);
    LedgerOptions options;
    options.csv = "ledger.csv";
    ASSERT_EQ(RunLedger(options), companions::kLedgerDone);
    auto after = Snapshot(root_);
    // A result of 1 proves that the output was written. Taking both outputs out leaves the files
    // that were there before, which must match byte for byte in the snapshot.
    EXPECT_EQ(after.erase("LEDGER.TXT"), 1u);
    EXPECT_EQ(after.erase("ledger.csv"), 1u);
    EXPECT_EQ(after, before);
}

TEST_F(LedgerTest, AMissingOrEmptyItemFileDirectoryEndsWithCodeOne) {
    WriteConfig();
    fs::remove_all(Data());
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("The item file directory C:\\DATA does not exist.\r\n"), std::string::npos)
        << screen_;

    // Only files and folders that are no record files of this event.
    screen_.clear();
    // None of these is a record of the event: a sample one folder down, a form, a number with a
    // leading zero, and a directory that merely has the name of an item file. If one of them
    // counted, the run would find something to settle.
    fs::create_directories(Data() / "SAMPLES");
    WriteBytes(Data() / "SAMPLES" / "ITEM1.INF", DosText({"sample"}));
    WriteBytes(Data() / "FEEDBACK.FRM", DosText({"Questionnaire"}));
    WriteBytes(Data() / "ITEM012.INF", DosText({"not a plain number"}));
    fs::create_directories(Data() / "ITEM5.INF");
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(
        screen_.find("There is nothing to settle: there are no item, sale or reclaim files in C:\\DATA.\r\n"),
        std::string::npos)
        << screen_;
    // Both runs ended before the report file was created, so a failed run leaves no empty
    // LEDGER.TXT behind.
    EXPECT_FALSE(fs::exists(root_ / "LEDGER.TXT"));
}

TEST_F(LedgerTest, NoConfigurationEndsWithCodeOne) {
    // There is an item to settle, so the failure can only come from the absent KESBO.CFG.
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("Cannot open KESBO.CFG: run LEDGR in the installation directory.\r\n"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(root_ / "LEDGER.TXT"));
}

TEST_F(LedgerTest, AReportFileThatCannotBeCreatedEndsWithCodeOne) {
    WriteConfig();
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    // A directory under the report's name makes creating the file fail whatever rights the test
    // runs with.
    fs::create_directories(root_ / "LEDGER.TXT");
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("Cannot create LEDGER.TXT: the ledger is on the screen only.\r\n"),
              std::string::npos);
    // The run ends with the failure code, yet the operator still gets the whole ledger on the
    // screen.
    EXPECT_NE(screen_.find("Owner: John Smith  G4ABC"), std::string::npos);
}

TEST_F(LedgerTest, AnArchivedEventIsReadFromItsArchive) {
    WriteConfig();
    WriteAccounts("0", "0");  // the next event's accounts, not compared with
    WriteItem("1", "Live Owner", "", "Today's item");
    const fs::path archive = Data() / "ARCHIVE-20240601-173000";
    fs::create_directories(archive);
    // The live item is copied into the archive, so the archive registers two items. The charges
    // are then 2 x 0.50 = 1.00, which is the second total in the archive's accounts file.
    WriteBytes(archive / "ITEM1.INF", ReadBytes(Data() / "ITEM1.INF"));
    WriteBytes(archive / "ITEM2.INF",
               DosText({"h", "h", "Old Owner", "", "", "G8OLD", "Old rig", "30", "20", "0"}));
    // The sale stands at 30, the sixth line of the sold file, so the commission is 3.00 and
    // matches the archive's first total.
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
    // The heading names the archive for both sources. Had the live accounts been read, their 0
    // would have disagreed with the 3.00 of commission.
    EXPECT_TRUE(HasLine(lines, "Item files: C:\\DATA\\ARCHIVE-20240601-173000"));
    EXPECT_TRUE(HasLine(lines, "Accounts:   C:\\DATA\\ARCHIVE-20240601-173000\\ACCOUNTS.KES"));
}

// The receipt of a sale at a price that is no number shows the text as typed; the ledger shows
// the same figure, and says why no commission was taken.
TEST_F(LedgerTest, APriceThatIsNoNumberShowsTheReceiptsFigureWithANote) {
    WriteConfig();
    WriteAccounts("0", " 1.0000000000E+00");
    WriteItem("1", "Ann Blank", "", "Rig");
    // The blank after 20 is what makes the price no number. The figure still counts towards the
    // balance, but no commission is taken from it.
    WriteSold("1", "20 ");
    WriteItem("2", "Ann Blank", "", "Key");
    WriteSold("2", "-50");
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    const auto lines = Report();
    // FiguresAfter drops the blank, so the price as typed and the balance both appear as 20. They
    // have no decimals, unlike the -50.00 of item 2, which is a number.
    EXPECT_EQ(FiguresAfter(lines, "      1  Rig"),
              (std::vector<std::string>{"sold", "20", "20", "0.00", "20"}));
    EXPECT_TRUE(HasLine(lines, "         ! price not a number: no commission taken"));
    EXPECT_EQ(FiguresAfter(lines, "      2  Key"),
              (std::vector<std::string>{"sold", "20", "-50.00", "0.00", "-50.00"}));
    EXPECT_TRUE(HasLine(lines, "         ! price below zero: no commission taken"));
    // The two balances are added as they stand, 20 and -50, so a total below zero is shown and not
    // raised to 0.
    EXPECT_TRUE(HasLine(lines, "         Total due to Ann Blank: " + kPound + "-30.00"));
}

// A total the main program cannot read (it refuses to add to it) is named, with its file and line.
TEST_F(LedgerTest, AnAccountsTotalThatIsNoNumberIsNamed) {
    WriteConfig();
    WriteItem("1", "Owner", "", "Rig");
    // The first row has INF where a number should be. The second is just above the largest value a
    // double can hold, about 1.79769313486E+308, so it overflows when read. Each row harms one of
    // the two lines, so the message must pick the right one.
    for (const auto& [commissions, charges, named] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"              INF", " 5.0000000000E-01",
              "ACCOUNTS.KES line 1 (commissions) \"              INF\""},
             {" 0.0000000000E+00", " 1.7976931349E+308",
              "ACCOUNTS.KES line 2 (charges) \" 1.7976931349E+308\""}}) {
        WriteAccounts(commissions, charges);
        ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
        EXPECT_TRUE(HasLine(Report(), named + " is not a number: it counts as 0.")) << named;
    }
    // One step lower in the last digit, 1.7976931348E+308 still fits a double. It is a number,
    // however odd, and must not be named.
    WriteAccounts(" 1.7976931348E+308", " 5.0000000000E-01");
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    for (const std::string& line : Report())
        EXPECT_EQ(line.find("is not a number"), std::string::npos) << line;
}

// ---- Outputs that are files of the register ------------------------------------------------

// Every spelling of one file -- the name, "./" before it, a hard link, a symbolic link -- is that
// file: the ledger writes over no file of the register, and its two outputs are two files.
enum class Spelling { Name, DotSlash, HardLink, SymLink };

const char* SpellingName(Spelling spelling) {
    switch (spelling) {
        case Spelling::Name: return "Name";
        case Spelling::DotSlash: return "DotSlash";
        case Spelling::HardLink: return "HardLink";
        case Spelling::SymLink: return "SymLink";
    }
    // An enum can hold a value without a name, so the function needs a result after the switch.
    return "?";
}

// file uses forward slashes because the tests join it to root_ as a host path, and Spelt passes it
// on as the name typed.
struct SameFileCase {
    const char* file;  // below the installation directory
    Spelling spelling;
    bool asCsv;  // named as the spreadsheet copy rather than as the report
};

// LedgerTest is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class LedgerSameFileTest : public LedgerTest, public ::testing::WithParamInterface<SameFileCase> {
protected:
    // The name the operator types for the case's file.
    std::string Spelt(const std::string& file, Spelling spelling) {
        // The two link spellings create their link below root_ as a side effect, so the file they
        // point to has to exist first. The other two only return text.
        switch (spelling) {
            case Spelling::Name: return file;
            case Spelling::DotSlash: return "./" + file;
            case Spelling::HardLink:
                // A hard link is a second directory entry for the same file. Its name tells
                // nothing of the register, so only a comparison of the files themselves can find
                // it out.
                fs::create_hard_link(root_ / file, root_ / "HARD.TXT");
                return "HARD.TXT";
            case Spelling::SymLink: fs::create_symlink(root_ / file, root_ / "LINK.TXT"); return "LINK.TXT";
        }
        return file;
    }
};

TEST_P(LedgerSameFileTest, IsRefusedAndNothingIsWritten) {
    const SameFileCase& c = GetParam();
    WriteEvent();
    // WriteEvent does not write all of these. Each case needs a real file to link to and to
    // compare afterwards, so missing ones are filled in and existing ones are left alone.
    for (const char* other : {"PRINTER.CFG", "DATA/FEEDBACK.FRM", "DATA/KESBO.LCK", "JOURNAL.KES"}) {
        if (!fs::exists(root_ / other)) WriteBytes(root_ / other, "kept\r\n");
    }
    const std::string before = ReadBytes(root_ / c.file);
    const std::string name = Spelt(c.file, c.spelling);
    std::vector<std::string> args{c.asCsv ? "--csv" : "--out", name};
    std::string error;
    const auto options = companions::ParseLedgerArguments(args, &error);
    // The refusal may come at either of two stages: the parser can turn down a name it knows,
    // while a link with a harmless name passes and must be stopped by the run. error and screen_
    // are joined below because only one of them holds the message.
    if (options) {
        EXPECT_EQ(RunLedger(*options), companions::kLedgerFailed) << screen_;
    }
    const std::string said = error + screen_;
    EXPECT_NE(said.find("no file of the register"), std::string::npos) << said;
    EXPECT_EQ(ReadBytes(root_ / c.file), before);
    // The link must still be a link: writing a new file over its name would leave the register
    // file whole and yet fail here.
    if (c.spelling == Spelling::SymLink) {
        EXPECT_TRUE(fs::is_symlink(root_ / "LINK.TXT"));
    }
    // In the cases for the spreadsheet copy the report keeps its default name. It must not exist
    // either, so the refusal has to come before the first output is opened.
    EXPECT_FALSE(fs::exists(root_ / "LEDGER.TXT"));
}

// Nine files in three spellings give 27 cases. Symbolic links add two for each file, as report and
// as copy, which makes 45 where they are built.
std::vector<SameFileCase> SameFileCases() {
    std::vector<SameFileCase> cases;
    for (const char* file : {"KESBO.CFG", "PRINTER.CFG", "ACCOUNTS.KES", "DATA/ITEM1.INF", "DATA/SOLD1.INF",
                             "DATA/REC4.INF", "DATA/FEEDBACK.FRM", "DATA/KESBO.LCK", "JOURNAL.KES"}) {
        for (Spelling spelling : {Spelling::Name, Spelling::DotSlash, Spelling::HardLink}) {
            cases.push_back({file, spelling, false});
        }
#ifndef _WIN32  // symbolic links are a POSIX host's
        cases.push_back({file, Spelling::SymLink, false});
        cases.push_back({file, Spelling::SymLink, true});
#endif
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Register, LedgerSameFileTest, ::testing::ValuesIn(SameFileCases()),
                         [](const ::testing::TestParamInfo<SameFileCase>& info) {
                             // GoogleTest wants letters and digits in a test name, so
                             // DATA/ITEM1.INF as a hard link becomes DATAITEM1INFHardLink. The
                             // names must also be unique, and AsCsv is what keeps the two symbolic
                             // link cases of one file apart. The cast is needed because isalnum
                             // must not be given a negative char.
                             std::string name = info.param.file;
                             std::erase_if(
                                 name, [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); });
                             return name + SpellingName(info.param.spelling) +
                                    (info.param.asCsv ? "AsCsv" : "");
                         });

// The report and its copy, and an accounts file read, compared as files: "X.TXT" and "./X.TXT"
// (once left only the copy, and the ledger said both were written), a hard link, a link.
TEST_F(LedgerTest, TheReportItsCopyAndTheAccountsReadAreDifferentFiles) {
    WriteEvent();
    WriteBytes(root_ / "X.TXT", "an old report\r\n");
    fs::create_hard_link(root_ / "X.TXT", root_ / "HARD.TXT");
    WriteBytes(root_ / "TILL2.KES", DosText({" 1.0000000000E+00", "0"}));
    fs::create_hard_link(root_ / "TILL2.KES", root_ / "TILLHARD.TXT");
    // NEW.TXT does not exist yet, so there is no file to compare and the two spellings must be
    // matched as names, letter case ignored. X.TXT and TILL2.KES do exist and are also reached
    // through links.
    std::vector<std::vector<std::string>> refused{{"--out", "X.TXT", "--csv", "./X.TXT"},
                                                  {"--out", "X.TXT", "--csv", "HARD.TXT"},
                                                  {"--out", "NEW.TXT", "--csv", "./NEW.TXT"},
                                                  {"--out", "./new.txt", "--csv", "NEW.TXT"},
                                                  {"--accounts", "TILL2.KES", "--out", "TILLHARD.TXT"},
                                                  {"--accounts", "./TILL2.KES", "--out", "TILL2.KES"}};
#ifndef _WIN32  // symbolic links are a POSIX host's
    fs::create_symlink(root_ / "X.TXT", root_ / "LINK.TXT");
    fs::create_symlink(root_ / "TILL2.KES", root_ / "TILLLINK.TXT");
    refused.push_back({"--out", "LINK.TXT", "--csv", "X.TXT"});
    refused.push_back({"--accounts", "TILL2.KES", "--csv", "TILLLINK.TXT"});
#endif
    for (const auto& args : refused) {
        screen_.clear();
        std::string error;
        const auto options = companions::ParseLedgerArguments(args, &error);
        if (options) {
            EXPECT_EQ(RunLedger(*options), companions::kLedgerFailed) << args[1] << " " << args[3];
        }
        // A refusal by the parser counts as soon as it gives a message. A refusal by the run must
        // also say on the screen that nothing is written.
        EXPECT_FALSE(error.empty() && screen_.find("nothing is written") == std::string::npos)
            << args[1] << " " << args[3] << ": " << screen_;
        EXPECT_EQ(ReadBytes(root_ / "X.TXT"), "an old report\r\n");
        EXPECT_EQ(ReadBytes(root_ / "TILL2.KES"), DosText({" 1.0000000000E+00", "0"}));
        EXPECT_FALSE(fs::exists(root_ / "NEW.TXT"));
        EXPECT_FALSE(fs::exists(root_ / "new.txt"));
    }
#ifndef _WIN32
    // A link to a register file that is not there yet would make it.
    fs::create_symlink(root_ / "DATA/ITEM99.INF", root_ / "DANGLING.TXT");
    screen_.clear();
    std::string dangling;
    const auto toMissing = companions::ParseLedgerArguments({"--out", "DANGLING.TXT"}, &dangling);
    ASSERT_TRUE(toMissing) << dangling;
    EXPECT_EQ(RunLedger(*toMissing), companions::kLedgerFailed) << screen_;
    EXPECT_NE(screen_.find("no file of the register"), std::string::npos) << screen_;
    EXPECT_FALSE(fs::exists(root_ / "DATA/ITEM99.INF"));
#endif
    // Two files of their own are written, and the ledger says exactly which.
    screen_.clear();
    std::string error;
    const auto options = companions::ParseLedgerArguments({"--out", "X.TXT", "--csv", "X.CSV"}, &error);
    ASSERT_TRUE(options) << error;
    ASSERT_EQ(RunLedger(*options), companions::kLedgerDone) << screen_;
    EXPECT_NE(screen_.find("The ledger is in X.TXT, its spreadsheet copy in X.CSV."), std::string::npos)
        << screen_;
    // X.TXT may be written over here: an old report is no file of the register.
    EXPECT_NE(ReadBytes(root_ / "X.TXT"), "an old report\r\n");
    EXPECT_TRUE(fs::exists(root_ / "X.CSV"));
}

// ---- One sale by the rule of the sale -------------------------------------------------------

struct SaleCase {
    const char* name;
    // The percentage, the break and the price are text, as they are typed, so a row can also hold
    // a value that is no number.
    const char* percent;
    const char* chargeBreak;
    const char* price;
    double commission;  // as the sale booked it
    double balance;     // as the owner's receipt shows it
    const char* note;   // the first note on the item, "" for none
};

// Shown in the test list by its name.
void PrintTo(const SaleCase& c, std::ostream* out) { *out << c.name; }

constexpr const char* kNotANumber = "price not a number: no commission taken";

// Built on CompanionsTest directly, because one item is worked out by ReadOwnerItem without a run
// of the ledger or a report.
class LedgerSaleTest : public CompanionsTest, public ::testing::WithParamInterface<SaleCase> {};

TEST_P(LedgerSaleTest, CommissionAboveTheBreakAndTheReceiptsBalance) {
    const SaleCase& c = GetParam();
    // The configuration is filled in memory with the two values a sale depends on, so no KESBO.CFG
    // is needed here.
    TConfig config;
    config.CommissionPercent = c.percent;
    config.ChargeBreak = c.chargeBreak;
    WriteItem("4", "Owner", "G1AAA", "Thing");
    WriteSold("4", c.price);
    const auto item = ReadOwnerItem(config, "C:\\DATA", "4");
    EXPECT_EQ(item.status, ItemStatus::Sold);
    // The commission is compared unrounded and the balance in whole pence: at 10.01 the commission
    // is 1.001, and the 9.009 left over is due as 9.01.
    EXPECT_DOUBLE_EQ(item.commission, c.commission);
    EXPECT_DOUBLE_EQ(item.balance, c.balance);
    EXPECT_EQ(item.notes.empty() ? std::string() : item.notes.front(), c.note);
    // The price text is kept exactly as the sold file has it, blanks included, even when it cannot
    // be read as a number.
    EXPECT_EQ(item.buyingPrice, c.price);
}

INSTANTIATE_TEST_SUITE_P(
    Prices, LedgerSaleTest,
    ::testing::Values(SaleCase{"TwentyAboveTheBreak", "10", "10", "20", 2, 18, ""},
                      SaleCase{"AtTheBreak", "10", "10", "10", 0, 10, ""},
                      SaleCase{"APennyAboveTheBreak", "10", "10", "10.01", 10.01 * 10 / 100, 9.01, ""},
                      SaleCase{"SevenAndAHalfPercent", "7.5", "10", "10.01", 10.01 * 7.5 / 100, 9.26, ""},
                      SaleCase{"AWideAmount", "10", "10", "99999", 9999.9, 89999.1, ""},
                      SaleCase{"BelowTheBreak", "10", "10", "8", 0, 8, ""},
                      SaleCase{"LeadingBlanks", "10", "10", " 12.5", 1.25, 11.25, ""},
                      SaleCase{"AWord", "10", "10", "twenty", 0, 0, kNotANumber},
                      // The receipt told the owner "20 ": that is what is due.
                      SaleCase{"ATrailingBlank", "10", "10", "20 ", 0, 20, kNotANumber},
                      SaleCase{"NoPrice", "10", "10", "", 0, 0, "the sale holds no price: it counts as 0"},
                      SaleCase{"BelowZero", "10", "10", "-50", 0, -50,
                               "price below zero: no commission taken"},
                      SaleCase{"ABreakThatIsNoNumber", "10", "x", "5", 0.5, 4.5, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LedgerTest, ItemNumbersArePlainDecimalsInNumberOrder) {
    // Item, sold and reclaim files all supply numbers, in either letter case. Left out are a
    // leading zero (012), a blank inside (REC 4), six digits (123456), no digits (ITEMS) and the
    // form.
    for (const char* name : {"ITEM10.INF", "ITEM2.INF", "item3.inf", "SOLD7.INF", "REC0.INF", "ITEM012.INF",
                             "REC 4.INF", "ITEM123456.INF", "ITEMS.INF", "FEEDBACK.FRM"})
        WriteBytes(Data() / name, "x\r\n");
    // A directory with the name of an item file is no record, so 5 must be absent from the list.
    fs::create_directories(Data() / "ITEM5.INF");
    const auto numbers = RecordNumbers("C:\\DATA");
    ASSERT_TRUE(numbers);
    // The order is by value: as text, 10 would stand before 2.
    EXPECT_EQ(*numbers, (std::vector<std::string>{"0", "2", "3", "7", "10"}));
    // A directory that does not exist gives no list at all, which the caller can tell apart from a
    // directory without records.
    EXPECT_FALSE(RecordNumbers("C:\\NOWHERE"));
}

TEST_F(LedgerTest, OwnersAreGroupedIgnoringLetterCaseAndSurroundingBlanks) {
    WriteConfig();
    WriteItem("1", "John Smith", "G3ABC ", "a");
    WriteItem("2", "john smith", "g3abc", "b");
    WriteItem("3", "John Smith", "G3ABD", "c");
    WriteItem("4", " JOHN SMITH\t", "G3ABC", "d");
    WriteItem("5", "John Smith", "G3ABC ", "e");
    WriteItem("6", "John  Smith", "G3ABC", "f");  // a blank inside is part of the name
    TConfig config;
    ASSERT_TRUE(ReadConfigFile(config));
    const Ledger ledger = BuildLedger(config, "C:\\DATA", {"1", "2", "3", "4", "5", "6"}, {});
    std::vector<std::pair<std::string, std::size_t>> groups;
    for (const auto& owner : ledger.owners)
        groups.emplace_back(owner.name + "/" + owner.callsign, owner.items.size());
    // Items 1, 2, 4 and 5 differ only in letter case and in blanks at the ends, so they form one
    // group, shown without those blanks. Item 3 has another callsign. "John  Smith" comes first
    // because its second blank sorts before the S.
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::size_t>>{
                          {"John  Smith/G3ABC", 1}, {"John Smith/G3ABC", 4}, {"John Smith/G3ABD", 1}}));

    const auto lines = companions::LedgerReport(ledger, kEventEnd);
    const auto title = std::find(lines.begin(), lines.end(), "Owner: John Smith  G3ABC");
    ASSERT_NE(title, lines.end());
    // The three lines after the heading are read through the iterator below, so they must exist
    // before it is moved on.
    ASSERT_LT(std::distance(lines.begin(), title) + 3, static_cast<long>(lines.size()));
    // Each spelling is quoted so that the blank after G3ABC can be seen. Items with exactly the
    // same spelling share one row, as 1 and 5 do.
    EXPECT_EQ(*(title + 1), "         Written as: \"John Smith\" \"G3ABC \" (items 1, 5)");
    EXPECT_EQ(*(title + 2), "                     \"john smith\" \"g3abc\" (item 2)");
    EXPECT_EQ(*(title + 3), "                     \" JOHN SMITH\t\" \"G3ABC\" (item 4)");
    // An owner typed one way only has no such list.
    const auto single = std::find(lines.begin(), lines.end(), "Owner: John Smith  G3ABD");
    ASSERT_NE(single, lines.end());
    EXPECT_EQ((single + 1)->find("Written as"), std::string::npos);
}

TEST_F(LedgerTest, OneOwnersPayoutIsOneTotalWhateverTheSpelling) {
    WriteConfig();
    WriteItem("1", "G3ABC ", "", "Rig");
    WriteSold("1", "50");
    WriteItem("2", "g3abc", "", "Key");
    WriteSold("2", "20");
    LedgerOptions options;
    options.csv = "ledger.csv";
    ASSERT_EQ(RunLedger(options), companions::kLedgerDone) << screen_;
    const auto lines = Report();
    // The callsign was typed as the name, once with a blank after it and once in small letters.
    // The two sales still pay out together: 45.00 + 18.00 = 63.00.
    EXPECT_TRUE(HasLine(lines, "         Total due to G3ABC: " + kPound + "63.00"));
    // The spreadsheet names the owner as the report does, so that it groups the same way.
    const auto rows = DosLines(ReadBytes(root_ / "ledger.csv"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(CsvFields(rows[1])[0], "G3ABC");
    EXPECT_EQ(CsvFields(rows[2])[0], "G3ABC");
}

TEST_F(LedgerTest, OneItemRegisteredIsOneItemInTheCharges) {
    WriteConfig();
    WriteItem("1", "John Smith", "G4ABC", "Rig");
    ASSERT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
    // The count of one takes the singular "item". There is no accounts file here, so the line ends
    // after the ledger's own 0.50.
    EXPECT_EQ(FiguresAfter(Report(), "Charges (1 item x " + kPound + "0.50)"),
              std::vector<std::string>{"0.50"});
}

// ---- Typed text that a spreadsheet would run --------------------------------------------------

struct FormulaCase {
    const char* name;
    std::string typed;  // typed as the description, and as the owner's name
    std::string cell;   // the cell as a spreadsheet reads it (quotes undone)
};

void PrintTo(const FormulaCase& c, std::ostream* out) { *out << c.name; }

// Takes the files and the report run from LedgerTest and adds one typed text for each case.
class LedgerCsvFormulaTest : public LedgerTest, public ::testing::WithParamInterface<FormulaCase> {};

TEST_P(LedgerCsvFormulaTest, TypedTextNeverBecomesAFormula) {
    const FormulaCase& c = GetParam();
    WriteConfig();
    // The same text goes in as owner and as description, so both columns are checked by one run.
    WriteItem("1", c.typed, "G4ABC", c.typed);
    LedgerOptions options;
    options.csv = "ledger.csv";
    ASSERT_EQ(RunLedger(options), companions::kLedgerDone) << screen_;
    const auto rows = DosLines(ReadBytes(root_ / "ledger.csv"));
    ASSERT_EQ(rows.size(), 2u);
    const auto fields = CsvFields(rows[1]);
    ASSERT_EQ(fields.size(), 10u) << rows[1];
    EXPECT_EQ(fields[0], c.cell) << "owner";
    EXPECT_EQ(fields[3], c.cell) << "description";
}

// A cell whose first character is =, +, - or @ gets an apostrophe before it, which makes a
// spreadsheet take it as text. The position matters: "Rig 1=2" has its = further in and stays as
// typed, and so do plain digits.
INSTANTIATE_TEST_SUITE_P(
    Cells, LedgerCsvFormulaTest,
    ::testing::Values(FormulaCase{"Equals", "=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"},
                      FormulaCase{"Pipe", "=cmd|calc", "'=cmd|calc"}, FormulaCase{"Plus", "+1+1", "'+1+1"},
                      FormulaCase{"Minus", "-5", "'-5"}, FormulaCase{"At", "@SUM(1)", "'@SUM(1)"},
                      FormulaCase{"Plain", "Rig 1=2", "Rig 1=2"}, FormulaCase{"Digits", "12", "12"}),
    [](const auto& info) { return std::string(info.param.name); });

// A record file cannot hold a carriage return inside a line, and the spreadsheet copy shows a
// tab as the PC's character for it, yet both still get the mark when a description begins with
// them.
TEST(LedgerCsvControlsTest, ATabOrCarriageReturnFirstIsMarkedToo) {
    // The ledger is put together by hand, since these texts cannot come through the item files as
    // they stand.
    Ledger ledger;
    for (const char* description : {"\t=1", "\r=1"}) {
        companions::LedgerItem item;
        item.number = "1";
        item.ownerKnown = true;
        item.record.Description = description;
        ledger.owners.push_back({true, "Owner", "", {}, {item}, 0});
    }
    const auto rows = companions::LedgerCsv(ledger);
    ASSERT_EQ(rows.size(), 3u);
    // The mark stands before the character that replaces the control code. In the PC's character
    // set code 9 shows as a circle, the bytes E2 97 8B, and code 13 as a note, E2 99 AA. Neither
    // would call for a mark, so the choice has to rest on the typed character.
    EXPECT_EQ(CsvFields(rows[1])[3], "'\xE2\x97\x8B=1");
    EXPECT_EQ(CsvFields(rows[2])[3], "'\xE2\x99\xAA=1");
}

TEST_F(LedgerTest, AmountsTheLedgerWorkedOutStayNumbersWhenNegative) {
    WriteConfig();
    // The asking price and the price paid are both negative, so one row shows the two treatments
    // side by side.
    WriteItem("1", "John Smith", "G4ABC", "Rig", "-20");
    WriteSold("1", "-5");
    LedgerOptions options;
    options.csv = "ledger.csv";
    ASSERT_EQ(RunLedger(options), companions::kLedgerDone) << screen_;
    const auto rows = DosLines(ReadBytes(root_ / "ledger.csv"));
    ASSERT_EQ(rows.size(), 2u);
    // The asking price is text as typed; the price paid, commission and balance are worked out.
    EXPECT_EQ(rows[1],
              "John Smith,G4ABC,1,Rig,sold,'-20,-5.00,0.00,-5.00,price below zero: no commission taken");
}

// ---- The accounts of several tills ------------------------------------------------------------

class LedgerTillsTest : public LedgerTest {
protected:
    // Three items registered at two tills, one sold at each: 0.50 a registration, 10 % above 10.
    void WriteStall() {
        // The tills booked 5.00 for the sale at 50 and 2.00 for the sale at 20, and 1.00 and 0.50
        // for the registrations. Together that is 7.00 and 1.50, the same as the records give: 10
        // % of both prices and 3 x 0.50.
        WriteConfig();
        WriteItem("1", "John Smith", "G4ABC", "Rig");
        WriteSold("1", "50");
        WriteItem("2", "Mary Jones", "G0XYZ", "Key");
        WriteSold("2", "20");
        WriteItem("3", "Mary Jones", "G0XYZ", "Antenna");
        fs::create_directories(root_ / "TILL2");
        WriteAccounts(" 5.0000000000E+00", " 1.0000000000E+00");
        WriteBytes(root_ / "TILL2" / "ACCOUNTS.KES", DosText({" 2.0000000000E+00", " 5.0000000000E-01"}));
    }

    LedgerOptions Tills(std::vector<std::string> names) {
        LedgerOptions options;
        options.accounts = std::move(names);
        return options;
    }
};

TEST_F(LedgerTillsTest, TheRecordsAreComparedWithTheSumOfEveryTill) {
    WriteStall();
    ASSERT_EQ(RunLedger(Tills({"ACCOUNTS.KES", "TILL2\\ACCOUNTS.KES"})), companions::kLedgerDone) << screen_;
    const auto lines = Report();
    EXPECT_TRUE(HasLine(lines, "Accounts:   ACCOUNTS.KES + TILL2\\ACCOUNTS.KES"));
    // The two leading blanks belong to the label: each till has its own indented line, followed by
    // a line with the sum of all tills.
    EXPECT_EQ(FiguresAfter(lines, "  ACCOUNTS.KES"), (std::vector<std::string>{"5.00", "1.00"}));
    EXPECT_EQ(FiguresAfter(lines, "  TILL2\\ACCOUNTS.KES"), (std::vector<std::string>{"2.00", "0.50"}));
    EXPECT_EQ(FiguresAfter(lines, "  All 2 tills"), (std::vector<std::string>{"7.00", "1.50"}));
    EXPECT_EQ(FiguresAfter(lines, "Commissions  "), (std::vector<std::string>{"7.00", "7.00"}));
    EXPECT_EQ(FiguresAfter(lines, "Charges (3 items x " + kPound + "0.50)"),
              (std::vector<std::string>{"1.50", "1.50"}));
    EXPECT_TRUE(HasLine(lines, "The accounts agree with the ledger."));
}

TEST_F(LedgerTillsTest, ATillLeftOutShowsAsADifference) {
    WriteStall();
    ASSERT_EQ(RunLedger(Tills({"ACCOUNTS.KES"})), companions::kLedgerDone) << screen_;
    const auto lines = Report();
    // The records give 7.00 and the one till named holds 5.00, so Accounts less Ledger is -2.00: a
    // till left out shows as a negative difference.
    EXPECT_EQ(FiguresAfter(lines, "Commissions  "), (std::vector<std::string>{"7.00", "5.00", "-2.00"}));
    EXPECT_TRUE(
        HasLine(lines, "The accounts disagree with the ledger; the Difference is Accounts less Ledger."));
    // With a single till there is nothing to add up, so the line for the sum is left out.
    for (const auto& line : lines) EXPECT_EQ(line.find("All 1 tills"), std::string::npos) << line;
}

TEST_F(LedgerTillsTest, ANamedFileThatCannotBeReadOrIsNamedTwiceWritesNothing) {
    WriteStall();
    fs::create_directories(root_ / "TILL3" / "ACCOUNTS.KES");  // a directory, no file
    // Taken after the directory TILL3 is set up, so a difference later on can only come from the
    // ledger.
    const auto before = Snapshot(root_);
    struct Refusal {
        std::vector<std::string> names;
        std::string message;
    };
    // The first file is a directory, the second does not exist. In the third row a relative and a
    // full path, in different letter case, lead to one file, which would count its totals twice.
    for (
        const Refusal& r : std::vector<Refusal>{
            {{"ACCOUNTS.KES", "TILL3\\ACCOUNTS.KES"},
             "Cannot open the accounts file TILL3\\ACCOUNTS.KES: the stall's accounts cannot be added up.\r\n"},
            {{"ACCOUNTS.KES", "TILL9\\ACCOUNTS.KES"},
             "Cannot open the accounts file TILL9\\ACCOUNTS.KES: the stall's accounts cannot be added up.\r\n"},
            {{"TILL2\\ACCOUNTS.KES", "C:\\TILL2\\accounts.kes"},
             "The accounts file C:\\TILL2\\accounts.kes is one named before: a till would count twice.\r\n"}}) {
        screen_.clear();
        EXPECT_EQ(RunLedger(Tills(r.names)), companions::kLedgerFailed) << r.message;
        EXPECT_NE(screen_.find(r.message), std::string::npos) << screen_;
        EXPECT_EQ(Snapshot(root_), before) << r.message;
    }
}

// ---- A damaged configuration ------------------------------------------------------------------

TEST_F(LedgerTest, AConfigurationShortOfItsEightLinesIsRefusedBeforeAnythingIsRead) {
    WriteEvent();
    const std::string whole = ReadBytes(root_ / "KESBO.CFG");
    const auto lines = DosLines(whole);
    ASSERT_EQ(lines.size(), 8u);
    // From an empty file up to one line short of whole, so both ends of the damaged range are
    // covered.
    for (std::size_t kept : {0u, 1u, 4u, 7u}) {
        // DosText ends each line it writes, so these files are short of lines but have no line
        // that is cut.
        WriteBytes(root_ / "KESBO.CFG",
                   DosText(std::vector<std::string>(lines.begin(), lines.begin() + kept)));
        const auto before = Snapshot(root_);
        screen_.clear();
        EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed) << kept;
        // The whole screen is compared, not a part of it: nothing else may be shown before the
        // refusal.
        EXPECT_EQ(screen_, "KESBO.CFG is damaged: it holds " + std::to_string(kept) +
                               " of its 8 lines, so nothing was done.\r\n");
        EXPECT_EQ(Snapshot(root_), before);
    }
    // The eighth line without its line end may be cut anywhere: the file was broken off.
    WriteBytes(root_ / "KESBO.CFG", whole.substr(0, whole.size() - 2));
    screen_.clear();
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed) << screen_;
    EXPECT_EQ(screen_, "KESBO.CFG is damaged: its line 8 is cut short, so nothing was done.\r\n");
}

// Every cut of a real KESBO.CFG, and a password line cut short, is refused as the main program
// refuses it, before anything is read or written.
TEST_F(LedgerTest, ADamagedConfigurationIsRefusedAtEveryCut) {
    WriteEvent();
    WriteConfig("10", "0.5", "10", StorePassword("SECRET"));
    const std::string whole = ReadBytes(root_ / "KESBO.CFG");
    std::vector<std::string> damaged;
    // The cuts run from an empty file to one byte short of whole, and one of them falls between
    // each carriage return and its line feed.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) damaged.push_back(whole.substr(0, cut));
    const std::size_t line4 = whole.find("PBKDF2");
    const std::size_t line5 = whole.find("\r\n", line4);
    damaged.push_back(whole.substr(0, line4 + 40) + whole.substr(line5));
    for (const std::string& bytes : damaged) {
        WriteBytes(root_ / "KESBO.CFG", bytes);
        const auto before = Snapshot(root_);
        screen_.clear();
        EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed) << bytes.size();
        // The reason given depends on where the cut fell, so only the common beginning of the
        // message is checked.
        EXPECT_NE(screen_.find("KESBO.CFG is damaged: "), std::string::npos) << screen_;
        EXPECT_EQ(Snapshot(root_), before);
    }
    // With the bytes put back the same installation runs through, which shows that the refusals
    // came from the damage and not from the setup.
    WriteBytes(root_ / "KESBO.CFG", whole);
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerDone) << screen_;
}

TEST_F(LedgerTest, TheItemPathOfADriveAloneReadsWithOneColon) {
    // The third line is the item file directory, here a drive with its colon and nothing after it.
    // Adding another colon would give C::, which must not reach the screen.
    WriteBytes(root_ / "KESBO.CFG", DosText({"Jo", "Hamfest", "C:", "SECRET", "1", "10", "0.5", "10"}));
    EXPECT_EQ(RunLedger(LedgerOptions{}), companions::kLedgerFailed);
    EXPECT_NE(screen_.find("There is nothing to settle: there are no item, sale or reclaim files in C:.\r\n"),
              std::string::npos)
        << screen_;
    EXPECT_EQ(screen_.find("::"), std::string::npos) << screen_;
}

}  // namespace
}  // namespace companions_test
