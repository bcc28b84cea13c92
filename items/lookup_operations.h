// The file and money work of looking an item up (whether its sold and reclaim files are there
// is RecordFileExists of items/item_files.h): the rewrite of its item file after an edit, the sale read back
// for the sale view, the two figures of a sale (the owner's balance and the stall's commission) and the
// receipt lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/print_document.h"
#include "items/item_files.h"
#include "settings/config.h"

// ---- Edit -----------------------------------------------------------------------------------
enum class RewriteResult : std::uint8_t {
    Rewritten,     // the ten lines written with the current rally name and `timeText`
    CannotCreate,  // nothing written; the old item file stays as it was
};
// Writes the item file of `number` afresh from `record`: line 1 carries the rally name as it is
// now and line 2 the time of the edit; the sold and reclaim files and the accounts are not
// touched.
RewriteResult RewriteItemFile(const TConfig& config, std::string_view number, const ItemRecord& record,
                              std::string_view timeText);
// "DISK ERROR: Cannot create file ITEM" + n + ".INF" (empty for Rewritten).
std::string RewriteMessage(RewriteResult result, std::string_view number);

// ---- Sale view ------------------------------------------------------------------------------
// Reads the sold file of `number` into `sale` and sets its ItemNumber to `number`; false (sale
// untouched) when the file cannot be opened.
bool ReadSaleForView(const TConfig& config, std::string_view number, SaleRecord& sale);
// What the operator is told when the item file of `number` cannot be opened: "Item Doesn't
// Exist!" when there is no such entry, "Cannot read ITEM" n ".INF" when there is one (a file the
// user may not read, a directory, a FIFO in its place).
std::string ItemCannotBeOpenedMessage(std::string_view filePath, std::string_view number);
// What the operator is told when the sold file cannot be opened: "Cannot open SOLD" n ".INF".
std::string CannotOpenSaleMessage(std::string_view number);

struct SaleFigures {
    std::string balance;     // what the owner gets
    std::string commission;  // what the stall keeps
};
// Above the charge break: the commission P x R / 100 rounded to pence, and the price less that
// rounded commission, both as money texts of width 7, so the two shown always add up to the
// price. At or below the break (a price that is not a number counts as 0): the price text as
// stored and "0".
SaleFigures FiguresOfSale(std::string_view buyingPrice, const TConfig& config);

// Why a sale booked no commission when its price text alone is the reason: "price not a
// number: no commission taken" (the text, or what follows its leading blanks, is no number --
// a trailing blank is enough -- so the sale counted it as 0 while the receipt shows the text),
// or "price below zero: no commission taken". Empty for every other price. The sale view shows
// it below the two figures, and the ledger beside the item.
std::string NoCommissionNote(std::string_view buyingPrice, const TConfig& config);

// The two lines of the sale view: "Customer Balance: " and "Commission: ", each with the pound
// sign and its figure.
std::string BalanceText(const SaleFigures& figures);
std::string CommissionText(const SaleFigures& figures);

// The owner's receipt, under a rule.
PrintDocument ReceiptDocument(const SaleRecord& sale, const TConfig& config);
// The receipt as a text printer prints it: 12 lines, and a 13th holding a form feed when
// FormFeed is 0.
std::vector<std::string> ReceiptLines(const SaleRecord& sale, const TConfig& config,
                                      const TPrinterConfig& printer);
