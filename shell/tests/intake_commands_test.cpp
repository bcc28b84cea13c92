// Owner Intake through the headless screen: the dialog as it opens, the owner found again by
// callsign, each row registered as New Item registers it, failures that leave nothing behind,
// prepared lists taken whole or refused whole, and the sheets queued at the end.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

// Two totals, one to a line: the commissions, then the intake charges. Zero stands here as a bare
// 0, while registering an item writes the totals in the form " 0.0000000000E+00", so a comparison
// with this text also shows that the file was not rewritten.
constexpr const char* kFreshAccounts = "0\r\n0\r\n";
// Eight columns, the number a row is held to: a row of two fields is refused with "2 fields, not
// 8".
constexpr const char* kHeader = "callsign,name,address,telephone,description,asking,lowest,paykind\r\n";

// A test queues its keys and checks on f.screen first; they are played when End() calls
// OwnerIntake(), in the order they were pushed. Files and settings changed before End() are
// therefore in place when the dialog opens, and expectations on the files, the counter and the
// print queue belong after it.
class IntakeCommands : public ::testing::Test {
protected:
    IntakeCommands() {
        f.WriteFile("ACCOUNTS.KES", kFreshAccounts);
        f.state.settings.config.RallyName = "Dayton";
        f.state.settings.config.OrganiserName = "G3ABC";
        // Fixed so that times can be compared as text: 14:05:00 comes out as 2:05:00 p.m., and the
        // date as Saturday March 9, 2024.
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
    }
    // The override is set through a free function and not held by the fixture, so it would outlast
    // this test unless it were cleared here.
    ~IntakeCommands() override { os::SetClockForTesting(std::nullopt); }

    // A reference, so a test can set the counter as well as read it. It holds the last number
    // given: with 9 in it the next item is 10.
    std::int16_t& Last() { return f.state.settings.lastItemNumber; }
    // A file that cannot be read gives "<missing>", so a comparison fails with readable text
    // instead of tripping over an empty optional.
    std::string File(const std::string& name) { return f.ReadFile(name).value_or("<missing>"); }
    bool Exists(const std::string& name) { return std::filesystem::exists(f.dir.file(name)); }
    // Takes the lines out as it reads them, so a second call returns just what was queued after
    // the first.
    std::vector<std::string> Queued() {
        std::vector<std::string> lines;
        while (f.state.printQueue.Waiting()) lines.push_back(f.state.printQueue.TakeNextLine());
        return lines;
    }
    void NextField(const std::string& text) {
        f.screen.pushKey(tv::kbTab);
        f.screen.pushText(text);
    }
    // The owner from the callsign on, then Tab onto the description.
    void TypeOwner(const std::string& callsign, const std::string& name) {
        // No Tab comes first: the dialog opens on the callsign, so the owner has to be typed
        // before the focus is moved elsewhere.
        f.screen.pushText(callsign);
        NextField(name);
        // ItemFile() expects this same address and telephone; change them together.
        NextField("1 High St");
        NextField("0123");
        f.screen.pushKey(tv::kbTab);
    }
    // Needs the focus on the description. Calls can follow one another, because after a registered
    // row typing starts on the description again.
    void TypeRow(const std::string& description, const std::string& asking) {
        f.screen.pushText(description);
        NextField(asking);
        NextField("1");
        f.screen.pushKey(tv::kbEnter);
    }
    void ExpectMessage(const std::string& text) {
        // The text is captured by value because the check runs later, inside End(), when the
        // argument may be gone. Part of a message is enough, since findText() looks for it
        // anywhere on the screen.
        f.screen.pushCheck([text](tv::THeadlessScreen& s) {
            EXPECT_TRUE(s.findText(" Message ")) << s.dump();
            EXPECT_TRUE(s.findText(text)) << text << "\n" << s.dump();
        });
        // Closes the box; without this key the next ones would go to the message and not to the
        // dialog.
        f.screen.pushKey(tv::kbEnter);
    }
    void LoadList(const std::string& name) {
        f.screen.pushKey(tv::kbAltF);
        f.screen.pushText(name);
        f.screen.pushKey(tv::kbAltO);
    }
    // Esc ends the intake; the script must have been played to its end.
    void End() {
        f.screen.pushKey(tv::kbEsc);
        f.app().OwnerIntake();
        // Anything left over means the dialog ended early, and a check that was not played would
        // otherwise pass unnoticed.
        EXPECT_TRUE(f.screen.scriptEmpty());
    }
    // The file puts the owner's name, address and telephone before the callsign, although the
    // dialog asks for the callsign first.
    static std::string ItemFile(int n, const std::string& owner, const std::string& callsign,
                                const std::string& description, const std::string& asking) {
        return CrLfLines({"Bring and Buy at Dayton",
                          "ITEM NUMBER" + std::to_string(n) + " Time: 2:05:00 p.m.", owner, "1 High St",
                          "0123", callsign, description, asking, "1", "0"});
    }

    AppFixture f;
};

TEST_F(IntakeCommands, TheDialogOpensWithTheFocusOnTheCallsign) {
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Owner Intake ")) << s.dump();
        for (const char* text : {"Owners Callsign", "Owners Name", "Owners Address", "Owners Tel. No.",
                                 "Item Description", "Asking Price", "Lowest Price", "Register", "End",
                                 "List file (CSV)", "Load", "Skip", "Labels", "Taken in:"})
            EXPECT_TRUE(s.findText(text)) << text << "\n" << s.dump();
    });
    TypeOwner("G4XYZ", "J. Smith");
    TypeRow("FT-101", "150");
    End();
    EXPECT_EQ(File("ITEM1.INF"), ItemFile(1, "J. Smith", "G4XYZ", "FT-101", "150"));
    EXPECT_EQ(Last(), 1);
}

// The latest item of the callsign gives the owner, whatever the letter case and blanks.
TEST_F(IntakeCommands, AKnownCallsignFillsTheOwnerFromItsLatestItem) {
    // Items 3 and 8 both match " G4Xyz" once case and blanks are set aside, and 8 is the later
    // one, so its owner is filled in. Item 9 is later still but belongs to another callsign.
    f.WriteFile("ITEM3.INF", ItemFile(3, "Old Name", "G4XYZ ", "Rig", "1"));
    f.WriteFile("ITEM8.INF", CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER8 Time: 9:00:00 a.m.",
                                        "J. Smith", "2 New Road", "0999", "g4xyz", "Key", "5", "1", "0"}));
    f.WriteFile("ITEM9.INF", ItemFile(9, "Someone Else", "M0ABC", "Mast", "9"));
    Last() = 9;
    f.screen.pushText(" G4Xyz");
    f.screen.pushKey(tv::kbTab);
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("J. Smith")) << s.dump();
        EXPECT_TRUE(s.findText("2 New Road")) << s.dump();
        EXPECT_TRUE(s.findText("0999")) << s.dump();
    });
    // The operator corrects the telephone; the rest stays as found.
    f.screen.pushKey(tv::kbTab);
    f.screen.pushKey(tv::kbTab);
    // Typing replaces the 0999 that was filled in, so the new item gets 0777 and not the two run
    // together.
    f.screen.pushText("0777");
    f.screen.pushKey(tv::kbTab);
    TypeRow("Rotator", "40");
    End();
    // The callsign is compared loosely but stored as typed, leading blank and mixed case included.
    EXPECT_EQ(File("ITEM10.INF"),
              CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER10 Time: 2:05:00 p.m.", "J. Smith",
                         "2 New Road", "0777", " G4Xyz", "Rotator", "40", "1", "0"}));
}

TEST_F(IntakeCommands, AnUnknownCallsignFillsNothing) {
    f.WriteFile("ITEM1.INF", ItemFile(1, "J. Smith", "G4XYZ", "Rig", "1"));
    Last() = 1;
    // A mere beginning of G4XYZ: the whole callsign has to match, not a prefix.
    f.screen.pushText("G4XY");
    f.screen.pushKey(tv::kbTab);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_FALSE(s.findText("J. Smith")) << s.dump(); });
    End();
    EXPECT_FALSE(Exists("ITEM2.INF"));
}

// Ten rows: ten item files, ten charges, ten tickets and the owner's sheet with every number.
TEST_F(IntakeCommands, EachRowIsRegisteredAsNewItemRegistersIt) {
    // With 1 no form feed line is queued after a ticket, which makes each ticket exactly 24 lines
    // and lets the offsets below be counted.
    f.state.settings.printer.FormFeed = 1;
    TypeOwner("G4XYZ", "J. Smith");
    for (int i = 1; i <= 10; ++i) TypeRow("Rig " + std::to_string(i), std::to_string(i));
    End();
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(File("ITEM" + std::to_string(i) + ".INF"),
                  ItemFile(i, "J. Smith", "G4XYZ", "Rig " + std::to_string(i), std::to_string(i)));
    // Ten intake charges of 0.50 make 5.00; the commissions stay at zero.
    EXPECT_EQ(File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 5.0000000000E+00\r\n");
    EXPECT_EQ(Last(), 10);
    const std::vector<std::string> lines = Queued();
    // Ten tickets of 24 lines, then the sheet.
    ASSERT_GT(lines.size(), 240u);
    EXPECT_EQ(lines[3], "Item Number :1");
    // Nine tickets of 24 lines come before the tenth, so its number stands at 24 * 9 + 3 = 219.
    EXPECT_EQ(lines[24 * 9 + 3], "Item Number :10");
    const std::vector<std::string> sheet(lines.begin() + 240, lines.end());
    // The literals with \x9C are split in two because a hex escape takes in all the hex digits
    // that follow it: "\x9C1" would be read as one oversized character.
    const std::vector<std::string> expected = {
        "Bring and Buy at Dayton",
        "Date:Saturday March 9, 2024 Time: 2:05:00 p.m.",
        "Organised by G3ABC",
        "Owner Intake",
        "",
        "Name:J. Smith",
        "Address:1 High St",
        "Tel. No. 0123",
        "Callsign:G4XYZ",
        std::string(80, '-'),
        "  1  \x9C"
        "1       Rig 1",
    };
    // Stops here if the sheet is too short, since the range below would otherwise run past its
    // end.
    ASSERT_GE(sheet.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(sheet.begin(), sheet.begin() + static_cast<long>(expected.size())),
              expected);
    EXPECT_EQ(sheet[19],
              " 10  \x9C"
              "10      Rig 10");
    EXPECT_EQ(sheet[20], std::string(80, '-'));
    EXPECT_EQ(sheet[21], "Items taken in: 10");
    EXPECT_EQ(sheet.back().rfind("Signature: ", 0), std::string::npos);  // an empty line follows it
    EXPECT_NE(std::find(sheet.begin(), sheet.end(), "Signature: ______________________________"),
              sheet.end());
}

TEST_F(IntakeCommands, AnEmptyRowIsRefusedAndChargesNothing) {
    TypeOwner("G4XYZ", "J. Smith");
    // The focus is on the empty description, so Enter tries to register a row with nothing in it.
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Type the item's description and prices first");
    End();
    EXPECT_FALSE(Exists("ITEM1.INF"));
    EXPECT_EQ(File("ACCOUNTS.KES"), kFreshAccounts);
    EXPECT_EQ(Last(), 0);
    EXPECT_TRUE(Queued().empty());  // nothing taken in: no sheet either
}

// A directory where item 1's file would go: the number is skipped as at New Item, the row stays
// in the dialog, and the next Enter registers it as 2.
TEST_F(IntakeCommands, ARowThatCannotBeWrittenStaysForTheNextNumber) {
    std::filesystem::create_directory(f.dir.file("ITEM1.INF"));
    TypeOwner("G4XYZ", "J. Smith");
    TypeRow("Rig", "5");
    ExpectMessage("DISK ERROR: Cannot create file ITEM1.INF");
    // Enter alone is enough, as the description and prices are still in the dialog.
    f.screen.pushKey(tv::kbEnter);
    End();
    // Two attempts but one charge of 0.50: the failed one cost nothing, though it used up number
    // 1.
    EXPECT_EQ(File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 5.0000000000E-01\r\n");
    EXPECT_EQ(File("ITEM2.INF"), ItemFile(2, "J. Smith", "G4XYZ", "Rig", "5"));
    EXPECT_EQ(Last(), 2);
}

TEST_F(IntakeCommands, NoNumberAbove499IsGivenAndTheCounterStays) {
    Last() = 499;
    TypeOwner("G4XYZ", "J. Smith");
    TypeRow("Rig", "5");
    ExpectMessage("Item number too high!");
    End();
    EXPECT_FALSE(Exists("ITEM500.INF"));
    // The counter stays at 499 here, unlike New Item, where a refused number 500 remains used.
    EXPECT_EQ(Last(), 499);
    EXPECT_EQ(File("ACCOUNTS.KES"), kFreshAccounts);
}

// The numbering of the valves and prices restarts at 1 with each call, so joined lists hold
// several rows named "Valve 1".
std::string ListRows(int rows, const std::string& callsign = "M0ABC", const std::string& name = "A. Jones") {
    std::string csv;
    for (int i = 1; i <= rows; ++i)
        csv += callsign + "," + name + ",1 High St,0123,Valve " + std::to_string(i) + "," +
               std::to_string(i) + ",1,0\r\n";
    return csv;
}

TEST_F(IntakeCommands, ABadListRegistersNothingAndNamesItsRows) {
    // The header counts as row 1, so the three good rows are 2 to 4. Row 5 has pay kind 4, row 6 a
    // callsign of 8 characters, row 7 two fields and row 9 pay kind 9. Row 8 has no owner and
    // still passes, so of four faults three are named and "and 1 more" stands for row 9.
    f.WriteFile("list.csv", kHeader + ListRows(3) + "M0ABC,A. Jones,,,x,1,1,4\r\nM0ABCDEF,,,,y,1,1,0\r\n" +
                                "a,b\r\n,,,,z,1,1,0\r\n,,,,w,1,1,9\r\n");
    LoadList("list.csv");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Nothing of the list is registered:")) << s.dump();
        EXPECT_TRUE(s.findText("Row 5, paykind: must be 0, 1 or 2")) << s.dump();
        EXPECT_TRUE(s.findText("Row 6, callsign: longer than 7 characters")) << s.dump();
        EXPECT_TRUE(s.findText("Row 7: 2 fields, not 8")) << s.dump();
        EXPECT_TRUE(s.findText("and 1 more")) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    End();
    EXPECT_FALSE(Exists("ITEM1.INF"));
    EXPECT_EQ(File("ACCOUNTS.KES"), kFreshAccounts);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(IntakeCommands, AListThatIsNoFileIsNamed) {
    // A directory exists under that name but cannot be read as a list, so it gets the same message
    // as a missing file.
    std::filesystem::create_directory(f.dir.file("folder"));
    LoadList("folder");
    ExpectMessage("Cannot read the list file folder");
    LoadList("missing.csv");
    ExpectMessage("Cannot read the list file missing.csv");
    End();
}

// The numbers left below the highest cannot hold the list: refused before its first item.
TEST_F(IntakeCommands, AListLongerThanTheNumbersLeftIsRefusedWhole) {
    // From 485 the numbers 486 to 499 are left, 14 in all, one fewer than the 15 rows.
    Last() = 485;
    f.WriteFile("list.csv", kHeader + ListRows(15));
    LoadList("list.csv");
    ExpectMessage("The list has 15 items");
    End();
    EXPECT_FALSE(Exists("ITEM486.INF"));
    EXPECT_EQ(Last(), 485);
    EXPECT_EQ(File("ACCOUNTS.KES"), kFreshAccounts);
}

// One list of two owners (one of them typed two ways): a sheet for each, after the tickets.
TEST_F(IntakeCommands, AListOfTwoOwnersGetsASheetForEach) {
    f.state.settings.printer.FormFeed = 1;
    Last() = 14;
    // Items 15 and 16 belong to M0ABC, 17 to G4XYZ, and 18 to M0ABC again, typed in lower case
    // with a trailing blank.
    f.WriteFile("list.csv",
                kHeader + ListRows(2) + ListRows(1, "G4XYZ", "J. Smith") + ListRows(1, "m0abc ", "a. jones"));
    LoadList("list.csv");
    ExpectMessage("4 items registered: 15 to 18");
    End();
    EXPECT_EQ(Last(), 18);
    EXPECT_EQ(File("ACCOUNTS.KES"), " 0.0000000000E+00\r\n 2.0000000000E+00\r\n");
    // The item file keeps the callsign as the list has it; the spellings are brought together for
    // the sheets alone.
    EXPECT_NE(File("ITEM18.INF").find("\r\nm0abc \r\nValve 1\r\n"), std::string::npos) << File("ITEM18.INF");
    const std::vector<std::string> lines = Queued();
    std::vector<std::string> sheets;  // the item lines of the sheets, each after its callsign
    bool inSheet = false;
    // Skips the four tickets of 24 lines each.
    for (std::size_t i = 24 * 4; i < lines.size(); ++i) {
        if (lines[i] == "Owner Intake") inSheet = true;
        // The numbers 15 to 18 are set three wide, so each item line begins with a blank and a 1.
        if (inSheet && (lines[i].rfind("Callsign:", 0) == 0 || lines[i].rfind(" 1", 0) == 0))
            sheets.push_back(lines[i]);
    }
    // The sheets follow the order in which the owners first appear, under the first spelling, so
    // item 18 comes before 17.
    EXPECT_EQ(sheets, (std::vector<std::string>{"Callsign:M0ABC",
                                                " 15  \x9C"
                                                "1       Valve 1",
                                                " 16  \x9C"
                                                "2       Valve 2",
                                                " 18  \x9C"
                                                "1       Valve 1",
                                                "Callsign:G4XYZ",
                                                " 17  \x9C"
                                                "1       Valve 1"}));
}

TEST_F(IntakeCommands, LabelsNeedAPdfPrinterAndSkipAtMost23) {
    f.screen.pushKey(tv::kbAltB);
    ExpectMessage("No item has been taken in yet");
    TypeOwner("G4XYZ", "J. Smith");
    TypeRow("Rig", "5");
    f.screen.pushKey(tv::kbAltS);
    // One above the limit; 23 is the highest number accepted.
    f.screen.pushText("24");
    f.screen.pushKey(tv::kbAltB);
    ExpectMessage("Skip 0 to 23 labels");
    f.screen.pushKey(tv::kbAltS);
    f.screen.pushText("3");
    f.screen.pushKey(tv::kbAltB);
    // A skip of 3 gets past the range check, so the printer is the next thing to be refused.
    ExpectMessage("Label sheets print on an office printer");
    End();
    // The ticket and the sheet, and no label sheet after them.
    const std::vector<std::string> lines = Queued();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[3], "Item Number :1");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Owner Intake"), 1);
    // The form feed setting is not set to 1 in this test, so the last line queued is a form feed.
    EXPECT_EQ(lines.back(), "\x0C");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("%PDF") != l.npos; }),
              0);
}

}  // namespace
