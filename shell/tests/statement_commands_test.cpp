// Owner Statement on the headless screen: the owner typed in another letter case, the statement's
// figures, Paid and its undo under the edit password, the unsold items handed back after a Yes,
// and the statement queued for the printer with its signature line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/password.h"
#include "shell/command_table.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;
using tv::THeadlessScreen;

// Sets up a small register in the fixture's directory and drives the command over it. A test first
// queues the whole conversation, keys and checks in turn, with ChooseOwner and ExpectText, and
// only then calls Run, which plays it. Each test gets its own register, while two runs within one
// test share it, as the paid mark needs.
class OwnerStatementCommand : public testing::Test {
protected:
    OwnerStatementCommand() {
        f.state.settings.config.Password = StorePassword("Top Sail");
        // Ann Lee's three items, typed two ways, and one of Bob's.
        WriteItem("1", "Ann Lee", "G3ABC");
        // Differs from item 1 in letter case and by a trailing blank, yet must be counted as the
        // same owner's.
        WriteItem("2", "ann lee ", "g3abc");
        WriteItem("3", "Ann Lee", "G3ABC");
        WriteItem("4", "Bob Marsh", "M0BOB");
        // Item 2 has a SOLD file beside its ITEM file, which leaves Ann Lee one item sold and two,
        // 1 and 3, on sale.
        f.WriteFile("SOLD2.INF", CrLfLines({"Bring and Buy at Rally", "ITEM NUMBER2", "A Buyer", "555",
                                            "Low Road", "50"}));
    }
    // Only the number, owner and callsign vary; the other lines are the same for every item, so no
    // difference between owners comes from them.
    void WriteItem(const std::string& number, const std::string& owner, const std::string& callsign) {
        f.WriteFile("ITEM" + number + ".INF",
                    CrLfLines({"Bring and Buy at Rally", "ITEM NUMBER" + number + " Time: 9:15:00 a.m.",
                               owner, "1 High Street", "01234", callsign, "Rig " + number, "20", "15", "0"}));
    }
    // The owner typed into the first dialog, which opens with the focus on that line.
    void ChooseOwner(const std::string& typed) {
        f.screen.pushCheck([](THeadlessScreen& s) {
            EXPECT_TRUE(s.findText(" Owner Statement ")) << s.dump();
            EXPECT_TRUE(s.findText("M0BOB    Bob Marsh")) << s.dump();
        });
        f.screen.pushText(typed);
        f.screen.pushKey(tv::kbEnter);
    }
    void ExpectText(const std::string& text) {
        // The text is captured by value: the check runs later, inside Run, when the caller's
        // temporary string is gone.
        f.screen.pushCheck([text](THeadlessScreen& s) {
            EXPECT_TRUE(s.findText(text)) << text << "\n" << s.dump();
        });
    }
    // Hands the command straight to the program instead of starting its event loop, so no quit
    // command is needed. The script must be complete beforehand and must close the last dialog
    // itself, usually with Esc.
    void Run() {
        tv::TEvent command = tv::TEvent::command(cmOwnerStatement);
        f.app().handleEvent(command);
        EXPECT_TRUE(f.screen.scriptEmpty());
    }
    AppFixture f;
};

TEST_F(OwnerStatementCommand, TheFiguresThenPaidAndItsUndoOnlyUnderThePassword) {
    ChooseOwner("G3abc");
    // The literal is split after \x9C because a hex escape takes in every hex digit that follows;
    // joined, the 45 would become part of the character's code.
    ExpectText(
        "Amount due:   \x9C"
        "45.00");
    ExpectText(
        "Charges:      \x9C"
        "1.50");
    f.screen.pushText("p");  // Paid
    ExpectText(
        "is marked paid \x9C"
        "45.00");
    f.screen.pushKey(tv::kbEnter);
    ExpectText(
        "Paid at the desk \x9C"
        "45.00");
    f.screen.pushText("u");  // Undo Paid, a wrong password
    ExpectText(" Undo Paid ");
    f.screen.pushKey(tv::kbTab);
    // The stored password is "Top Sail". Letter case counts here, though it does not for the
    // owner's name or callsign.
    f.screen.pushText("top sail");
    f.screen.pushKey(tv::kbEnter);
    ExpectText("Incorrect Password!");
    f.screen.pushKey(tv::kbEnter);
    // The refusal leads back to the statement with the mark still in place.
    ExpectText(
        "Paid at the desk \x9C"
        "45.00");
    // One tone in the whole conversation so far: the refused password sounds it, the Paid message
    // does not.
    f.screen.pushCheck([this](THeadlessScreen&) { EXPECT_EQ(f.tones, 1); });
    f.screen.pushKey(tv::kbEsc);
    Run();
    const auto paid = f.ReadFile("PAID.KES");
    ASSERT_TRUE(paid);
    // Position 0 means that the file begins with this record, not merely that it contains it.
    EXPECT_EQ(paid->find("callsign=\"G3ABC\" name=\"Ann Lee\" paid=\"45.00\""), 0u) << *paid;

    // Started again, the mark is there; the right password takes it back.
    ChooseOwner("ann lee");
    // This time the owner is found by name, where the mark was made after choosing by callsign.
    ExpectText(
        "Paid at the desk \x9C"
        "45.00");
    f.screen.pushText("u");
    f.screen.pushKey(tv::kbTab);
    f.screen.pushText("Top Sail");
    f.screen.pushKey(tv::kbEnter);
    ExpectText("The owner is no longer marked paid");
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](THeadlessScreen& s) { EXPECT_FALSE(s.findText("Paid at the desk")) << s.dump(); });
    f.screen.pushKey(tv::kbEsc);
    Run();
    // The file must still exist and be empty. ReadFile gives an optional, and an absent file would
    // not equal an empty string.
    EXPECT_EQ(f.ReadFile("PAID.KES"), "");
}

TEST_F(OwnerStatementCommand, HandBackUnsoldAsksFirstThenSaysWhichWentBack) {
    ChooseOwner("G3ABC");
    f.screen.pushText("h");
    ExpectText(" Hand Back Unsold ");
    f.screen.pushKey(tv::kbEnter);  // No is the default: nothing goes back
    // Both items are still listed as on sale, so the default answer changed nothing.
    ExpectText("On sale (2):");
    f.screen.pushText("h");
    f.screen.pushText("y");
    // Item 2 is left out because it is sold, item 4 because it is Bob Marsh's.
    ExpectText("Handed back: 1, 3.");
    f.screen.pushKey(tv::kbEnter);
    ExpectText("Reclaimed (2):");
    // With nothing left unsold the statement no longer offers the choice.
    f.screen.pushCheck([](THeadlessScreen& s) { EXPECT_FALSE(s.findText("Hand Back Unsold")) << s.dump(); });
    f.screen.pushKey(tv::kbEsc);
    Run();
    EXPECT_TRUE(f.ReadFile("REC1.INF").has_value());
    EXPECT_TRUE(f.ReadFile("REC3.INF").has_value());
    EXPECT_FALSE(f.ReadFile("REC2.INF").has_value());
    EXPECT_FALSE(f.ReadFile("REC4.INF").has_value());
}

// After the message the first dialog comes back instead of the command ending, so Esc is needed to
// leave it.
TEST_F(OwnerStatementCommand, AnOwnerNotOnTheRegisterIsToldAndAskedAgain) {
    ChooseOwner("G9ZZZ");
    ExpectText("No owner \"G9ZZZ\" is on the register");
    f.screen.pushKey(tv::kbEnter);
    ExpectText(" Owner Statement ");
    f.screen.pushKey(tv::kbEsc);
    Run();
}

TEST_F(OwnerStatementCommand, TwoOwnersOfOneNameAreToldApartByTheCallsign) {
    // A second Bob Marsh, whose callsign differs from item 4's M0BOB, so the name alone no longer
    // settles the owner.
    WriteItem("6", "Bob Marsh", "G0BOB");
    ChooseOwner("bob marsh");
    ExpectText("2 owners have that name: type the callsign");
    f.screen.pushKey(tv::kbEnter);
    ChooseOwner("g0bob");
    ExpectText("Owner: Bob Marsh  G0BOB");
    f.screen.pushKey(tv::kbEsc);
    Run();
}

TEST_F(OwnerStatementCommand, PrintQueuesTheStatementWithASignatureLine) {
    f.state.settings.config.UsePrinter = static_cast<std::uint16_t>(TPrinterUse::On);
    ChooseOwner("m0bob");
    // Print answers to r, since p is already taken by Paid.
    f.screen.pushText("r");
    f.screen.pushKey(tv::kbEsc);
    Run();
    // Taking a line removes it from the queue, so the loop ends once all the queued lines have
    // been gathered for the searches below.
    std::string printed;
    while (f.state.printQueue.Waiting()) printed += f.state.printQueue.TakeNextLine() + "\n";
    EXPECT_NE(printed.find("Owner's statement"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Owner: Bob Marsh  M0BOB"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Signed: ____"), std::string::npos) << printed;
}

}  // namespace
