// The sales desk: one buyer's basket of items, the checks made as each line goes in, and Pay,
// which records every line as a sale of its own (its SoldFile, its commission, its journal line)
// under one hold of the tills' lock, and says line by line what was recorded. A stop half-way
// leaves a note beside the accounts, so the till's next start tells which lines were recorded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/print_document.h"
#include "items/item_files.h"
#include "items/till_state.h"
#include "settings/config.h"

enum class PriceCheck : std::uint8_t {
    Plain,        // digits, and a point with one or two more: kept at once
    BelowLowest,  // a plain amount below the owner's lowest price
    NotPlain,     // anything else ("£95", "95 ", "1E2"): it would count as no amount
};

struct BasketLine {
    std::string number;  // as scanned or typed
    std::string description;
    std::string callsign;  // the owner's
    std::string askingPrice;
    std::string lowestPrice;
    std::string price;  // the price to pay, as typed: the asking price until changed
    // A price below the lowest price or no plain amount is marked until a second Enter keeps
    // it; a basket with a marked price is not paid.
    PriceCheck marked = PriceCheck::Plain;
    bool recorded = false;  // paid: the sale is in its SoldFile and in the accounts
    std::string note;       // why the last Pay did not record it (empty otherwise)
};

enum class AddResult : std::uint8_t {
    Added,
    NotRegistered,  // no ItemFile for the number (the operator hears two tones)
    AlreadySold,
    Reclaimed,
    InBasket,
    NoNumber,    // nothing typed
    Unreadable,  // its ItemFile is there but cannot be read (a directory, no permission)
};
// "Item 7 is not registered", "Item 7 is already sold", "Item 7 has been reclaimed",
// "Item 7 is already in the basket", "Cannot read ITEM7.INF" (empty for Added).
std::string AddRefusalText(AddResult result, std::string_view number);

// Only a plain amount is a price the desk takes without asking; a lowest price that is no
// plain amount sets no floor.
bool IsPlainAmount(std::string_view text);
PriceCheck CheckPrice(const BasketLine& line, std::string_view price);
// What the line shows for a price kept only on a second Enter: "below the lowest price 40" or
// "not a plain amount" (empty for Plain).
std::string PriceCheckText(PriceCheck check, const BasketLine& line);

class Basket {
public:
    // Looks the number up in the item directory and adds its line, or says why not.
    AddResult Add(const TConfig& config, std::string_view number);
    // A line not yet recorded leaves the basket; false for a recorded one or a wrong index.
    bool Remove(std::size_t index);
    // The price to pay of a line not yet recorded, as typed (cut to the price field). A plain
    // price at or above the lowest is kept at once; any other is marked, and kept when the same
    // price is entered again. The line's mark after it (Plain: kept).
    PriceCheck EnterPrice(std::size_t index, std::string_view price);
    // The buyer, once for the whole basket (each may stay empty).
    std::string buyerName;
    std::string buyerTel;
    std::string buyerAddress;

    const std::vector<BasketLine>& Lines() const { return lines_; }
    bool Empty() const { return lines_.empty(); }
    // Every line recorded (an empty basket is not paid).
    bool Paid() const;
    // The sum of the prices to pay, each as ParseAmount reads it.
    double Total() const;
    void Clear();

    std::vector<BasketLine>& LinesForPay() { return lines_; }

private:
    std::vector<BasketLine> lines_;
};

// Money as the desk shows it: "   5.00" (width 7, two decimals).
std::string MoneyText(double amount);
// The change for what the buyer handed over; nullopt when nothing (or no plain amount) was
// typed. Negative when the buyer handed over less than the total.
std::optional<double> ChangeFor(std::string_view tendered, double total);

enum class PayResult : std::uint8_t {
    Paid,          // every line recorded
    Part,          // some lines recorded, some not: each unrecorded line has its note
    NoneRecorded,  // a fault before the first line, or every line refused: each line says why
    Empty,         // an empty basket is not paid
    Marked,        // a line's price waits for its second Enter: nothing recorded
    Short,         // less tendered than the total: nothing recorded
    ItemFilesBusy,
    ItemFilesNoLocks,
    ItemFilesRefused,
};
// Records each line not yet recorded as a sale of its own, in the order of the basket, exactly
// as Item Sold records it (the SoldFile's six lines with the basket's buyer, the commission on
// ACCOUNTS.KES, the journal line), all under one hold of the tills' lock. A line whose item was
// sold or reclaimed meanwhile, here or at another till, is refused; a fault of the disk or the
// accounts leaves that line unrecorded and Pay goes on with the next, so the operator learns of
// every line. `tendered` may be empty.
PayResult PayBasket(TillState& till, const TConfig& config, Basket& basket, std::string_view tendered = {});
// What the operator is told after a Pay that did not record every line: which lines were
// recorded and which were not, and why (lines joined by "\r", as the message box breaks them).
std::string PayReport(PayResult result, const Basket& basket);

// The buyer's receipt: every recorded line with its price, the total, and what was tendered
// and given back when a tendered amount is known.
PrintDocument BuyerReceiptDocument(const Basket& basket, const TConfig& config, std::string_view tendered);

// The note a Pay keeps beside ACCOUNTS.KES while it runs ("BASKET1.KES" for the till in slot
// 1): the item directory, where the journal stood, and the numbers being paid.
std::string BasketNoteName(const TillState& till);
// At the till's start: when a Pay of this till stopped half-way, the text that tells which of
// its lines were recorded (read from the journal) and which not; the note goes. nullopt when
// no Pay stopped.
std::optional<std::string> StoppedBasketText(const TillState& till);
