/*
 * Replays a journal's bookings against the accounts totals and sets out the takings as lines of
 * text. CheckJournal comes first: it walks the entries once, carrying the totals the last booking
 * left, and returns its findings with the verdict. TakingsReport is handed that result and
 * compares nothing itself; it adds up whole sales and voids in one pass, then lists the tables,
 * the voids, the undone reclaims and the check's lines. The check follows one installation's
 * tills, while the tables take in every till in the journal.
 */
#include "companions/takings_report.h"

#include <map>

#include "accounts/amounts.h"
#include "common/date_time.h"
#include "items/till_state.h"

namespace companions {
namespace {

// CheckJournal and TakingsReport both ask here, so a state added to these three enters the checked
// bookings and the sums alike.
bool Whole(JournalState state) {
    return state == JournalState::Done || state == JournalState::Finished ||
           state == JournalState::FilesFinished;
}

// Two totals are the same when they stand for the same amount ("0" and " 0.0000000000E+00"),
// or, where one is no number, when they are the same text.
bool SameTotal(const std::string& a, const std::string& b) {
    // Leading blanks are cut before parsing. Text of blanks alone must become an empty view, since
    // substr at npos would throw.
    const auto number = [](const std::string& text) {
        const std::size_t start = text.find_first_not_of(' ');
        return ParseNumber(start == std::string::npos ? std::string_view()
                                                      : std::string_view(text).substr(start));
    };
    const auto x = number(a);
    const auto y = number(b);
    if (x && y) return *x == *y;
    return a == b;
}

bool SameTotals(const AccountsLines& a, const AccountsLines& b) {
    return SameTotal(a.commissions, b.commissions) && SameTotal(a.charges, b.charges);
}

std::string Shown(const AccountsLines& lines) {
    return "\"" + lines.commissions + "\",\"" + lines.charges + "\"";
}

// "line 7 (SOLD item 3 at 14:05:00)"
std::string Named(const JournalEntry& entry) {
    std::string text =
        "line " + std::to_string(entry.lineNumber) + " (" + std::string(OperationWord(entry.operation));
    if (!entry.item.empty()) text += " item " + entry.item;
    return text + " at " + entry.date + " " + entry.time + ")";
}

std::string Capital(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The commission is read from the movement of the totals: from "3.00" to "5.00" gives 2, and a
// void that takes it back gives -2. An entry that lacks either pair of totals gives 0.
double CommissionOf(const JournalEntry& entry) {
    if (!entry.before || !entry.after) return 0;
    return ParseAmount(entry.after->commissions) - ParseAmount(entry.before->commissions);
}

std::string Money(double amount, int width) { return FormatFixed(amount, width, 2); }

struct Figures {
    int sales = 0;
    double takings = 0;
    int voids = 0;
    double refunded = 0;
    double commission = 0;
    int unpriced = 0;  // sales whose line holds no price (written by an older program)
};

// Whatever is not a sale is added as a void, so callers must first pass the entry through
// CountsAsTakings. The commission carries its own sign and needs no such split.
void Add(Figures& figures, const JournalEntry& entry) {
    const double price = ParseAmount(entry.price);
    if (entry.operation == JournalOperation::ItemSold) {
        ++figures.sales;
        figures.takings += price;
        if (entry.price.empty()) ++figures.unpriced;
    } else {
        ++figures.voids;
        figures.refunded += price;
    }
    figures.commission += CommissionOf(entry);
}

// Each heading ends where Row's column ends: 16 for the label, then 7, 11, 7, 11, 11 and 12, which
// makes 75. Change the two together. The tables skip the first four blanks to put "Hour" or "Till"
// there.
constexpr const char* kColumns =
    "                  Sales    Takings  Voids   Refunded        Net  Commission";

std::string Row(const std::string& label, const Figures& f) {
    std::string row = label;
    // 16 is just the length of an hour label such as "2024-06-01 14:00"; a longer label would be
    // cut.
    row.resize(16, ' ');
    const std::string sales = std::to_string(f.sales);
    const std::string voids = std::to_string(f.voids);
    // The sizes are unsigned, so 7 - 8 would wrap to a huge count of blanks; the test gives 0
    // instead, and a long count merely widens the row.
    row += std::string(sales.size() < 7 ? 7 - sales.size() : 0, ' ') + sales;
    row += " " + Money(f.takings, 10);
    row += std::string(voids.size() < 7 ? 7 - voids.size() : 0, ' ') + voids;
    row += " " + Money(f.refunded, 10);
    row += " " + Money(f.takings - f.refunded, 10);
    row += " " + Money(f.commission, 11);
    return row;
}

bool CountsAsTakings(const JournalEntry& entry) {
    return Whole(entry.state) &&
           (entry.operation == JournalOperation::ItemSold || entry.operation == JournalOperation::VoidSale);
}

}  // namespace

JournalCheck CheckJournal(const JournalLines& journal, std::string_view installation,
                          const std::optional<AccountsTexts>& accounts, std::string_view accountsName) {
    JournalCheck check;
    for (std::size_t i = 0; i < journal.unreadable.size(); ++i) {
        check.lines.push_back("Line " + std::to_string(journal.unreadable[i]) +
                              " of JOURNAL.KES cannot be read: " + journal.why[i] + ".");
    }
    const AccountsLines zero{"0", "0"};
    std::optional<AccountsLines> left;  // what the last booking left
    const JournalEntry* last = nullptr;
    int elsewhere = 0;
    for (const JournalEntry& entry : journal.entries) {
        if (InstallationOf(entry.till) != installation) {
            // Another installation's lines move other totals and must not enter this chain. Those
            // that hold totals are counted for the note at the end.
            if (entry.before) ++elsewhere;
            continue;
        }
        if (entry.state == JournalState::Begun) {
            check.lines.push_back(Capital(Named(entry)) +
                                  " is not finished: a till is at work on it, or stopped and has not yet "
                                  "settled it.");
            continue;
        }
        if (!Whole(entry.state) || !entry.before) continue;
        const AccountsLines& expected = left ? *left : zero;
        if (!SameTotals(*entry.before, expected)) {
            check.lines.push_back(Capital(Named(entry)) + " found ACCOUNTS.KES at " + Shown(*entry.before) +
                                  (last ? ", but " + Named(*last) + " left it at " + Shown(expected)
                                        : ", not at 0 and 0 as an event begins") +
                                  ": a booking is missing from the journal, or the file was changed outside "
                                  "KESBO.");
        }
        // The chain goes on from this entry's own totals even after a mismatch, so one gap is
        // reported once: if a line leaves 2, the next goes from 3 to 4 and a third from 4 to 5,
        // only the second is named.
        left = entry.after;
        last = &entry;
    }
    const AccountsLines end = left ? *left : zero;
    if (!accounts) {
        check.lines.push_back("There is no " + std::string(accountsName) + " to compare the journal with.");
    } else if (const AccountsLines now{accounts->commissions, accounts->charges}; !SameTotals(now, end)) {
        check.lines.push_back(
            std::string(accountsName) + " holds " + Shown(now) + ", but " +
            (last ? "the journal's last booking, " + Named(*last) + ", left it at " + Shown(end)
                  : std::string("the journal books nothing here, which leaves 0 and 0")) +
            ".");
    }
    if (journal.cutOff)
        check.lines.push_back(
            "JOURNAL.KES ends in a piece of a line without its line end (a till stopped while "
            "writing it, before any file changed): it is not counted.");
    if (elsewhere > 0)
        check.lines.push_back(std::to_string(elsewhere) + (elsewhere == 1 ? " booking is" : " bookings are") +
                              " of tills with an ACCOUNTS.KES of their own: run LEDGR there to check them.");
    // A cut-off piece and another installation's lines leave the check whole; nothing else does.
    std::size_t faults = check.lines.size();
    // Each subtraction must keep the same condition as the line it takes back out. With a cut-off
    // piece and nothing else, 1 - 1 gives 0 and the check agrees.
    if (journal.cutOff) --faults;
    if (elsewhere > 0) --faults;
    check.agrees = faults == 0;
    // The verdict is added after the count, or it would itself be counted as a fault.
    check.lines.push_back(std::string(check.agrees ? kJournalAgrees : kJournalDisagrees));
    return check;
}

std::vector<std::string> TakingsReport(const JournalLines& journal, const JournalCheck& check,
                                       std::string_view journalName, const os::LocalTime& made) {
    std::vector<std::string> lines{
        "Takings from " + std::string(journalName),
        "Made " + LongDateText(DayNumber(made.year, made.month, made.day), true, true) + " at " +
            TimeText(made.hour, made.minute, made.second),
        "",
    };
    std::map<std::string, Figures> hours;
    // The map sorts tills by name; this keeps them in the order they first appear in the journal.
    std::vector<std::string> tillOrder;
    std::map<std::string, Figures> tills;
    Figures total;
    for (const JournalEntry& entry : journal.entries) {
        if (!CountsAsTakings(entry)) continue;
        // With the year first in the date, the map's text order is also the order of time. An
        // entry of "2024-06-01" and "17:05:00" goes under "2024-06-01 17:00". An hour without
        // takings gets no row.
        Add(hours[entry.date + " " + entry.time.substr(0, 2) + ":00"], entry);
        // This must come before the Add below: tills[entry.till] inserts the key, and after that
        // no till would be listed.
        if (tills.count(entry.till) == 0) tillOrder.push_back(entry.till);
        Add(tills[entry.till], entry);
        Add(total, entry);
    }
    lines.push_back("Takings by hour (a void counts in the hour the money was handed back)");
    lines.push_back(std::string("Hour") + (kColumns + 4));
    for (const auto& [hour, figures] : hours) lines.push_back(Row(hour, figures));
    lines.push_back(Row("Total", total));
    lines.push_back("");
    lines.push_back("Takings by till");
    lines.push_back(std::string("Till") + (kColumns + 4));
    for (const std::string& till : tillOrder) {
        lines.push_back(till);
        // The till's name has the line above to itself, because Row would cut it to 16 characters.
        lines.push_back(Row("", tills[till]));
    }
    if (total.unpriced > 0)
        lines.push_back(std::to_string(total.unpriced) +
                        (total.unpriced == 1 ? " sale's line holds" : " sales' lines hold") +
                        " no price (an older KESBO wrote it): the takings above leave it out.");
    lines.push_back("");
    lines.push_back("Sales voided");
    bool any = false;
    for (const JournalEntry& entry : journal.entries) {
        if (entry.operation != JournalOperation::VoidSale || !Whole(entry.state)) continue;
        any = true;
        // \x9C is the pound sign in code page 437. A void lowers the commissions, so the
        // difference is negated to show the amount taken off as positive.
        lines.push_back(entry.date + " " + entry.time + "  item " + entry.item + "  price \x9C" +
                        entry.price + "  commission \x9C" + FormatFixed(-CommissionOf(entry), 0, 2) +
                        " taken off");
        lines.push_back("    kept as " + entry.kept + ", at " + entry.till);
    }
    if (!any) lines.push_back("No sale was voided.");
    lines.push_back("");
    lines.push_back("Reclaims undone");
    any = false;
    for (const JournalEntry& entry : journal.entries) {
        if (entry.operation != JournalOperation::UndoReclaim || !Whole(entry.state)) continue;
        any = true;
        lines.push_back(entry.date + " " + entry.time + "  item " + entry.item + "  kept as " + entry.kept +
                        ", at " + entry.till);
    }
    if (!any) lines.push_back("No reclaim was undone.");
    lines.push_back("");
    lines.push_back("The journal against the accounts");
    for (const std::string& line : check.lines) lines.push_back(line);
    return lines;
}

}  // namespace companions
