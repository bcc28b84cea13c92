// Taking items in, selling and reclaiming them, driven through the headless screen: the three
// dialogs as drawn, the typed data reaching the records and files, and every failure message.
#include <chrono>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "shell/tests/app_fixture.h"
#include "tests/support/case_names.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

// The commissions total, then the total of intake charges. Registering an item rewrites both lines
// in exponent form, so finding this exact text again shows that no charge was made.
constexpr const char* kFreshAccounts = "0\r\n0\r\n";

// The desktop starts on screen row 1; every dialog of these commands starts at column 12.
constexpr int kDialogX = 12;
constexpr int kIntakeY = 1;  // desktop row 0
constexpr int kSaleY = 4;    // desktop row 3
constexpr int kReclaimY = 4;

// Positions count from the dialog's top left corner, so a table of texts stays valid if the dialog
// as a whole is moved.
struct Placed {
    const char* text;
    int x, y;  // within the dialog
};

// Keys and checks are queued on f.screen first and played when NewItem(), SellItem() or
// ReclaimItem() is called. Such a call returns after its dialog and messages are closed, so one
// test can queue and run several dialogs in turn, and look at records, files and queue in between.
class ItemCommands : public ::testing::Test {
protected:
    ItemCommands() {
        f.WriteFile("ACCOUNTS.KES", kFreshAccounts);
        f.state.settings.config.RallyName = "Dayton";
        f.state.settings.config.OrganiserName = "G3ABC";
        // Gives the texts the tests compare with: 2:05:00 p.m. and Saturday March 9, 2024.
        os::SetClockForTesting(os::LocalTime{2024, 3, 9, 14, 5, 0});
    }
    // Returns to the real clock, since the override does not belong to the fixture and would carry
    // over to later tests.
    ~ItemCommands() override { os::SetClockForTesting(std::nullopt); }

    // The last number given, by reference so that a test can choose where numbering starts: 11
    // makes the next dialog offer item 12.
    std::int16_t& Last() { return f.state.settings.lastItemNumber; }
    std::string File(const char* name) { return f.ReadFile(name).value_or("<missing>"); }
    // Also true for a directory. Tests that put a directory in a file's place ask
    // is_regular_file() instead.
    bool Exists(const char* name) { return std::filesystem::exists(f.dir.file(name)); }
    // Empties the queue while reading it. A test can call it just to drop earlier tickets before
    // it looks at the next one.
    std::vector<std::string> Queued() {
        std::vector<std::string> lines;
        while (f.state.printQueue.Waiting()) lines.push_back(f.state.printQueue.TakeNextLine());
        return lines;
    }
    // Types the text into the next field: Tab moves there and the text replaces what it holds.
    void NextField(const std::string& text) {
        f.screen.pushKey(tv::kbTab);
        f.screen.pushText(text);
    }
    void ExpectMessage(const std::string& text) {
        // Runs while the dialog is being played, after this function has returned, so the text is
        // captured by value.
        f.screen.pushCheck([text](tv::THeadlessScreen& s) {
            EXPECT_TRUE(s.findText(" Message ")) << s.dump();
            EXPECT_TRUE(s.findText(text)) << text << "\n" << s.dump();
        });
        f.screen.pushKey(tv::kbEnter);
    }
    // The whole script was played and, once painted again, no box is left on the desktop.
    void ExpectNoDialogLeft() {
        EXPECT_TRUE(f.screen.scriptEmpty());
        // Paints the desktop again, so that the screen read below does not still hold a box that
        // is already closed.
        f.app().flushScreen();
        EXPECT_FALSE(f.screen.findText(" Message ")) << f.screen.dump();
        // Column 12 of row 4 is a frame corner of the sale and reclaim dialogs and the left side
        // of the taller intake dialog. A frame there would differ from the cell beside it, while
        // the bare desktop shows the same character in both.
        EXPECT_EQ(f.screen.charAt(kDialogX, kSaleY), f.screen.charAt(kDialogX + 1, kSaleY))
            << f.screen.dump();
    }
    // Registers the next item with a name and an asking price.
    void RegisterNext(const std::string& name = "Owner") {
        NextField(name);
        // Enter works from within an input line too; there is no need to go to OK first.
        f.screen.pushKey(tv::kbEnter);
        f.app().NewItem();
    }

    AppFixture f;
};

// Reads exactly as many cells as the text is long, so a label that is shifted by one column fails,
// while whatever follows it on the row is not looked at.
void ExpectPlaced(const tv::THeadlessScreen& s, int dialogY, const std::vector<Placed>& texts) {
    for (const Placed& p : texts) {
        const std::string text = p.text;
        EXPECT_EQ(s.text(kDialogX + p.x, dialogY + p.y, static_cast<int>(text.size())), text)
            << "\"" << text << "\" at " << p.x << "," << p.y << "\n"
            << s.dump();
    }
}

void ExpectFrame(const tv::THeadlessScreen& s, int top, int width, int height, const std::string& title) {
    // The four corners of a double-line frame in the DOS character set; 0xBA further down is its
    // vertical side. The last column and row are at width - 1 and height - 1.
    EXPECT_EQ(s.charAt(kDialogX, top), 0xC9) << s.dump();
    EXPECT_EQ(s.charAt(kDialogX + width - 1, top), 0xBB) << s.dump();
    EXPECT_EQ(s.charAt(kDialogX, top + height - 1), 0xC8) << s.dump();
    EXPECT_EQ(s.charAt(kDialogX + width - 1, top + height - 1), 0xBC) << s.dump();
    // Nothing of the dialog left or right of its frame.
    EXPECT_NE(s.charAt(kDialogX - 1, top + 1), 0xBA);
    // The title may stand anywhere in the top row; its column is not fixed here.
    const std::string topRow = s.text(kDialogX, top, width);
    EXPECT_NE(topRow.find(title), std::string::npos) << topRow;
}

// ---- New Item -------------------------------------------------------------------------------

TEST_F(ItemCommands, TheIntakeDialogShowsItsNumberLabelsAndButtonInPlace) {
    // The title shows the number the item would get, one above the counter, before anything is
    // registered.
    Last() = 11;
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        ExpectFrame(s, kIntakeY, 40, 23, " Item [12] ");
        // Labels stand one column in from their bounds (2), so their text starts at column 3.
        ExpectPlaced(s, kIntakeY,
                     {{"Owners Name", 3, 1},
                      {"Owners Address", 3, 3},
                      {"Owners Tel. No.", 3, 5},
                      {"Owners Callsign", 3, 7},
                      {"Item Description", 3, 9},
                      {"Asking Price", 3, 11},
                      {"Lowest Price", 3, 13},
                      {"Pay", 3, 15},
                      {"Cash/Cheques", 7, 16},
                      {"Cash Only", 7, 17},
                      {"Cheques Only", 7, 18}});
        // The first choice is selected; the input lines open empty.
        EXPECT_EQ(s.text(kDialogX + 2, kIntakeY + 16, 5), " (\x07) ");
        // The button that is not selected shows a blank where the selected one has its mark.
        EXPECT_EQ(s.text(kDialogX + 2, kIntakeY + 17, 5), " ( ) ");
        // The owner's name line, directly below its label: 34 blank cells.
        EXPECT_EQ(s.text(kDialogX + 3, kIntakeY + 2, 34), std::string(34, ' '));
        // The button spans columns 10..29 of rows 20..21 (face and shadow).
        const std::string button = s.text(kDialogX + 10, kIntakeY + 20, 19);
        EXPECT_NE(button.find("OK"), std::string::npos) << s.dump();
        // The cell left of the button is blank, which fixes the button's left edge at column 10.
        EXPECT_EQ(s.text(kDialogX + 9, kIntakeY + 20, 1), " ");
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().NewItem();
    ExpectNoDialogLeft();
}

TEST_F(ItemCommands, EveryTypedFieldReachesTheRecordAndTheItemFile) {
    Last() = 11;
    // Seven texts for the seven input lines, in Tab order. The literal is split after \x9C because
    // the digits of "20" would otherwise be read as part of the hex escape.
    for (const char* text : {"J. Smith", "12 High Street", "01234 567890", "G4XYZ",
                             "FT-101 \x9C"
                             "20 spares",
                             "150", "120.5"}) {
        NextField(text);
    }
    f.screen.pushKey(tv::kbTab);   // the radio buttons
    f.screen.pushKey(tv::kbDown);  // cash only
    // Two steps down from the first choice, 0, select 2, which is the last line of the item file.
    f.screen.pushKey(tv::kbDown);  // cheques only
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    ExpectNoDialogLeft();

    EXPECT_EQ(Last(), 12);
    EXPECT_EQ(File("ITEM12.INF"), CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER12 Time: 2:05:00 p.m.",
                                             "J. Smith", "12 High Street", "01234 567890", "G4XYZ",
                                             "FT-101 \x9C"
                                             "20 spares",
                                             "150", "120.5", "2"}));
    // One intake charge of 0.50 on the second line, nothing on the commissions.
    EXPECT_EQ(File("ACCOUNTS.KES"), CrLfLines({" 0.0000000000E+00", " 5.0000000000E-01"}));
    // The record stays in the state after the dialog has closed, which is how these tests get at
    // what was typed.
    EXPECT_EQ(f.state.itemRecord.OwnerName, "J. Smith");
    EXPECT_EQ(f.state.itemRecord.PayKind, 2);
}

TEST_F(ItemCommands, TabStartsAtTheOwnersNameAfterOkAndCyclesThroughEveryControl) {
    // The focus opens on OK: the first Tab goes to the owner's name, nine Tabs come back to it.
    NextField("first");
    // Seven input lines, the radio buttons and OK make nine stops, so nine Tabs lead from the name
    // back to the name.
    for (int i = 0; i < 9; ++i) f.screen.pushKey(tv::kbTab);
    f.screen.pushText("again");  // replaces the name, all of it being selected on arrival
    f.screen.pushKey(tv::kbShiftTab);
    f.screen.pushKey(tv::kbShiftTab);  // back over OK to the radio buttons
    // One step down from choice 0 gives pay kind 1, which shows that the two Shift-Tabs ended on
    // the radio buttons.
    f.screen.pushKey(tv::kbDown);
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    EXPECT_EQ(f.state.itemRecord.OwnerName, "again");
    // The address is still empty, so "again" went into the name and not into the line after it.
    EXPECT_EQ(f.state.itemRecord.OwnerAddress, "");
    EXPECT_EQ(f.state.itemRecord.PayKind, 1);
}

TEST_F(ItemCommands, TheFocusOpensOnOkSoEnterRegistersAnEmptyItem) {
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        // No input line has the focus: no text cursor is shown.
        EXPECT_FALSE(s.cursorVisible()) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    // New Item accepts an item with nothing typed: seven empty lines and pay kind 0. Owner Intake
    // refuses such a row.
    EXPECT_EQ(File("ITEM1.INF"), CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER1 Time: 2:05:00 p.m.", "",
                                            "", "", "", "", "", "", "0"}));
}

// One hot key with the row it should reach; the column is the same for all input lines.
struct HotKeyCase {
    tv::TKey key;
    int row;  // of the input line the key moves to, within the dialog
};

// Takes the dialog helpers from ItemCommands and the key from the parameter, so each key is tried
// on a fixture of its own.
class IntakeHotKeys : public ItemCommands, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(IntakeHotKeys, MoveToTheirInputLine) {
    const int row = GetParam().row;
    f.screen.pushKey(GetParam().key);
    f.screen.pushCheck([row](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.cursorVisible()) << s.dump();
        // An input line starts at column 3 of the dialog and its text one cell further in, so the
        // cursor of an empty line stands at column 4.
        EXPECT_EQ(s.cursor(), (tv::TPoint{kDialogX + 4, kIntakeY + row})) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().NewItem();
    ExpectNoDialogLeft();
}

// The rows go up in twos because each input line lies directly below its label. The address
// answers to Alt-D, as Alt-A belongs to the asking price. The generated names end in the key, as
// in AltN.
INSTANTIATE_TEST_SUITE_P(Letters, IntakeHotKeys,
                         ::testing::Values(HotKeyCase{tv::kbAltN, 2}, HotKeyCase{tv::kbAltD, 4},
                                           HotKeyCase{tv::kbAltT, 6}, HotKeyCase{tv::kbAltC, 8},
                                           HotKeyCase{tv::kbAltI, 10}, HotKeyCase{tv::kbAltA, 12},
                                           HotKeyCase{tv::kbAltL, 14}),
                         [](const auto& info) { return std::string("Alt") + tv::altCharOf(info.param.key); });

TEST_F(ItemCommands, InputLinesTakeNoMoreThanTheirFieldsHold) {
    // Longer than the widest field, 255 characters, so each of the seven lines has to cut it off.
    const std::string lots(300, 'x');
    for (int i = 0; i < 7; ++i) NextField(lots);
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    const ItemRecord& r = f.state.itemRecord;
    // The lengths the record ends up with: 128 for the name, 7 for the callsign, 6 for a price.
    // Owner Intake holds a list's callsigns to the same 7 characters.
    EXPECT_EQ(r.OwnerName.size(), 128u);
    EXPECT_EQ(r.OwnerAddress.size(), 255u);
    EXPECT_EQ(r.OwnerTel.size(), 30u);
    EXPECT_EQ(r.OwnerCallsign.size(), 7u);
    EXPECT_EQ(r.Description.size(), 255u);
    EXPECT_EQ(r.AskingPrice.size(), 6u);
    EXPECT_EQ(r.LowestPrice.size(), 6u);
}

TEST_F(ItemCommands, CancellingGivesTheNumberBackAndWritesNothing) {
    Last() = 11;
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [12] ")) << s.dump(); });
    NextField("typed, then thrown away");
    f.screen.pushKey(tv::kbEsc);
    f.app().NewItem();
    // The dialog showed 12, but Esc leaves the counter at 11, so the second dialog below offers 12
    // once more.
    EXPECT_EQ(Last(), 11);
    EXPECT_FALSE(Exists("ITEM12.INF"));
    EXPECT_EQ(File("ACCOUNTS.KES"), kFreshAccounts);
    EXPECT_FALSE(f.state.printQueue.Waiting());

    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [12] ")) << s.dump(); });
    f.screen.pushKey(tv::kbEsc);
    f.app().NewItem();
    ExpectNoDialogLeft();
}

TEST_F(ItemCommands, Number500IsRefusedOnOkAndStaysUsed) {
    // 499 is the highest number an item can have. The dialog still opens with 500 in its title;
    // the refusal comes when OK is pressed.
    Last() = 499;
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [500] ")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        // The item dialog has closed before the message appears, so there is no going back to the
        // typed data.
        EXPECT_FALSE(s.findText(" Item [500] ")) << s.dump();
        tv::TPoint first, second;
        ASSERT_TRUE(s.findText("This item is invalid!", &first)) << s.dump();
        ASSERT_TRUE(s.findText("Item number too high!", &second)) << s.dump();
        EXPECT_EQ(second.y, first.y + 1);  // each on a line of its own
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    // The refused number counts as used, which is why the next dialog shows 501 and is refused in
    // turn.
    EXPECT_EQ(Last(), 500);
    EXPECT_FALSE(Exists("ITEM500.INF"));
    EXPECT_EQ(File("ACCOUNTS.KES"), kFreshAccounts);
    EXPECT_FALSE(f.state.printQueue.Waiting());

    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [501] ")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Item number too high!");
    f.app().NewItem();
    EXPECT_EQ(Last(), 501);
    ExpectNoDialogLeft();
}

TEST_F(ItemCommands, Number500CancelledShowsTheRefusalAndGivesTheNumberBack) {
    Last() = 499;
    // Esc on number 500 still brings up the message, but the counter goes back to 499, where OK
    // would have left it at 500.
    f.screen.pushKey(tv::kbEsc);
    ExpectMessage("This item is invalid!");
    f.app().NewItem();
    EXPECT_EQ(Last(), 499);
    ExpectNoDialogLeft();
}

TEST_F(ItemCommands, AfterMinusOneTheNextItemIsNumberZero) {
    // The next number is one above the counter even below zero, so -1 leads to item 0 and the file
    // ITEM0.INF.
    Last() = -1;
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [0] ")) << s.dump(); });
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    EXPECT_EQ(Last(), 0);
    EXPECT_TRUE(Exists("ITEM0.INF"));
}

TEST_F(ItemCommands, RegisteringRemovesAnOldSoldFileButKeepsTheReclaimFile) {
    // Makes the new item number 30, the number of the two files left over from earlier.
    Last() = 29;
    f.WriteFile("SOLD30.INF", "earlier sale\r\n");
    f.WriteFile("REC30.INF", "Reclaimed at 9:00:00 a.m.\r\n");
    RegisterNext();
    EXPECT_TRUE(Exists("ITEM30.INF"));
    EXPECT_FALSE(Exists("SOLD30.INF"));
    EXPECT_EQ(File("REC30.INF"), "Reclaimed at 9:00:00 a.m.\r\n");
}

TEST_F(ItemCommands, TheTicketIsQueuedWithTheFormFeedWhenItIsOn) {
    Last() = 11;
    // 0 is the setting that adds the form feed: the ticket's 24 lines are followed by a line
    // holding \x0C, 25 in all. With 1 that line is left out.
    f.state.settings.printer.FormFeed = 0;
    NextField("J. Smith");
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    const auto lines = Queued();
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "Bring and Buy at Dayton");
    EXPECT_EQ(lines[1], "Date:Saturday March 9, 2024 Time: 2:05:00 p.m.");
    EXPECT_EQ(lines[3], "Item Number :12");
    EXPECT_EQ(lines[6], "Name:J. Smith");
    EXPECT_EQ(lines[16], "Item Number :12");
    EXPECT_EQ(lines[24], "\x0C");

    f.state.settings.printer.FormFeed = 1;
    // Called without a dialog, with the number as text and the record that the item just
    // registered has left in the state.
    f.app().PrintItemTicket("12", f.state.itemRecord);
    EXPECT_EQ(Queued().size(), 24u);
}

// The failures of New Item: the message, the counter afterwards, and nothing written or queued.
struct NewItemFailure {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get the
    // fixture as their argument instead.
    void (*arrange)(AppFixture&);
    const char* message;
    // The counter starts at 11: 12 means that the number stays used after the failure, 11 that it
    // is given back.
    std::int16_t lastAfter;
};

// Runs each row of the table as a separate test with a new fixture, so the damage one case does to
// the files does not reach the next.
class NewItemFails : public ItemCommands, public ::testing::WithParamInterface<NewItemFailure> {};

TEST_P(NewItemFails, SaysWhyAndLeavesNoRecord) {
    const auto& c = GetParam();
    Last() = 11;
    // Comes after the fixture has written its accounts file, which some cases then remove or
    // replace.
    c.arrange(f);
    // Read after arrange(), so the comparison is with the arranged state. Where the file was
    // removed, both readings are empty and still equal.
    const auto accountsBefore = f.ReadFile("ACCOUNTS.KES");
    NextField("J. Smith");
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage(c.message);
    f.app().NewItem();
    ExpectNoDialogLeft();
    EXPECT_EQ(Last(), c.lastAfter);
    // One case puts a directory under this name, so asking merely whether the name exists would
    // fail there.
    EXPECT_FALSE(std::filesystem::is_regular_file(f.dir.file("ITEM12.INF")));
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), accountsBefore);
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

// When the item file cannot be created the number is lost and the counter stays at 12. When the
// accounts file cannot be opened the number is given back, no item file is left, and the counter
// is 11 again.
INSTANTIATE_TEST_SUITE_P(
    Failures, NewItemFails,
    ::testing::Values(
        NewItemFailure{"DataDirectoryMissing",
                       [](AppFixture& a) { a.state.settings.config.FilePath = "C:\\DATA"; },
                       "DISK ERROR: Cannot create file ITEM12.INF", 12},
        NewItemFailure{"ItemFileNameTakenByADirectory",
                       [](AppFixture& a) { std::filesystem::create_directory(a.dir.file("ITEM12.INF")); },
                       "DISK ERROR: Cannot create file ITEM12.INF", 12},
        NewItemFailure{"AccountsFileMissing",
                       [](AppFixture& a) { std::filesystem::remove(a.dir.file("ACCOUNTS.KES")); },
                       "Cannot Find ACCOUNTS.KES", 11},
        // A device is no accounts file: it is one that cannot be opened.
        NewItemFailure{"AccountsFileIsADevice",
                       [](AppFixture& a) {
                           // The old file has to go first, because create_symlink() fails when the
                           // name is already there.
                           std::filesystem::remove(a.dir.file("ACCOUNTS.KES"));
                           std::filesystem::create_symlink("/dev/null", a.dir.file("ACCOUNTS.KES"));
                       },
                       "Cannot Find ACCOUNTS.KES", 11}),
    [](const ::testing::TestParamInfo<NewItemFailure>& info) { return std::string(info.param.name); });

TEST_F(ItemCommands, AfterTheAccountsFileWasMissingTheSameNumberIsOfferedAgain) {
    Last() = 11;
    std::filesystem::remove(f.dir.file("ACCOUNTS.KES"));
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Cannot Find ACCOUNTS.KES");
    f.app().NewItem();
    f.WriteFile("ACCOUNTS.KES", kFreshAccounts);
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [12] ")) << s.dump(); });
    // The check queued above is played first, then the name is typed into that same dialog, so the
    // number shown is the one registered.
    RegisterNext("J. Smith");
    EXPECT_EQ(Last(), 12);
    EXPECT_TRUE(Exists("ITEM12.INF"));
}

// Another till on the same item directory takes the number while the dialog is open.
TEST_F(ItemCommands, ANumberTakenAtAnotherTillMovesTheItemOnWithItsTicket) {
    RegisterNext("First");
    Queued();
    f.screen.pushCheck([this](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Item [2] ")) << s.dump();
        // Written from inside the check, when the title already says 2, so the number is taken
        // between its display and the Enter that follows.
        f.WriteFile("ITEM2.INF", "another till's item\r\n");
    });
    NextField("Second");
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Item 2 was taken at another till:");
    f.app().NewItem();
    ExpectNoDialogLeft();
    // Number 2 is left to the other till and the item goes in as 3; the file at 2 is not
    // overwritten.
    EXPECT_EQ(Last(), 3);
    EXPECT_EQ(File("ITEM2.INF"), "another till's item\r\n");
    EXPECT_NE(File("ITEM3.INF").find("\r\nSecond\r\n"), std::string::npos);
    const auto ticket = Queued();
    ASSERT_GE(ticket.size(), 24u);
    // The ticket has to carry the number the item really got and not the one its dialog showed.
    EXPECT_EQ(ticket[3], "Item Number :3");
    EXPECT_EQ(ticket[16], "Item Number :3");
    // The next New Item offers the number after it.
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [4] ")) << s.dump(); });
    RegisterNext("Third");
    EXPECT_EQ(Last(), 4);
}

// A number another till took since this one last looked is passed over before it is shown.
TEST_F(ItemCommands, NewItemPassesOverNumbersTakenAtAnotherTill) {
    // Takes number 1. With 2 and 3 then lying in the directory, the first free number to show is
    // 4.
    RegisterNext("First");
    f.WriteFile("ITEM2.INF", "another till's item\r\n");
    f.WriteFile("ITEM3.INF", "another till's item\r\n");
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [4] ")) << s.dump(); });
    f.screen.pushKey(tv::kbEsc);
    f.app().NewItem();
    EXPECT_EQ(Last(), 3);  // cancelled: the number is given back, the others' stay passed over
    EXPECT_FALSE(Exists("ITEM4.INF"));
}

// ---- Item Sold ------------------------------------------------------------------------------

TEST_F(ItemCommands, TheSaleDialogShowsItsLabelsAndButtonInPlace) {
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        ExpectFrame(s, kSaleY, 40, 15, " Sold Item ");
        ExpectPlaced(s, kSaleY,
                     {{"Item Number", 3, 1},
                      {"Buyers Name", 3, 3},
                      {"Buyers Tel. No.", 3, 5},
                      {"Buyers Address", 3, 7},
                      {"Buying Price", 3, 9}});
        // The letters are looked for anywhere in the button's 19 cells, so their place within its
        // face is left open.
        EXPECT_NE(s.text(kDialogX + 10, kSaleY + 12, 19).find("OK"), std::string::npos) << s.dump();
        EXPECT_FALSE(s.cursorVisible()) << s.dump();  // the focus is on OK
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().SellItem();
    ExpectNoDialogLeft();
    // Cancelling is silent; the tones belong to an item number that is not found.
    EXPECT_EQ(f.tones, 0);
}

TEST_F(ItemCommands, ASaleAboveTheBreakWritesTheSoldFileAndTheCommission) {
    // The item registered next gets number 7, which the sale needs to find.
    Last() = 6;
    RegisterNext();
    // Registering has just added its intake charge, so the totals go back to zero and what is left
    // afterwards comes from the sale alone.
    f.WriteFile("ACCOUNTS.KES", kFreshAccounts);
    // In Tab order: item number, buyer's name, telephone, address, price.
    for (const char* text : {"7", "A. Buyer", "0700 900", "3 Low Road", "20"}) NextField(text);
    f.screen.pushKey(tv::kbEnter);
    f.app().SellItem();
    ExpectNoDialogLeft();
    EXPECT_EQ(File("SOLD7.INF"), CrLfLines({"Bring and Buy at Dayton", "ITEM NUMBER7", "A. Buyer", "0700 900",
                                            "3 Low Road", "20"}));
    // A price of 20 brings a commission of 2. The second line is still a bare 0, so a sale leaves
    // the charges as they were written, while registering an item rewrites both lines.
    EXPECT_EQ(File("ACCOUNTS.KES"), CrLfLines({" 2.0000000000E+00", "0"}));
    EXPECT_EQ(f.state.saleRecord.ItemNumber, "7");
    EXPECT_EQ(f.state.saleRecord.BuyingPrice, "20");
}

// A price whose commission no total could take is refused with the dialog back on what was
// typed; corrected, the sale goes through. Nothing is written meanwhile.
TEST_F(ItemCommands, APriceTooLargeIsRefusedWithTheDialogStillHoldingTheSale) {
    Last() = 6;
    RegisterNext();
    f.WriteFile("ACCOUNTS.KES", kFreshAccounts);
    for (const char* text : {"7", "A. Buyer", "", "", "1e308"}) NextField(text);
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Price too large");
    // Queued between closing the message and correcting the price, so it sees the dialog as it
    // came back and the directory before a sale is written.
    f.screen.pushCheck([this](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Sold Item ")) << s.dump();
        EXPECT_TRUE(s.findText("A. Buyer")) << s.dump();
        EXPECT_FALSE(Exists("SOLD7.INF"));
    });
    f.screen.pushKey(tv::kbAltP);
    // Replaces the price that was refused, as the whole line is selected when Alt-P reaches it.
    f.screen.pushText("20");
    f.screen.pushKey(tv::kbEnter);
    f.app().SellItem();
    ExpectNoDialogLeft();
    EXPECT_EQ(f.state.saleRecord.BuyingPrice, "20");
    // One commission, of the corrected price; the refused attempt added nothing.
    EXPECT_EQ(File("ACCOUNTS.KES"), CrLfLines({" 2.0000000000E+00", "0"}));
}

// A commissions total that is not a number stops the sale before its file is written.
TEST_F(ItemCommands, AnUnreadableCommissionsTotalStopsTheSaleWithNothingWritten) {
    Last() = 6;
    RegisterNext();
    // Replaces the total after item 7 has been registered, as registering goes through the
    // accounts file too.
    f.WriteFile("ACCOUNTS.KES", CrLfLines({"              INF", "0"}));
    for (const char* text : {"7", "A. Buyer", "", "", "20"}) NextField(text);
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("ACCOUNTS.KES line 1 (commissions)");
    f.app().SellItem();
    ExpectNoDialogLeft();
    EXPECT_FALSE(Exists("SOLD7.INF"));
    // The file is left exactly as found, the unreadable total included.
    EXPECT_EQ(File("ACCOUNTS.KES"), CrLfLines({"              INF", "0"}));
}

TEST_F(ItemCommands, TheSaleDialogsHotKeysAndTabOrderFollowItsTable) {
    Last() = 2;
    RegisterNext();
    // From OK, Tab reaches the number first; hot keys go straight to the other lines.
    NextField("3");
    // The lines are filled from the bottom up, so each hot key is needed to get to its field and
    // Tab order cannot stand in for it.
    f.screen.pushKey(tv::kbAltP);
    f.screen.pushText("5");
    f.screen.pushKey(tv::kbAltA);
    f.screen.pushText("addr");
    f.screen.pushKey(tv::kbAltT);
    f.screen.pushText("tel");
    f.screen.pushKey(tv::kbAltN);
    f.screen.pushText("name");
    f.screen.pushKey(tv::kbAltI);
    // The number already holds 3, so typing it again gives 3 if the line was selected on arrival
    // and 33 if it was not.
    f.screen.pushText("3");
    f.screen.pushKey(tv::kbEnter);
    f.app().SellItem();
    const SaleRecord& s = f.state.saleRecord;
    EXPECT_EQ(s.ItemNumber, "3");
    EXPECT_EQ(s.BuyerName, "name");
    EXPECT_EQ(s.BuyerTel, "tel");
    EXPECT_EQ(s.BuyerAddress, "addr");
    EXPECT_EQ(s.BuyingPrice, "5");
    EXPECT_TRUE(Exists("SOLD3.INF"));
}

TEST_F(ItemCommands, AnUnknownItemGivesTheMessageThenTwoTonesApart) {
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> tones;
    // Records the time of each tone in place of sounding it. The clock is a steady one, so the
    // measured gap does not suffer if the system time is changed.
    f.app().SetToneForTesting([&] { tones.push_back(Clock::now()); });
    NextField("44");
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([&](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Item doesn't exist!")) << s.dump();
        EXPECT_TRUE(tones.empty());  // not before the box is closed
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().SellItem();
    ExpectNoDialogLeft();
    // Without two entries the subtraction below would index past the end.
    ASSERT_EQ(tones.size(), 2u);
    // A lower limit alone, so a slow machine does not fail the test.
    EXPECT_GE(tones[1] - tones[0], std::chrono::milliseconds(250));
    EXPECT_FALSE(Exists("SOLD44.INF"));
}

TEST_F(ItemCommands, ALeadingZeroOrAPathInTheNumberFindsNoItem) {
    // Item 12 exists, so each of the three spellings comes close to a real item and is still
    // turned down: the number is not converted, and no path is followed.
    Last() = 11;
    RegisterNext();
    for (const char* number : {"012", "..\\12", "C:12"}) {
        NextField(number);
        f.screen.pushKey(tv::kbEnter);
        ExpectMessage("Item doesn't exist!");
        f.app().SellItem();
    }
    // Three refusals with two tones each.
    EXPECT_EQ(f.tones, 6);
    EXPECT_FALSE(Exists("SOLD12.INF"));
    EXPECT_FALSE(Exists("SOLD012.INF"));
}

// There is no counter to compare as with New Item, since selling gives out no number.
struct SaleFailure {
    const char* name;
    void (*arrange)(AppFixture&);
    const char* message;
};

class SaleFails : public ItemCommands, public ::testing::WithParamInterface<SaleFailure> {};

// A sale is recorded with its commission or not at all: every failure comes before the sale
// file is written.
TEST_P(SaleFails, SaysWhyAndWritesNothing) {
    const auto& c = GetParam();
    Last() = 6;
    // Has to come before arrange(): item 7 is needed for the sale to get past the number, and
    // registering it would itself fail without the accounts file.
    RegisterNext();
    c.arrange(f);
    const auto accountsBefore = f.ReadFile("ACCOUNTS.KES");
    NextField("7");
    // Name, telephone, address, price: four Tabs from the number, leaving the first three empty.
    for (int i = 0; i < 4; ++i) f.screen.pushKey(tv::kbTab);
    f.screen.pushText("20");
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage(c.message);
    f.app().SellItem();
    ExpectNoDialogLeft();
    // These failures give their message without a sound, unlike an unknown item.
    EXPECT_EQ(f.tones, 0);
    EXPECT_FALSE(std::filesystem::is_regular_file(f.dir.file("SOLD7.INF")));
    EXPECT_EQ(f.ReadFile("ACCOUNTS.KES"), accountsBefore);
}

// The accounts file is reported here as one that cannot be opened, where New Item says that it
// cannot find it.
INSTANTIATE_TEST_SUITE_P(
    Failures, SaleFails,
    ::testing::Values(SaleFailure{"SoldFileNameTakenByADirectory",
                                  [](AppFixture& a) {
                                      // The name is taken by a directory, so the sale file cannot
                                      // be created.
                                      std::filesystem::create_directory(a.dir.file("SOLD7.INF"));
                                  },
                                  "DISK ERROR: Cannot create file SOLD7.INF"},
                      SaleFailure{"AccountsFileMissing",
                                  [](AppFixture& a) { std::filesystem::remove(a.dir.file("ACCOUNTS.KES")); },
                                  "Cannot open ACCOUNTS.KES"},
                      SaleFailure{"AccountsFileIsADevice",
                                  [](AppFixture& a) {
                                      // Frees the name for the link, which cannot be made over an
                                      // existing file.
                                      std::filesystem::remove(a.dir.file("ACCOUNTS.KES"));
                                      std::filesystem::create_symlink("/dev/null",
                                                                      a.dir.file("ACCOUNTS.KES"));
                                  },
                                  "Cannot open ACCOUNTS.KES"}),
    [](const ::testing::TestParamInfo<SaleFailure>& info) { return std::string(info.param.name); });

// ---- Item Reclaimed -------------------------------------------------------------------------

TEST_F(ItemCommands, TheReclaimDialogOpensWithTheFocusInTheNumber) {
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        ExpectFrame(s, kReclaimY, 40, 11, " Reclaim Item ");
        ExpectPlaced(s, kReclaimY, {{"Item Number", 3, 1}});
        EXPECT_NE(s.text(kDialogX + 10, kReclaimY + 8, 19).find("OK"), std::string::npos) << s.dump();
        // The other two dialogs open on OK; this one opens in its input line, so the tests below
        // type the number without a Tab first.
        EXPECT_TRUE(s.cursorVisible()) << s.dump();
        EXPECT_EQ(s.cursor(), (tv::TPoint{kDialogX + 4, kReclaimY + 2})) << s.dump();
    });
    // The \r at the end of the text acts as Enter and closes the dialog.
    f.screen.pushText("7\r");
    f.app().ReclaimItem();
    ExpectNoDialogLeft();
    // No item 7 has been registered, so a reclaim does not ask whether the item exists. The second
    // blank before the time belongs to the time itself, whose hour is set two wide.
    EXPECT_EQ(File("REC7.INF"), "Reclaimed at  2:05:00 p.m.\r\n");
}

TEST_F(ItemCommands, TabAlternatesBetweenTheButtonAndTheNumber) {
    f.screen.pushText("4");
    f.screen.pushKey(tv::kbTab);
    // On the button no text cursor is shown, which tells the two stops apart.
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_FALSE(s.cursorVisible()) << s.dump(); });
    f.screen.pushKey(tv::kbTab);
    f.screen.pushText("5");  // the number was selected on arrival, so it is replaced
    f.screen.pushKey(tv::kbEnter);
    f.app().ReclaimItem();
    EXPECT_TRUE(Exists("REC5.INF"));
    EXPECT_FALSE(Exists("REC4.INF"));
}

TEST_F(ItemCommands, AltIBringsTheFocusBackToTheNumber) {
    // Moves to OK first, so that Alt-I has something to bring back.
    f.screen.pushKey(tv::kbTab);
    f.screen.pushKey(tv::kbAltI);
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.cursorVisible()) << s.dump();
        EXPECT_EQ(s.cursor(), (tv::TPoint{kDialogX + 4, kReclaimY + 2})) << s.dump();
    });
    f.screen.pushText("9\r");
    f.app().ReclaimItem();
    EXPECT_TRUE(Exists("REC9.INF"));
}

TEST_F(ItemCommands, EnterAtOnceReclaimsTheEmptyNumber) {
    f.screen.pushKey(tv::kbEnter);
    f.app().ReclaimItem();
    // The file name is REC, the number and .INF, so an empty number gives REC.INF; it is not
    // refused.
    EXPECT_EQ(File("REC.INF"), "Reclaimed at  2:05:00 p.m.\r\n");
}

TEST_F(ItemCommands, CancellingAReclaimWritesNothing) {
    f.screen.pushText("7");
    f.screen.pushKey(tv::kbEsc);
    f.app().ReclaimItem();
    EXPECT_FALSE(Exists("REC7.INF"));
}

TEST_F(ItemCommands, AReclaimFileThatCannotBeCreatedIsReported) {
    // A directory already stands where the reclaim file would go.
    std::filesystem::create_directory(f.dir.file("REC7.INF"));
    f.screen.pushText("7\r");
    ExpectMessage("Cannot create reclaimed file!");
    f.app().ReclaimItem();
    ExpectNoDialogLeft();
    // The slash turns the name into a path through a directory RECa that is not there, so creating
    // the file fails by another road with the same message.
    f.screen.pushText("a/b\r");
    ExpectMessage("Cannot create reclaimed file!");
    f.app().ReclaimItem();
    // Neither failure sounds a tone.
    EXPECT_EQ(f.tones, 0);
}

}  // namespace
