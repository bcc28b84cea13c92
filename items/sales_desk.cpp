/*
 * Builds one buyer's basket line by line, records it as separate sales, and words the outcome and
 * the receipt. Basket::Add fills a line from the item's file, and CheckPrice marks a doubtful
 * price. PayBasket turns the whole basket away while such a mark stands on an unrecorded line;
 * otherwise it opens a till session, looks at each open line again and sells those not refused.
 * The recorded flag then tells PayReport, the receipt and a repeated Pay which lines are done.
 * During the sales a note lies on disk, which StoppedBasketText later compares with the journal.
 */
#include "items/sales_desk.h"

#include <algorithm>
#include <cctype>

#include "accounts/amounts.h"
#include "common/file_helpers.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/till_session.h"
#include "platform/os/dos_path.h"
#include "platform/os/text_file.h"

namespace {

// The pound sign as one byte of DOS code pages 437 and 850; in UTF-8 it would take two.
constexpr char kPound = '\x9C';

// CutText works on the joined text, and nested calls apply it at each level: the receipt's item
// line passes through it twice.
std::string Join(std::string_view a, std::string_view b) {
    std::string s(a);
    s += b;
    return CutText(s);
}

std::string ItemText(std::string_view number) { return "Item " + std::string(number); }

// "items 3, 5" or "item 3".
std::string NumbersText(const std::vector<std::string>& numbers) {
    // Only a list of exactly one takes the singular. An empty list would give "items " with
    // nothing after it, so the callers here test for empty first.
    std::string text = numbers.size() == 1 ? "item " : "items ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += ", ";
        text += numbers[i];
    }
    return text;
}

// Numbers are compared as text, not as values: "7a" and "7A" are one item, "7" and "07" are two.
bool SameNumber(const BasketLine& line, std::string_view number) {
    return SameTextIgnoringCase(line.number, number);
}

}  // namespace

// RefusalNow takes its words from here too, so a line refused at Pay reads the same as one refused
// while the basket was filled.
std::string AddRefusalText(AddResult result, std::string_view number) {
    switch (result) {
        case AddResult::Added: return {};
        case AddResult::NotRegistered: return CutText(ItemText(number) + " is not registered");
        case AddResult::AlreadySold: return CutText(ItemText(number) + " is already sold");
        case AddResult::Reclaimed: return CutText(ItemText(number) + " has been reclaimed");
        case AddResult::InBasket: return CutText(ItemText(number) + " is already in the basket");
        case AddResult::NoNumber: return "Type or scan an item number";
        case AddResult::Unreadable: return CutText("Cannot read ITEM" + std::string(number) + ".INF");
    }
    return {};
}

// Splits at the first point and tests both halves. "12", "12.5" and "12.50" pass; "12." has no
// pence, ".5" no whole part, "1.234" too many pence, and "1.2.3" leaves a second point among the
// pence. Signs and spaces fail as non-digits, so an accepted amount is not negative.
bool IsPlainAmount(std::string_view text) {
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view pence =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        // all_of is true for an empty part, which is why the emptiness of each half is tested
        // separately below.
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (whole.empty() || !digits(whole) || !digits(pence)) return false;
    return point == std::string_view::npos || (!pence.empty() && pence.size() <= 2);
}

// The floor itself is allowed: with a lowest price of 40, "40" is Plain and "39.99" is
// BelowLowest. The comparison is made on parsed values, since as text "9" would rank above "40".
// ParseAmount is reached only once both texts have passed IsPlainAmount.
PriceCheck CheckPrice(const BasketLine& line, std::string_view price) {
    if (!IsPlainAmount(price)) return PriceCheck::NotPlain;
    if (IsPlainAmount(line.lowestPrice) && ParseAmount(price) < ParseAmount(line.lowestPrice))
        return PriceCheck::BelowLowest;
    return PriceCheck::Plain;
}

std::string PriceCheckText(PriceCheck check, const BasketLine& line) {
    switch (check) {
        case PriceCheck::Plain: return {};
        case PriceCheck::BelowLowest: return CutText("below the lowest price " + line.lowestPrice);
        case PriceCheck::NotPlain: return "not a plain amount";
    }
    return {};
}

// Tries the refusals that need no file first, then the item's status, then its file. The status
// found here can be out of date by the time of Pay, so PayBasket asks for it again.
AddResult Basket::Add(const TConfig& config, std::string_view number) {
    if (number.empty()) return AddResult::NoNumber;
    for (const BasketLine& line : lines_) {
        if (SameNumber(line, number)) return AddResult::InBasket;
    }
    switch (StatusOf(config.FilePath, number)) {
        case ItemStatus::None: return AddResult::NotRegistered;
        case ItemStatus::Sold: return AddResult::AlreadySold;
        case ItemStatus::Reclaimed: return AddResult::Reclaimed;
        case ItemStatus::OnSale: break;
    }
    os::TextFile file;
    ItemRecord record;
    if (!OpenItemFileForReading(file, config.FilePath, ItemFileKind::Item, number))
        return AddResult::Unreadable;
    const bool read = TryReadItemRecord(file, record);
    file.Close();
    (void)read;  // a damaged pay kind does not stop a sale
    BasketLine line;
    line.number = std::string(number);
    line.description = record.Description;
    line.callsign = record.OwnerCallsign;
    line.askingPrice = record.AskingPrice;
    line.lowestPrice = record.LowestPrice;
    line.price = record.AskingPrice;
    // The lowest price must already be in the line, as CheckPrice reads it. An asking price can
    // itself be marked: one that is no plain amount holds up Pay until the operator enters a
    // price.
    line.marked = CheckPrice(line, line.price);
    lines_.push_back(std::move(line));
    return AddResult::Added;
}

// A recorded line has to stay, because the receipt and PayReport list the sales from the basket.
// Removing a line moves every later index down by one.
bool Basket::Remove(std::size_t index) {
    if (index >= lines_.size() || lines_[index].recorded) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

PriceCheck Basket::EnterPrice(std::size_t index, std::string_view typed) {
    // Plain here means only that no price waits for a second Enter; nothing was changed.
    if (index >= lines_.size() || lines_[index].recorded) return PriceCheck::Plain;
    BasketLine& line = lines_[index];
    // Cut before the comparison: the stored price is cut as well, so an overlong price entered
    // twice still matches itself.
    const std::string price(typed.substr(0, kPriceLength));
    // With a lowest price of 40, a first "35" is marked and a second "35" clears the mark. "36" in
    // between is a new price and is checked afresh. The match is on text, so "35.0" does not
    // confirm "35".
    const bool again = line.marked != PriceCheck::Plain && price == line.price;
    line.price = price;
    line.marked = again ? PriceCheck::Plain : CheckPrice(line, price);
    return line.marked;
}

bool Basket::Paid() const {
    // all_of would call an empty basket paid, hence the separate test.
    return !lines_.empty() &&
           std::all_of(lines_.begin(), lines_.end(), [](const BasketLine& line) { return line.recorded; });
}

// Counts recorded and unrecorded lines alike, so on a repeated Pay the tendered amount is still
// measured against the whole basket.
double Basket::Total() const {
    double total = 0;
    for (const BasketLine& line : lines_) total += ParseAmount(line.price);
    return total;
}

// The buyer goes with the lines; SaleOf would otherwise put the last buyer's details on the next
// basket's sales.
void Basket::Clear() {
    lines_.clear();
    buyerName.clear();
    buyerTel.clear();
    buyerAddress.clear();
}

std::string MoneyText(double amount) { return FormatFixed(amount, 7, 2); }

// 20 tendered for 17.50 gives 2.50, and 15 gives -2.50. An amount that is not plain, such as "20
// ", counts as nothing tendered, both for PayBasket and for the receipt.
std::optional<double> ChangeFor(std::string_view tendered, double total) {
    if (!IsPlainAmount(tendered)) return std::nullopt;
    return ParseAmount(tendered) - total;
}

// ---- Pay ------------------------------------------------------------------------------------
namespace {

// Where the journal ends now: the lines after it are this Pay's and later ones.
std::int64_t JournalEnd(std::string_view filePath) {
    const auto identity = os::IdentityOf(InItemDirectory(filePath, kJournalName));
    // Without a journal the mark is 0, so every entry of one created later lies at or after it.
    return identity ? identity->size : 0;
}

// Written whole (replaced by rename) before the first line is recorded.
void WriteBasketNote(const TillState& till, std::string_view filePath, const Basket& basket) {
    os::TextFile note;
    if (!OpenForWriting(note, BasketNoteName(till))) return;  // the Pay goes on; only the note is lost
    note.WriteLine(filePath);
    // The line order is a format shared with StoppedBasketText: directory, journal size, then one
    // number a line.
    note.WriteLine(std::to_string(JournalEnd(filePath)));
    for (const BasketLine& line : basket.Lines()) {
        // Lines recorded by an earlier Pay are left out: their journal entries lie before the size
        // just noted, so StoppedBasketText would report them as not recorded.
        if (!line.recorded) note.WriteLine(line.number);
    }
    note.Close();
}

// The error code is dropped because there may be no note at all: WriteBasketNote lets the Pay go
// on without one.
void DropBasketNote(const TillState& till) {
    int ignored = 0;
    os::RemoveFile(BasketNoteName(till), ignored);
}

// Why a line cannot be sold now, looked at under the lock; empty when it can.
std::string RefusalNow(const TConfig& config, std::string_view number) {
    // Basket::Add asked the same question, but the item may have been sold or reclaimed since.
    switch (StatusOf(config.FilePath, number)) {
        case ItemStatus::None: return AddRefusalText(AddResult::NotRegistered, number);
        case ItemStatus::Sold: return AddRefusalText(AddResult::AlreadySold, number);
        case ItemStatus::Reclaimed: return AddRefusalText(AddResult::Reclaimed, number);
        case ItemStatus::OnSale: break;
    }
    return {};
}

// The buyer's fields are cut to the record's widths only in this copy; the basket keeps them as
// typed.
SaleRecord SaleOf(const Basket& basket, const BasketLine& line) {
    SaleRecord sale;
    sale.ItemNumber = line.number;
    sale.BuyerName = basket.buyerName.substr(0, kBuyerNameLength);
    sale.BuyerTel = basket.buyerTel.substr(0, kBuyerTelLength);
    sale.BuyerAddress = basket.buyerAddress.substr(0, kBuyerAddressLength);
    sale.BuyingPrice = line.price;
    return sale;
}

// A lock that cannot be had: the result, and the words each line is left with.
PayResult FromGate(SessionGate gate) {
    // Must name the same gates as GateText, whose non-empty answer is what makes PayBasket return
    // this result. NoJournal is not among them: there the Pay goes on and refuses line by line.
    switch (gate) {
        case SessionGate::Busy: return PayResult::ItemFilesBusy;
        case SessionGate::NoLocks: return PayResult::ItemFilesNoLocks;
        case SessionGate::Refused: return PayResult::ItemFilesRefused;
        case SessionGate::NoJournal:
        case SessionGate::Go: break;
    }
    return PayResult::NoneRecorded;
}

// An empty text is the signal to go on, so a gate that ought to stop the whole Pay needs words
// here.
std::string GateText(SessionGate gate) {
    switch (gate) {
        case SessionGate::Busy: return SaleMessage(SaleResult::ItemFilesBusy, "");
        case SessionGate::NoLocks: return SaleMessage(SaleResult::ItemFilesNoLocks, "");
        case SessionGate::Refused: return SaleMessage(SaleResult::ItemFilesRefused, "");
        case SessionGate::NoJournal:
        case SessionGate::Go: break;
    }
    return {};
}

}  // namespace

// The empty, marked and short baskets are turned away before the session opens, so those results
// leave the files alone. After that each open line ends up either recorded or with a note. Called
// again after Part, it takes up only the lines still open.
PayResult PayBasket(TillState& till, const TConfig& config, Basket& basket, std::string_view tendered) {
    if (basket.Empty()) return PayResult::Empty;
    for (const BasketLine& line : basket.Lines()) {
        if (!line.recorded && line.marked != PriceCheck::Plain) return PayResult::Marked;
    }
    // The exact amount gives 0 and passes; nothing tendered gives nullopt and passes too.
    if (const auto change = ChangeFor(tendered, basket.Total()); change && *change < 0)
        return PayResult::Short;
    std::vector<BasketLine>& lines = basket.LinesForPay();
    // Lives to the end of the function, so the checks, the sales and the dropping of the note all
    // happen within one session.
    TillSession session(till, config.FilePath);
    if (const std::string why = GateText(session.Gate()); !why.empty()) {
        for (BasketLine& line : lines) {
            if (!line.recorded) line.note = why;
        }
        return FromGate(session.Gate());
    }
    // Every line is looked at before the first is written, in one listing of the directory
    // (each file put in place makes the listing stale); the lock keeps other tills out meanwhile.
    for (BasketLine& line : lines) {
        // An empty answer is stored as well: it wipes the reason left by an earlier Pay, which the
        // selling loop would otherwise take for a fresh refusal.
        if (!line.recorded) line.note = RefusalNow(config, line.number);
    }
    WriteBasketNote(till, config.FilePath, basket);
    // Each file put in place changes the directory; without the burst every line would read
    // the whole listing again. The lock keeps other tills' files out until the end.
    const os::LookupBurst burst;
    int recordedNow = 0;
    int left = 0;
    for (BasketLine& line : lines) {
        if (line.recorded) continue;
        std::string why = line.note;
        if (why.empty()) {
            // Without a journal no sale is attempted, and the line gets the message for a SoldFile
            // that cannot be created.
            const SaleResult sold = session.Gate() == SessionGate::NoJournal
                                        ? SaleResult::CannotCreateSoldFile
                                        : SellInSession(session, till, config, SaleOf(basket, line));
            if (sold == SaleResult::Recorded) {
                line.recorded = true;
                ++recordedNow;
                continue;
            }
            why = SaleMessage(sold, line.number);
        }
        line.note = why;
        ++left;
    }
    // Dropped even when lines were refused, since the caller now has the result; only a stop
    // before this point leaves the note for the next start.
    DropBasketNote(till);
    if (left == 0) return PayResult::Paid;
    // Lines recorded by an earlier Pay count too: with three lines, one recorded before and two
    // refused now, left is 2 and the result is Part. Three refused out of three give NoneRecorded.
    return recordedNow > 0 || basket.Lines().size() > static_cast<std::size_t>(left)
               ? PayResult::Part
               : PayResult::NoneRecorded;
}

std::string PayReport(PayResult result, const Basket& basket) {
    switch (result) {
        case PayResult::Paid: return {};
        case PayResult::Empty: return "The basket is empty: there is nothing to pay";
        case PayResult::Short: return "Less was handed over than the total: nothing recorded";
        case PayResult::Marked: return "A marked price waits for its second Enter: nothing recorded";
        // Part, NoneRecorded and the three lock results are told from the lines themselves, for
        // example "Recorded: items 3, 5", then "Not recorded: Item 7: Item 7 is already sold".
        default: break;
    }
    std::vector<std::string> recorded;
    std::string text;
    for (const BasketLine& line : basket.Lines()) {
        if (line.recorded) recorded.push_back(line.number);
    }
    text = recorded.empty() ? "Nothing was recorded" : "Recorded: " + NumbersText(recorded);
    for (const BasketLine& line : basket.Lines()) {
        if (!line.recorded) text += "\rNot recorded: " + ItemText(line.number) + ": " + line.note;
    }
    return CutText(text);
}

PrintDocument BuyerReceiptDocument(const Basket& basket, const TConfig& config, std::string_view tendered) {
    PrintDocument receipt;
    receipt.Line(CutText(config.RallyName));
    receipt.Line("Bring and Buy");
    receipt.Line(Join("Organised by ", config.OrganiserName));
    receipt.Rule();
    receipt.Line("");
    if (!basket.buyerName.empty()) receipt.Line(Join(" To ", basket.buyerName));
    double total = 0;
    for (const BasketLine& line : basket.Lines()) {
        if (!line.recorded) continue;
        // Summed here rather than taken from Basket::Total, which would include unrecorded lines.
        // With 20 of 30 recorded and 30 tendered, the receipt shows 10 change.
        total += ParseAmount(line.price);
        receipt.Line(Join(Join(" Item Number " + line.number, " "), line.description));
        receipt.Line(Join(std::string("   Price ") + kPound, line.price));
    }
    receipt.Line("");
    receipt.Line(std::string(" Total = ") + kPound + MoneyText(total));
    if (const auto change = ChangeFor(tendered, total)) {
        receipt.Line(std::string(" Tendered = ") + kPound + MoneyText(ParseAmount(tendered)));
        receipt.Line(std::string(" Change = ") + kPound + MoneyText(*change));
    }
    receipt.Line("");
    receipt.Line("");
    receipt.End();
    return receipt;
}

std::string BasketNoteName(const TillState& till) {
    const std::string& name = till.Name();
    // The last '#' is taken, so one earlier in the name does no harm: "stall-pc:/stall#1" gives
    // "BASKET1.KES".
    const std::size_t hash = name.rfind('#');
    std::string slot = hash == std::string::npos ? "" : name.substr(hash + 1);
    // Two digits at most keep the name within the eight characters of a DOS file name. A name
    // without a usable slot shares "BASKET0.KES".
    if (slot.empty() || slot.size() > 2 || !std::all_of(slot.begin(), slot.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }))
        slot = "0";
    return "BASKET" + slot + ".KES";
}

std::optional<std::string> StoppedBasketText(const TillState& till) {
    os::TextFile note;
    // The note exists only between the start and the end of a Pay's sales, so its absence means
    // that none was cut short.
    if (!OpenForReading(note, BasketNoteName(till))) return std::nullopt;
    std::string filePath;
    std::string offsetText;
    note.ReadLine(filePath);
    note.ReadLine(offsetText);
    std::vector<std::string> numbers;
    for (std::string number; note.ReadLine(number);) numbers.push_back(number);
    note.Close();
    const double offset = ParseAmount(offsetText);
    std::vector<std::string> recorded;
    std::vector<std::string> notRecorded;
    // The directory comes from the note, not from the settings, so the journal read is that of the
    // stopped Pay.
    const auto journal = ReadJournal(filePath);
    for (const std::string& number : numbers) {
        bool done = false;
        // With no journal to read, the loop has no entries and every number is told as not
        // recorded.
        for (const JournalEntry& entry : journal ? journal->entries : std::vector<JournalEntry>{}) {
            // The offset shuts out an older sale of the same item: with 900 noted, this till's
            // entry at 500 does not count, even in one of these three states.
            const bool whole = entry.state == JournalState::Done || entry.state == JournalState::Finished ||
                               entry.state == JournalState::FilesFinished;
            done = done || (whole && entry.operation == JournalOperation::ItemSold &&
                            static_cast<double>(entry.offset) >= offset && entry.till == till.Name() &&
                            entry.item == number);
        }
        (done ? recorded : notRecorded).push_back(number);
    }
    // Removed once read, so the same stop is not told again at a later start.
    DropBasketNote(till);
    std::string text = "A basket was being paid when the program stopped: ";
    if (!recorded.empty()) text += NumbersText(recorded) + " recorded";
    if (!recorded.empty() && !notRecorded.empty()) text += "; ";
    if (!notRecorded.empty()) text += NumbersText(notRecorded) + " not recorded";
    return CutText(text);
}
