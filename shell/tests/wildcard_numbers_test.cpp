// An item number typed with "*" or "?" names no file, as on DOS, though the item directory
// holds files such a pattern would match: Item Sold and Check and Edit Item find no item,
// Item Reclaimed cannot create its file, and nothing is written or booked.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "settings/password.h"
#include "shell/tests/app_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

// Compared byte for byte at the end of each test, so a commission or charge booked by mistake
// shows as a difference.
constexpr const char* kAccounts = "0\r\n0\r\n";
// The same constant is stored in the settings and typed at Edit Item, so the two cannot drift
// apart.
constexpr const char* kPassword = "Topsail";

enum class Command { ItemSold, ItemReclaimed, CheckItem, EditItem };

struct Case {
    Command command;
    const char* typed;
};

const char* CommandName(Command command) {
    switch (command) {
        case Command::ItemSold: return "ItemSold";
        case Command::ItemReclaimed: return "ItemReclaimed";
        case Command::CheckItem: return "CheckItem";
        case Command::EditItem: return "EditItem";
    }
    return "";
}

// Each command's own words for a number that names no file.
const char* MessageOf(Command command) {
    switch (command) {
        case Command::ItemSold: return "Item doesn't exist!";
        case Command::ItemReclaimed: return "Cannot create reclaimed file!";
        case Command::CheckItem:
        case Command::EditItem: return "Item Doesn't Exist!";
    }
    return "";
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Case; without
// it a failing case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << CommandName(c.command) << " \"" << c.typed << "\""; }

class WildcardNumber : public testing::TestWithParam<Case> {
protected:
    WildcardNumber() {
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
        f.state.settings.config.Password = StorePassword(kPassword);
        // With 10 percent and a break of 10, the price of 50 typed at Item Sold would book a
        // commission of 5 if the sale went through.
        f.state.settings.config.CommissionPercent = "10";
        f.state.settings.config.ChargeBreak = "10";
        f.WriteFile("ACCOUNTS.KES", kAccounts);
        // Files every one of the patterns would match.
        for (const char* number : {"1", "12", "21"}) {
            // Taken as patterns, "?" would match ITEM1.INF, "1*" ITEM1.INF and ITEM12.INF, "?1"
            // ITEM21.INF, and "*" all three. Without a match for each, a test could pass merely
            // because no file was there.
            f.WriteFile(std::string("ITEM") + number + ".INF",
                        CrLfLines({"Bring and Buy at Rally", std::string("ITEM NUMBER") + number, "Owner", "",
                                   "", "", "Receiver", "20", "15", "0"}));
        }
    }
    // The clock setting is not part of the fixture object, so it is undone here for tests that run
    // later in the same process.
    ~WildcardNumber() override { os::SetClockForTesting(std::nullopt); }

    // Only queues the keys; the command started by Run reads them, so this has to come first.
    void Type(const Case& c) {
        switch (c.command) {
            case Command::ItemSold:
                f.screen.pushKey(tv::kbTab);
                f.screen.pushText(c.typed);
                // Four tabs lead from the item number to the price, past the three fields between.
                for (int i = 0; i < 4; ++i) f.screen.pushKey(tv::kbTab);
                f.screen.pushText("50");  // a price above the break: commission if it were sold
                f.screen.pushKey(tv::kbEnter);
                break;
            case Command::ItemReclaimed:
                f.screen.pushText(c.typed);
                f.screen.pushKey(tv::kbEnter);
                break;
            case Command::CheckItem:
            case Command::EditItem:
                f.screen.pushKey(tv::kbAltI);
                f.screen.pushText(c.typed);
                if (c.command == Command::EditItem) {
                    f.screen.pushKey(tv::kbAltP);
                    f.screen.pushText(kPassword);
                }
                f.screen.pushKey(tv::kbEnter);
                break;
        }
    }

    void Run(Command command) {
        switch (command) {
            case Command::ItemSold: f.app().SellItem(); break;
            case Command::ItemReclaimed: f.app().ReclaimItem(); break;
            case Command::CheckItem:
            case Command::EditItem:
                f.app();
                // One method serves both commands and this flag chooses between them, so it must
                // be set before the call.
                f.state.EditMode = command == Command::EditItem;
                f.app().EditOrCheckItem();
                break;
        }
    }

    AppFixture f;
};

// The directory's entries but the tills' lock file, which any operation may make.
std::vector<std::string> RecordsIn(const std::string& dir) {
    std::vector<std::string> names = testutil::Entries(dir);
    std::erase(names, "KESBO.LCK");
    return names;
}

TEST_P(WildcardNumber, NamesNoFileAndBooksNothing) {
    const Case& c = GetParam();
    // Taken after the constructor has written its files and before the command runs, so any file
    // added or removed since is the command's doing.
    const auto before = RecordsIn(f.dir.path());
    Type(c);
    const std::string message = MessageOf(c.command);
    bool shown = false;
    // The check runs at its place in the script, after the typed keys and before the Enter that
    // closes the message. Since shown starts false, a check that is never reached fails the test
    // too.
    f.screen.pushCheck([&](tv::THeadlessScreen& s) {
        shown = s.findText(" Message ") && s.findText(message);
        EXPECT_TRUE(shown) << message << "\n" << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    Run(c.command);
    EXPECT_TRUE(shown);
    // Keys left over would mean that the command returned before going through the whole script.
    EXPECT_TRUE(f.screen.scriptEmpty());
    EXPECT_EQ(RecordsIn(f.dir.path()), before);
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), kAccounts);
}

std::vector<Case> EveryCase() {
    std::vector<Case> cases;
    // Four commands by four patterns give 16 cases.
    for (Command command : {Command::ItemSold, Command::ItemReclaimed, Command::CheckItem, Command::EditItem})
        for (const char* typed : {"*", "?", "1*", "?1"}) cases.push_back({command, typed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Patterns, WildcardNumber, testing::ValuesIn(EveryCase()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // gtest allows only letters, digits and underscores in a test name,
                             // so a pattern such as "1*" cannot be used as it stands.
                             return std::string(CommandName(info.param.command)) + "_" +
                                    testutil::CaseName(info.param.typed);
                         });

}  // namespace
