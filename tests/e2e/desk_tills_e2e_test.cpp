// The sales desk at real tills: two kesbo processes in one directory put the same item in
// their baskets and pay at the same moment (one sale recorded, the other till told, the
// commission counted once); and kesbo killed in the middle of a Pay, just before its n-th step
// that changes a file (stopped there under ptrace as strace would, never after a sleep), then
// started again: every line of the basket is recorded whole (sold file, commission, journal
// line) or not at all, and the start tells which.
//
// The kill moments come from a seeded generator; KESBO_DESK_KILL_SEED picks another seed, and a
// failure names it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace std::chrono_literals;
using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

std::string ItemFile(int n, const std::string& asking) {
    const std::string number = std::to_string(n);
    return "Bring and Buy at Dayton\r\nITEM NUMBER" + number + " Time: 2:05:00 p.m.\r\nOwner " + number +
           "\r\n1 Road\r\n0123\r\nG3AAA\r\nItem " + number + " gear\r\n" + asking + "\r\n\r\n0\r\n";
}

std::string Sold(int n, const std::string& buyer, const std::string& price) {
    return "Bring and Buy at Dayton\r\nITEM NUMBER" + std::to_string(n) + "\r\n" + buyer + "\r\n\r\n\r\n" +
           price + "\r\n";
}

// One kesbo in a terminal of its own, printing off, in the shared start directory.
class Till {
public:
    explicit Till(std::string dir) : dir_(std::move(dir)) {}

    ::testing::AssertionResult Start() {
        tmux_ = std::make_unique<e2e::TmuxSession>();
        if (auto started = tmux_->start("exec '" KESBO_BINARY "'", dir_); !started) return started;
        return PastStart();
    }
#ifdef KESBO_PROGRAM_KILL_AT_STEP
    // Started under kill_at_step, which kills it before the `armed`-th step that changes a file
    // after Arm() (0: never).
    ::testing::AssertionResult Launch(int armed) {
        tmux_ = std::make_unique<e2e::TmuxSession>();
        // A traced program cannot run the leak check of a sanitizer build at its end.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::map<std::string, std::string> env = {
            {"ASAN_OPTIONS", std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0"}};
        if (auto started = tmux_->start(
                "exec '" KESBO_PROGRAM_KILL_AT_STEP "' 0 " + std::to_string(armed) + " '" KESBO_BINARY "'",
                dir_, env);
            !started)
            return started;
        return PastStart();
    }
#endif
    void Arm() { Signal(SIGUSR1); }
    bool KilledAtStep(const std::function<bool()>& done) {
        return WaitUntil([&] { return !Running() || done(); }, 10s) && !Running();
    }
    void KillNow() {
        Signal(SIGTERM);
        Ended();
    }
    void Ended() {
        int status = -1;
        EXPECT_TRUE(tmux_->waitForExit(&status));
    }
    // The start's own messages (kept in Told()), then the About box.
    ::testing::AssertionResult PastStart() {
        told_.clear();
        const bool shown = WaitUntil(
            [&] {
                const std::string screen = tmux_->screen();
                return screen.find("Press a key to go on.") != std::string::npos ||
                       screen.find("Version 2") != std::string::npos;
            },
            10s);
        if (!shown) return ::testing::AssertionFailure() << "no start:\n" << tmux_->screen();
        if (tmux_->screen().find("Press a key to go on.") != std::string::npos) {
            told_ = tmux_->screen();
            if (auto key = tmux_->sendKeys("Enter"); !key) return key;
        }
        return shell_e2e::CloseAbout(*tmux_);
    }
    bool Running() { return tmux_->pid() > 0; }
    void Signal(int signal) {
        const int pid = tmux_->pid();
        if (pid > 0) ::kill(pid, signal);
    }
    void Keys(const std::string& keys) { ASSERT_TRUE(tmux_->sendKeys(keys)); }
    void Scan(const std::string& digits) { ASSERT_TRUE(tmux_->sendScan(digits)); }
    void Text(const std::string& text) { ASSERT_TRUE(tmux_->sendText(text)); }
    void WaitFor(const std::string& text) { ASSERT_TRUE(tmux_->waitForText(text)) << tmux_->screen(); }
    bool Shows(const std::string& text) { return tmux_->screen().find(text) != std::string::npos; }
    // What the start told, without its blanks and row ends: a long message wraps at the
    // terminal's edge, where the screen drops the blank it broke at.
    std::string Told() const { return Packed(told_); }
    static std::string Packed(const std::string& text) {
        std::string packed;
        for (char c : text)
            if (c != '\n' && c != ' ') packed += c;
        return packed;
    }
    std::string Screen() { return tmux_->screen(); }
    ::testing::AssertionResult Exit() { return shell_e2e::ExitWithZero(*tmux_); }

private:
    std::string dir_;
    std::unique_ptr<e2e::TmuxSession> tmux_;
    std::string told_;
};

class DeskTills : public ::testing::Test {
protected:
    DeskTills() {
        e2e::WriteBytes(dir.file("KESBO.CFG"), "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n1\r\n10\r\n0.5\r\n10\r\n");
        e2e::WriteBytes(dir.file("PRINTER.CFG"), "1\r\n0\r\n");
        e2e::WriteBytes(dir.file("ACCOUNTS.KES"), "0\r\n0\r\n");
    }
    void Item(int n, const std::string& asking) {
        e2e::WriteBytes(dir.file("ITEM" + std::to_string(n) + ".INF"), ItemFile(n, asking));
    }
    std::string File(const std::string& name) const {
        return e2e::ReadFileBytes(dir.file(name)).value_or("");
    }
    std::vector<std::string> Journal() const { return CrLfLines(File("JOURNAL.KES")); }
    // The journal's SOLD lines for item n.
    std::vector<std::string> SoldLines(int n) const {
        std::vector<std::string> found;
        for (const std::string& line : Journal()) {
            if (line.find(" SOLD ") != std::string::npos &&
                line.find("item=\"" + std::to_string(n) + "\"") != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    e2e::TempDir dir;
};

TEST_F(DeskTills, TwoTillsPayForOneItemAtOnceAndOnlyOneSaleIsRecorded) {
    Item(1, "20");
    Item(2, "15");
    Item(3, "25");
    Till a(dir.path());
    Till b(dir.path());
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    a.Keys("M-F6");
    b.Keys("M-F6");
    a.WaitFor(" Sales Desk ");
    b.WaitFor(" Sales Desk ");
    a.Scan("1");
    b.Scan("1");
    a.WaitFor("Item 1 gear");
    b.WaitFor("Item 1 gear");
    a.Scan("2");
    b.Scan("3");
    a.WaitFor("Item 2 gear");
    b.WaitFor("Item 3 gear");
    a.Keys("F9");
    b.Keys("F9");
    const auto paid = [](Till& till) { return till.Shows("Paid: 2 items"); };
    const auto told = [](Till& till) { return till.Shows("Not recorded: Item 1: Item 1 is already sold"); };
    ASSERT_TRUE(WaitUntil([&] { return (paid(a) && told(b)) || (paid(b) && told(a)); }, 10s))
        << a.Screen() << b.Screen();
    EXPECT_EQ(SoldLines(1).size(), 1u);
    EXPECT_EQ(SoldLines(2).size(), 1u);
    EXPECT_EQ(SoldLines(3).size(), 1u);
    EXPECT_EQ(File("SOLD2.INF"), Sold(2, "", "15"));
    EXPECT_EQ(File("SOLD3.INF"), Sold(3, "", "25"));
    EXPECT_EQ(File("SOLD1.INF"), Sold(1, "", "20"));
    // 2 + 1.50 + 2.50: item 1's commission once.
    EXPECT_EQ(File("ACCOUNTS.KES"), " 6.0000000000E+00\r\n0\r\n");
    for (Till* till : {&a, &b}) {
        if (told(*till)) till->Keys("Enter");
        till->Keys("Escape");
    }
    for (Till* till : {&a, &b}) {
        ASSERT_TRUE(WaitUntil([&] { return !till->Shows(" Sales Desk "); })) << till->Screen();
        ASSERT_TRUE(till->Exit());
    }
}

#ifdef KESBO_PROGRAM_KILL_AT_STEP
constexpr int kRounds = 20;
constexpr int kBasket = 5;
// A Pay of five lines changes files in about fifty steps; a higher count lets it end by itself.
constexpr int kMostSteps = 60;

std::string NumbersText(const std::vector<int>& numbers) {
    std::string text = numbers.size() == 1 ? "item " : "items ";
    for (std::size_t i = 0; i < numbers.size(); ++i) text += (i > 0 ? ", " : "") + std::to_string(numbers[i]);
    return text;
}

TEST_F(DeskTills, APayKilledAtAnyStepLeavesEachLineWholeOrNotAtAllAndTheStartSaysWhich) {
    unsigned seed = 20240309;
    if (const char* chosen = std::getenv("KESBO_DESK_KILL_SEED"))
        seed = static_cast<unsigned>(std::atol(chosen));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(1, kMostSteps);
    for (int n = 1; n <= kRounds * kBasket; ++n) Item(n, "20");
    Till till(dir.path());
    int soldSoFar = 0;
    int halfWay = 0;
    std::vector<int> basket;  // the numbers of the last round's Pay
    for (int round = 1; round <= kRounds + 1; ++round) {
        const bool last = round > kRounds;
        const int kill = last ? 0 : moment(random);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round) +
                     ": killed at step " + std::to_string(kill));
        ASSERT_TRUE(till.Launch(kill));
        // The last Pay's lines: each whole or not at all.
        std::vector<int> recorded;
        std::vector<int> notRecorded;
        for (int n : basket) {
            const std::string name = "SOLD" + std::to_string(n) + ".INF";
            const auto lines = SoldLines(n);
            if (File(name).empty()) {
                EXPECT_TRUE(lines.empty() || (lines.size() == 1 && lines[0][0] == '<')) << n;
                notRecorded.push_back(n);
            } else {
                EXPECT_EQ(File(name), Sold(n, "Buyer " + std::to_string(round - 1), "20"));
                ASSERT_EQ(lines.size(), 1u) << n;
                EXPECT_TRUE(lines[0][0] == '+' || lines[0][0] == '>') << lines[0];
                recorded.push_back(n);
            }
        }
        for (const std::string& line : Journal()) EXPECT_NE(line[0], '-') << line;
        soldSoFar += static_cast<int>(recorded.size());
        // 2 for every sale at 20: the commission of each recorded line, and of no other.
        const auto accounts = CrLfLines(File("ACCOUNTS.KES"));
        ASSERT_FALSE(accounts.empty());
        EXPECT_EQ(std::lround(std::stod(accounts[0]) * 100), 200L * soldSoFar) << accounts[0];
        // The start tells which lines were recorded; a Pay killed before its first line or after
        // its last may have nothing to tell.
        const std::string told = till.Told();
        const bool part = !recorded.empty() && !notRecorded.empty();
        if (part || told.find(Till::Packed("A basket was being paid")) != std::string::npos) {
            std::string expected = "A basket was being paid when the program stopped: ";
            if (!recorded.empty()) expected += NumbersText(recorded) + " recorded";
            if (part) expected += "; ";
            if (!notRecorded.empty()) expected += NumbersText(notRecorded) + " not recorded";
            EXPECT_NE(told.find(Till::Packed(expected)), std::string::npos) << expected << "\n" << told;
            halfWay += part ? 1 : 0;
        }
        if (last) break;

        basket.clear();
        till.Keys("M-F6");
        till.WaitFor(" Sales Desk ");
        for (int i = 1; i <= kBasket; ++i) {
            const int n = (round - 1) * kBasket + i;
            basket.push_back(n);
            till.Scan(std::to_string(n));
            till.WaitFor("Item " + std::to_string(n) + " gear");
        }
        till.Keys("M-b");
        till.Text("Buyer " + std::to_string(round));
        till.WaitFor("Buyer " + std::to_string(round));
        till.Arm();
        till.Keys("F9");
        if (till.KilledAtStep([&] { return till.Shows("Paid: 5 items"); })) {
            till.Ended();
        } else {
            till.KillNow();
        }
    }
    // The seed's moments stop most Pays between their first line and their last.
    EXPECT_GE(halfWay, kRounds / 4) << "seed " << seed;
}
#endif

}  // namespace
