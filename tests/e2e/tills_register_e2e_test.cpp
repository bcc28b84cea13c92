// Several real tills on one item directory: two or three kesbo programs, either started in one
// directory (they share the settings and ACCOUNTS.KES, the item files beside them) or each in a
// start directory of its own whose FilePath names the shared directory. They take items in,
// sell and reclaim them one after the other and at the same moment; afterwards every
// registration is an item file of its own holding what its till typed, every ticket names the
// number of its file, and the charges and commissions add up exactly.
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;
using namespace std::chrono_literals;

enum class Layout { SharedStartDirectory, OwnStartDirectories };

constexpr int kTicketLines = 24;  // no form feed

struct Ticket {
    int number = 0;
    std::string owner;
};

// One kesbo program in a terminal of its own, printing to a file of its own.
class Till {
public:
    Till(std::string name, std::string startDir, std::map<std::string, std::string> env)
        : name_(std::move(name)), startDir_(std::move(startDir)), env_(std::move(env)) {
        env_["KESBO_PRINTER"] = Printer();
    }

    ::testing::AssertionResult Start() {
        if (auto started = tmux.start("exec '" KESBO_BINARY "'", startDir_, env_); !started) return started;
        return shell_e2e::CloseAbout(tmux);
    }
    const std::string& Name() const { return name_; }
    const std::string& StartDir() const { return startDir_; }
    std::string Printer() const { return startDir_ + "/lpt-" + name_ + ".txt"; }

    // Every ticket printed so far: its number and the owner's name.
    std::vector<Ticket> Tickets() const {
        const auto lines = CrLfLines(e2e::ReadFileBytes(Printer()).value_or(""));
        std::vector<Ticket> tickets;
        for (std::size_t at = 0; at + kTicketLines <= lines.size(); at += kTicketLines) {
            Ticket ticket;
            if (lines[at + 3].rfind("Item Number :", 0) == 0)
                ticket.number = std::stoi(lines[at + 3].substr(13));
            if (lines[at + 6].rfind("Name:", 0) == 0) ticket.owner = lines[at + 6].substr(5);
            // Both halves name the same number.
            EXPECT_EQ(lines[at + 16], lines[at + 3]) << name_;
            tickets.push_back(ticket);
        }
        return tickets;
    }

    // New Item: waits for the intake dialog and gives the number in its title.
    int OpenNewItem() {
        EXPECT_TRUE(tmux.sendKeys("M-F1"));
        EXPECT_TRUE(tmux.waitForText(" Item ["));
        std::smatch match;
        const std::string screen = tmux.screen();
        if (!std::regex_search(screen, match, std::regex(" Item \\[([0-9]+)\\] "))) {
            ADD_FAILURE() << screen;
            return -1;
        }
        return std::stoi(match[1]);
    }
    void TypeOwner(const std::string& owner) {
        EXPECT_TRUE(tmux.sendKeys("Tab"));
        EXPECT_TRUE(tmux.sendText(owner));
    }
    // After OK: waits for the ticket; when the number moved, the operator is told and closes
    // the message. Gives the number on the ticket.
    int FinishNewItem(int shown, std::size_t ticketsBefore) {
        EXPECT_TRUE(WaitUntil([&] { return Tickets().size() > ticketsBefore; })) << tmux.screen();
        const auto tickets = Tickets();
        if (tickets.size() <= ticketsBefore) return -1;
        const int number = tickets.back().number;
        if (number != shown) {
            EXPECT_TRUE(tmux.waitForText("Item " + std::to_string(shown) + " was taken at another till:"));
            EXPECT_TRUE(tmux.waitForText("registered as"));
            EXPECT_TRUE(tmux.sendKeys("Enter"));
            EXPECT_TRUE(tmux.waitForTextGone("was taken at another till"));
        }
        return number;
    }

    void OpenSale(int number, const std::string& buyer, const std::string& price) {
        EXPECT_TRUE(tmux.sendKeys("M-F2"));
        EXPECT_TRUE(tmux.waitForText(" Sold Item "));
        const std::vector<std::string> fields = {std::to_string(number), buyer, "0700 900", "Low Rd", price};
        for (const std::string& text : fields) {
            EXPECT_TRUE(tmux.sendKeys("Tab"));
            EXPECT_TRUE(tmux.sendText(text));
        }
    }
    void OpenReclaim(int number) {
        EXPECT_TRUE(tmux.sendKeys("M-F3"));
        EXPECT_TRUE(tmux.waitForText(" Reclaim Item "));
        EXPECT_TRUE(tmux.sendText(std::to_string(number)));
    }
    void PressOk() { EXPECT_TRUE(tmux.sendKeys("Enter")); }
    bool Shows(const std::string& text) { return tmux.screen().find(text) != std::string::npos; }
    void CloseMessage(const std::string& text) {
        EXPECT_TRUE(tmux.sendKeys("Enter"));
        EXPECT_TRUE(tmux.waitForTextGone(text));
    }

    e2e::TmuxSession tmux;

private:
    std::string name_;
    std::string startDir_;
    std::map<std::string, std::string> env_;
};

std::string Config(const std::string& filePath) {
    return "G3ABC\r\nDayton\r\n" + filePath + "\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n";
}

// The tills of one stall: their settings written beforehand (printing on, no form feed, 10 %
// above a break of 10, 0.5 per item), the item directory empty.
class Stall {
public:
    Stall(int count, Layout layout) : layout_(layout) {
        for (int i = 0; i < count; ++i) {
            const std::string name(1, static_cast<char>('A' + i));
            std::string start = items_.path();
            std::map<std::string, std::string> env;
            if (layout == Layout::OwnStartDirectories) {
                own_.push_back(std::make_unique<e2e::TempDir>("kesbo-till"));
                start = own_.back()->path();
                env["KESBO_DRIVE_D"] = items_.path();
            }
            const bool own = layout == Layout::OwnStartDirectories;
            if (i == 0 || own) Prepare(start, own ? "D:" : "C:");
            tills_.push_back(std::make_unique<Till>(name, start, env));
        }
    }

    ::testing::AssertionResult Start() {
        for (auto& till : tills_) {
            if (auto started = till->Start(); !started) return started;
        }
        return ::testing::AssertionSuccess();
    }
    std::vector<std::unique_ptr<Till>>& Tills() { return tills_; }
    std::string Item(const std::string& name) const {
        return e2e::ReadFileBytes(items_.file(name)).value_or("");
    }
    std::vector<std::string> ItemLines(int number) const {
        return CrLfLines(Item("ITEM" + std::to_string(number) + ".INF"));
    }
    bool Has(const std::string& name) const { return std::filesystem::exists(items_.file(name)); }
    // The record files in the item directory, by name.
    std::set<std::string> RecordFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(items_.path())) {
            const std::string name = entry.path().filename();
            if (std::regex_match(name, std::regex("(ITEM|SOLD|REC)[0-9]+\\.INF"))) names.insert(name);
        }
        return names;
    }
    // Every ACCOUNTS.KES of the stall: one shared, or one per till.
    std::vector<std::string> AccountsFiles() const {
        std::vector<std::string> files;
        if (layout_ == Layout::SharedStartDirectory) {
            files.push_back(items_.file("ACCOUNTS.KES"));
        } else {
            for (const auto& dir : own_) files.push_back(dir->file("ACCOUNTS.KES"));
        }
        return files;
    }
    ::testing::AssertionResult ExitAll() {
        for (auto& till : tills_) {
            if (auto ended = shell_e2e::ExitWithZero(till->tmux); !ended) return ended;
        }
        return ::testing::AssertionSuccess();
    }

private:
    static void Prepare(const std::string& dir, const std::string& filePath) {
        e2e::WriteBytes(dir + "/KESBO.CFG", Config(filePath));
        e2e::WriteBytes(dir + "/PRINTER.CFG", "1\r\n0\r\n");
        e2e::WriteBytes(dir + "/ACCOUNTS.KES", "0\r\n0\r\n");
    }

    Layout layout_;
    e2e::TempDir items_{"kesbo-stall"};
    std::vector<std::unique_ptr<e2e::TempDir>> own_;
    std::vector<std::unique_ptr<Till>> tills_;
};

// The totals of an ACCOUNTS.KES in pence, so that sums are exact.
std::pair<long, long> TotalsInPence(const std::string& file) {
    const auto lines = CrLfLines(e2e::ReadFileBytes(file).value_or(""));
    const auto pence = [&](std::size_t i) {
        return i < lines.size() ? std::lround(std::stod(lines[i]) * 100) : 0L;
    };
    return {pence(0), pence(1)};
}

struct StallCase {
    int tills;
    Layout layout;
};
void PrintTo(const StallCase& c, std::ostream* out) {
    *out << c.tills
         << (c.layout == Layout::SharedStartDirectory ? " tills, one start directory"
                                                      : " tills, own start directories");
}

class TillsE2E : public testing::TestWithParam<StallCase> {};

TEST_P(TillsE2E, RegistrationsSalesAndReclaimsNeverReplaceAnotherTillsAndAddUp) {
    Stall stall(GetParam().tills, GetParam().layout);
    auto& tills = stall.Tills();
    const int n = static_cast<int>(tills.size());
    ASSERT_TRUE(stall.Start());

    std::map<std::string, std::string> ownerOf;  // owner typed -> till
    std::map<std::string, long> chargedPence;    // till -> charges it took
    std::map<std::string, long> commissionPence;
    const auto newItem = [&](Till& till, int round) {
        const std::string owner = "Owner " + till.Name() + std::to_string(round);
        ownerOf[owner] = till.Name();
        chargedPence[till.Name()] += 50;
        return owner;
    };

    // Round 1, one after the other: each dialog opens before any OK, so each till offers 1,
    // and every till after the first is told that its number moved.
    std::vector<int> shown(n);
    std::vector<std::size_t> before(n);
    for (int i = 0; i < n; ++i) {
        shown[i] = tills[i]->OpenNewItem();
        EXPECT_EQ(shown[i], 1);
    }
    for (int i = 0; i < n; ++i) {
        tills[i]->TypeOwner(newItem(*tills[i], 1));
        before[i] = tills[i]->Tickets().size();
        tills[i]->PressOk();
        EXPECT_EQ(tills[i]->FinishNewItem(shown[i], before[i]), i + 1);
    }
    // Rounds 2 and 3, every OK at the same moment.
    for (int round = 2; round <= 3; ++round) {
        for (int i = 0; i < n; ++i) {
            shown[i] = tills[i]->OpenNewItem();
            // Each till has learnt of the numbers the others took: they are passed over
            // before the dialog shows its number.
            if (round == 2) {
                EXPECT_EQ(shown[i], n + 1) << tills[i]->Name();
            }
            tills[i]->TypeOwner(newItem(*tills[i], round));
            before[i] = tills[i]->Tickets().size();
        }
        for (auto& till : tills) till->PressOk();
        std::set<int> numbers;
        for (int i = 0; i < n; ++i) numbers.insert(tills[i]->FinishNewItem(shown[i], before[i]));
        EXPECT_EQ(numbers.size(), static_cast<std::size_t>(n));  // no two tills got the same number
    }
    const int registrations = 3 * n;

    // Each till sells an item of its own choosing at the same moment, then all of them try to
    // sell one and the same item: one sale is recorded, the others are refused.
    for (int i = 0; i < n; ++i) tills[i]->OpenSale(i + 1, "Buyer " + tills[i]->Name(), "20");
    for (auto& till : tills) till->PressOk();
    for (auto& till : tills) {
        EXPECT_TRUE(till->tmux.waitForTextGone(" Sold Item "));
        commissionPence[till->Name()] += 200;
    }
    for (int i = 0; i < n; ++i) {
        const std::string sold = "SOLD" + std::to_string(i + 1) + ".INF";
        EXPECT_TRUE(WaitUntil(
            [&] { return stall.Item(sold).find("Buyer " + tills[i]->Name()) != std::string::npos; }));
    }
    const int contested = n + 1;
    for (auto& till : tills) till->OpenSale(contested, "Rival " + till->Name(), "30");
    for (auto& till : tills) till->PressOk();
    const std::string refusal = "Item " + std::to_string(contested) + " was sold at another till!";
    EXPECT_TRUE(WaitUntil([&] {
        int refused = 0;
        for (auto& till : tills) refused += till->Shows(refusal) ? 1 : 0;
        return refused == n - 1;
    })) << tills[0]->tmux.screen();
    std::string winner;
    for (auto& till : tills) {
        if (till->Shows(refusal)) {
            till->CloseMessage(refusal);
        } else {
            EXPECT_TRUE(till->tmux.waitForTextGone(" Sold Item "));
            winner = till->Name();
        }
    }
    ASSERT_FALSE(winner.empty());
    commissionPence[winner] += 300;
    EXPECT_NE(stall.Item("SOLD" + std::to_string(contested) + ".INF").find("Rival " + winner),
              std::string::npos);

    // Reclaims at the same moment, each till its own item; then a till tries to reclaim an item
    // another till has reclaimed.
    for (int i = 0; i < n; ++i) tills[i]->OpenReclaim(contested + 1 + i);
    for (auto& till : tills) till->PressOk();
    for (auto& till : tills) EXPECT_TRUE(till->tmux.waitForTextGone(" Reclaim Item "));
    for (int i = 0; i < n; ++i) {
        const std::string reclaim = "REC" + std::to_string(contested + 1 + i) + ".INF";
        EXPECT_TRUE(WaitUntil([&] { return stall.Has(reclaim); }));
    }
    const std::string firstReclaim = stall.Item("REC" + std::to_string(contested + 1) + ".INF");
    tills[1]->OpenReclaim(contested + 1);
    tills[1]->PressOk();
    const std::string reclaimRefusal =
        "Item " + std::to_string(contested + 1) + " was reclaimed at another till!";
    EXPECT_TRUE(tills[1]->tmux.waitForText(reclaimRefusal));
    tills[1]->CloseMessage(reclaimRefusal);
    EXPECT_EQ(stall.Item("REC" + std::to_string(contested + 1) + ".INF"), firstReclaim);

    ASSERT_TRUE(stall.ExitAll());

    // Every registration is an item file of its own holding what its till typed, and every
    // ticket names the number of the file that holds its owner.
    std::set<std::string> expected;
    for (int number = 1; number <= registrations; ++number)
        expected.insert("ITEM" + std::to_string(number) + ".INF");
    for (int number = 1; number <= n + 1; ++number) expected.insert("SOLD" + std::to_string(number) + ".INF");
    for (int i = 0; i < n; ++i) expected.insert("REC" + std::to_string(contested + 1 + i) + ".INF");
    EXPECT_EQ(stall.RecordFiles(), expected);
    std::set<std::string> owners;
    for (int number = 1; number <= registrations; ++number) {
        const auto lines = stall.ItemLines(number);
        ASSERT_EQ(lines.size(), 10u) << number;
        const std::string heading = "ITEM NUMBER" + std::to_string(number) + " Time:";
        EXPECT_EQ(lines[1].substr(0, heading.size()), heading);
        owners.insert(lines[2]);
    }
    std::set<std::string> typed;
    for (const auto& [owner, till] : ownerOf) typed.insert(owner);
    EXPECT_EQ(owners, typed);
    int printed = 0;
    for (auto& till : tills) {
        for (const Ticket& ticket : till->Tickets()) {
            ++printed;
            EXPECT_EQ(stall.ItemLines(ticket.number).at(2), ticket.owner) << "ticket " << ticket.number;
            EXPECT_EQ(ownerOf[ticket.owner], till->Name()) << "ticket " << ticket.number;
        }
    }
    EXPECT_EQ(printed, registrations);

    // The money: 0 lost out of every charge and commission.
    long charges = 0;
    long commissions = 0;
    for (const std::string& file : stall.AccountsFiles()) {
        const auto [c, h] = TotalsInPence(file);
        commissions += c;
        charges += h;
    }
    long chargedAll = 0;
    long commissionAll = 0;
    for (const auto& [till, pence] : chargedPence) chargedAll += pence;
    for (const auto& [till, pence] : commissionPence) commissionAll += pence;
    EXPECT_EQ(charges, chargedAll);
    EXPECT_EQ(commissions, commissionAll);
    if (GetParam().layout == Layout::OwnStartDirectories) {
        // Each till's own accounts hold exactly its own takings.
        for (int i = 0; i < n; ++i) {
            const auto [c, h] = TotalsInPence(stall.AccountsFiles()[i]);
            EXPECT_EQ(h, chargedPence[tills[i]->Name()]) << tills[i]->Name();
            EXPECT_EQ(c, commissionPence[tills[i]->Name()]) << tills[i]->Name();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, TillsE2E,
    testing::Values(StallCase{2, Layout::SharedStartDirectory}, StallCase{3, Layout::SharedStartDirectory},
                    StallCase{2, Layout::OwnStartDirectories}, StallCase{3, Layout::OwnStartDirectories}),
    [](const testing::TestParamInfo<StallCase>& info) {
        return std::to_string(info.param.tills) + "Tills" +
               (info.param.layout == Layout::SharedStartDirectory ? "InOneStartDirectory"
                                                                  : "WithOwnStartDirectories");
    });

}  // namespace
