/*
 * Checks how a sale's price text and the configured percentage and break become a balance and a
 * commission, and how these reach the sale view and the printed receipt. The figures stay text
 * throughout, so padding and the unformatted form of small prices are part of what is compared.
 * The tests with files work in a temporary directory and cover rewriting an item file, reading a
 * sale back and finding record files. There the number goes into the file name as typed, and a
 * refused call has to leave both the disk and the caller's record as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/amounts.h"
#include "items/lookup_operations.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::WriteBytes;

// Both settings are passed as text, so a test can also give an empty or non-numeric value.
TConfig ConfigWith(std::string percent, std::string chargeBreak) {
    TConfig config;
    config.CommissionPercent = std::move(percent);
    config.ChargeBreak = std::move(chargeBreak);
    return config;
}

// One sale and the exact texts expected for it. Above the break the figures are padded to at least
// 7 characters: "  45.00" has two blanks, while "89999.10" simply grows to 8.
struct FigureCase {
    const char* price;
    const char* percent;
    const char* chargeBreak;
    const char* balance;
    const char* commission;
};

class SaleFigureCases : public testing::TestWithParam<FigureCase> {};

TEST_P(SaleFigureCases, GiveTheOwnersBalanceAndTheCommission) {
    const FigureCase& c = GetParam();
    // For 10.01 at 7.5 % the commission is 0.75075, rounded to 0.75, and the balance is 10.01 -
    // 0.75 = 9.26.
    const SaleFigures figures = FiguresOfSale(c.price, ConfigWith(c.percent, c.chargeBreak));
    EXPECT_EQ(figures.balance, c.balance) << c.price << " at " << c.percent << " %";
    EXPECT_EQ(figures.commission, c.commission) << c.price << " at " << c.percent << " %";
}

// An empty percentage counts as 0 but the price is still above the break, so both figures are
// formatted. A break of "x" lets 50 take its commission as if the break were 0.
INSTANTIATE_TEST_SUITE_P(
    Prices, SaleFigureCases,
    testing::Values(FigureCase{"50", "10", "10", "  45.00", "   5.00"},
                    // At or below the break the price is shown as stored, unformatted.
                    FigureCase{"8", "10", "10", "8", "0"}, FigureCase{"10", "10", "10", "10", "0"},
                    FigureCase{"10.01", "7.5", "10", "   9.26", "   0.75"},
                    FigureCase{"99999", "10", "10", "89999.10", "9999.90"},
                    // A commission of an exact half penny: the balance is what is left of the
                    // price once the rounded commission is taken, so the two add up.
                    FigureCase{"10.15", "10", "10", "   9.13", "   1.02"},
                    FigureCase{"13", "12.5", "10", "  11.37", "   1.63"},
                    // A price that is not a number counts as 0, below any break of 0 or more.
                    FigureCase{"five", "10", "0", "five", "0"}, FigureCase{"", "10", "10", "", "0"},
                    FigureCase{"50", "", "10", "  50.00", "   0.00"},
                    FigureCase{"50", "10", "x", "  45.00", "   5.00"}),
    [](const auto& info) {
        // The test name is made of price, percentage and break together, because 50 occurs with
        // several settings and googletest requires distinct names.
        return testutil::CaseName({testutil::CaseName(info.param.price),
                                   testutil::CaseName(info.param.percent),
                                   testutil::CaseName(info.param.chargeBreak)});
    });

// Any price in pence and any usual percentage: the two figures shown make up the price.
TEST(SaleFigures, AlwaysAddUpToThePrice) {
    for (const char* percent : {"10", "12.5", "7.5", "15", "3", "33"}) {
        const TConfig config = ConfigWith(percent, "10");
        // Starts at 10.01 because a price of exactly 10.00 is at the break and takes no
        // commission.
        for (long pence = 1001; pence <= 4000; ++pence) {
            const std::string price = FormatFixed(static_cast<double>(pence) / 100, 0, 2);
            const SaleFigures figures = FiguresOfSale(price, config);
            // Each figure is rounded to whole pence before adding: an amount such as 9.26 has no
            // exact binary form, and cutting off the fraction could lose a penny.
            const long shown = std::lround(ParseAmount(figures.balance) * 100) +
                               std::lround(ParseAmount(figures.commission) * 100);
            ASSERT_EQ(shown, pence) << price << " at " << percent << " %: " << figures.balance << " + "
                                    << figures.commission;
        }
    }
}

TEST(SaleFigures, MakeTheTwoLinesOfTheSaleView) {
    const SaleFigures figures{"  45.00", "   5.00"};
    // Byte 9C is the pound sign of code page 437. The padding of the figure is kept, which leaves
    // two blanks after the sign here.
    EXPECT_EQ(BalanceText(figures), "Customer Balance: \x9C  45.00");
    EXPECT_EQ(CommissionText(figures), "Commission: \x9C   5.00");
}

// A complete sale above the break, at 10 % of 50. Each test changes only the setting it is about
// before it asks for the lines.
class Receipt : public testing::Test {
protected:
    Receipt() {
        config.RallyName = "Northern Rally";
        config.OrganiserName = "G3XYZ";
        config.CommissionPercent = "10";
        config.ChargeBreak = "10";
        sale.ItemNumber = "12";
        sale.BuyerName = "A. Buyer";
        sale.BuyerTel = "01234 567890";
        sale.BuyerAddress = "1 High St";
        sale.BuyingPrice = "50";
    }
    TConfig config;
    TPrinterConfig printer;
    SaleRecord sale;
};

TEST_F(Receipt, HasTwelveLinesAndTheFormFeed) {
    // Zero switches the form feed on and 1 switches it off, the reverse of what a flag usually
    // means.
    printer.FormFeed = 0;
    // The form feed is a thirteenth entry after the twelve lines. The price appears as typed,
    // "50", while the balance is formatted. The literals are split after \x9C because the digits
    // behind it would otherwise be read as part of the hex escape.
    const std::vector<std::string> expected{"Northern Rally",
                                            "Bring and Buy",
                                            "Organised by G3XYZ",
                                            std::string(80, '-'),
                                            "",
                                            " Item Number 12",
                                            " Sold for \x9C"
                                            "50",
                                            " To A. Buyer",
                                            " Customer Balance = \x9C  45.00",
                                            " Commission = \x9C   5.00",
                                            "",
                                            "",
                                            "\x0C"};
    EXPECT_EQ(ReceiptLines(sale, config, printer), expected);
}

TEST_F(Receipt, EndsWithoutFormFeedWhenItIsSwitchedOff) {
    printer.FormFeed = 1;
    const auto lines = ReceiptLines(sale, config, printer);
    // Asserted first because back() needs a list that is not empty.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.back(), "");
    // Neither the buyer's telephone number nor the address is printed.
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("01234"), std::string::npos);
        EXPECT_EQ(line.find("High St"), std::string::npos);
    }
}

TEST_F(Receipt, ShowsAPriceAtTheBreakAsStored) {
    sale.BuyingPrice = "8";
    const auto lines = ReceiptLines(sale, config, printer);
    EXPECT_EQ(lines[6],
              " Sold for \x9C"
              "8");
    EXPECT_EQ(lines[8],
              " Customer Balance = \x9C"
              "8");
    EXPECT_EQ(lines[9],
              " Commission = \x9C"
              "0");
}

TEST_F(Receipt, CutsLongLinesAt255) {
    config.RallyName = std::string(300, 'R');
    config.OrganiserName = std::string(300, 'O');
    sale.BuyerName = std::string(128, 'B');
    const auto lines = ReceiptLines(sale, config, printer);
    EXPECT_EQ(lines[0], std::string(255, 'R'));
    // The limit covers the whole line with its label: "Organised by " takes 13 characters and
    // leaves 242 for the name. The buyer's line has 4 + 128 characters and stays whole.
    EXPECT_EQ(lines[2], "Organised by " + std::string(255 - 13, 'O'));
    EXPECT_EQ(lines[7], " To " + std::string(128, 'B'));
}

// Record files in a fresh directory, named by its host path as the file path setting.
class LookupFiles : public testing::Test {
protected:
    LookupFiles() {
        config.FilePath = dir.path();
        config.RallyName = "Spring Rally";
    }
    std::string File(const std::string& name) const { return dir / name; }

    testutil::TempDir dir;
    TConfig config;
};

TEST_F(LookupFiles, RewriteWritesTheTenLinesWithTheTimeOfTheEdit) {
    // The old file differs in rally name and time and has a stray third line, so anything left
    // over from it would show in the comparison.
    WriteBytes(File("ITEM12.INF"), "Bring and Buy at Old Rally\r\nITEM NUMBER12 Time: 9:00:00 a.m.\r\nx\r\n");
    WriteBytes(File("SOLD12.INF"), "sold");
    WriteBytes(File("REC12.INF"), "rec");
    ItemRecord record;
    record.OwnerName = "Jo \x9C";
    record.OwnerAddress = "2 Low Rd";
    record.OwnerTel = "555";
    record.OwnerCallsign = "G4ABC";
    record.Description = "Rig";
    record.AskingPrice = "20";
    record.LowestPrice = "15";
    record.PayKind = 2;

    // The time is passed with its leading blank, which becomes the blank after "Time:" in the
    // second line.
    ASSERT_EQ(RewriteItemFile(config, "12", record, " 2:05:00 p.m."), RewriteResult::Rewritten);

    EXPECT_EQ(ReadBytes(File("ITEM12.INF")),
              "Bring and Buy at Spring Rally\r\nITEM NUMBER12 Time: 2:05:00 p.m.\r\nJo \x9C\r\n2 Low Rd\r\n"
              "555\r\nG4ABC\r\nRig\r\n20\r\n15\r\n2\r\n");
    EXPECT_EQ(ReadBytes(File("SOLD12.INF")), "sold");
    EXPECT_EQ(ReadBytes(File("REC12.INF")), "rec");
}

TEST_F(LookupFiles, RewriteThatCannotCreateWritesNothing) {
    config.FilePath = dir / "missing";
    EXPECT_EQ(RewriteItemFile(config, "12", ItemRecord{}, " 2:05:00 p.m."), RewriteResult::CannotCreate);
    // The directory is valid again, so this refusal is due to the number, which holds a path
    // separator.
    config.FilePath = dir.path();
    EXPECT_EQ(RewriteItemFile(config, "../12", ItemRecord{}, " 2:05:00 p.m."), RewriteResult::CannotCreate);
    EXPECT_TRUE(testutil::Entries(dir.path()).empty());
    EXPECT_EQ(RewriteMessage(RewriteResult::CannotCreate, "12"), "DISK ERROR: Cannot create file ITEM12.INF");
    EXPECT_EQ(RewriteMessage(RewriteResult::Rewritten, "12"), "");
}

TEST_F(LookupFiles, SaleIsReadUnderTheTypedNumber) {
    WriteBytes(File("SOLD7.INF"), "Bring and Buy at X\r\nITEM NUMBER7\r\nBea\r\n0777\r\nFlat 3\r\n12.50\r\n");
    SaleRecord sale;
    // The old value shows that the number is replaced by the typed one. The first two lines of the
    // file are headings; the buyer's name begins on the third.
    sale.ItemNumber = "old";
    ASSERT_TRUE(ReadSaleForView(config, "7", sale));
    EXPECT_EQ(sale.ItemNumber, "7");
    EXPECT_EQ(sale.BuyerName, "Bea");
    EXPECT_EQ(sale.BuyerTel, "0777");
    EXPECT_EQ(sale.BuyerAddress, "Flat 3");
    EXPECT_EQ(sale.BuyingPrice, "12.50");
}

TEST_F(LookupFiles, SaleThatCannotBeOpenedLeavesTheRecord) {
    WriteBytes(File("SOLD7.INF"), "h\r\nh\r\nBea\r\n");
    SaleRecord sale;
    sale.BuyerName = "kept";
    // The same record goes through each refused call, so a change made by one of them would show
    // afterwards. "007" does not find SOLD7.INF because numbers are compared as text, not by
    // value.
    for (const char* number : {"007", "8", "7/", "..\\7"}) {
        EXPECT_FALSE(ReadSaleForView(config, number, sale)) << number;
    }
    EXPECT_EQ(sale.BuyerName, "kept");
    EXPECT_EQ(sale.ItemNumber, "");
    EXPECT_EQ(CannotOpenSaleMessage("8"), "Cannot open SOLD8.INF");
}

// An item file that is there but cannot be read is not called one that does not exist.
TEST_F(LookupFiles, AnItemThatCannotBeOpenedIsToldFromOneThatIsNotThere) {
    // A directory under the record's name exists but cannot be read as a file, which tells the two
    // messages apart.
    std::filesystem::create_directory(File("ITEM3.INF"));
    EXPECT_EQ(ItemCannotBeOpenedMessage(config.FilePath, "3"), "Cannot read ITEM3.INF");
    EXPECT_EQ(ItemCannotBeOpenedMessage(config.FilePath, "4"), "Item Doesn't Exist!");
}

// A price that takes no commission for what it is gets a note; any other price none.
TEST(SaleNotes, SayWhyAPriceTookNoCommission) {
    const TConfig config = ConfigWith("10", "10");
    struct Case {
        const char* price;
        const char* note;
    };
    // A blank after the digits makes "20 " no number, while one in front, as in " 12.5", is
    // accepted. "1e309" is beyond the range of a double; "-1e308" is within it and counts as below
    // zero. "8" and "0" are ordinary prices under the break.
    for (const Case& c : {Case{"20 ", "price not a number: no commission taken"},
                          Case{"five", "price not a number: no commission taken"},
                          Case{"", "price not a number: no commission taken"},
                          Case{"1e309", "price not a number: no commission taken"},
                          Case{"-50", "price below zero: no commission taken"},
                          Case{"-1e308", "price below zero: no commission taken"}, Case{"20", ""},
                          Case{"8", ""}, Case{" 12.5", ""}, Case{"0", ""}}) {
        EXPECT_EQ(NoCommissionNote(c.price, config), c.note) << '"' << c.price << '"';
    }
    // Below a negative break a negative price takes commission as ever: nothing to note.
    EXPECT_EQ(NoCommissionNote("-5", ConfigWith("10", "-10")), "");
}

TEST_F(LookupFiles, RecordFilesAreFoundByTheExactNumberText) {
    // An empty file is enough, since only the name is looked for and not the content.
    WriteBytes(File("SOLD7.INF"), "");
    std::filesystem::create_directory(File("REC9.INF"));  // any entry of that name counts
    EXPECT_TRUE(RecordFileExists(config.FilePath, ItemFileKind::Sold, "7"));
    EXPECT_FALSE(RecordFileExists(config.FilePath, ItemFileKind::Sold, "07"));
    EXPECT_FALSE(RecordFileExists(config.FilePath, ItemFileKind::Reclaim, "7"));
    EXPECT_TRUE(RecordFileExists(config.FilePath, ItemFileKind::Reclaim, "9"));
    EXPECT_FALSE(RecordFileExists(config.FilePath, ItemFileKind::Sold, "/SOLD7"));
}

}  // namespace
