// Owner Intake in the real program, in a terminal: ten items of one owner typed row after row,
// each item file as New Item writes it, its ticket and its charge, the owner's intake sheet;
// the owner found again by callsign; prepared lists, whole or refused whole.
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/shell_e2e_support.h"
#include "tests/support/pinned_clock.h"
#include "tests/support/tmux_session.h"

namespace {

using namespace std::chrono_literals;
using shell_e2e::CountOf;
using shell_e2e::CrLfLines;
using shell_e2e::WaitUntil;

const char* const kOwner[] = {"G4XYZ", "J. Smith", "12 High St", "01234 567890"};

// The item file New Item writes for these details at a time of day `time`.
std::string ItemFileBytes(int number, const std::string& time, const std::string& description,
                          const std::string& asking, const std::string& lowest, int payKind,
                          const std::string& callsign = kOwner[0]) {
    return "Bring and Buy at Dayton\r\nITEM NUMBER" + std::to_string(number) + " Time:" + time + "\r\n" +
           kOwner[1] + "\r\n" + kOwner[2] + "\r\n" + kOwner[3] + "\r\n" + callsign + "\r\n" + description +
           "\r\n" + asking + "\r\n" + lowest + "\r\n" + std::to_string(payKind) + "\r\n";
}

// The time of day in line 2 of an item file.
std::string TimeIn(const std::string& item) {
    const auto lines = CrLfLines(item);
    if (lines.size() < 2) return {};
    const auto at = lines[1].find(" Time:");
    return at == std::string::npos ? std::string() : lines[1].substr(at + 6);
}

class IntakeRun : public shell_e2e::PreparedRun {
public:
    using PreparedRun::PreparedRun;
    // The owner's four fields, the callsign first as the dialog has them.
    void TypeOwner(const char* const (&owner)[4]) {
        ASSERT_TRUE(tmux.sendText(owner[0]));
        for (int i = 1; i < 4; ++i) NextField(owner[i]);
    }
    // One row: the description is focused; the pay kind stays as it is.
    void TypeRow(const std::string& description, const std::string& asking, const std::string& lowest) {
        ASSERT_TRUE(tmux.sendText(description));
        NextField(asking);
        NextField(lowest);
        ASSERT_TRUE(tmux.sendKeys("Enter"));
    }
};

TEST(IntakeE2E, TenItemsOfOneOwnerAreRegisteredChargedTicketedAndSignedFor) {
    testutil::PinnedClock clock(10, 30, 0);
    IntakeRun run;
    const std::time_t started = std::time(nullptr);
    ASSERT_TRUE(run.StartPastAbout({{"TZ", clock.Tz()}}));
    run.Open("M-F7", " Owner Intake ");
    run.TypeOwner(kOwner);
    ASSERT_TRUE(run.tmux.sendKeys("Tab"));  // on to the description
    for (int i = 1; i <= 10; ++i) {
        run.TypeRow("Rig " + std::to_string(i), std::to_string(10 + i), std::to_string(5 + i));
        // The row shows among those taken in once it is registered.
        ASSERT_TRUE(run.tmux.waitForText(std::to_string(i) + "  Rig " + std::to_string(i)))
            << run.tmux.screen();
    }
    ASSERT_TRUE(run.tmux.sendKeys("M-e"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Owner Intake "));
    const std::time_t written = std::time(nullptr);
    const std::set<std::string> times =
        clock.Between(started, written, [&](std::time_t at) { return clock.TimeTextAt(at); });

    for (int i = 1; i <= 10; ++i) {
        const std::string name = "ITEM" + std::to_string(i) + ".INF";
        const std::string item = run.File(name);
        const std::string time = TimeIn(item);
        EXPECT_EQ(times.count(time), 1u) << name << ": " << time;
        EXPECT_EQ(item, ItemFileBytes(i, time, "Rig " + std::to_string(i), std::to_string(10 + i),
                                      std::to_string(5 + i), 0))
            << name;
    }
    EXPECT_FALSE(run.Exists("ITEM11.INF"));
    // Ten charges of 0.5.
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 5.0000000000E+00\r\n");

    // Ten tickets of 25 lines (form feed on), then the owner's sheet.
    ASSERT_TRUE(WaitUntil([&] { return run.File("lpt1.txt").find("Signature:") != std::string::npos; }, 30s))
        << run.File("lpt1.txt");
    const std::string printed = run.File("lpt1.txt");
    EXPECT_EQ(CountOf(printed, "Equipment Data\r\n"), 10u);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(CountOf(printed, "Item Number :" + std::to_string(i) + "\r\n"), 2u) << i;
    const std::string sheet = printed.substr(printed.find("Owner Intake\r\n"));
    EXPECT_NE(
        sheet.find("Name:J. Smith\r\nAddress:12 High St\r\nTel. No. 01234 567890\r\nCallsign:G4XYZ\r\n"),
        std::string::npos)
        << sheet;
    for (int i = 1; i <= 10; ++i) {
        const std::string number = (i < 10 ? "  " : " ") + std::to_string(i);
        // The price in a column of seven, the pound sign included.
        const std::string price = "\x9C" + std::to_string(10 + i) + "    ";
        EXPECT_EQ(CountOf(sheet, number + "  " + price + "  Rig " + std::to_string(i) + "\r\n"), 1u) << i;
    }
    EXPECT_NE(sheet.find("Items taken in: 10\r\n"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("Signature: ____"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.substr(sheet.size() - 3), "\x0C\r\n");

    // A second intake: the callsign typed in another letter case finds the owner, and the rest
    // is filled from the items registered.
    run.Open("M-F7", " Owner Intake ");
    ASSERT_TRUE(run.tmux.sendText("g4xyz"));
    ASSERT_TRUE(run.tmux.sendKeys("Tab"));
    ASSERT_TRUE(run.tmux.waitForText("J. Smith")) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.waitForText("12 High St"));
    ASSERT_TRUE(run.tmux.waitForText("01234 567890"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(run.tmux.sendKeys("Tab"));  // name, address, telephone
    run.TypeRow("Rotator", "40", "30");
    ASSERT_TRUE(run.tmux.waitForText("11  Rotator")) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("Escape"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Owner Intake "));
    const std::string eleventh = run.File("ITEM11.INF");
    EXPECT_EQ(eleventh, ItemFileBytes(11, TimeIn(eleventh), "Rotator", "40", "30", 0, "g4xyz"));
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 5.5000000000E+00\r\n");
    ASSERT_TRUE(WaitUntil([&] { return CountOf(run.File("lpt1.txt"), "Signature:") == 2; }, 30s));
    ASSERT_TRUE(run.Exit());
}

// A list of `rows` items of one owner, in UTF-8 with a pound sign and a quoted comma.
std::string ListOf(int rows, int badRow = 0) {
    std::string csv = "callsign,name,address,telephone,description,asking,lowest,paykind\r\n";
    for (int i = 1; i <= rows; ++i) {
        const std::string pay = i == badRow ? "7" : std::to_string(i % 3);
        csv +=
            "M0ABC,A. Jones,\"3 Low Road, Town\",0700,"
            "\xC2\xA3"
            "-saver " +
            std::to_string(i) + "," + std::to_string(i) + ",1," + pay + "\r\n";
    }
    return csv;
}

TEST(IntakeE2E, AListOfFiftyIsRegisteredWholeAndOneWithABadRowNotAtAll) {
    IntakeRun run("1\r\n0\r\n");
    e2e::WriteBytes(run.dir.file("bad.csv"), ListOf(50, 37));
    e2e::WriteBytes(run.dir.file("good.csv"), ListOf(50));
    ASSERT_TRUE(run.StartPastAbout());
    run.Open("M-F7", " Owner Intake ");
    ASSERT_TRUE(run.tmux.sendKeys("M-f"));
    ASSERT_TRUE(run.tmux.sendText("bad.csv"));
    ASSERT_TRUE(run.tmux.sendKeys("M-o"));
    ASSERT_TRUE(run.tmux.waitForText("Row 38, paykind: must be 0, 1 or 2")) << run.tmux.screen();
    EXPECT_TRUE(run.tmux.waitForText("Nothing of the list is registered"));
    EXPECT_FALSE(run.Exists("ITEM1.INF"));
    EXPECT_EQ(run.File("ACCOUNTS.KES"), "0\r\n0\r\n");
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone("Row 38"));

    ASSERT_TRUE(run.tmux.sendKeys("M-f"));
    ASSERT_TRUE(run.tmux.sendText("good.csv"));
    ASSERT_TRUE(run.tmux.sendKeys("M-o"));
    ASSERT_TRUE(run.tmux.waitForText("50 items registered: 1 to 50")) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForText("50  £-saver 50")) << run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("M-e"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Owner Intake "));
    for (int i = 1; i <= 50; ++i) {
        const auto item = CrLfLines(run.File("ITEM" + std::to_string(i) + ".INF"));
        ASSERT_EQ(item.size(), 10u) << i;
        EXPECT_EQ(std::vector<std::string>(item.begin() + 2, item.end()),
                  (std::vector<std::string>{"A. Jones", "3 Low Road, Town", "0700", "M0ABC",
                                            "\x9C-saver " + std::to_string(i), std::to_string(i), "1",
                                            std::to_string(i % 3)}))
            << i;
    }
    EXPECT_FALSE(run.Exists("ITEM51.INF"));
    EXPECT_EQ(run.File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 2.5000000000E+01\r\n");
    ASSERT_TRUE(
        WaitUntil([&] { return run.File("lpt1.txt").find("Items taken in: 50") != std::string::npos; }, 60s));
    EXPECT_EQ(CountOf(run.File("lpt1.txt"), "Equipment Data\r\n"), 50u);
    ASSERT_TRUE(run.Exit());
}

}  // namespace
