// Amounts at the edge of what a total can hold, through Item Sold, New Item's charge and Reset
// Accounts in the real program: a price, charge or stored total that no total could take is
// refused with its message and nothing written; the program never stops with a runtime error;
// ACCOUNTS.KES stays readable and LEDGR reads the same totals from it.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

const std::string kLedgr = KESBO_PROGRAM_LEDGR;

// A registered item, 1, that every case sells.
const std::string kItem1 =
    "Bring and Buy at Dayton\r\nITEM NUMBER1 Time: 2:05:00 p.m.\r\nJ. Smith\r\n\r\n\r\nG4XYZ\r\nRig\r\n150\r\n"
    "120\r\n0\r\n";
const std::string kFresh = "0\r\n0\r\n";
const std::string kHalf = " 0.0000000000E+00\r\n 5.0000000000E-01\r\n";

struct AmountCase {
    const char* name;
    const char* accounts;    // ACCOUNTS.KES before
    const char* charge;      // the charge per item in KESBO.CFG
    const char* newItem;     // what New Item says ("" for nothing: item 2 registered)
    const char* price;       // typed at Item Sold for item 1
    const char* sale;        // what Item Sold says ("" for nothing: the sale recorded)
    const char* saleNote;    // the note of the sale view ("" for none)
    const char* afterwards;  // ACCOUNTS.KES at the end, before the reset
    const char* ledgrNames;  // a total LEDGR names as no number ("" for none)
};

const AmountCase kCases[] = {
    // 1e308 x 10 % is beyond a double before it is divided by 100.
    {"Price1e308", kFresh.c_str(), "0.5", "", "1e308", "Price too large", "", kHalf.c_str(), ""},
    {"Price1e309", kFresh.c_str(), "0.5", "", "1e309", "Price too large", "", kHalf.c_str(), ""},
    {"PriceMinus1e308", kFresh.c_str(), "0.5", "", "-1e308", "", "price below zero: no commission",
     kHalf.c_str(), ""},
    {"PriceWithATrailingBlank", kFresh.c_str(), "0.5", "", "20 ", "", "price not a number: no commission",
     kHalf.c_str(), ""},
    {"PriceMinus50", kFresh.c_str(), "0.5", "", "-50", "", "price below zero: no commission", kHalf.c_str(),
     ""},
    // The largest total that reads back takes small amounts (they vanish in its 11 digits) ...
    {"TheLargestTotal", " 1.7976931348E+308\r\n0\r\n", "0.5", "", "20", "", "",
     " 1.7976931348E+308\r\n 5.0000000000E-01\r\n", ""},
    {"TheLargestChargesTotal", "0\r\n 1.7976931348E+308\r\n", "0.5", "", "20", "", "",
     " 2.0000000000E+00\r\n 1.7976931348E+308\r\n", ""},
    // ... but not one that would take it beyond a double.
    {"TheLargestTotalAndALargePrice", " 1.7976931348E+308\r\n0\r\n", "0.5", "", "1e307", "Price too large",
     "", " 1.7976931348E+308\r\n 5.0000000000E-01\r\n", ""},
    {"ACharge1e308", "0\r\n 1.0000000000E+308\r\n", "1e308", "Charge too large", "20", "", "",
     " 2.0000000000E+00\r\n 1.0000000000E+308\r\n", ""},
    {"ACharge1e309", kFresh.c_str(), "1e309", "Charge too large", "20", "", "", " 2.0000000000E+00\r\n0\r\n",
     ""},
    // Totals that no reader can take: once written as "INF", or beyond a double when read.
    {"AStoredInfinity", "              INF\r\n0\r\n", "0.5", "ACCOUNTS.KES line 1", "20",
     "ACCOUNTS.KES line 1", "", "              INF\r\n0\r\n", "line 1 (commissions)"},
    {"AStoredTotalBeyondADouble", " 1.7976931349E+308\r\n0\r\n", "0.5", "ACCOUNTS.KES line 1", "20",
     "ACCOUNTS.KES line 1", "", " 1.7976931349E+308\r\n0\r\n", "line 1 (commissions)"},
    {"AChargesLineThatIsNoNumber", "0\r\n1e309\r\n", "0.5", "ACCOUNTS.KES line 2", "20", "", "",
     " 2.0000000000E+00\r\n1e309\r\n", "line 2 (charges)"},
};

// An amount as the ledger shows it: the shortest digits that read back, two decimals. Amounts
// of the table are whole pence below 1e15, and whole numbers above it.
std::string Pounds(double amount) {
    char buffer[64];
    if (std::fabs(amount) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.2f", amount);
        return buffer;
    }
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, amount, std::chars_format::scientific).ptr;
    const std::string text(buffer, end);  // "-1.7976931348e+308"
    const std::size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e)) {
        if (c != '.' && c != '-') digits += c;
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    digits.append(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
    return (amount < 0 ? "-" : "") + digits + ".00";
}

// A total as the view and the ledger read it: leading blanks, then a number, or 0.
std::optional<double> Total(std::string line) {
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty()) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(line.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value) || line.find_first_of("iInNxX") != std::string::npos)
        return std::nullopt;
    return value;
}

// The words of the report's line that begins with `label`, after it.
std::vector<std::string> WordsAfter(const std::string& report, const std::string& label) {
    for (const std::string& line : CrLfLines(report)) {
        if (line.rfind(label, 0) != 0) continue;
        std::istringstream words(line.substr(label.size()));
        std::vector<std::string> found;
        for (std::string word; words >> word;) found.push_back(word);
        return found;
    }
    return {};
}

class AmountsE2E : public ::testing::TestWithParam<AmountCase> {
protected:
    void Prepare(const AmountCase& c) {
        e2e::WriteBytes(
            run_.dir.file("KESBO.CFG"),
            std::string("G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n") + c.charge + "\r\n10\r\n");
        e2e::WriteBytes(run_.dir.file("ACCOUNTS.KES"), c.accounts);
        e2e::WriteBytes(run_.dir.file("ITEM1.INF"), kItem1);
    }
    // A message box with `text`, closed with Enter.
    void Told(const std::string& text) {
        ASSERT_TRUE(run_.tmux.waitForText(text)) << run_.tmux.screen();
        ASSERT_TRUE(run_.tmux.waitForText(" Message ")) << run_.tmux.screen();
        run_.PressEnterUntilGone(" Message ");
    }
    std::string Ledgr() {
        std::filesystem::remove(run_.dir.file("LEDGER.TXT"));
        std::string said;
        EXPECT_EQ(e2e::RunProgram({"/bin/sh", "-c",
                                   "cd '" + run_.dir.path() + "' && KESBO_DRIVE_C='" + run_.dir.path() +
                                       "' exec '" + kLedgr + "' < /dev/null"},
                                  &said),
                  0)
            << said;
        return run_.File("LEDGER.TXT");
    }
    // LEDGR reads the totals the file holds: the same figures, or the name of the one it cannot.
    void LedgrAgrees(const std::string& names) {
        const std::string report = Ledgr();
        const auto lines = CrLfLines(run_.File("ACCOUNTS.KES"));
        ASSERT_EQ(lines.size(), 2u) << run_.File("ACCOUNTS.KES");
        const auto commissions = Total(lines[0]);
        const auto charges = Total(lines[1]);
        EXPECT_EQ(report.find("is not a number: it counts as 0") != std::string::npos, !names.empty())
            << report;
        if (!names.empty()) {
            EXPECT_NE(report.find("ACCOUNTS.KES " + names), std::string::npos) << report;
        }
        // The Accounts column, after the Ledger one.
        const auto shown = WordsAfter(report, "Commissions  ");
        ASSERT_GE(shown.size(), 2u) << report;
        EXPECT_EQ(shown[1], Pounds(commissions.value_or(0))) << report;
        const auto both = WordsAfter(report, "Commissions and charges");
        ASSERT_GE(both.size(), 2u) << report;
        EXPECT_EQ(both[1], Pounds(commissions.value_or(0) + charges.value_or(0))) << report;
    }

    shell_e2e::PreparedRun run_;
};

TEST_P(AmountsE2E, AreRefusedWhereTypedAndTheTotalsStayReadable) {
    const AmountCase& c = GetParam();
    Prepare(c);
    ASSERT_TRUE(run_.StartPastAbout());

    // New Item adds the charge, or says why it cannot and writes nothing.
    run_.Open("M-F1", " Item [2] ");
    ASSERT_TRUE(run_.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run_.tmux.waitForTextGone(" Item [2] "));
    if (*c.newItem) {
        Told(c.newItem);
        EXPECT_FALSE(run_.Exists("ITEM2.INF"));
        EXPECT_EQ(run_.File("ACCOUNTS.KES"), c.accounts);
    } else {
        ASSERT_TRUE(WaitUntil([&] { return run_.Exists("ITEM2.INF"); })) << run_.tmux.screen();
    }

    // Item Sold: a refused price keeps the dialog with what was typed, and nothing is written.
    run_.Open("M-F2", " Sold Item ");
    for (const std::string text : {"1", "A. Buyer", "", "", c.price}) run_.NextField(text);
    ASSERT_TRUE(run_.tmux.sendKeys("Enter"));
    if (*c.sale) {
        Told(c.sale);
        if (std::string(c.sale) == "Price too large") {
            ASSERT_TRUE(run_.tmux.waitForText(" Sold Item ")) << run_.tmux.screen();
            ASSERT_TRUE(run_.tmux.waitForText(c.price)) << run_.tmux.screen();
            ASSERT_TRUE(run_.tmux.sendKeys("Escape"));
            ASSERT_TRUE(run_.tmux.waitForTextGone(" Sold Item "));
        }
        EXPECT_FALSE(run_.Exists("SOLD1.INF"));
    } else {
        ASSERT_TRUE(run_.tmux.waitForTextGone(" Sold Item "));
        ASSERT_TRUE(WaitUntil([&] { return run_.Exists("SOLD1.INF"); })) << run_.tmux.screen();
    }
    EXPECT_TRUE(WaitUntil([&] { return run_.File("ACCOUNTS.KES") == c.afterwards; }))
        << run_.File("ACCOUNTS.KES");

    // The sale view notes a price that took no commission for what it is.
    if (*c.saleNote) {
        run_.Open("M-F5", " Check Item ");
        run_.NextField("1");
        ASSERT_TRUE(run_.tmux.sendKeys("Enter"));
        ASSERT_TRUE(run_.tmux.waitForText("See Sale"));
        ASSERT_TRUE(run_.tmux.sendKeys("Enter"));
        ASSERT_TRUE(run_.tmux.waitForText(c.saleNote)) << run_.tmux.screen();
        ASSERT_TRUE(run_.tmux.sendKeys("Escape"));
        ASSERT_TRUE(run_.tmux.waitForTextGone(c.saleNote));
    }
    LedgrAgrees(c.ledgrNames);

    // Reset under the password starts the totals again, whatever they held, and New Item adds.
    run_.Open("M-z", " Reset Accounts ");
    ASSERT_TRUE(run_.tmux.sendKeys("Tab"));
    ASSERT_TRUE(run_.tmux.sendText("secret"));
    ASSERT_TRUE(run_.tmux.sendKeys("Enter"));
    Told("Accounts File Reset!");
    EXPECT_EQ(run_.File("ACCOUNTS.KES"), kFresh);
    const std::string offered = run_.Exists("ITEM2.INF") ? " Item [3] " : " Item [2] ";
    run_.Open("M-F1", offered);
    ASSERT_TRUE(run_.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run_.tmux.waitForTextGone(offered));
    if (std::string(c.charge) == "1e309") {
        Told("Charge too large");
    } else {
        const std::string charged =
            std::string(" 0.0000000000E+00\r\n") +
            (std::string(c.charge) == "1e308" ? " 1.0000000000E+308" : " 5.0000000000E-01") + "\r\n";
        EXPECT_TRUE(WaitUntil([&] { return run_.File("ACCOUNTS.KES") == charged; }))
            << run_.File("ACCOUNTS.KES");
    }
    LedgrAgrees("");

    EXPECT_EQ(run_.tmux.screen().find("Runtime error"), std::string::npos);
    ASSERT_TRUE(run_.Exit());
}

INSTANTIATE_TEST_SUITE_P(Amounts, AmountsE2E, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AmountCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
