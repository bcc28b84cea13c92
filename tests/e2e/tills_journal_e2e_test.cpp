// Whole operations at real tills: a till started (or started again) after another till's sales
// refuses to replace them, and two edits of one item save the first and refuse the second with
// its reason. Then kesbo killed (SIGKILL) in the middle of each operation, just before its n-th
// step that changes a file (stopped there under ptrace as strace would, never after a sleep),
// and its restart killed too: after the last start the accounts are the sum of what the record files say, no
// staged copy is left, every item file holds what was typed, and the operator was told of every operation
// that was finished or undone.
//
// The kill moments come from a seeded generator; KESBO_TILL_KILL_SEED picks another seed, and a
// failure names it.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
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

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

std::string Config(const std::string& filePath) {
    return "G3ABC\r\nDayton\r\n" + filePath + "\r\nsecret\r\n1\r\n10\r\n0.5\r\n10\r\n";
}

void Prepare(const std::string& dir, const std::string& filePath) {
    e2e::WriteBytes(dir + "/KESBO.CFG", Config(filePath));
    e2e::WriteBytes(dir + "/PRINTER.CFG", "1\r\n0\r\n");
    e2e::WriteBytes(dir + "/ACCOUNTS.KES", "0\r\n0\r\n");
}

// One kesbo in a terminal of its own; printing is off.
class Till {
public:
    Till(std::string startDir, std::map<std::string, std::string> env)
        : startDir_(std::move(startDir)), env_(std::move(env)) {}

    // Started, and past what the start has to tell (a key) and the About box.
    ::testing::AssertionResult Start() {
        tmux_ = std::make_unique<e2e::TmuxSession>();
        if (auto started = tmux_->start("exec '" KESBO_BINARY "'", startDir_, env_); !started) return started;
        return PastStart();
    }
    // Started under kill_at_step, which kills it before its `atStart`-th step that changes a
    // file, or before the `armed`-th after Arm() (0: never).
    ::testing::AssertionResult Launch(int atStart, int armed) {
        tmux_ = std::make_unique<e2e::TmuxSession>();
        // A traced program cannot run the leak check of a sanitizer build at its end (the check
        // traces the program itself), so that one check is off for it.
        std::map<std::string, std::string> env = env_;
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        env["ASAN_OPTIONS"] = std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
        return tmux_->start("exec '" KESBO_PROGRAM_KILL_AT_STEP "' " + std::to_string(atStart) + " " +
                                std::to_string(armed) + " '" KESBO_BINARY "'",
                            startDir_, env);
    }
    // From now on the steps count towards the `armed` kill; Disarm() stops all counting.
    void Arm() { Signal(SIGUSR1); }
    void Disarm() { Signal(SIGUSR2); }
    // Waits until it was killed at its step (true), or `done` holds first (false).
    bool KilledAtStep(const std::function<bool()>& done) {
        return WaitUntil([&] { return !Running() || done(); }, 10s) && !Running();
    }
    // Ends it at once with SIGKILL (kill_at_step passes it on), and waits for the end.
    void KillNow() {
        Signal(SIGTERM);
        Ended();
    }
    void Ended() {
        int status = -1;
        EXPECT_TRUE(tmux_->waitForExit(&status));
        told_ += tmux_->screen();  // what it had told before it died
    }
    // Waits for the start to end: the messages of a recovery (kept in Told()) then the About box.
    ::testing::AssertionResult PastStart() {
        const bool shown = WaitUntil(
            [&] {
                const std::string screen = tmux_->screen();
                return screen.find("Press a key to go on.") != std::string::npos ||
                       screen.find("Version 2") != std::string::npos;
            },
            10s);
        if (!shown) return ::testing::AssertionFailure() << "no start:\n" << tmux_->screen();
        if (tmux_->screen().find("Press a key to go on.") != std::string::npos) {
            told_ += tmux_->screen();
            if (auto key = tmux_->sendKeys("Enter"); !key) return key;
        }
        return shell_e2e::CloseAbout(*tmux_);
    }
    bool Running() { return tmux_->pid() > 0; }
    // To kill_at_step in the pane, when it still runs (never to a pid of -1: that is everyone).
    void Signal(int signal) {
        const int pid = tmux_->pid();
        if (pid > 0) ::kill(pid, signal);
    }

    void Keys(const std::string& keys) { ASSERT_TRUE(tmux_->sendKeys(keys)); }
    void Text(const std::string& text) { ASSERT_TRUE(tmux_->sendText(text)); }
    void WaitFor(const std::string& text) { ASSERT_TRUE(tmux_->waitForText(text)) << tmux_->screen(); }
    void WaitGone(const std::string& text) { ASSERT_TRUE(tmux_->waitForTextGone(text)) << tmux_->screen(); }
    void Dismiss(const std::string& message) {
        WaitFor(message);
        Keys("Enter");
        WaitGone(message);
    }
    void Fields(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            Keys("Tab");
            if (!text.empty()) Text(text);
        }
    }
    void OpenSale(const std::string& number, const std::string& buyer) {
        Keys("M-F2");
        WaitFor(" Sold Item ");
        Fields({number, buyer, "", "", "20"});
    }
    void OpenReclaim(const std::string& number) {
        Keys("M-F3");
        WaitFor(" Reclaim Item ");
        Text(number);
    }
    // Void Sale or Undo Reclaim with the password, as far as its confirmation (answered "y").
    void OpenCorrection(const std::string& letter, const std::string& number, const std::string& question) {
        Keys("M-i");
        WaitFor("Undo Reclaim");
        Keys(letter);
        WaitFor(letter == "v" ? " Void Sale " : " Undo Reclaim ");
        Fields({number, "secret"});
        Keys("Enter");
        WaitFor(question);
    }
    // Edit Item with the password, as far as the " Item Info " dialog with a new owner typed.
    void OpenEdit(const std::string& number, const std::string& owner) {
        Keys("M-F4");
        WaitFor(" Edit Item ");
        Fields({number, "secret"});
        Keys("Enter");
        WaitFor(" Item Info ");
        Fields({owner});
    }
    ::testing::AssertionResult Exit() { return shell_e2e::ExitWithZero(*tmux_); }
    const std::string& Told() const { return told_; }
    std::string Screen() { return tmux_->screen(); }

private:
    std::string startDir_;
    std::map<std::string, std::string> env_;
    std::unique_ptr<e2e::TmuxSession> tmux_;
    std::string told_;
};

// A register: the item directory and the tills' start directories, each till its own
// installation (KESBO_DRIVE_D names the shared directory), or all in the item directory.
class Register {
public:
    Till& AddTill(bool ownStartDirectory) {
        std::string start = items.path();
        std::map<std::string, std::string> env{
            {"KESBO_PRINTER", logs_.file("lpt" + std::to_string(tills_.size()))}};
        if (ownStartDirectory) {
            own_.push_back(std::make_unique<e2e::TempDir>("kesbo-till"));
            start = own_.back()->path();
            env["KESBO_DRIVE_D"] = items.path();
            Prepare(start, "D:");
        } else if (!fs::exists(items.file("KESBO.CFG"))) {
            Prepare(start, "C:");
        }
        tills_.push_back(std::make_unique<Till>(start, env));
        return *tills_.back();
    }
    void WriteItem(int number, const std::string& owner) {
        const std::string n = std::to_string(number);
        e2e::WriteBytes(items.file("ITEM" + n + ".INF"),
                        "Bring and Buy at Dayton\r\nITEM NUMBER" + n + " Time: 9:00:00 a.m.\r\n" + owner +
                            "\r\nHigh St\r\n0123\r\nG4ABC\r\nRig " + n + "\r\n20\r\n15\r\n0\r\n");
    }
    std::string Item(const std::string& name) const {
        return e2e::ReadFileBytes(items.file(name)).value_or("");
    }

    e2e::TempDir items{"kesbo-register"};

private:
    e2e::TempDir logs_{"kesbo-register-logs"};
    std::vector<std::unique_ptr<e2e::TempDir>> own_;
    std::vector<std::unique_ptr<Till>> tills_;
};

class TillsJournalE2E : public testing::TestWithParam<bool> {};

// Till B started again after A's sale and reclaim: B refuses both, and A's records stay.
TEST_P(TillsJournalE2E, ATillStartedAgainAfterTheOthersSaleRefusesToReplaceIt) {
    Register reg;
    Till& a = reg.AddTill(GetParam());
    Till& b = reg.AddTill(GetParam());
    reg.WriteItem(1, "Owner One");
    reg.WriteItem(2, "Owner Two");
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    a.OpenSale("1", "Buyer at A");
    a.Keys("Enter");
    a.WaitGone(" Sold Item ");
    a.OpenReclaim("2");
    a.Keys("Enter");
    a.WaitGone(" Reclaim Item ");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(reg.items.file("REC2.INF")); }));
    const std::string sold = reg.Item("SOLD1.INF");
    const std::string reclaimed = reg.Item("REC2.INF");

    ASSERT_TRUE(b.Exit());
    ASSERT_TRUE(b.Start());
    b.OpenSale("1", "Buyer at B");
    b.Keys("Enter");
    b.Dismiss("Item 1 was sold at another till!");
    b.OpenReclaim("2");
    b.Keys("Enter");
    b.Dismiss("Item 2 was reclaimed at another till!");
    EXPECT_EQ(reg.Item("SOLD1.INF"), sold);
    EXPECT_EQ(reg.Item("REC2.INF"), reclaimed);
    // A, started again too, is still the till that made them: it may sell item 1 again.
    ASSERT_TRUE(a.Exit());
    ASSERT_TRUE(a.Start());
    a.OpenSale("1", "Second buyer at A");
    a.Keys("Enter");
    a.WaitGone(" Sold Item ");
    EXPECT_TRUE(
        WaitUntil([&] { return reg.Item("SOLD1.INF").find("Second buyer at A") != std::string::npos; }));
    ASSERT_TRUE(a.Exit());
    ASSERT_TRUE(b.Exit());
}

// A till started after five sales at another refuses all five.
TEST_P(TillsJournalE2E, ATillStartedAfterFiveSalesRefusesAllFive) {
    Register reg;
    Till& a = reg.AddTill(GetParam());
    Till& b = reg.AddTill(GetParam());
    for (int n = 1; n <= 5; ++n) reg.WriteItem(n, "Owner " + std::to_string(n));
    ASSERT_TRUE(a.Start());
    for (int n = 1; n <= 5; ++n) {
        a.OpenSale(std::to_string(n), "Buyer " + std::to_string(n));
        a.Keys("Enter");
        a.WaitGone(" Sold Item ");
    }
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(reg.items.file("SOLD5.INF")); }));
    ASSERT_TRUE(b.Start());
    int refused = 0;
    for (int n = 1; n <= 5; ++n) {
        b.OpenSale(std::to_string(n), "Late buyer");
        b.Keys("Enter");
        b.Dismiss("Item " + std::to_string(n) + " was sold at another till!");
        ++refused;
    }
    EXPECT_EQ(refused, 5);
    for (int n = 1; n <= 5; ++n) {
        EXPECT_NE(reg.Item("SOLD" + std::to_string(n) + ".INF").find("Buyer " + std::to_string(n)),
                  std::string::npos);
    }
    ASSERT_TRUE(a.Exit());
    ASSERT_TRUE(b.Exit());
}

// Both tills open item 1 for editing; A saves first; B's save is refused with the reason and
// A's change stays.
TEST_P(TillsJournalE2E, TheSecondOfTwoEditsOfOneItemIsRefused) {
    Register reg;
    Till& a = reg.AddTill(GetParam());
    Till& b = reg.AddTill(GetParam());
    reg.WriteItem(1, "Owner One");
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    a.OpenEdit("1", "Changed at A");
    b.OpenEdit("1", "Changed at B");
    a.Keys("Enter");
    a.WaitGone(" Item Info ");
    ASSERT_TRUE(WaitUntil([&] { return reg.Item("ITEM1.INF").find("Changed at A") != std::string::npos; }));
    b.Keys("Enter");
    b.Dismiss("Item 1 was changed at another till: look again");
    EXPECT_NE(reg.Item("ITEM1.INF").find("Changed at A"), std::string::npos);
    EXPECT_EQ(reg.Item("ITEM1.INF").find("Changed at B"), std::string::npos);
    ASSERT_TRUE(a.Exit());
    ASSERT_TRUE(b.Exit());
}

INSTANTIATE_TEST_SUITE_P(Installations, TillsJournalE2E, testing::Values(true, false), [](const auto& info) {
    return info.param ? "OwnStartDirectories" : "OneStartDirectory";
});

// ---- Killed in the middle ---------------------------------------------------------------------

enum class Operation { NewItem, ItemSold, ItemReclaimed, EditItem, ResetAccounts, VoidSale, UndoReclaim };

const char* NameOf(Operation op) {
    switch (op) {
        case Operation::NewItem: return "NewItem";
        case Operation::ItemSold: return "ItemSold";
        case Operation::ItemReclaimed: return "ItemReclaimed";
        case Operation::EditItem: return "EditItem";
        case Operation::ResetAccounts: return "ResetAccounts";
        case Operation::VoidSale: return "VoidSale";
        case Operation::UndoReclaim: return "UndoReclaim";
    }
    return "";
}

constexpr int kRounds = 20;
constexpr int kItemsAtStart = kRounds;
// An operation changes files in about a dozen steps (New Item, a sale), or half as many (a reclaim,
// an edit, a reset); a higher count lets it end by itself.
int MostSteps(Operation op) {
    return op == Operation::NewItem || op == Operation::ItemSold || op == Operation::VoidSale ? 16 : 10;
}
constexpr int kMostRestartSteps = 6;

long Pence(const std::string& text) { return text.empty() ? 0 : std::lround(std::stod(text) * 100); }

std::pair<long, long> Accounts(const std::string& file) {
    const auto lines = CrLfLines(e2e::ReadFileBytes(file).value_or(""));
    return {Pence(lines.size() > 0 ? lines[0] : ""), Pence(lines.size() > 1 ? lines[1] : "")};
}

// The journal's lines: state character and the rest.
std::vector<std::string> JournalLines(const std::string& dir) {
    return CrLfLines(e2e::ReadFileBytes(dir + "/JOURNAL.KES").value_or(""));
}

std::string FieldOf(const std::string& line, const std::string& key) {
    std::smatch match;
    if (!std::regex_search(line, match, std::regex(key + "=\"([^\"]*)\""))) return "";
    return match[1];
}

// What the operator must have been told of a line settled after a stop.
std::string ToldText(const std::string& line) {
    const std::string item = "Item " + FieldOf(line, "item");
    if (line.find(" VOID ") != std::string::npos)
        return "The sale of item " + FieldOf(line, "item") + " was voided when the program stopped";
    if (line.find(" UNDO ") != std::string::npos)
        return "The reclaim of item " + FieldOf(line, "item") + " was undone when the program stopped";
    if (line.find(" NEW ") != std::string::npos) return item + " was registered when the program stopped";
    if (line.find(" SOLD ") != std::string::npos) return item + " was sold when the program stopped";
    if (line.find(" RECLAIM ") != std::string::npos) return item + " was reclaimed when the program stopped";
    if (line.find(" EDIT ") != std::string::npos) return item + " was edited when the program stopped";
    return "The accounts were reset when the program stopped";
}

class TillKillE2E : public testing::TestWithParam<Operation> {};

TEST_P(TillKillE2E, EveryOperationIsWholeAfterAKillAndAKilledRestart) {
    const Operation op = GetParam();
    unsigned seed = 20240309 + static_cast<unsigned>(op);
    if (const char* chosen = std::getenv("KESBO_TILL_KILL_SEED"))
        seed = static_cast<unsigned>(std::atol(chosen));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(1, MostSteps(op));
    std::uniform_int_distribution<int> restartMoment(1, kMostRestartSteps);

    Register reg;
    Till& till = reg.AddTill(false);
    const std::string dir = reg.items.path();
    std::map<int, std::string> typedOwner;  // what each item file must hold: the owner typed
    if (op != Operation::NewItem) {
        for (int n = 1; n <= kItemsAtStart; ++n) {
            reg.WriteItem(n, "Owner " + std::to_string(n));
            typedOwner[n] = "Owner " + std::to_string(n);
        }
        e2e::WriteBytes(dir + "/ACCOUNTS.KES", " 0.0000000000E+00\r\n 1.0000000000E+01\r\n");
    }
    std::map<int, std::string> edited;  // item -> the owner typed in its edit
    int halfWay = 0;
    int settled = 0;                // stopped lines settled by a later start
    std::set<std::size_t> stopped;  // lines the last kill left begun
    for (int round = 1; round <= kRounds + 1; ++round) {
        const bool last = round > kRounds;  // the last start only settles and is checked
        const int kill = last ? 0 : moment(random);
        const int restartKill = random() % 2 == 0 ? restartMoment(random) : 0;
        SCOPED_TRACE(std::string(NameOf(op)) + ", seed " + std::to_string(seed) + ", round " +
                     std::to_string(round) + ": killed at step " + std::to_string(kill) +
                     ", its start at step " + std::to_string(restartKill));
        // Started (settling what the last kill left), that start killed at one of its steps too,
        // then started again.
        ASSERT_TRUE(till.Launch(restartKill, kill));
        if (!till.KilledAtStep([&] {
                const std::string screen = till.Screen();
                return screen.find("Press a key") != std::string::npos ||
                       screen.find("Version 2") != std::string::npos;
            })) {
            ASSERT_TRUE(till.PastStart());
        } else {
            till.Ended();
            ASSERT_TRUE(till.Launch(0, kill));
            ASSERT_TRUE(till.PastStart());
        }
        // Every line the kill left begun is settled, and was told.
        const auto lines = JournalLines(dir);
        for (std::size_t i : stopped) {
            ASSERT_LT(i, lines.size());
            EXPECT_TRUE(lines[i][0] == '>' || lines[i][0] == '<') << lines[i];
            EXPECT_NE(till.Told().find(ToldText(lines[i])), std::string::npos) << lines[i] << "\n"
                                                                               << till.Told();
        }
        for (const std::string& line : lines) EXPECT_NE(line[0], '-') << line;
        settled += static_cast<int>(stopped.size());
        till.Disarm();  // the start is over: only the operation's own steps count
        if (last) break;

        const std::string number = std::to_string(round);
        const std::string owner = "Owner " + number + " typed";
        if (op == Operation::ResetAccounts || op == Operation::VoidSale) {
            // Something to reset or void: a sale of the round's item first, whole.
            till.OpenSale(number, "Buyer " + number);
            till.Keys("Enter");
            till.WaitGone(" Sold Item ");
        }
        if (op == Operation::UndoReclaim) {
            till.OpenReclaim(number);
            till.Keys("Enter");
            till.WaitGone(" Reclaim Item ");
        }
        switch (op) {
            case Operation::NewItem:
                till.Keys("M-F1");
                till.WaitFor(" Item [");
                till.Fields({owner});
                break;
            case Operation::ItemSold: till.OpenSale(number, "Buyer " + number); break;
            case Operation::ItemReclaimed: till.OpenReclaim(number); break;
            case Operation::EditItem: till.OpenEdit(number, owner); break;
            case Operation::ResetAccounts:
                till.Keys("M-z");
                till.WaitFor(" Reset Accounts ");
                till.Fields({"secret"});
                break;
            case Operation::VoidSale: till.OpenCorrection("v", number, "Void this sale"); break;
            case Operation::UndoReclaim: till.OpenCorrection("u", number, "Undo this reclaim"); break;
        }
        const std::size_t linesBefore = JournalLines(dir).size();
        const auto lineDone = [&] {
            const auto now = JournalLines(dir);
            return now.size() > linesBefore && now.back()[0] == '+';
        };
        till.Arm();
        till.Keys(op == Operation::VoidSale || op == Operation::UndoReclaim ? "y" : "Enter");
        // Killed at its step, or, when the operation ended first (its line done), at once.
        if (till.KilledAtStep(lineDone)) {
            till.Ended();
        } else {
            till.KillNow();
        }
        const auto after = JournalLines(dir);
        stopped.clear();
        for (std::size_t i = 0; i < after.size(); ++i) {
            if (!after[i].empty() && after[i][0] == '-') stopped.insert(i);
        }
        halfWay += stopped.empty() ? 0 : 1;
        if (op == Operation::EditItem) edited[round] = owner;  // what the file holds if the edit is kept
    }
    // Each edit kept holds what was typed, each one taken back what was there.
    for (const std::string& line : JournalLines(dir)) {
        if (line.find(" EDIT ") != std::string::npos && line[0] == '<')
            edited.erase(std::stoi(FieldOf(line, "item")));
    }
    for (auto it = edited.begin(); it != edited.end();) {
        bool written = false;
        for (const std::string& line : JournalLines(dir)) {
            written = written || (line.find(" EDIT ") != std::string::npos &&
                                  FieldOf(line, "item") == std::to_string(it->first));
        }
        it = written ? std::next(it) : edited.erase(it);
    }
    ASSERT_TRUE(till.Exit());

    // No staged copy is left.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename();
        EXPECT_FALSE(std::regex_match(name, std::regex("TILL[0-9A-F]{4}\\.TMP"))) << name;
    }
    // Every item file is whole and holds what was typed; each typed owner in one file at most.
    long charges = 0;
    long commissions = 0;
    std::set<std::string> owners;
    for (int n = 1; n <= 2 * kRounds; ++n) {
        const auto item = CrLfLines(reg.Item("ITEM" + std::to_string(n) + ".INF"));
        if (item.empty()) continue;
        charges += 50;
        ASSERT_EQ(item.size(), 10u) << n;
        const std::string& inFile = item[2];
        if (op == Operation::NewItem) {
            EXPECT_TRUE(std::regex_match(inFile, std::regex("Owner [0-9]+ typed"))) << inFile;
            EXPECT_TRUE(owners.insert(inFile).second) << inFile << " registered twice";
        } else if (op == Operation::EditItem) {
            EXPECT_EQ(inFile, edited.count(n) ? edited[n] : typedOwner[n]) << n;
        } else {
            EXPECT_EQ(inFile, typedOwner[n]) << n;
        }
        const auto sold = CrLfLines(reg.Item("SOLD" + std::to_string(n) + ".INF"));
        if (!sold.empty()) {
            ASSERT_EQ(sold.size(), 6u) << n;
            EXPECT_EQ(sold[2], "Buyer " + std::to_string(n));
            commissions += 200;  // 10 % of 20
        }
        const auto reclaim = CrLfLines(reg.Item("REC" + std::to_string(n) + ".INF"));
        if (!reclaim.empty()) {
            EXPECT_EQ(reclaim[0].rfind("Reclaimed at ", 0), 0u);
        }
        // A sale voided, or a reclaim undone, is kept whole under its own name, and only then.
        const auto voided = CrLfLines(reg.Item("VOID" + std::to_string(n) + ".1"));
        const auto undone = CrLfLines(reg.Item("UNREC" + std::to_string(n) + ".1"));
        if (op == Operation::VoidSale && n <= kRounds) {
            EXPECT_NE(sold.empty(), voided.empty()) << n;
            if (!voided.empty()) {
                EXPECT_EQ(voided.size() == 6u ? voided[2] : "", "Buyer " + std::to_string(n));
            }
        } else if (op == Operation::UndoReclaim && n <= kRounds) {
            EXPECT_NE(reclaim.empty(), undone.empty()) << n;
            if (!undone.empty()) {
                EXPECT_EQ(undone[0].rfind("Reclaimed at ", 0), 0u);
            }
        } else {
            EXPECT_TRUE(voided.empty() && undone.empty()) << n;
        }
    }
    const auto [commissionsBooked, chargesBooked] = Accounts(dir + "/ACCOUNTS.KES");
    if (op == Operation::ResetAccounts) {
        // The accounts hold what was booked since the last reset that happened: the journal says.
        long sinceReset = 0;
        long chargesSince = kItemsAtStart * 50;
        for (const std::string& line : JournalLines(dir)) {
            if (line[0] != '+' && line[0] != '>') continue;
            if (line.find(" RESET ") != std::string::npos) {
                sinceReset = 0;
                chargesSince = 0;
            } else if (line.find(" SOLD ") != std::string::npos) {
                sinceReset += 200;
            }
        }
        EXPECT_EQ(commissionsBooked, sinceReset);
        EXPECT_EQ(chargesBooked, chargesSince);
    } else {
        EXPECT_EQ(commissionsBooked, commissions);
        EXPECT_EQ(chargesBooked, charges);
    }
    // Every line settled after a stop was told: as often as there were such lines.
    std::map<std::string, std::size_t> settledTexts;
    for (const std::string& line : JournalLines(dir)) {
        if (line[0] == '>' || line[0] == '<') ++settledTexts[ToldText(line)];
    }
    std::size_t settledLines = 0;
    for (const auto& [text, count] : settledTexts) {
        EXPECT_GE(shell_e2e::CountOf(till.Told(), text), count) << text;
        settledLines += count;
    }
    EXPECT_EQ(settledLines, static_cast<std::size_t>(settled));
    // The seed must stop some operations half-way, or the test shows nothing.
    EXPECT_GT(halfWay, 0) << "seed " << seed;
    std::cout << NameOf(op) << ": " << halfWay << " of " << kRounds << " rounds stopped half-way, " << settled
              << " lines settled\n";
}

INSTANTIATE_TEST_SUITE_P(Operations, TillKillE2E,
                         testing::Values(Operation::NewItem, Operation::ItemSold, Operation::ItemReclaimed,
                                         Operation::EditItem, Operation::ResetAccounts),
                         [](const auto& info) { return std::string(NameOf(info.param)); });
// The corrections, killed in the same way (slow, as every case of this suite).
INSTANTIATE_TEST_SUITE_P(Corrections, TillKillE2E,
                         testing::Values(Operation::VoidSale, Operation::UndoReclaim),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
