/*
 * Turns one owner's items and figures into the statement that is shown and printed, and hands the
 * unsold items back. RegisterOwners reads the groups afresh at each call; StatementLines lays one
 * group out as text, which OwnerStatementDocument frames with a heading and a signature line.
 * HandBackUnsold works from the group it is given, which may be out of date, and lets
 * ReclaimAtTill decide item by item. It does not change that group, so a statement made afterwards
 * needs a new ReadOwner.
 */
#include "items/owner_statement.h"

#include "accounts/amounts.h"
#include "common/file_helpers.h"
#include "items/item_operations.h"
#include "items/record_files.h"

namespace {

// The pound sign's byte in code page 437; these lines are bytes of that page, not UTF-8.
constexpr char kPound = '\x9C';

std::string Pounds(double amount) { return std::string(1, kPound) + StatementMoney(amount); }

std::string JoinNumbers(const std::vector<std::string>& numbers) {
    std::string joined;
    for (const std::string& number : numbers) joined += (joined.empty() ? "" : ", ") + number;
    return joined;
}

// A sale at a price that is no number shows the figure its receipt showed, as the ledger does.
std::string Figure(const OwnerItem& item, double amount) {
    if (item.receiptFigure.empty()) return StatementMoney(amount);
    return std::string(TrimOwnerBlanks(item.receiptFigure));
}

// Goes through all the owner's items and picks out one status, keeping the group's order. The
// heading is written even when nothing matches, with " none" below it.
void AddItems(std::vector<std::string>& lines, const OwnerGroup& owner, ItemStatus status,
              std::string_view heading) {
    lines.push_back(std::string(heading));
    bool any = false;
    for (const OwnerItem& item : owner.items) {
        if (item.status != status) continue;
        any = true;
        std::string line = " " + item.number + "  " + item.record.Description;
        lines.push_back(line);
        if (status == ItemStatus::Sold) {
            // Price and balance may be the receipt's own text, so they go through Figure; the
            // commission is shown as the computed number.
            lines.push_back("    price " + Figure(item, item.price) + "  commission " +
                            StatementMoney(item.commission) + "  to you " + Figure(item, item.balance));
        }
    }
    if (!any) lines.push_back(" none");
}

}  // namespace

// StatementLines compares a mark's amount with this text, so another form here would make marks
// already on the list look changed.
std::string StatementMoney(double amount) { return FormatFixed(amount, 0, 2); }

std::vector<OwnerGroup> RegisterOwners(const TConfig& config) {
    const auto numbers = RecordNumbers(config.FilePath);
    // A directory that cannot be read gives no owners, just as an empty register does.
    if (!numbers) return {};
    std::vector<OwnerGroup> owners = ReadOwners(config, config.FilePath, *numbers);
    // Groups not marked `known` are dropped here, so ReadOwner cannot find them either.
    std::erase_if(owners, [](const OwnerGroup& owner) { return !owner.known; });
    return owners;
}

std::optional<OwnerGroup> ReadOwner(const TConfig& config, const OwnerKey& key) {
    for (OwnerGroup& owner : RegisterOwners(config)) {
        // The vector is a temporary that lives until the loop ends and is used by nobody else, so
        // the group can be moved out of it.
        if (KeyOf(owner) == key) return std::move(owner);
    }
    return std::nullopt;
}

std::string OwnerLabel(const OwnerGroup& owner) {
    std::string label = owner.name;
    if (!owner.callsign.empty()) label += "  " + owner.callsign;
    return label;
}

std::vector<std::string> StatementLines(const OwnerGroup& owner, const TConfig& config,
                                        const OwnerPayment* paid) {
    const OwnerFigures figures = FiguresOf(owner, config);
    std::vector<std::string> lines{"Owner: " + OwnerLabel(owner), ""};
    AddItems(lines, owner, ItemStatus::Sold, "Sold (" + std::to_string(figures.sold) + "):");
    AddItems(lines, owner, ItemStatus::OnSale, "On sale (" + std::to_string(figures.onSale) + "):");
    AddItems(lines, owner, ItemStatus::Reclaimed, "Reclaimed (" + std::to_string(figures.reclaimed) + "):");
    lines.push_back("");
    lines.push_back("Prices paid:  " + Pounds(figures.prices));
    lines.push_back("Commission:   " + Pounds(figures.commissions));
    lines.push_back("Charges:      " + Pounds(figures.charges) + " (" + std::to_string(figures.registered) +
                    " x " + Pounds(ParseAmount(config.ChargePerItem)) + ", paid when taken in)");
    lines.push_back("Amount due:   " + Pounds(figures.due));
    if (paid) {
        lines.push_back("Paid at the desk " + std::string(1, kPound) + paid->paid + " on " + paid->date +
                        " at " + paid->time);
        // Compared as text: a mark of "45.00" against a due amount that now shows as "47.50" adds
        // the warning. The line above keeps the amount handed over, not the new one.
        if (paid->paid != StatementMoney(figures.due))
            lines.push_back("! The amount due has changed since the owner was paid");
    }
    return lines;
}

PrintDocument OwnerStatementDocument(const OwnerGroup& owner, const TConfig& config, const OwnerPayment* paid,
                                     const std::function<std::string()>& dateLine) {
    PrintDocument document;
    document.Line(CutText(config.RallyName));
    document.Line("Bring and Buy");
    document.Line(CutText("Organised by " + config.OrganiserName));
    document.Line("Owner's statement");
    document.Rule();
    for (const std::string& line : StatementLines(owner, config, paid)) document.Line(CutText(line));
    document.Line("");
    // An empty `dateLine` falls back to TicketDateLine; calling an empty std::function would
    // throw.
    document.Line(dateLine ? dateLine() : TicketDateLine());
    document.Line("");
    document.Line("");
    document.Line("Signed: ______________________________");
    document.Line(CutText("        " + OwnerLabel(owner)));
    document.Line("");
    document.End();
    return document;
}

// A refusal does not stop the round: the item is noted with its reason and the next one is tried,
// so the outcome can hold both lists.
HandBackOutcome HandBackUnsold(TillState& till, const TConfig& config, const OwnerGroup& owner) {
    HandBackOutcome outcome;
    for (const OwnerItem& item : owner.items) {
        if (item.status != ItemStatus::OnSale) continue;
        const ReclaimResult result = ReclaimAtTill(till, config, item.number, true);
        if (result == ReclaimResult::Reclaimed) {
            outcome.handedBack.push_back(item.number);
            continue;
        }
        std::string why = ReclaimMessage(result, item.number);
        // These results mean that the item left the sale after the group was read. Its status is
        // looked up again to say how; whatever is not Sold is told as reclaimed.
        if (result == ReclaimResult::NoLongerOnSale || result == ReclaimResult::ReclaimedElsewhere) {
            why = StatusOf(config.FilePath, item.number) == ItemStatus::Sold ? "sold meanwhile"
                                                                             : "reclaimed meanwhile";
        }
        outcome.notHandedBack.emplace_back(item.number, why);
    }
    return outcome;
}

std::string HandBackMessage(const HandBackOutcome& outcome) {
    std::string text;
    if (outcome.handedBack.empty()) {
        text = "No item was handed back.";
    } else {
        text = "Handed back: " + JoinNumbers(outcome.handedBack) + ".";
    }
    // Each refused item gets its own line after a "\r": items 3 and 7 done and 5 sold give "Handed
    // back: 3, 7." and then "Not handed back: 5 (sold meanwhile)".
    for (const auto& [number, why] : outcome.notHandedBack)
        text += "\rNot handed back: " + number + " (" + why + ")";
    return CutText(text);
}
