#include "companions/ledger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "accounts/amounts.h"
#include "companions/record_names.h"
#include "companions/wipe_journal.h"
#include "items/corrections.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/lookup_operations.h"
#include "items/till_state.h"
#include "platform/os/cp437.h"
#include "platform/os/text_file.h"

namespace companions {
namespace {

std::string FileNameOf(ItemFileKind kind, std::string_view number) {
    // The bare name, for the notes: "ITEM12.INF".
    return ItemFileName("", kind, number).value_or("").substr(1);
}

// True when the price text is a number at all: ParseAmount gives 0 for one that is not.
bool IsAmount(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos && ParseNumber(text.substr(first)).has_value();
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void ReadOwner(std::string_view dataDirectory, LedgerItem& item) {
    os::TextFile file;
    if (!OpenItemFileForReading(file, dataDirectory, ItemFileKind::Item, item.number)) {
        item.notes.push_back(FileNameOf(ItemFileKind::Item, item.number) +
                             " cannot be read: the owner is not known");
        return;
    }
    const bool whole = TryReadItemRecord(file, item.record);
    file.Close();
    item.ownerKnown = true;
    if (!whole) {
        item.notes.push_back(FileNameOf(ItemFileKind::Item, item.number) +
                             " is damaged: its line 10 (the kind of payment) is not a number");
    }
}

void ReadSale(const TConfig& config, std::string_view dataDirectory, LedgerItem& item) {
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
    item.commission = TakesCommission(item.price, chargeBreak) ? SaleCommission(item.price, percent) : 0;
    // What the owner's receipt says, to the penny: the price less the commission in whole pence.
    const std::string receipt = FiguresOfSale(sale.BuyingPrice, config).balance;
    item.balance = ParseAmount(receipt);
    if (sale.BuyingPrice.empty()) {
        item.notes.push_back("the sale holds no price: it counts as 0");
        return;
    }
    const std::string note = NoCommissionNote(sale.BuyingPrice, config);
    if (note.empty()) return;
    item.notes.push_back(note);
    if (IsAmount(sale.BuyingPrice)) return;
    // The receipt showed the text as typed ("20 "): the owner was told that figure, so it is
    // the one shown and, where the text without its blanks is a number, the one counted.
    item.receiptFigure = receipt;
    item.price = item.balance = ParseAmount(TrimBlanks(receipt));
    if (!IsAmount(TrimBlanks(receipt)))
        item.notes.push_back("the receipt's figure \"" + receipt + "\" counts as 0");
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// What makes two owners one: the name and callsign without letter case or surrounding blanks.
std::pair<std::string, std::string> OwnerKey(const ItemRecord& record) {
    return {LowerAscii(TrimBlanks(record.OwnerName)), LowerAscii(TrimBlanks(record.OwnerCallsign))};
}

void AddSpelling(OwnerGroup& group, const LedgerItem& item) {
    const ItemRecord& r = item.record;
    for (OwnerSpelling& seen : group.spellings) {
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
    return std::make_tuple(LowerAscii(a.name), LowerAscii(a.callsign), a.name, a.callsign) <
           std::make_tuple(LowerAscii(b.name), LowerAscii(b.callsign), b.name, b.callsign);
}

// The items come in number order, so a group's first spelling is that of its first item.
std::vector<OwnerGroup> GroupByOwner(std::vector<LedgerItem> items) {
    std::map<std::pair<std::string, std::string>, OwnerGroup> known;
    OwnerGroup unknown;
    unknown.known = false;
    for (LedgerItem& item : items) {
        OwnerGroup* group = &unknown;
        if (item.ownerKnown) {
            group = &known[OwnerKey(item.record)];
            if (group->items.empty()) {
                group->name = std::string(TrimBlanks(item.record.OwnerName));
                group->callsign = std::string(TrimBlanks(item.record.OwnerCallsign));
            }
            AddSpelling(*group, item);
        }
        if (item.status == ItemStatus::Sold) group->due += item.balance;
        group->items.push_back(std::move(item));
    }
    std::vector<OwnerGroup> owners;
    for (auto& entry : known) owners.push_back(std::move(entry.second));
    if (!unknown.items.empty()) owners.push_back(std::move(unknown));
    std::sort(owners.begin(), owners.end(), OwnerBefore);
    return owners;
}

LedgerTotals TotalsOf(const std::vector<OwnerGroup>& owners, const TConfig& config) {
    LedgerTotals totals;
    for (const OwnerGroup& owner : owners) {
        for (const LedgerItem& item : owner.items) {
            if (item.hasItemFile) ++totals.registered;
            switch (item.status) {
                case ItemStatus::Sold:
                    ++totals.sold;
                    totals.prices += item.price;
                    totals.commissions += item.commission;
                    totals.balances += item.balance;
                    break;
                case ItemStatus::Reclaimed: ++totals.reclaimed; break;
                case ItemStatus::OnSale: ++totals.onSale; break;
                case ItemStatus::None: break;
            }
        }
    }
    totals.charges = totals.registered * ParseAmount(config.ChargePerItem);
    return totals;
}

}  // namespace

std::optional<std::vector<std::string>> LedgerNumbers(std::string_view dataDirectory) {
    const auto files = ListRecordFiles(dataDirectory);
    if (!files) return std::nullopt;
    std::set<std::string> plain;
    for (const RecordFileName& file : *files) {
        if (IsPlainNumber(file.number)) plain.insert(file.number);
    }
    std::vector<std::string> numbers(plain.begin(), plain.end());
    // Plain numbers compare as numbers by their length first.
    std::sort(numbers.begin(), numbers.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return numbers;
}

LedgerItem ReadLedgerItem(const TConfig& config, std::string_view dataDirectory, std::string_view number) {
    LedgerItem item;
    item.number = std::string(number);
    item.status = StatusOf(dataDirectory, number);
    item.hasItemFile = ItemFileExists(dataDirectory, number);
    if (item.hasItemFile) {
        ReadOwner(dataDirectory, item);
    } else {
        item.notes.push_back("there is no " + FileNameOf(ItemFileKind::Item, number) +
                             ": the owner is not known");
    }
    if (item.status == ItemStatus::Sold) ReadSale(config, dataDirectory, item);
    return item;
}

std::optional<TillAccounts> ReadTillAccounts(std::string_view name) {
    const auto texts = ReadAccountsTexts(name);
    if (!texts) return std::nullopt;
    TillAccounts till{std::string(name), ParseAmount(texts->commissions), ParseAmount(texts->charges), {}};
    // The main program refuses to add to a total that is not a number; the ledger names it.
    const auto note = [&](std::string_view text, std::string_view line) {
        if (TrimBlanks(text).empty() || IsAmount(text)) return;
        till.unreadable.push_back(till.name + " " + std::string(line) + " \"" + std::string(text) +
                                  "\" is not a number: it counts as 0");
    };
    note(texts->commissions, "line 1 (commissions)");
    note(texts->charges, "line 2 (charges)");
    return till;
}

Ledger BuildLedger(const TConfig& config, std::string_view dataDirectory,
                   const std::vector<std::string>& numbers, const std::vector<TillAccounts>& tills) {
    Ledger ledger;
    ledger.config = config;
    ledger.dataDirectory = std::string(dataDirectory);
    std::vector<LedgerItem> items;
    for (const std::string& number : numbers) items.push_back(ReadLedgerItem(config, dataDirectory, number));
    ledger.owners = GroupByOwner(std::move(items));
    ledger.totals = TotalsOf(ledger.owners, config);
    ledger.accounts.readable = !tills.empty();
    ledger.accounts.tills = tills;
    for (const TillAccounts& till : tills) {
        ledger.accounts.commissions += till.commissions;
        ledger.accounts.charges += till.charges;
    }
    ledger.bookings = ReadJournalBookings(dataDirectory);
    return ledger;
}

JournalBookings ReadJournalBookings(std::string_view dataDirectory) {
    JournalBookings bookings;
    const auto journal = ReadJournal(dataDirectory);
    if (!journal) return bookings;
    bookings.read = true;
    // Per installation (each keeps its own ACCOUNTS.KES), cleared by its reset.
    std::map<std::string, JournalBookings> byInstallation;
    for (const JournalEntry& entry : journal->entries) {
        if (!entry.item.empty()) bookings.named.insert(entry.item);
        if (entry.state != JournalState::Done && entry.state != JournalState::Finished) continue;
        JournalBookings& own = byInstallation[InstallationOf(entry.till)];
        if (entry.operation == JournalOperation::ResetAccounts) {
            own = JournalBookings{};
            continue;
        }
        if (!entry.before || !entry.after) continue;
        own.commissions[entry.item] +=
            ParseAmount(entry.after->commissions) - ParseAmount(entry.before->commissions);
        own.charges[entry.item] += ParseAmount(entry.after->charges) - ParseAmount(entry.before->charges);
    }
    for (const auto& [installation, own] : byInstallation) {
        for (const auto& [item, amount] : own.commissions) bookings.commissions[item] += amount;
        for (const auto& [item, amount] : own.charges) bookings.charges[item] += amount;
    }
    return bookings;
}

std::vector<std::string> ItemsThatDisagree(const Ledger& ledger) {
    std::vector<std::pair<long, std::string>> numbers;
    const auto booked = [](const std::map<std::string, double>& amounts, const std::string& item) {
        const auto found = amounts.find(item);
        return found == amounts.end() ? 0.0 : found->second;
    };
    const double charge = ParseAmount(ledger.config.ChargePerItem);
    for (const OwnerGroup& owner : ledger.owners) {
        for (const LedgerItem& item : owner.items) {
            if (ledger.bookings.named.count(item.number) == 0) continue;
            const double commission = item.status == ItemStatus::Sold ? item.commission : 0.0;
            const double charged = item.hasItemFile ? charge : 0.0;
            const bool differs =
                std::abs(booked(ledger.bookings.commissions, item.number) - commission) >= 0.005 ||
                std::abs(booked(ledger.bookings.charges, item.number) - charged) >= 0.005;
            if (differs) numbers.emplace_back(std::stol(item.number), item.number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> items;
    for (const auto& [value, text] : numbers) items.push_back(text);
    return items;
}

bool IsRegisterFileName(std::string_view name) {
    const std::size_t slash = name.find_last_of("\\/:");
    const std::string last = LowerAscii(slash == std::string_view::npos ? name : name.substr(slash + 1));
    for (std::string_view settings :
         {kConfigFileName, kPrinterFileName, kAccountsFileName, kQuestionnaireFileName, kItemLockName,
          kOperationsJournalName, kJournalFileName}) {
        if (last == LowerAscii(settings)) return true;
    }
    return ParseRecordFileName(os::Cp437ToUtf8KeepControls(last)).has_value() || IsKeptFileName(last);
}

}  // namespace companions
