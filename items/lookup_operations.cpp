/*
 * Splits the money of a sale, builds the texts and receipt made from it, and writes an edited item
 * back to its file. No state is kept between calls. FiguresOfSale does the split, and its two
 * texts feed BalanceText and CommissionText for the sale view and ReceiptDocument for the receipt,
 * so both show the same figures. NoCommissionNote repeats the commission test to explain a missing
 * commission. Files that cannot be opened are reported through return values, and the message
 * functions supply the words for them.
 */
#include "items/lookup_operations.h"

#include <cmath>

#include "accounts/amounts.h"
#include "common/file_helpers.h"

namespace {

constexpr int kMoneyWidth = 7;
constexpr int kMoneyDecimals = 2;
constexpr char kPound = '\x9C';

std::string Join(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return CutText(s);
}

std::string Money(double amount) { return FormatFixed(amount, kMoneyWidth, kMoneyDecimals); }

// The commission in whole pence, as the operator sees it. Going through the shown text keeps
// the figure on the screen and the one taken off the price the same number.
double RoundedToPence(double amount) {
    // An infinite or not-a-number amount has no pence to round, so it is passed on unchanged
    // instead of going through text.
    if (!std::isfinite(amount)) return amount;
    return ParseAmount(FormatFixed(amount, 0, kMoneyDecimals));
}

}  // namespace

RewriteResult RewriteItemFile(const TConfig& config, std::string_view number, const ItemRecord& record,
                              std::string_view timeText) {
    os::TextFile file;
    if (!OpenItemFileForWriting(file, config.FilePath, ItemFileKind::Item, number))
        return RewriteResult::CannotCreate;
    WriteItemFile(file, config.RallyName, number, timeText, record);
    file.Close();
    return RewriteResult::Rewritten;
}

std::string RewriteMessage(RewriteResult result, std::string_view number) {
    if (result == RewriteResult::Rewritten) return {};
    return CutText("DISK ERROR: Cannot create file ITEM" + std::string(number) + ".INF");
}

bool ReadSaleForView(const TConfig& config, std::string_view number, SaleRecord& sale) {
    os::TextFile file;
    if (!OpenItemFileForReading(file, config.FilePath, ItemFileKind::Sold, number)) return false;
    ReadSaleRecord(file, sale);
    file.Close();
    // Set after the read, so the number asked for replaces whatever the record held, cut to the
    // field's length.
    sale.ItemNumber = CutText(number, kItemNumberLength);
    return true;
}

std::string ItemCannotBeOpenedMessage(std::string_view filePath, std::string_view number) {
    if (!RecordFileExists(filePath, ItemFileKind::Item, number)) return "Item Doesn't Exist!";
    return CutText("Cannot read ITEM" + std::string(number) + ".INF");
}

std::string CannotOpenSaleMessage(std::string_view number) {
    return CutText("Cannot open SOLD" + std::string(number) + ".INF");
}

SaleFigures FiguresOfSale(std::string_view buyingPrice, const TConfig& config) {
    const double price = ParseAmount(buyingPrice);
    // Without commission the text is handed back as it came, not reformatted: "20" stays "20", and
    // a price that is no number still appears as typed.
    if (!TakesCommission(price, ParseAmount(config.ChargeBreak))) return {std::string(buyingPrice), "0"};
    // Rounding comes before the subtraction. At 33.33 and 10 percent the raw 3.333 becomes 3.33,
    // which leaves 30.00; rounding the two results separately could put their sum a penny off the
    // price.
    const double commission = RoundedToPence(SaleCommission(price, ParseAmount(config.CommissionPercent)));
    return {Money(price - commission), Money(commission)};
}

std::string NoCommissionNote(std::string_view buyingPrice, const TConfig& config) {
    const double price = ParseAmount(buyingPrice);
    if (TakesCommission(price, ParseAmount(config.ChargeBreak))) return {};
    const std::size_t first = buyingPrice.find_first_not_of(' ');
    // Leading blanks are skipped before parsing, so " 20" passes. An empty or all-blank text has
    // no first character to parse and gets this note too.
    if (first == std::string_view::npos || !ParseNumber(buyingPrice.substr(first)))
        return "price not a number: no commission taken";
    if (price < 0) return "price below zero: no commission taken";
    return {};
}

std::string BalanceText(const SaleFigures& figures) {
    return Join(std::string("Customer Balance: ") + kPound, figures.balance);
}

std::string CommissionText(const SaleFigures& figures) {
    return Join(std::string("Commission: ") + kPound, figures.commission);
}

// Each Line or Rule call is one printed line, so the empty ones count towards the receipt's fixed
// length.
PrintDocument ReceiptDocument(const SaleRecord& sale, const TConfig& config) {
    const SaleFigures figures = FiguresOfSale(sale.BuyingPrice, config);
    PrintDocument receipt;
    receipt.Line(CutText(config.RallyName));
    receipt.Line("Bring and Buy");
    receipt.Line(Join("Organised by ", config.OrganiserName));
    receipt.Rule();
    receipt.Line("");
    receipt.Line(Join(" Item Number ", sale.ItemNumber));
    receipt.Line(Join(std::string(" Sold for ") + kPound, sale.BuyingPrice));
    receipt.Line(Join(" To ", sale.BuyerName));
    receipt.Line(Join(std::string(" Customer Balance = ") + kPound, figures.balance));
    receipt.Line(Join(std::string(" Commission = ") + kPound, figures.commission));
    receipt.Line("");
    receipt.Line("");
    receipt.End();
    return receipt;
}

std::vector<std::string> ReceiptLines(const SaleRecord& sale, const TConfig& config,
                                      const TPrinterConfig& printer) {
    return TextPrinterLines(ReceiptDocument(sale, config), printer.FormFeed == 0);
}
