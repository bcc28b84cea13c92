// Configure, Printer and Print Questionnaire driven through the headless screen: the dialogs as
// drawn, what the typed values do to the settings, the files and the printer, and every message.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "shell/tests/app_fixture.h"
#include "tests/support/case_names.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

// SavedConfig puts this on the fourth line of the KESBO.CFG it expects, so the fixture's settings
// have to start out with the same string. No dialog here edits it: saving must carry it through
// unchanged.
constexpr const char* kStoredPassword =
    "PBKDF2-SHA256:1:00000000000000000000000000000000:0000000000000000000000000000000000000000000000000000000000000000";

// Screen places of the dialogs (the desktop starts on screen row 1).
constexpr int kSettingsX = 20;
// The desktop starts on screen row 1, so a dialog's screen row is its desktop row plus one.
constexpr int kConfigureY = 1;  // desktop row 0
constexpr int kPrinterY = 4;    // desktop row 3
constexpr int kQuestionnaireX = 12;
constexpr int kQuestionnaireY = 4;

// One text and the place where it must start, counted from the dialog's top left corner, frame
// included.
struct Placed {
    const char* text;
    int x, y;  // within the dialog
};

// Reads exactly as many cells as the text has. A blank at the end of an expected text therefore
// matters: "17 " fails on "170", where "17" alone would pass.
void ExpectPlaced(const tv::THeadlessScreen& s, int dialogX, int dialogY, const std::vector<Placed>& texts) {
    for (const Placed& p : texts) {
        const std::string text = p.text;
        EXPECT_EQ(s.text(dialogX + p.x, dialogY + p.y, static_cast<int>(text.size())), text)
            << "\"" << text << "\" at " << p.x << "," << p.y << "\n"
            << s.dump();
    }
}

// The corners are the double line characters of code page 437, and 0xBA is the upright line. The
// two checks just outside the left and right edges make sure no double line runs there, so a frame
// of the wrong width is not taken for the right one. The title may stand anywhere in the top row.
void ExpectFrame(const tv::THeadlessScreen& s, int left, int top, int width, int height,
                 const std::string& title) {
    EXPECT_EQ(s.charAt(left, top), 0xC9) << s.dump();
    EXPECT_EQ(s.charAt(left + width - 1, top), 0xBB) << s.dump();
    EXPECT_EQ(s.charAt(left, top + height - 1), 0xC8) << s.dump();
    EXPECT_EQ(s.charAt(left + width - 1, top + height - 1), 0xBC) << s.dump();
    EXPECT_NE(s.charAt(left - 1, top + 1), 0xBA) << s.dump();
    EXPECT_NE(s.charAt(left + width, top + 1), 0xBA) << s.dump();
    const std::string topRow = s.text(left, top, width);
    EXPECT_NE(topRow.find(title), std::string::npos) << topRow;
}

class SettingsCommands : public ::testing::Test {
protected:
    // The accounts file is there from the start because some tests go on from a settings dialog to
    // NewItem, and registering an item reads it.
    SettingsCommands() { f.WriteFile("ACCOUNTS.KES", "0\r\n0\r\n"); }

    // These three return references, so a test can set the live settings before it opens a dialog
    // and read them again afterwards.
    TConfig& Config() { return f.state.settings.config; }
    TPrinterConfig& PrinterConfig() { return f.state.settings.printer; }
    std::int16_t& Last() { return f.state.settings.lastItemNumber; }
    std::string File(const char* name) { return f.ReadFile(name).value_or("<missing>"); }
    bool Exists(const char* name) { return f.ReadFile(name).has_value(); }
    // Empties the queue as it reads it, so a second call in the same test gives only what was
    // queued since.
    std::vector<std::string> Queued() {
        std::vector<std::string> lines;
        while (f.state.printQueue.Waiting()) lines.push_back(f.state.printQueue.TakeNextLine());
        return lines;
    }
    // A hot key moves to a line; what is typed then replaces its text (all of it is selected).
    void TypeInto(tv::TKey hotKey, const std::string& text) {
        // Both pushes only extend the script. The keys are taken when the test calls the command
        // that opens the dialog.
        f.screen.pushKey(hotKey);
        f.screen.pushText(text);
    }
    // The message box, shown and closed; messagesSeen counts the boxes that were there.
    void ExpectMessage(const std::string& text) {
        // `text` is captured by value because the check runs after this method has returned, when
        // a string made for the call is gone.
        f.screen.pushCheck([this, text](tv::THeadlessScreen& s) {
            EXPECT_TRUE(s.findText(" Message ")) << s.dump();
            EXPECT_TRUE(s.findText(text)) << text << "\n" << s.dump();
            // Counted inside the check, so a box that never came up leaves the count short.
            ++messagesSeen;
        });
        f.screen.pushKey(tv::kbEnter);
    }
    // Every scripted key was taken: no dialog or box asked for more, and none ended early.
    void ExpectScriptUsedUp() { EXPECT_TRUE(f.screen.scriptEmpty()) << f.screen.dump(); }
    // Idle turns until the queue is empty (at most `limit`).
    void FeedAll(int limit = 5000) {
        // The limit makes a queue that nothing drains, as with printing off, fail the test instead
        // of looping for ever.
        for (int turn = 0; f.state.printQueue.Waiting() && turn < limit; ++turn) f.app().idle();
        EXPECT_FALSE(f.state.printQueue.Waiting());
    }
    // The eight lines of KESBO.CFG in file order. The password is not a parameter, and the last
    // item number has no line here: a test that changes it has to look at Last().
    std::string SavedConfig(const char* organiser, const char* rally, const char* path,
                            const char* usePrinter, const char* commission, const char* charge,
                            const char* chargeBreak) {
        return CrLfLines(
            {organiser, rally, path, kStoredPassword, usePrinter, commission, charge, chargeBreak});
    }

    AppFixture f;
    int messagesSeen = 0;
};

// ---- Configure -------------------------------------------------------------------------------

TEST_F(SettingsCommands, ConfigureShowsTheSettingsInItsControls) {
    // Each value differs from the others on the screen, so a control that shows the wrong setting
    // is caught.
    Config().OrganiserName = "G3ABC";
    Config().RallyName = "Elvaston";
    Config().FilePath = "C:\\KESBO\\DATA";
    Config().UsePrinter = 1;
    Last() = 17;
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        ExpectFrame(s, kSettingsX, kConfigureY, 40, 23, " Configure KESBO ");
        // The last two rows show how UsePrinter maps to the buttons: the value 1 puts the mark on
        // "No", and 0 would put it on "Yes".
        ExpectPlaced(s, kSettingsX, kConfigureY,
                     {{"Organisers Name", 3, 2},
                      {"G3ABC ", 4, 3},
                      {"Rally Name", 3, 4},
                      {"Elvaston ", 4, 5},
                      {"KESBO File Path", 3, 6},
                      {"C:\\KESBO\\DATA ", 4, 7},
                      {"Last Item Number", 3, 8},
                      {"17 ", 4, 9},
                      {"Commision Percentage", 3, 10},
                      {"10 ", 4, 11},
                      {"Charge Per Item (in \x9C's)", 3, 12},
                      {"0.5 ", 4, 13},
                      {"Charge Break (in \x9C's)", 3, 14},
                      {"10 ", 4, 15},
                      {"Use Printer?", 3, 16},
                      {" ( ) Yes", 2, 17},
                      {" (\x07) No", 2, 18}});
        EXPECT_NE(s.text(kSettingsX + 10, kConfigureY + 20, 20).find("OK"), std::string::npos) << s.dump();
        // The focus is on OK: no input line shows its cursor.
        EXPECT_FALSE(s.cursorVisible()) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().Configure();
    ExpectScriptUsedUp();
}

TEST_F(SettingsCommands, ConfigureEscChangesNothingAndWritesNothing) {
    // A copy, not a reference: Config() gives the live settings, which would compare equal to
    // themselves whatever the dialog did.
    const TConfig before = Config();
    Last() = 5;
    TypeInto(tv::kbAltO, "Someone Else");
    TypeInto(tv::kbAltF, "D:\\ELSEWHERE");
    TypeInto(tv::kbAltL, "99");
    // The setting starts as 1, "No", so choosing Yes is a real change for Esc to throw away.
    f.screen.pushKey(tv::kbAltY);
    f.screen.pushKey(tv::kbEsc);
    f.app().Configure();
    ExpectScriptUsedUp();
    EXPECT_EQ(Config().OrganiserName, before.OrganiserName);
    EXPECT_EQ(Config().FilePath, before.FilePath);
    EXPECT_EQ(Config().UsePrinter, before.UsePrinter);
    EXPECT_EQ(Last(), 5);
    EXPECT_FALSE(Exists("KESBO.CFG"));
}

TEST_F(SettingsCommands, ConfigureOkTakesEveryFieldAndRewritesTheFile) {
    TypeInto(tv::kbAltO, "G3ABC");
    TypeInto(tv::kbAltR, "Elvaston Castle");
    TypeInto(tv::kbAltF, "C:\\DATA");
    TypeInto(tv::kbAltL, "20");
    TypeInto(tv::kbAltM, "12");
    TypeInto(tv::kbAltC, "0.75");
    TypeInto(tv::kbAltB, "15");
    // Alt+Y chooses Yes, stored as 0 both in memory and on the fifth line of the file.
    f.screen.pushKey(tv::kbAltY);
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    ExpectScriptUsedUp();
    EXPECT_EQ(Config().OrganiserName, "G3ABC");
    EXPECT_EQ(Config().RallyName, "Elvaston Castle");
    EXPECT_EQ(Config().FilePath, "C:\\DATA");
    EXPECT_EQ(Config().UsePrinter, 0);
    EXPECT_EQ(Config().CommissionPercent, "12");
    EXPECT_EQ(Config().ChargePerItem, "0.75");
    EXPECT_EQ(Config().ChargeBreak, "15");
    EXPECT_EQ(Last(), 20);
    // The file is compared whole, so a field written in the wrong place fails even when the
    // settings in memory are right. The 20 typed as last item number is not in it.
    EXPECT_EQ(File("KESBO.CFG"),
              SavedConfig("G3ABC", "Elvaston Castle", "C:\\DATA", "0", "12", "0.75", "15"));
}

TEST_F(SettingsCommands, ConfigureOkUnchangedSavesTheSettingsAsTheyAre) {
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    ExpectScriptUsedUp();
    // These are the settings the fixture starts with. Other tests rely on them for the fields they
    // leave alone.
    EXPECT_EQ(File("KESBO.CFG"), SavedConfig("Unknown", "Unknown", "C:", "1", "10", "0.5", "10"));
}

TEST_F(SettingsCommands, TabGoesFromOkThroughTheControlsInTheirOrder) {
    // From OK the first Tab reaches the organiser's name, the eighth the radio buttons.
    const char* texts[] = {"Org", "Rally", "C:\\X", "3", "9", "1", "2"};
    // The dialog opens with the focus on OK, so each turn has to press Tab before it types. The
    // texts follow the order of the input lines.
    for (const char* text : texts) {
        f.screen.pushKey(tv::kbTab);
        f.screen.pushText(text);
    }
    f.screen.pushKey(tv::kbTab);
    f.screen.pushKey(tv::kbUp);   // "No" to "Yes"
    f.screen.pushKey(tv::kbTab);  // OK
    f.screen.pushKey(tv::kbTab);  // round to the organiser's name again
    f.screen.pushText("Again");
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    // "Again" and not "OrgAgain": arriving by Tab selects the whole line, so typing replaces it,
    // just as with a hot key.
    EXPECT_EQ(Config().OrganiserName, "Again");
    EXPECT_EQ(Config().RallyName, "Rally");
    EXPECT_EQ(Config().FilePath, "C:\\X");
    EXPECT_EQ(Last(), 3);
    EXPECT_EQ(Config().CommissionPercent, "9");
    EXPECT_EQ(Config().ChargePerItem, "1");
    EXPECT_EQ(Config().ChargeBreak, "2");
    EXPECT_EQ(Config().UsePrinter, 0);
}

// A charge no total could take ("1e309" stands for no amount at all) is refused while the
// dialog still holds what was typed: the operator corrects it, and only then is it saved.
TEST_F(SettingsCommands, AChargeTooLargeIsRefusedWithTheDialogStillOpen) {
    // 1e309 is beyond the largest double, about 1.8e308. At five characters it still fits the
    // charge line whole.
    TypeInto(tv::kbAltC, "1e309");
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Charge too large");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("1e309")) << s.dump();  // the dialog is back with the typed text
    });
    // 1e308 is still within a double's range, so the nearest power of ten below the refused one
    // must go through.
    TypeInto(tv::kbAltC, "1e308");
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    ExpectScriptUsedUp();
    // A single box in all: the second Enter was accepted without a message.
    EXPECT_EQ(messagesSeen, 1);
    EXPECT_EQ(Config().ChargePerItem, "1e308");
    EXPECT_EQ(File("KESBO.CFG"), SavedConfig("Unknown", "Unknown", "C:", "1", "10", "1e308", "10"));
}

TEST_F(SettingsCommands, ACancelAfterARefusedChargeKeepsTheOldOne) {
    TypeInto(tv::kbAltC, "9e999");
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Charge too large");
    f.screen.pushKey(tv::kbEsc);
    f.app().Configure();
    ExpectScriptUsedUp();
    EXPECT_EQ(Config().ChargePerItem, "0.5");
    // Holds when there is no file at all, and also for a file that does not contain the refused
    // text.
    EXPECT_FALSE(Exists("KESBO.CFG") && File("KESBO.CFG").find("9e999") != std::string::npos);
}

// The key to press and the row it must lead to. Each input line sits one row below its label.
struct HotKeyCase {
    tv::TKey key;
    int row;  // of the input line it moves to, within the dialog
};

class ConfigureHotKeys : public SettingsCommands, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(ConfigureHotKeys, MoveToTheirInputLine) {
    const int row = GetParam().row;
    f.screen.pushKey(GetParam().key);
    // Home brings the cursor to the first column of the line whatever text is in it, so one
    // expected column serves every case.
    f.screen.pushKey(tv::kbHome);
    f.screen.pushCheck([row](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.cursorVisible()) << s.dump();
        // For Alt+O, with row 3, the cursor must be at 20 + 4 = 24 across and 1 + 3 = 4 down.
        EXPECT_EQ(s.cursor(), (tv::TPoint{kSettingsX + 4, kConfigureY + row})) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().Configure();
    ExpectScriptUsedUp();
}

// The cases are named after their letter, such as AltO, so a failure names the key.
INSTANTIATE_TEST_SUITE_P(Letters, ConfigureHotKeys,
                         ::testing::Values(HotKeyCase{tv::kbAltO, 3}, HotKeyCase{tv::kbAltR, 5},
                                           HotKeyCase{tv::kbAltF, 7}, HotKeyCase{tv::kbAltL, 9},
                                           HotKeyCase{tv::kbAltM, 11}, HotKeyCase{tv::kbAltC, 13},
                                           HotKeyCase{tv::kbAltB, 15}),
                         [](const auto& info) { return std::string("Alt") + tv::altCharOf(info.param.key); });

struct PathCase {
    const char* typed;
    const char* stored;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter, so a
// failed case shows its texts rather than raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.typed << "\" -> \"" << c.stored << '"'; }

class ConfigureFilePath : public SettingsCommands, public ::testing::WithParamInterface<PathCase> {};

// Only one backslash goes. The same stored value is expected in memory and in the file, so the cut
// has to happen before the save.
TEST_P(ConfigureFilePath, LosesOneTrailingBackslashInMemoryAndInTheFile) {
    TypeInto(tv::kbAltF, GetParam().typed);
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    EXPECT_EQ(Config().FilePath, GetParam().stored);
    EXPECT_EQ(File("KESBO.CFG"),
              SavedConfig("Unknown", "Unknown", GetParam().stored, "1", "10", "0.5", "10"));
}

INSTANTIATE_TEST_SUITE_P(Typed, ConfigureFilePath,
                         ::testing::Values(PathCase{"C:\\", "C:"}, PathCase{"C:\\\\", "C:\\"},
                                           PathCase{"\\", ""}),
                         [](const auto& info) { return testutil::CaseName(info.param.typed); });

struct NumberCase {
    const char* typed;
    std::int16_t value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.typed << "\" -> " << c.value; }

class ConfigureLastItemNumber : public SettingsCommands, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(ConfigureLastItemNumber, BecomesA16BitNumberOrZero) {
    // Starts from a number that no case expects, so a result of 0 must come from the typed text
    // and not from a value left alone.
    Last() = 33;
    TypeInto(tv::kbAltL, GetParam().typed);
    // Typing an empty text sends no keys and would leave the 33 in place. Del clears the line,
    // which the hot key has selected.
    if (std::string(GetParam().typed).empty()) f.screen.pushKey(tv::kbDel);  // all of it is selected
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    EXPECT_EQ(Last(), GetParam().value);
}

// Blanks before the number are accepted, but a letter anywhere makes the result 0, not the digits
// before it. 40000 does not fit in 16 bits and wraps to 40000 - 65536 = -25536.
INSTANTIATE_TEST_SUITE_P(Typed, ConfigureLastItemNumber,
                         ::testing::Values(NumberCase{"10", 10}, NumberCase{"  10", 10}, NumberCase{"abc", 0},
                                           NumberCase{"", 0}, NumberCase{"12x", 0},
                                           NumberCase{"40000", -25536}),
                         [](const auto& info) { return testutil::CaseName(info.param.typed); });

TEST_F(SettingsCommands, ALastItemNumberOfTenMakesTheNextNewItemEleven) {
    Last() = 3;
    TypeInto(tv::kbAltL, "10");
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    // A new script for a second command: the first was used up when Configure() returned, so this
    // check meets the New Item dialog.
    f.screen.pushCheck([](tv::THeadlessScreen& s) { EXPECT_TRUE(s.findText(" Item [11] ")) << s.dump(); });
    f.screen.pushKey(tv::kbEsc);
    f.app().NewItem();
    ExpectScriptUsedUp();
}

TEST_F(SettingsCommands, AFourthCommissionCharacterCannotBeTyped) {
    TypeInto(tv::kbAltM, "1234");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_EQ(s.text(kSettingsX + 4, kConfigureY + 11, 4), "123 ") << s.dump();
    });
    // One character too many for each charge line: both keep five. The last item number is typed
    // with eight and keeps six.
    TypeInto(tv::kbAltC, "123456");
    TypeInto(tv::kbAltB, "987654");
    TypeInto(tv::kbAltL, "12345678");
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    EXPECT_EQ(Config().CommissionPercent, "123");
    EXPECT_EQ(Config().ChargePerItem, "12345");
    EXPECT_EQ(Config().ChargeBreak, "98765");
    // The line keeps six characters, "123456", which wraps in 16 bits.
    EXPECT_EQ(Last(), -7616);
}

TEST_F(SettingsCommands, ALongOrganisersNameFromTheFileIsShownAndSavedCutAt128) {
    // 128 letters a, then 72 letters b: none of the b's may reach the line.
    Config().OrganiserName = std::string(128, 'a') + std::string(72, 'b');
    // The line shows only part of a long name. End scrolls to its tail, where any b that had got
    // in would be seen.
    f.screen.pushKey(tv::kbAltO);
    f.screen.pushKey(tv::kbEnd);
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        const std::string shown = s.text(kSettingsX + 4, kConfigureY + 3, 32);
        EXPECT_EQ(shown.find('b'), std::string::npos) << s.dump();
        EXPECT_NE(shown.find('a'), std::string::npos) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    // OK takes back what the line holds, so a name too long for it is shortened in the settings
    // and the file even though nobody typed in it.
    EXPECT_EQ(Config().OrganiserName, std::string(128, 'a'));
    EXPECT_EQ(File("KESBO.CFG"),
              SavedConfig(std::string(128, 'a').c_str(), "Unknown", "C:", "1", "10", "0.5", "10"));
}

TEST_F(SettingsCommands, ALongFilePathIsCutAt128AndARallyNameKeeps255) {
    Config().FilePath = std::string(200, 'p');
    // The two lines have different limits. The rally name must come back whole at 255, while the
    // path is cut at 128.
    Config().RallyName = std::string(255, 'r');
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    EXPECT_EQ(Config().FilePath, std::string(128, 'p'));
    EXPECT_EQ(Config().RallyName, std::string(255, 'r'));
}

TEST_F(SettingsCommands, ChoosingNoStopsTheFeedAtTheNextIdleTurnAndYesStartsItAgain) {
    Config().UsePrinter = 0;
    f.state.printQueue.QueueLine("one");
    // One idle turn sends one queued line to the printer.
    f.app().idle();
    EXPECT_EQ(f.Printed(), "one\r\n");

    f.screen.pushKey(tv::kbAltN);
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    EXPECT_EQ(Config().UsePrinter, 1);
    f.state.printQueue.QueueLine("two");
    f.state.printQueue.QueueLine("three");
    // Two turns for two waiting lines: with printing on, both would have been printed by now.
    f.app().idle();
    f.app().idle();
    EXPECT_EQ(f.Printed(), "one\r\n");
    EXPECT_EQ(f.state.printQueue.WaitingCount(), 2u);

    // The idle turns while the dialog is open still find printing off.
    f.screen.pushKey(tv::kbAltY);
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    EXPECT_EQ(Config().UsePrinter, 0);
    // Nothing new has been printed although Yes is already set: it took effect when the dialog
    // closed, so the lines wait for the next idle turn.
    EXPECT_EQ(f.Printed(), "one\r\n");
    FeedAll();
    EXPECT_EQ(f.Printed(), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(SettingsCommands, ANewFilePathTakesTheNextRegistrationThere) {
    // The directory has to exist before the registration. The DOS path C:\STALL2 leads to STALL2
    // below the fixture's directory, where Exists looks.
    std::filesystem::create_directory(f.dir.file("STALL2"));
    TypeInto(tv::kbAltF, "C:\\STALL2\\");
    f.screen.pushKey(tv::kbEnter);
    f.app().Configure();
    EXPECT_EQ(Config().FilePath, "C:\\STALL2");

    // Enter presses OK in the New Item dialog and registers an empty item, number 1 because the
    // last item number is still 0.
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    ExpectScriptUsedUp();
    EXPECT_TRUE(Exists("STALL2/ITEM1.INF"));
    EXPECT_FALSE(Exists("ITEM1.INF"));
}

TEST_F(SettingsCommands, ConfigureThatCannotWriteItsFileSaysSoAndKeepsTheNewSettings) {
    // A directory under the file's name makes the save fail whatever rights the user running the
    // tests has.
    std::filesystem::create_directory(f.dir.file("KESBO.CFG"));
    TypeInto(tv::kbAltO, "G3ABC");
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Cannot create file KESBO.CFG");
    f.app().Configure();
    ExpectScriptUsedUp();
    EXPECT_EQ(messagesSeen, 1);
    // The new value stays in force for this run even though the save failed.
    EXPECT_EQ(Config().OrganiserName, "G3ABC");
    EXPECT_EQ(f.tones, 0);
}

// ---- Printer ---------------------------------------------------------------------------------

TEST_F(SettingsCommands, PrinterShowsTheFormFeedChoiceAndTheMargin) {
    // Form feed uses the same numbering as Use Printer: 0 is Yes and 1 is No.
    PrinterConfig() = TPrinterConfig{0, "7"};
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        ExpectFrame(s, kSettingsX, kPrinterY, 40, 19, " Configure Printer ");
        ExpectPlaced(s, kSettingsX, kPrinterY,
                     {{"Form feed?", 3, 2},
                      {" (\x07) Yes", 2, 3},
                      {" ( ) No", 2, 4},
                      {"Margin (in characters)", 3, 5},
                      {"7 ", 4, 6}});
        EXPECT_NE(s.text(kSettingsX + 10, kPrinterY + 16, 20).find("OK"), std::string::npos) << s.dump();
        EXPECT_FALSE(s.cursorVisible()) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().PrinterSetup();
    ExpectScriptUsedUp();
}

TEST_F(SettingsCommands, PrinterNoAndFourGiveExactlyTheTwoLines) {
    // No is stored as 1, so the file is the choice on its first line and the margin on its second.
    f.screen.pushKey(tv::kbAltN);
    TypeInto(tv::kbAltM, "4");
    f.screen.pushKey(tv::kbEnter);
    f.app().PrinterSetup();
    ExpectScriptUsedUp();
    EXPECT_EQ(PrinterConfig().FormFeed, 1);
    EXPECT_EQ(PrinterConfig().Margin, "4");
    EXPECT_EQ(File("PRINTER.CFG"), "1\r\n4\r\n");
}

TEST_F(SettingsCommands, PrinterTabGoesFromOkToTheChoiceThenTheMargin) {
    f.screen.pushKey(tv::kbTab);
    // Down moves the choice from Yes to No. The margin line keeps five characters, so "12345678"
    // is saved as "12345".
    f.screen.pushKey(tv::kbDown);
    f.screen.pushKey(tv::kbTab);
    f.screen.pushText("12345678");
    f.screen.pushKey(tv::kbEnter);
    f.app().PrinterSetup();
    EXPECT_EQ(File("PRINTER.CFG"), "1\r\n12345\r\n");
}

TEST_F(SettingsCommands, PrinterEscChangesNothingAndWritesNothing) {
    PrinterConfig() = TPrinterConfig{0, "2"};
    f.screen.pushKey(tv::kbAltN);
    TypeInto(tv::kbAltM, "9");
    f.screen.pushKey(tv::kbEsc);
    f.app().PrinterSetup();
    ExpectScriptUsedUp();
    EXPECT_EQ(PrinterConfig().FormFeed, 0);
    EXPECT_EQ(PrinterConfig().Margin, "2");
    // The file was not there before, so its absence shows that Esc saved nothing, not even the old
    // values.
    EXPECT_FALSE(Exists("PRINTER.CFG"));
}

// ---- Printer Connection ----------------------------------------------------------------------

TEST_F(SettingsCommands, PrinterConnectionShowsWhatTheFileHolds) {
    // The file has no Charset or Barcode line, so the code page and image choices checked below
    // are what the dialog falls back on.
    f.WriteFile("PRINTCON.CFG", "Target=/dev/usb/lp0\r\nKind=escpos80\r\n");
    // The run's own, from the environment, is not what the file keeps.
    f.state.settings.connection.target = "/tmp/for-this-run.prn";
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Printer Connection ")) << s.dump();
        EXPECT_TRUE(s.findText("/dev/usb/lp0")) << s.dump();
        EXPECT_TRUE(s.findText("(\x07) ESC/POS 80 mm roll")) << s.dump();
        EXPECT_TRUE(s.findText("(\x07) Code page 437")) << s.dump();
        EXPECT_TRUE(s.findText("(\x07) Image (every printer)")) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().PrinterConnection();
    ExpectScriptUsedUp();
}

TEST_F(SettingsCommands, PrinterConnectionIsSavedForTheNextStart) {
    TypeInto(tv::kbAltT, "|lp -d stall");
    // Each hot key goes to a group of buttons, and the Down after it moves one choice along from
    // the one set there.
    f.screen.pushKey(tv::kbAltK);
    f.screen.pushKey(tv::kbDown);  // ESC/POS 58 mm
    f.screen.pushKey(tv::kbAltH);
    f.screen.pushKey(tv::kbDown);  // UTF-8
    f.screen.pushKey(tv::kbAltB);
    f.screen.pushKey(tv::kbDown);  // the printer's own barcode
    f.screen.pushKey(tv::kbEnter);
    f.app().PrinterConnection();
    ExpectScriptUsedUp();
    // All four lines are written. The target is kept as typed, with its leading bar and its
    // blanks.
    EXPECT_EQ(File("PRINTCON.CFG"),
              "Target=|lp -d stall\r\nKind=escpos58\r\nCharset=utf-8\r\nBarcode=printer\r\n");
    // The run keeps the printer its queue was laid out for.
    EXPECT_EQ(f.state.settings.connection.kind, PrinterKind::Text);
    EXPECT_EQ(f.state.settings.connection.target, "");
    // PRINTER.CFG is not touched.
    EXPECT_FALSE(Exists("PRINTER.CFG"));
}

TEST_F(SettingsCommands, PrinterConnectionEscWritesNothing) {
    TypeInto(tv::kbAltT, "/tmp/printer.prn");
    f.screen.pushKey(tv::kbEsc);
    f.app().PrinterConnection();
    ExpectScriptUsedUp();
    // Unlike the settings dialogs above, this one leaves the run's settings alone even on OK, so
    // the file is the thing to check here.
    EXPECT_FALSE(Exists("PRINTCON.CFG"));
}

TEST_F(SettingsCommands, AMarginOfLettersIsSavedAsTypedAndPrintsNoMargin) {
    Config().UsePrinter = 0;
    TypeInto(tv::kbAltM, "abc");
    f.screen.pushKey(tv::kbEnter);
    f.app().PrinterSetup();
    // The text is saved unchecked, and the margin is worked out only when a line is printed.
    // Letters then count as no blanks.
    EXPECT_EQ(File("PRINTER.CFG"), "0\r\nabc\r\n");
    f.state.printQueue.QueueLine("plain");
    FeedAll();
    EXPECT_EQ(f.Printed(), "plain\r\n");
}

// The dialog's own idle turns would print waiting lines while it is open; printing is off
// meanwhile, so the lines are still queued when the change is made.
TEST_F(SettingsCommands, AMarginChangeAppliesToLinesAlreadyQueued) {
    Config().UsePrinter = 0;
    f.state.printQueue.QueueLine("before");
    // Prints "before" while the old margin still holds, so the two lines show the difference.
    f.app().idle();
    Config().UsePrinter = 1;
    f.state.printQueue.QueueLine("queued");
    TypeInto(tv::kbAltM, "3");
    f.screen.pushKey(tv::kbEnter);
    f.app().PrinterSetup();
    Config().UsePrinter = 0;
    FeedAll();
    // "queued" was put in the queue before the margin changed and still gets its three blanks: the
    // margin is added when a line is printed, not when it is queued.
    EXPECT_EQ(f.Printed(), "before\r\n   queued\r\n");
}

TEST_F(SettingsCommands, AFormFeedAlreadyQueuedStillPrintsAfterNo) {
    // Printing is off while the dialog is open, so its idle turns cannot send the two lines before
    // the choice is made.
    Config().UsePrinter = 1;
    f.state.printQueue.QueueLine("end of ticket");
    f.state.printQueue.QueueLine("\x0C");
    f.screen.pushKey(tv::kbAltN);
    f.screen.pushKey(tv::kbEnter);
    f.app().PrinterSetup();
    EXPECT_EQ(PrinterConfig().FormFeed, 1);
    EXPECT_EQ(f.state.printQueue.WaitingCount(), 2u);
    Config().UsePrinter = 0;
    FeedAll();
    // The form feed setting decides what is queued, not what is printed. The form feed goes out as
    // a line of its own, with a line end after it.
    EXPECT_EQ(f.Printed(), "end of ticket\r\n\x0C\r\n");
}

TEST_F(SettingsCommands, AMarginOfThreeStartsEveryLineOfTheNextTicketWithThreeBlanks) {
    Config().UsePrinter = 0;
    TypeInto(tv::kbAltM, "3");
    f.screen.pushKey(tv::kbEnter);
    f.app().PrinterSetup();
    f.screen.pushKey(tv::kbEnter);
    f.app().NewItem();
    FeedAll();
    const std::string printed = f.Printed();
    ASSERT_FALSE(printed.empty());
    std::size_t lines = 0;
    for (std::size_t start = 0; start < printed.size(); ++lines) {
        const std::size_t end = printed.find("\r\n", start);
        // Has to be an ASSERT: going on from npos would wrap `start` round to 1, and the loop
        // would never end.
        ASSERT_NE(end, std::string::npos);
        const std::string line = printed.substr(start, end - start);
        EXPECT_EQ(line.substr(0, 3), "   ") << "line " << lines << ": \"" << line << "\"";
        start = end + 2;
    }
    // Without this, a print of a line or two would pass the loop above while saying little about a
    // whole ticket.
    EXPECT_GE(lines, 20u);
}

TEST_F(SettingsCommands, PrinterThatCannotWriteItsFileSaysSoAndKeepsTheNewValues) {
    // A directory in the file's place makes the save fail. As in Configure, the new values must
    // still be in force afterwards.
    std::filesystem::create_directory(f.dir.file("PRINTER.CFG"));
    f.screen.pushKey(tv::kbAltN);
    TypeInto(tv::kbAltM, "6");
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("Cannot create file PRINTER.CFG");
    f.app().PrinterSetup();
    ExpectScriptUsedUp();
    EXPECT_EQ(messagesSeen, 1);
    EXPECT_EQ(PrinterConfig().FormFeed, 1);
    EXPECT_EQ(PrinterConfig().Margin, "6");
    EXPECT_EQ(f.tones, 0);
}

// ---- Questionnaire ---------------------------------------------------------------------------

class Questionnaire : public SettingsCommands {
protected:
    // Printing has to be on, as with "No" the command shows only a message and never opens its
    // dialog.
    Questionnaire() { Config().UsePrinter = 0; }

    // A form of `count` lines "q1", "q2", ...
    std::vector<std::string> WriteForm(int count) {
        // Returns the lines without their line ends, the way they should appear in the queue.
        std::string bytes;
        std::vector<std::string> lines;
        for (int n = 1; n <= count; ++n) {
            lines.push_back("q" + std::to_string(n));
            bytes += lines.back() + "\r\n";
        }
        f.WriteFile("FEEDBACK.FRM", bytes);
        return lines;
    }
    void Ask(const std::string& count) {
        // No hot key is needed, since this dialog opens with its input line in focus. Enter then
        // accepts the count.
        f.screen.pushText(count);
        f.screen.pushKey(tv::kbEnter);
    }
};

TEST_F(Questionnaire, OpensWithTheInputLineInFocus) {
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        ExpectFrame(s, kQuestionnaireX, kQuestionnaireY, 40, 11, " Questionaire Print ");
        ExpectPlaced(s, kQuestionnaireX, kQuestionnaireY, {{"Print how many?", 3, 1}, {"     ", 4, 2}});
        EXPECT_NE(s.text(kQuestionnaireX + 10, kQuestionnaireY + 8, 20).find("OK"), std::string::npos)
            << s.dump();
        EXPECT_TRUE(s.cursorVisible()) << s.dump();
        // Configure and Printer open on OK with no cursor. Here the cursor must be in the first
        // column of the line, ready for the count.
        EXPECT_EQ(s.cursor(), (tv::TPoint{kQuestionnaireX + 4, kQuestionnaireY + 2})) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    f.app().PrintQuestionnaire();
    ExpectScriptUsedUp();
}

// Only "No" (1) holds the questionnaire back: a number neither choice writes prints it.
TEST_F(Questionnaire, AUsePrinterNeitherYesNorNoStillPrintsIt) {
    Config().UsePrinter = 2;
    const std::vector<std::string> form = WriteForm(1);
    Ask("1");
    f.app().PrintQuestionnaire();
    ExpectScriptUsedUp();
    EXPECT_EQ(Queued(), (std::vector<std::string>{form[0], "", "\x0C"}));
}

TEST_F(Questionnaire, ThreeCopiesOfATenLineFormWithFormFeedQueue36Lines) {
    const std::vector<std::string> form = WriteForm(10);
    Ask("3");
    f.app().PrintQuestionnaire();
    ExpectScriptUsedUp();
    std::vector<std::string> expected;
    // Each copy is the ten lines of the form, an empty line and a form feed, so three copies make
    // 3 * 12 = 36.
    for (int copy = 0; copy < 3; ++copy) {
        expected.insert(expected.end(), form.begin(), form.end());
        expected.push_back("");
        expected.push_back("\x0C");
    }
    EXPECT_EQ(Queued(), expected);
}

TEST_F(Questionnaire, TwoCopiesWithFormFeedOffAreEachFollowedByAnEmptyLine) {
    // 1 means no form feed. The empty line after each copy stays, and only the form feed line
    // goes.
    PrinterConfig().FormFeed = 1;
    WriteForm(2);
    Ask("2");
    f.app().PrintQuestionnaire();
    EXPECT_EQ(Queued(), (std::vector<std::string>{"q1", "q2", "", "q1", "q2", ""}));
}

struct CountCase {
    const char* typed;
    int copies;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << '"' << c.typed << "\" -> " << c.copies; }

class QuestionnaireCount : public Questionnaire, public ::testing::WithParamInterface<CountCase> {};

TEST_P(QuestionnaireCount, QueuesThatManyCopiesAndSaysNothing) {
    // A form of one line makes three queued lines a copy: the form's line, the empty line and the
    // form feed. " 2" must therefore queue 6, and "$A" 30.
    WriteForm(1);
    Ask(GetParam().typed);
    f.app().PrintQuestionnaire();
    // Also proves the silence: a message box would have asked for a key the script does not have,
    // or taken one meant for the dialog.
    ExpectScriptUsedUp();
    EXPECT_EQ(Queued().size(), static_cast<std::size_t>(GetParam().copies) * 3u);
}

// A leading blank is accepted but a trailing one is not, and $ starts a hexadecimal number, so $A
// is 10. Text that is no whole number counts as 0, and neither 0 nor a negative count queues
// anything.
INSTANTIATE_TEST_SUITE_P(Typed, QuestionnaireCount,
                         ::testing::Values(CountCase{" 2", 2}, CountCase{"$A", 10}, CountCase{"2 ", 0},
                                           CountCase{"two", 0}, CountCase{"1.5", 0}, CountCase{"", 0},
                                           CountCase{"0", 0}, CountCase{"-4", 0}),
                         [](const auto& info) { return testutil::CaseName(info.param.typed); });

// However many copies are asked for, a missing form is said once: 32767 copies were once 32767
// message boxes, with no way out but Enter.
TEST_F(Questionnaire, AMissingFileGivesTheMessageOncePerRequest) {
    for (const char* count : {"3", "32767"}) {
        // Reset for each count, as both requests run on the same fixture.
        messagesSeen = 0;
        Ask(count);
        ExpectMessage("Cannot open FEEDBACK.FRM file");
        f.app().PrintQuestionnaire();
        ExpectScriptUsedUp();
        EXPECT_EQ(messagesSeen, 1) << count;
        EXPECT_FALSE(f.state.printQueue.Waiting());
    }
}

TEST_F(Questionnaire, AnEmptyFileStillGivesTheEmptyLineAndFormFeedPerCopy) {
    f.WriteFile("FEEDBACK.FRM", "");
    Ask("2");
    f.app().PrintQuestionnaire();
    // An empty form differs from a missing one: it gives no message, and each copy still ends its
    // page.
    EXPECT_EQ(Queued(), (std::vector<std::string>{"", "\x0C", "", "\x0C"}));
}

TEST_F(Questionnaire, ComesFromTheItemFileDirectory) {
    std::filesystem::create_directory(f.dir.file("DATA"));
    // Both directories hold a form with different words, so the queue shows which of them was
    // read.
    f.WriteFile("DATA/FEEDBACK.FRM", "from data\r\n");
    f.WriteFile("FEEDBACK.FRM", "from the start directory\r\n");
    Config().FilePath = "C:\\DATA";
    Ask("1");
    f.app().PrintQuestionnaire();
    EXPECT_EQ(Queued(), (std::vector<std::string>{"from data", "", "\x0C"}));
}

TEST_F(Questionnaire, WithPrintingOffOnlyTheMessageShows) {
    Config().UsePrinter = 1;
    WriteForm(3);
    ExpectMessage("Printer not selected (see CONFIGURE)");
    // Runs only if something still asks for input once the message is closed. In a passing run it
    // stays in the script, which is why this test does not call ExpectScriptUsedUp.
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        ADD_FAILURE() << "something waited for input after the message:\n" << s.dump();
    });
    f.app().PrintQuestionnaire();
    EXPECT_EQ(messagesSeen, 1);
    EXPECT_FALSE(f.screen.findText("Questionaire Print"));
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

TEST_F(Questionnaire, EscQueuesNothing) {
    WriteForm(3);
    // A valid count is typed first, so it is the Esc that keeps the queue empty and not an empty
    // line.
    f.screen.pushText("3");
    f.screen.pushKey(tv::kbEsc);
    f.app().PrintQuestionnaire();
    ExpectScriptUsedUp();
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

TEST_F(Questionnaire, FortyCopiesOfATwentyLineFormAllReachThePrinterInOrder) {
    const std::vector<std::string> form = WriteForm(20);
    Ask("40");
    f.app().PrintQuestionnaire();
    std::string expected;
    for (int copy = 0; copy < 40; ++copy) {
        for (const std::string& line : form) expected += line + "\r\n";
        // After the form's lines come the empty line, which prints as a bare line end, and then
        // the form feed with its own line end.
        expected += "\r\n\x0C\r\n";
    }
    // 40 copies of 22 lines are 880, well within the 5000 turns FeedAll allows.
    FeedAll();
    EXPECT_EQ(f.Printed(), expected);
}

}  // namespace
