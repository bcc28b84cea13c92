// The ledger as a report for the screen and LEDGER.TXT, and as a spreadsheet copy.
#include <string>
#include <vector>

#include "accounts/amounts.h"
#include "common/date_time.h"
#include "companions/columns.h"
#include "companions/ledger.h"
#include "items/owner_payments.h"
#include "platform/os/cp437.h"

namespace companions {
namespace {

// The pound sign as the single byte of code page 437, so that a text's length in bytes is also its
// width on the screen.
constexpr char kPound = '\x9C';
// The length of the ruled lines and the limit at which the list of differing items wraps.
constexpr std::size_t kWidth = 80;

// Amounts are rounded to pence here, both for showing and for comparing, so two amounts that look
// alike in the report also count as equal in Agrees.
std::string Money(double amount) { return FormatFixed(amount, 0, 2); }

// The longest word, "reclaimed", just fills the nine characters of the status column in ItemRow; a
// longer one would push the money columns out of line.
std::string StatusWord(ItemStatus status) {
    switch (status) {
        case ItemStatus::Sold: return "sold";
        case ItemStatus::Reclaimed: return "reclaimed";
        case ItemStatus::OnSale: return "on sale";
        case ItemStatus::None: break;
    }
    return "no files";
}

// ---- The report -----------------------------------------------------------------------------

std::string ItemRow(std::string_view number, std::string_view description, std::string_view status,
                    std::string_view asking, std::string_view paid, std::string_view commission,
                    std::string_view due) {
    // The columns and the blanks between them come to 79 characters, one less than kWidth. The
    // heading row goes through here as well, so a changed width moves headings and figures
    // together.
    std::string row = PadLeft(number, 7) + "  " + PadRight(description, 24) + " " + PadRight(status, 9) +
                      " " + PadLeft(asking, 6) + " " + PadLeft(paid, 8) + " " + PadLeft(commission, 10) +
                      " " + PadLeft(due, 8);
    // Where nothing but blanks is left, find_last_not_of gives npos, npos + 1 is 0, and the row
    // becomes empty.
    row.erase(row.find_last_not_of(' ') + 1);  // an unsold item has no money columns
    return row;
}

std::string OwnerName(const OwnerGroup& owner) {
    // Worded to fit inside a sentence, since AddOwner puts it after "Total due to".
    if (!owner.known) return "the owner not known";
    std::string name = owner.name;
    if (!owner.callsign.empty()) name += "  " + owner.callsign;
    return name;
}

std::string OwnerTitle(const OwnerGroup& owner) {
    return owner.known ? "Owner: " + OwnerName(owner) : "Owner not known (no readable item file)";
}

// A sale at a price that is no number shows, as paid and as due, the figure its receipt showed.
std::string Figure(const LedgerItem& item, double amount) {
    // With a receipt figure the amount passed in is not used, so paid and due both show the same
    // text, trimmed: "  abc " shows as "abc".
    if (item.receiptFigure.empty()) return Money(amount);
    const std::size_t first = item.receiptFigure.find_first_not_of(' ');
    // A figure of blanks alone is quoted whole, as trimming would leave nothing to see.
    if (first == std::string::npos) return "\"" + item.receiptFigure + "\"";
    return item.receiptFigure.substr(first, item.receiptFigure.find_last_not_of(' ') - first + 1);
}

void AddItem(std::vector<std::string>& lines, const LedgerItem& item) {
    // Only a sale fills the last three columns; the asking price is shown as typed whatever the
    // status.
    const bool sold = item.status == ItemStatus::Sold;
    lines.push_back(ItemRow(item.number, item.record.Description, StatusWord(item.status),
                            item.record.AskingPrice, sold ? Figure(item, item.price) : "",
                            sold ? Money(item.commission) : "", sold ? Figure(item, item.balance) : ""));
    // Nine blanks, the item column and its gap, put the note under the description.
    for (const std::string& note : item.notes) lines.push_back("         ! " + note);
}

std::string Counted(std::size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string JoinNumbers(const std::vector<std::string>& numbers) {
    std::string joined;
    for (const std::string& number : numbers) joined += (joined.empty() ? "" : ", ") + number;
    return joined;
}

std::string HandBackLine(const OwnerGroup& owner) {
    std::vector<std::string> numbers;
    for (const LedgerItem& item : owner.items) {
        // Sold and reclaimed items are no longer at the stall, so only those on sale are listed.
        if (item.status == ItemStatus::OnSale) numbers.push_back(item.number);
    }
    return numbers.empty() ? "         Nothing to hand back."
                           : "         To hand back: " + JoinNumbers(numbers);
}

// An owner typed more than one way: every form, quoted so that the blanks show.
void AddSpellings(std::vector<std::string>& lines, const OwnerGroup& owner) {
    // With one spelling the title above has already shown it.
    if (owner.spellings.size() < 2) return;
    std::string lead = "         Written as: ";
    for (const OwnerSpelling& spelling : owner.spellings) {
        lines.push_back(lead + "\"" + spelling.name + "\" \"" + spelling.callsign + "\" (" +
                        (spelling.numbers.size() == 1 ? "item " : "items ") + JoinNumbers(spelling.numbers) +
                        ")");
        // Blanks of the same length take the place of the words, so the second and later spellings
        // line up under the first.
        lead.assign(lead.size(), ' ');
    }
}

void AddOwner(std::vector<std::string>& lines, const OwnerGroup& owner) {
    lines.push_back(OwnerTitle(owner));
    AddSpellings(lines, owner);
    lines.push_back(ItemRow("Item", "Description", "Status", "Asking", "Paid", "Commission", "Due"));
    for (const LedgerItem& item : owner.items) AddItem(lines, item);
    // The owner's total is the one the group carries; it is not added up again from the rows.
    lines.push_back("         Total due to " + OwnerName(owner) + ": " + kPound + Money(owner.due));
    lines.push_back(HandBackLine(owner));
    lines.push_back("");
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : " + ") + name;
    return joined;
}

std::vector<std::string> Heading(const Ledger& ledger, const os::LocalTime& made) {
    const TConfig& c = ledger.config;
    // The commission, break and charge are printed as the settings spell them, not reformatted, so
    // a reader sees which rule the figures below were worked out with.
    return {
        "LEDGER of the Bring and Buy at " + c.RallyName,
        "Organised by " + c.OrganiserName,
        "Made " + LongDateText(DayNumber(made.year, made.month, made.day), true, true) + " at " +
            TimeText(made.hour, made.minute, made.second),
        "Item files: " + ledger.dataDirectory,
        "Accounts:   " + JoinNames(ledger.accountsNames),
        "Commission " + c.CommissionPercent + "% of the whole price above " + kPound + c.ChargeBreak +
            ", charge " + kPound + c.ChargePerItem + " per item registered",
        "Amounts in pounds (" + std::string(1, kPound) + ").",
        std::string(kWidth, '='),
        "",
    };
}

// An amount as the report shows it, in whole pence.
double Shown(double amount) { return ParseAmount(Money(amount)); }

// Compared as printed texts and not as doubles: 0.1 + 0.2 agrees with 0.3, and 2.004 agrees with
// 2.00.
bool Agrees(double ledger, double theirs) { return Money(ledger) == Money(theirs); }

// A total beside the accounts file's figure; the difference only where the two differ to the
// penny, which is all either of them shows.
std::string CompareRow(std::string_view label, double ledger, const LedgerAccounts& accounts, double theirs) {
    // A blank before every column, so that an amount wider than its column stays a word.
    std::string row = PadRight(label, 36) + " " + PadLeft(Money(ledger), 9);
    // Without accounts the row ends at the ledger's figure, as does the heading that AddTotals
    // makes.
    if (!accounts.readable) return row;
    row += " " + PadLeft(Money(theirs), 13);
    // Taken from the two rounded figures, so that the row adds up for the reader: 10.004 and
    // 12.006 show as 10.00 and 12.01 with 2.01 between them, where the raw amounts would give
    // 2.00.
    if (!Agrees(ledger, theirs)) row += " " + PadLeft(Money(Shown(theirs) - Shown(ledger)), 11);
    return row;
}

// The whole stall's accounts are the sum of its tills': each till's two totals first.
void AddTills(std::vector<std::string>& lines, const LedgerAccounts& accounts) {
    // A single till's totals are the accounts column itself, so a table of tills would only repeat
    // them.
    if (accounts.tills.size() < 2) return;
    lines.push_back(std::string(kWidth, '='));
    // 50 + 15 + 15 fills the 80 columns. The rows below use a blank and 14 for each 15, which
    // keeps a wide amount from running into its neighbour.
    lines.push_back(PadRight("Accounts of the tills", 50) + PadLeft("Commissions", 15) +
                    PadLeft("Charges", 15));
    for (const TillAccounts& till : accounts.tills) {
        lines.push_back(PadRight("  " + till.name, 50) + " " + PadLeft(Money(till.commissions), 14) + " " +
                        PadLeft(Money(till.charges), 14));
    }
    lines.push_back(PadRight("  All " + std::to_string(accounts.tills.size()) + " tills", 50) + " " +
                    PadLeft(Money(accounts.commissions), 14) + " " + PadLeft(Money(accounts.charges), 14));
}

// Which items make the difference, as far as the journal can tell.
void AddDisagreeingItems(std::vector<std::string>& lines, const Ledger& ledger) {
    // An absent journal must not pass for one that agrees: without this test the empty list of
    // items would lead to the wrong sentence below.
    if (!ledger.bookings.read) {
        lines.push_back("There is no JOURNAL.KES in the item file directory to say which items differ.");
        return;
    }
    const std::vector<std::string> items = ItemsThatDisagree(ledger);
    if (items.empty()) {
        lines.push_back("JOURNAL.KES books every item it names as the ledger works it out: the difference");
        lines.push_back("was made outside KESBO, or by items from before the journal.");
        return;
    }
    std::string line = items.size() == 1 ? "The item that differs in JOURNAL.KES: item"
                                         : "The items that differ in JOURNAL.KES: items";
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string next = (i == 0 ? " " : ", ") + items[i];
        // The extra 1 keeps room for the comma or full stop after the number. A line of 76
        // characters and ", 123" would need 82, so the line is closed with a comma and 123 begins
        // the next.
        if (line.size() + next.size() + 1 > kWidth) {
            // Before the first number the line holds only words, so it gets no comma.
            lines.push_back(line + (i == 0 ? "" : ","));
            line = " " + items[i];
            continue;
        }
        line += next;
    }
    lines.push_back(line + ".");
}

// Prints the tills, the totals, the counts and then a verdict in words. The verdict uses the same
// rounding as the rows, so it cannot contradict the figures above it.
void AddTotals(std::vector<std::string>& lines, const Ledger& ledger) {
    const LedgerTotals& t = ledger.totals;
    const LedgerAccounts& a = ledger.accounts;
    AddTills(lines, a);
    lines.push_back(std::string(kWidth, '='));
    // The widths 10, 14 and 12 are CompareRow's 9, 13 and 11 with the blank before each; change
    // them together.
    std::string heading = PadRight("Totals", 36) + PadLeft("Ledger", 10);
    if (a.readable) heading += PadLeft("Accounts", 14) + PadLeft("Difference", 12);
    lines.push_back(heading);
    // Prices and balances stand without a comparison, since the accounts hold commissions and
    // charges only.
    lines.push_back(PadRight("Prices paid (" + std::to_string(t.sold) + " sold)", 36) + " " +
                    PadLeft(Money(t.prices), 9));
    lines.push_back(PadRight("Balances due to owners", 36) + " " + PadLeft(Money(t.balances), 9));
    lines.push_back(CompareRow("Commissions", t.commissions, a, a.commissions));
    // Shown to the penny beside the count, so the row explains itself: 40 items at 0.5 read as 40
    // items x 0.50.
    const std::string charge = Money(ParseAmount(ledger.config.ChargePerItem));
    lines.push_back(
        CompareRow("Charges (" + Counted(t.registered, "item", "items") + " x " + kPound + charge + ")",
                   t.charges, a, a.charges));
    lines.push_back(
        CompareRow("Commissions and charges", t.commissions + t.charges, a, a.commissions + a.charges));
    lines.push_back("");
    lines.push_back("Items: " + std::to_string(t.registered) + " registered, " + std::to_string(t.sold) +
                    " sold, " + std::to_string(t.reclaimed) + " reclaimed, " + std::to_string(t.onSale) +
                    " still on sale.");
    for (const TillAccounts& till : a.tills) {
        for (const std::string& unreadable : till.unreadable) lines.push_back(unreadable + ".");
    }
    // Tested first, because without accounts their sums are 0 and would look like a disagreement.
    if (!a.readable) {
        lines.push_back("The accounts file cannot be opened: there is nothing to compare the totals with.");
    } else if (Agrees(t.commissions, a.commissions) && Agrees(t.charges, a.charges)) {
        // Both totals must agree, each by itself. Commissions 1.00 too high and charges 1.00 too
        // low cancel out in the combined row but still count as a disagreement.
        lines.push_back("The accounts agree with the ledger.");
    } else {
        lines.push_back("The accounts disagree with the ledger; the Difference is Accounts less Ledger.");
        lines.push_back("Settings changed during the event, a reset of the accounts, an item sold twice or");
        lines.push_back(
            "registered again under its number, or files changed by hand make such a difference.");
        // Reached only when a total differs, so the journal's items are not worked through for a
        // ledger that agrees.
        AddDisagreeingItems(lines, ledger);
    }
}

// Who was paid at the desk (Owner Statement's Paid) and how much, beside what the ledger gives
// each of them now. Nothing at all where no owner was.
void AddPaidAtTheDesk(std::vector<std::string>& lines, const Ledger& ledger) {
    const PaidList& paid = ledger.paid;
    // Unreadable lines alone are enough to print the section, so that they do not go unnoticed.
    if (paid.payments.empty() && paid.unreadable.empty()) return;
    lines.push_back(std::string(kWidth, '='));
    lines.push_back(PadRight("Paid at the desk", 40) + PadLeft("Paid", 9) + PadLeft("Due now", 10) +
                    "  When");
    double total = 0;
    int unpaid = 0;
    // The first pass goes by owner in ledger order; the second one below picks up payments whose
    // key belongs to no known owner.
    for (const OwnerGroup& owner : ledger.owners) {
        // The group of items without a known owner has no one to pay, so it is not counted among
        // the unpaid either.
        if (!owner.known) continue;
        const OwnerPayment* payment = FindPayment(paid, KeyOf(owner));
        if (!payment) {
            ++unpaid;
            continue;
        }
        total += ParseAmount(payment->paid);
        std::string row = PadRight("  " + OwnerName(owner), 40) + " " + PadLeft(payment->paid, 8) + " " +
                          PadLeft(Money(owner.due), 9) + "  " + payment->date + " " + payment->time;
        // The payment's text is held against the amount due as printed, so "12.50" matches a due
        // of 12.50 while "12.5" would be marked.
        if (payment->paid != Money(owner.due)) row += " !";
        lines.push_back(row);
    }
    for (const OwnerPayment& payment : paid.payments) {
        // Looks for a known owner with the payment's key; one found has had its row in the first
        // pass.
        bool onRegister = false;
        for (const OwnerGroup& owner : ledger.owners)
            onRegister = onRegister || (owner.known && KeyOf(owner) == payment.Key());
        if (onRegister) continue;
        // Money handed out stays in the total even when its owner can no longer be found on the
        // register.
        total += ParseAmount(payment.paid);
        std::string name = payment.name + (payment.callsign.empty() ? "" : "  " + payment.callsign);
        // With no owner there is no amount due now, hence the dash, and the row is marked every
        // time.
        lines.push_back(PadRight("  " + name, 40) + " " + PadLeft(payment.paid, 8) + " " + PadLeft("-", 9) +
                        "  " + payment.date + " " + payment.time + " !");
    }
    // The pound sign is made a string first: adding a char to a literal would move a pointer
    // instead of joining texts.
    lines.push_back("Paid at the desk: " + std::string(1, kPound) + Money(total) + "; " +
                    Counted(static_cast<std::size_t>(unpaid), "owner", "owners") + " not yet paid.");
    lines.push_back(
        "! marks an owner whose amount due is not what was paid (an item sold or changed since).");
    // These lines carry no amount into the total above; their numbers tell where to look in the
    // file.
    for (int number : paid.unreadable)
        lines.push_back("Line " + std::to_string(number) + " of " + std::string(kPaidFileName) +
                        " cannot be read: it is left as it is.");
}

// ---- The spreadsheet copy -------------------------------------------------------------------

// A cell of the spreadsheet copy: typed text, or an amount the ledger worked out.
struct CsvCell {
    std::string text;  // code page 437
    bool amount = false;
};

// A spreadsheet takes a cell that begins with one of these for a formula (or the start of
// one): "=HYPERLINK(...)" typed as a description must stay text.
bool LooksLikeFormula(std::string_view text) {
    // Only the first character decides, so "A=B" passes as plain text.
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

std::string CsvField(const CsvCell& cell) {
    // The apostrophe goes in before the conversion and only for typed text: "=A1" becomes "'=A1",
    // while a worked-out "-2.50" stays a number.
    const std::string utf8 =
        os::Cp437ToUtf8(!cell.amount && LooksLikeFormula(cell.text) ? "'" + cell.text : cell.text);
    // Besides commas, quotes and line breaks, a blank at either end asks for quotes, so that it is
    // plainly part of the field.
    const bool quoted = utf8.find_first_of(",\"\r\n") != std::string::npos ||
                        (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
    if (!quoted) return utf8;
    std::string out = "\"";
    for (char c : utf8) {
        // A quote inside the field is doubled, so 5" dish is written as "5"" dish".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string CsvRow(const std::vector<CsvCell>& fields) {
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // The comma depends on the position and not on the content, so empty cells keep their
        // place and the columns stay aligned.
        if (i > 0) row += ',';
        row += CsvField(fields[i]);
    }
    return row;
}

std::string JoinNotes(const std::vector<std::string>& notes) {
    std::string joined;
    for (const std::string& note : notes) {
        // A semicolon, because a comma would force the joined cell into quotes.
        if (!joined.empty()) joined += "; ";
        joined += note;
    }
    return joined;
}

}  // namespace

// The parts append to one list in reading order; the section on payments adds nothing when there
// are none to tell of.
std::vector<std::string> LedgerReport(const Ledger& ledger, const os::LocalTime& made) {
    std::vector<std::string> lines = Heading(ledger, made);
    for (const OwnerGroup& owner : ledger.owners) AddOwner(lines, owner);
    AddTotals(lines, ledger);
    AddPaidAtTheDesk(lines, ledger);
    return lines;
}

std::vector<std::string> LedgerCsv(const Ledger& ledger) {
    // These ten headings stand in the order of the cells built for each item below; a column added
    // or moved here must be changed there too.
    std::vector<std::string> lines{CsvRow({{"Owner"},
                                           {"Callsign"},
                                           {"Item"},
                                           {"Description"},
                                           {"Status"},
                                           {"Asking price"},
                                           {"Price paid"},
                                           {"Commission"},
                                           {"Balance due"},
                                           {"Note"}})};
    for (const OwnerGroup& owner : ledger.owners) {
        for (const LedgerItem& item : owner.items) {
            const bool sold = item.status == ItemStatus::Sold;
            const auto amount = [&](double value) {
                // A figure copied from a receipt is not a number the ledger worked out, so it is
                // passed as typed text and goes through the formula test; a computed one keeps its
                // minus sign bare. An unsold item gives an empty cell.
                return CsvCell{sold ? Figure(item, value) : "", item.receiptFigure.empty()};
            };
            // Name and callsign are written as the group holds them, without the wording OwnerName
            // uses for an unknown owner. The item number is flagged like an amount, so it never
            // gets an apostrophe.
            lines.push_back(CsvRow({{owner.name},
                                    {owner.callsign},
                                    {item.number, true},
                                    {item.record.Description},
                                    {StatusWord(item.status)},
                                    {item.record.AskingPrice},
                                    amount(item.price),
                                    {sold ? Money(item.commission) : "", true},
                                    amount(item.balance),
                                    {JoinNotes(item.notes)}}));
        }
    }
    return lines;
}

}  // namespace companions
