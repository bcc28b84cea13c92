/*
 * Builds each owner's account from the record files. ReadOwners runs ReadOwnerItem on each number,
 * GroupByOwner gathers the results under the owner rule's key, and FiguresOf adds up one finished
 * group. The OwnerItem is the carrier: ReadOwner fills its record and ReadSale its money, and the
 * group then takes the item over. A missing or damaged file does not stop the run; it leaves
 * default values and a note on the item. Balances come from FiguresOfSale, the same function the
 * receipt uses.
 */
#include "items/owner_figures.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "accounts/amounts.h"
#include "items/lookup_operations.h"

namespace {

// Built with an empty directory, the path still has one character ahead of the name, which substr
// drops.
std::string FileNameOf(ItemFileKind kind, std::string_view number) {
    // The bare name, for the notes: "ITEM12.INF".
    return ItemFileName("", kind, number).value_or("").substr(1);
}

// True when the price text is a number at all: ParseAmount gives 0 for one that is not.
bool IsAmount(std::string_view text) {
    // Only leading blanks are forgiven: " 20" is a number here but "20 " is not, the same test as
    // in NoCommissionNote.
    const std::size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos && ParseNumber(text.substr(first)).has_value();
}

void ReadOwner(std::string_view dataDirectory, OwnerItem& item) {
    os::TextFile file;
    if (!OpenItemFileForReading(file, dataDirectory, ItemFileKind::Item, item.number)) {
        item.notes.push_back(FileNameOf(ItemFileKind::Item, item.number) +
                             " cannot be read: the owner is not known");
        return;
    }
    const bool whole = TryReadItemRecord(file, item.record);
    file.Close();
    // Set for a damaged file as well, so the item is grouped under the owner fields that were read
    // and not among the unknown owners.
    item.ownerKnown = true;
    if (!whole) {
        item.notes.push_back(FileNameOf(ItemFileKind::Item, item.number) +
                             " is damaged: its line 10 (the kind of payment) is not a number");
    }
}

// When the sold file cannot be opened, price, commission and balance keep their initial 0, while
// the status stays Sold and the item is still counted as a sale.
void ReadSale(const TConfig& config, std::string_view dataDirectory, OwnerItem& item) {
    os::TextFile file;
    if (!OpenItemFileForReading(file, dataDirectory, ItemFileKind::Sold, item.number)) {
        item.notes.push_back(FileNameOf(ItemFileKind::Sold, item.number) +
                             " cannot be read: the sale counts as 0");
        return;
    }
    SaleRecord sale;
    ReadSaleRecord(file, sale);
    file.Close();
    item.buyingPrice = sale.BuyingPrice;
    item.price = ParseAmount(sale.BuyingPrice);
    const double percent = ParseAmount(config.CommissionPercent);
    const double chargeBreak = ParseAmount(config.ChargeBreak);
    // The commission is kept unrounded here, unlike the one inside the balance: 33.33 at 10
    // percent gives 3.333 here and a balance of 30.00 below.
    item.commission = TakesCommission(item.price, chargeBreak) ? SaleCommission(item.price, percent) : 0;
    // What the owner's receipt says, to the penny: the price less the commission in whole pence.
    const std::string receipt = FiguresOfSale(sale.BuyingPrice, config).balance;
    item.balance = ParseAmount(receipt);
    // Checked before NoCommissionNote, which would describe an empty price as one that is not a
    // number.
    if (sale.BuyingPrice.empty()) {
        item.notes.push_back("the sale holds no price: it counts as 0");
        return;
    }
    const std::string note = NoCommissionNote(sale.BuyingPrice, config);
    if (note.empty()) return;
    item.notes.push_back(note);
    // A price below zero has a note but is a number, so the price and balance worked out above
    // stand.
    if (IsAmount(sale.BuyingPrice)) return;
    // The receipt showed the text as typed ("20 "): the owner was told that figure, so it is
    // the one shown and, where the text without its blanks is a number, the one counted.
    item.receiptFigure = receipt;
    // For "20 ", ParseAmount gave 0 and no commission was taken, so the receipt text is "20 "
    // itself; trimmed, it makes price and balance 20 with commission 0. For "abc" both stay 0 and
    // a second note says so.
    item.price = item.balance = ParseAmount(TrimOwnerBlanks(receipt));
    if (!IsAmount(TrimOwnerBlanks(receipt)))
        item.notes.push_back("the receipt's figure \"" + receipt + "\" counts as 0");
}

// Changes the letters A to Z alone, so other bytes keep their value and the order does not depend
// on the locale.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

void AddSpelling(OwnerGroup& group, const OwnerItem& item) {
    const ItemRecord& r = item.record;
    for (OwnerSpelling& seen : group.spellings) {
        // Compared exactly, blanks and letter case included, so two forms that the owner rule
        // treats as one owner are listed as separate spellings.
        if (seen.name == r.OwnerName && seen.callsign == r.OwnerCallsign) {
            seen.numbers.push_back(item.number);
            return;
        }
    }
    group.spellings.push_back({r.OwnerName, r.OwnerCallsign, {item.number}});
}

// Owners in the order a list of names is looked through: letter case ignored, then exactly.
bool OwnerBefore(const OwnerGroup& a, const OwnerGroup& b) {
    if (a.known != b.known) return a.known;
    // The exact texts come last to settle ties such as "smith" and "Smith", since std::sort
    // promises no order for elements that compare equal.
    return std::make_tuple(LowerAscii(a.name), LowerAscii(a.callsign), a.name, a.callsign) <
           std::make_tuple(LowerAscii(b.name), LowerAscii(b.callsign), b.name, b.callsign);
}

}  // namespace

OwnerItem ReadOwnerItem(const TConfig& config, std::string_view dataDirectory,
                              std::string_view number) {
    OwnerItem item;
    item.number = std::string(number);
    item.status = StatusOf(dataDirectory, number);
    item.hasItemFile = ItemFileExists(dataDirectory, number);
    if (item.hasItemFile) {
        ReadOwner(dataDirectory, item);
    } else {
        item.notes.push_back("there is no " + FileNameOf(ItemFileKind::Item, number) +
                             ": the owner is not known");
    }
    // Does not depend on the item file: a sale whose owner is unknown is still read, and its
    // balance goes to the unknown group.
    if (item.status == ItemStatus::Sold) ReadSale(config, dataDirectory, item);
    return item;
}

// The items come in number order, so a group's first spelling is that of its first item.
std::vector<OwnerGroup> GroupByOwner(std::vector<OwnerItem> items) {
    std::map<OwnerKey, OwnerGroup> known;
    OwnerGroup unknown;
    unknown.known = false;
    for (OwnerItem& item : items) {
        OwnerGroup* group = &unknown;
        if (item.ownerKnown) {
            group = &known[OwnerKeyOf(item.record)];
            // An empty item list means operator[] has just created the group, so this item
            // supplies the displayed name and callsign.
            if (group->items.empty()) {
                group->name = std::string(TrimOwnerBlanks(item.record.OwnerName));
                group->callsign = std::string(TrimOwnerBlanks(item.record.OwnerCallsign));
            }
            AddSpelling(*group, item);
        }
        if (item.status == ItemStatus::Sold) group->due += item.balance;
        // The move must come last, because AddSpelling and the sum above still read the item.
        group->items.push_back(std::move(item));
    }
    std::vector<OwnerGroup> owners;
    for (auto& entry : known) owners.push_back(std::move(entry.second));
    if (!unknown.items.empty()) owners.push_back(std::move(unknown));
    // The map yields owners in key order, which is not the display order, so they are sorted
    // again.
    std::sort(owners.begin(), owners.end(), OwnerBefore);
    return owners;
}

// The numbers are read in the order given and not sorted here, so the caller must pass them
// ascending for GroupByOwner.
std::vector<OwnerGroup> ReadOwners(const TConfig& config, std::string_view dataDirectory,
                                   const std::vector<std::string>& numbers) {
    std::vector<OwnerItem> items;
    for (const std::string& number : numbers)
        items.push_back(ReadOwnerItem(config, dataDirectory, number));
    return GroupByOwner(std::move(items));
}

OwnerFigures FiguresOf(const OwnerGroup& owner, const TConfig& config) {
    OwnerFigures figures;
    for (const OwnerItem& item : owner.items) {
        // Counted apart from the status: a sold item without an item file adds to sold but not to
        // registered, and so brings no charge.
        if (item.hasItemFile) ++figures.registered;
        switch (item.status) {
            case ItemStatus::Sold:
                ++figures.sold;
                figures.prices += item.price;
                figures.commissions += item.commission;
                break;
            case ItemStatus::Reclaimed: ++figures.reclaimed; break;
            case ItemStatus::OnSale: ++figures.onSale; break;
            case ItemStatus::None: break;
        }
    }
    figures.charges = figures.registered * ParseAmount(config.ChargePerItem);
    // Taken from the group's receipt balances, not from prices less commissions, because those
    // commissions hold fractions of a penny. The charges are not deducted from it.
    figures.due = owner.due;
    return figures;
}
