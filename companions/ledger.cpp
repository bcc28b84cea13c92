/*
 * Gathers the figures of the ledger from separate records of the same sale: the items in the
 * record files, the totals in the tills' accounts files and the amounts booked in the journal.
 * ReadTillAccounts reads each till beforehand, and BuildLedger sets its totals beside those worked
 * out from the items without judging them. ItemsThatDisagree then needs a built ledger, in which
 * it holds each item's bookings against its charge and commission. Amounts are pounds in doubles,
 * so that comparison allows for less than half a penny.
 */
#include "companions/ledger.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "accounts/amounts.h"

#include "companions/wipe_journal.h"
#include "items/corrections.h"
#include "items/item_operations.h"
#include "items/journal.h"
#include "items/lookup_operations.h"
#include "items/record_files.h"
#include "items/till_state.h"
#include "platform/os/cp437.h"
#include "platform/os/text_file.h"

namespace companions {
namespace {

// True when the price text is a number at all: ParseAmount gives 0 for one that is not.
bool IsAmount(std::string_view text) {
    // Leading blanks are skipped, so "  12" is tried as "12"; a text of blanks alone is no number.
    const std::size_t first = text.find_first_not_of(' ');
    return first != std::string_view::npos && ParseNumber(text.substr(first)).has_value();
}

// Folds A to Z only, whatever the locale, and leaves the accented letters of code page 437 as they
// are.
std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

LedgerTotals TotalsOf(const std::vector<OwnerGroup>& owners, const TConfig& config) {
    LedgerTotals totals;
    for (const OwnerGroup& owner : owners) {
        for (const LedgerItem& item : owner.items) {
            // Counted by the item file and not by the status, so an item sold without one adds to
            // sold but not to registered, and the status counts need not add up to registered.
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
    // Today's charge for each registered item: 40 items at 0.50 give 20.00. A charge changed
    // during the event therefore shows up as a difference from the accounts.
    totals.charges = totals.registered * ParseAmount(config.ChargePerItem);
    return totals;
}

}  // namespace

std::optional<TillAccounts> ReadTillAccounts(std::string_view name) {
    const auto texts = ReadAccountsTexts(name);
    if (!texts) return std::nullopt;
    TillAccounts till{std::string(name), ParseAmount(texts->commissions), ParseAmount(texts->charges), {}};
    // The main program refuses to add to a total that is not a number; the ledger names it.
    const auto note = [&](std::string_view text, std::string_view line) {
        // An empty or blank total passes without a word; only a text that was meant as something
        // is named.
        if (TrimOwnerBlanks(text).empty() || IsAmount(text)) return;
        // The sentence has no full stop, because the report adds it.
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
    ledger.owners = ReadOwners(config, dataDirectory, numbers);
    ledger.totals = TotalsOf(ledger.owners, config);
    // True as soon as one till was read, even if its totals are unreadable and count as 0.
    ledger.accounts.readable = !tills.empty();
    ledger.accounts.tills = tills;
    for (const TillAccounts& till : tills) {
        ledger.accounts.commissions += till.commissions;
        ledger.accounts.charges += till.charges;
    }
    ledger.bookings = ReadJournalBookings(dataDirectory);
    ledger.paid = ReadPaidList(dataDirectory);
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
        // Noted before the state is tested and untouched by a reset, so an item whose booking
        // never finished, or was cleared, is still compared later.
        if (!entry.item.empty()) bookings.named.insert(entry.item);
        if (entry.state != JournalState::Done && entry.state != JournalState::Finished) continue;
        JournalBookings& own = byInstallation[InstallationOf(entry.till)];
        if (entry.operation == JournalOperation::ResetAccounts) {
            // Clears what this installation booked so far and nothing of the others, which is why
            // the entries must be taken in journal order.
            own = JournalBookings{};
            continue;
        }
        if (!entry.before || !entry.after) continue;
        // What the line booked is the step in the total: 10.00 before and 12.50 after give 2.50.
        // Steps add up, so a later line that lowers the total takes its part off again.
        own.commissions[entry.item] +=
            ParseAmount(entry.after->commissions) - ParseAmount(entry.before->commissions);
        own.charges[entry.item] += ParseAmount(entry.after->charges) - ParseAmount(entry.before->charges);
    }
    for (const auto& [installation, own] : byInstallation) {
        // An item can have bookings at more than one installation, such as its charge at one and
        // its commission at another, so they are added by item number.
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
            // The journal can say nothing of an item it does not name, so such an item is not
            // called different.
            if (ledger.bookings.named.count(item.number) == 0) continue;
            const double commission = item.status == ItemStatus::Sold ? item.commission : 0.0;
            const double charged = item.hasItemFile ? charge : 0.0;
            const bool differs =
                std::abs(booked(ledger.bookings.commissions, item.number) - commission) >= 0.005 ||
                std::abs(booked(ledger.bookings.charges, item.number) - charged) >= 0.005;
            // Paired with its value so that the sort puts "9" before "10", which sorting the texts
            // would not.
            if (differs) numbers.emplace_back(std::stol(item.number), item.number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> items;
    for (const auto& [value, text] : numbers) items.push_back(text);
    return items;
}

bool IsRegisterFileName(std::string_view name) {
    // A drive colon ends the directory part too: "C:journal.kes" is looked at as "journal.kes" and
    // matches.
    const std::size_t slash = name.find_last_of("\\/:");
    const std::string last = LowerAscii(slash == std::string_view::npos ? name : name.substr(slash + 1));
    for (std::string_view settings :
         {kConfigFileName, kPrinterFileName, kAccountsFileName, kQuestionnaireFileName, kItemLockName,
          kOperationsJournalName, kJournalFileName, kPaidFileName}) {
        if (last == LowerAscii(settings)) return true;
    }
    // Record files have no fixed names to compare with, so the name is tried against their
    // pattern.
    return ParseRecordFileName(os::Cp437ToUtf8KeepControls(last)).has_value() || IsKeptFileName(last);
}

}  // namespace companions
