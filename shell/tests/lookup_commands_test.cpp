// Looking items up, the sale view with its receipt, and the password, through a headless
// application: the dialogs as the operator meets them, the tones, the messages and the files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "settings/config.h"
#include "settings/password.h"
#include "shell/tests/app_fixture.h"
#include "tests/support/case_names.h"
#include "tests/support/sanitizers.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

// Drives the application from a script: a test puts keys and screen checks into f.screen, then
// makes one blocking call such as EditOrCheckItem, ShowSale or ChangePassword, and the script is
// used up while that call's dialogs run. What is to be seen in the middle of a dialog therefore
// has to be queued before the call, in the order the operator would act. What remains afterwards
// is judged from the fixture: item and sale files, the tone count, the print queue and the
// settings. Lookup supplies the common settings and the script helpers, and Password builds on it.
// The last test also searches the memory of its own process for typed passwords.
constexpr const char* kPassword = "Topsail";

// The heading and time differ from what the configured rally and a fixed clock would give, so a
// rewritten file can be told from one left alone.
std::string ItemBytes(const std::string& number) {
    return CrLfLines({"Bring and Buy at Old Rally", "ITEM NUMBER" + number + " Time: 9:00:00 a.m.",
                      "Jo Owner", "2 Low Rd", "555", "G4ABC", "Valve receiver", "20", "15", "1"});
}

// The buyer's name is the third line and the price the last. The price is passed as text, so that
// a test can also give one that is no number or is negative.
std::string SoldBytes(const std::string& number, const std::string& price) {
    return CrLfLines(
        {"Bring and Buy at Old Rally", "ITEM NUMBER" + number, "A. Buyer", "0777", "Flat 3", price});
}

// Taking the lines empties the queue, so a test that prints several times in a loop counts only
// the latest receipt.
std::vector<std::string> Drain(PrintQueue& queue) {
    std::vector<std::string> lines;
    while (queue.Waiting()) lines.push_back(queue.TakeNextLine());
    return lines;
}

class Lookup : public testing::Test {
protected:
    Lookup() {
        TConfig& config = f.state.settings.config;
        // The settings hold only the stored form of the password; the tests type the clear one.
        config.Password = StorePassword(kPassword);
        config.RallyName = "Spring Rally";
        config.OrganiserName = "G3XYZ";
        // With these two values a price up to and including 10 takes no commission, and one above
        // it gives up 10 percent: 50 yields 5.00.
        config.CommissionPercent = "10";
        config.ChargeBreak = "10";
        // Zero means the form feed is on, which adds a closing line to the receipt; the test that
        // sets 1 gets one line less.
        f.state.settings.printer.FormFeed = 0;
    }
    // Gives up a time fixed by a test, so that it does not carry over into the next test in the
    // same process.
    ~Lookup() override { os::SetClockForTesting(std::nullopt); }

    // The setting runs opposite to what its name suggests: 0 prints and 1 does not.
    void PrintingOn(bool on) { f.state.settings.config.UsePrinter = on ? 0 : 1; }

    // The request dialog opens with the focus on its button: the hot keys of the labels lead
    // to the lines.
    void AskToCheck(const std::string& number) {
        f.screen.pushKey(tv::kbAltI);
        f.screen.pushText(number);
        f.screen.pushKey(tv::kbEnter);
    }
    void AskToEdit(const std::string& number, const std::string& password) {
        f.screen.pushKey(tv::kbAltI);
        f.screen.pushText(number);
        f.screen.pushKey(tv::kbAltP);
        f.screen.pushText(password);
        f.screen.pushKey(tv::kbEnter);
    }
    // A message box with this text is on the screen, with `tonesBefore` tones heard so far;
    // Enter closes it.
    void ExpectMessage(const std::string& text, std::optional<int> tonesBefore = std::nullopt) {
        // The check runs later, inside the application call, so the text and the count are
        // captured by value. The tones are read while the box is still open, which tells a tone
        // before the message from one that follows it.
        f.screen.pushCheck([this, text, tonesBefore](tv::THeadlessScreen& s) {
            EXPECT_TRUE(s.findText(" Message ")) << s.dump();
            EXPECT_TRUE(s.findText(text)) << text << "\n" << s.dump();
            if (tonesBefore) {
                EXPECT_EQ(f.tones, *tonesBefore) << text;
            }
        });
        f.screen.pushKey(tv::kbEnter);
    }
    void ExpectOnScreen(const std::string& text, bool present = true) {
        f.screen.pushCheck([text, present](tv::THeadlessScreen& s) {
            EXPECT_EQ(s.findText(text), present) << text << "\n" << s.dump();
        });
    }
    // The application is asked for once beforehand, so that whatever this first call sets up is
    // done before EditMode gets its value.
    void RunEdit() {
        f.app();
        f.state.EditMode = true;
        f.app().EditOrCheckItem();
    }
    // The mode is set anew for each run, because a refused password leaves it changed.
    void RunCheck() {
        f.app();
        f.state.EditMode = false;
        f.app().EditOrCheckItem();
    }

    // GoogleTest builds a new fixture object for each test, so files, tones, settings and script
    // do not pass from one test to another.
    AppFixture f;
};

// ---- Edit and check -------------------------------------------------------------------------

using EditAndCheck = Lookup;

TEST_F(EditAndCheck, CheckAsksOnlyForTheNumber) {
    f.WriteFile("ITEM7.INF", ItemBytes("7"));
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Check Item ")) << s.dump();
        EXPECT_TRUE(s.findText("Item Number")) << s.dump();
        // A check needs no password, so the line that an edit shows must be missing from the
        // request.
        EXPECT_FALSE(s.findText("Password")) << s.dump();
    });
    AskToCheck("7");
    ExpectOnScreen(" Item Info ");
    ExpectOnScreen("Jo Owner");
    f.screen.pushKey(tv::kbEnter);  // " ~G~O " on an unsold item
    RunCheck();
    EXPECT_EQ(f.tones, 0);
    EXPECT_EQ(f.ReadFile("ITEM7.INF"), ItemBytes("7"));
}

// The typed password differs from the right one only in the case of its first letter, so this also
// pins that case counts.
TEST_F(EditAndCheck, AWrongPasswordGivesTwoTonesAndTurnsTheRunIntoACheckThatWritesNothing) {
    PrintingOn(true);
    f.WriteFile("ITEM7.INF", ItemBytes("7"));
    f.WriteFile("SOLD7.INF", SoldBytes("7", "50"));
    ExpectOnScreen(" Edit Item ");
    AskToEdit("7", "topsail");
    ExpectMessage("Incorrect Password! (EDIT DISABLED)", 2);
    // The check's dialog: " ~G~O " and, the item being sold, " ~S~ee Sale ".
    ExpectOnScreen(" GO ");
    ExpectOnScreen(" See Sale ");
    // The owner's line is changed before GO is pressed, so the unchanged file shows that the check
    // drops what was typed, not merely that there was nothing to write.
    f.screen.pushKey(tv::kbAltN);
    f.screen.pushText("Typed Over");
    f.screen.pushKey(tv::kbAltG);
    RunEdit();
    EXPECT_EQ(f.tones, 2);
    EXPECT_FALSE(f.state.EditMode);
    EXPECT_EQ(f.ReadFile("ITEM7.INF"), ItemBytes("7"));
    // Printing is on here, so an empty queue means that no ticket was made, not that printing was
    // suppressed.
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

TEST_F(EditAndCheck, TheRightPasswordOnASoldItemOffersNoSale) {
    f.WriteFile("ITEM7.INF", ItemBytes("7"));
    f.WriteFile("SOLD7.INF", SoldBytes("7", "50"));
    AskToEdit("7", kPassword);
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText(" Item Info ")) << s.dump();
        EXPECT_TRUE(s.findText(" OK ")) << s.dump();
        EXPECT_FALSE(s.findText("See Sale")) << s.dump();
        EXPECT_FALSE(s.findText(" GO ")) << s.dump();
    });
    // Escape leaves the item's dialog; the edit mode stays on, since only a refused password turns
    // it off here.
    f.screen.pushKey(tv::kbEsc);
    RunEdit();
    EXPECT_EQ(f.tones, 0);
    EXPECT_TRUE(f.state.EditMode);
}

// Follows the whole chain in one call: request, item, sale, receipt. Each Enter acts on the button
// that has the focus when its dialog opens.
TEST_F(EditAndCheck, CheckOfASoldItemGoesOnToTheSaleWithEnter) {
    PrintingOn(true);
    f.WriteFile("ITEM7.INF", ItemBytes("7"));
    f.WriteFile("SOLD7.INF", SoldBytes("7", "50"));
    AskToCheck("7");
    ExpectOnScreen(" See Sale ");
    f.screen.pushKey(tv::kbEnter);  // the focus is on " ~S~ee Sale "
    ExpectOnScreen(" Sale ");
    ExpectOnScreen("A. Buyer");
    ExpectOnScreen("Customer Balance: \x9C  45.00");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        // The item's dialog has closed: its bottom corner (one row below the sale's) is gone.
        EXPECT_NE(s.charAt(12, 23), 0xC8) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);  // the focus is on " ~R~eciept "
    RunCheck();
    const auto lines = Drain(f.state.printQueue);
    // Twelve lines of receipt and one for the form feed. The assertion ends the test before a
    // shorter list could be indexed.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[5], " Item Number 7");
    EXPECT_EQ(f.ReadFile("ITEM7.INF"), ItemBytes("7"));
}

// The typed text goes into the dialog exactly as it stands here and also supplies the name of the
// case.
struct MissingCase {
    const char* typed;
    const char* why;
};

class NoSuchItem : public Lookup, public testing::WithParamInterface<MissingCase> {};

TEST_P(NoSuchItem, IsReportedAfterOneTone) {
    // Item 7 is the only file present, so trimming blanks or dropping zeros from the typed number
    // would find it and make the case fail.
    f.WriteFile("ITEM7.INF", ItemBytes("7"));
    AskToCheck(GetParam().typed);
    ExpectMessage("Item Doesn't Exist!", 1);
    RunCheck();
    EXPECT_EQ(f.tones, 1);
}

// GoogleTest allows only letters, digits and underscores in a case name, and these values hold
// blanks, a colon and a backslash, so the names go through CaseName.
INSTANTIATE_TEST_SUITE_P(Numbers, NoSuchItem,
                         testing::Values(MissingCase{"007", "leading zeros name another file"},
                                         MissingCase{" 7", "a leading blank too"},
                                         MissingCase{"8", "never registered"},
                                         MissingCase{"", "no number at all"},
                                         MissingCase{"7\\", "a backslash names no file"},
                                         MissingCase{"7:", "nor does a colon"}),
                         [](const auto& info) { return testutil::CaseName(info.param.typed); });

// Without the guard, "\..\1" would open DATA\ITEM\..\1.INF, a file beside the item files.
TEST_F(EditAndCheck, ATypedPathNamesNoFile) {
    // The DOS path stands for the directory DATA inside the fixture's own directory, where the
    // files below are placed.
    f.state.settings.config.FilePath = "C:\\DATA";
    // The directory ITEM has to exist: a path through ITEM/.. resolves only if ITEM is there.
    // Without it the open would fail by itself and the test would pass even with no guard.
    std::filesystem::create_directories(f.dir.file("DATA/ITEM"));
    f.WriteFile("DATA/1.INF", ItemBytes("1"));
    for (const char* typed : {"\\..\\1", "/../1"}) {
        AskToCheck(typed);
        ExpectMessage("Item Doesn't Exist!");
        RunCheck();
    }
    // The count runs on across both turns of the loop, one tone each, which is why the message
    // check above is given no number.
    EXPECT_EQ(f.tones, 2);
}

// The missing item file ends the lookup before the reclaim file can matter, so the order of the
// two checks is what is pinned here.
TEST_F(EditAndCheck, AReclaimFileWithoutItemFileGivesOnlyItemDoesntExist) {
    f.WriteFile("REC9.INF", CrLfLines({"Reclaimed at 10:00:00 a.m."}));
    AskToCheck("9");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_TRUE(s.findText("Item Doesn't Exist!")) << s.dump();
        EXPECT_FALSE(s.findText("has been Reclaimed")) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    RunCheck();  // a second message would find the script used up
    EXPECT_EQ(f.tones, 1);
}

TEST_F(EditAndCheck, AReclaimedItemIsToldWithoutToneAndStillShown) {
    f.WriteFile("ITEM9.INF", ItemBytes("9"));
    f.WriteFile("REC9.INF", CrLfLines({"Reclaimed at 10:00:00 a.m."}));
    AskToCheck("9");
    ExpectMessage("This Item has been Reclaimed", 0);
    ExpectOnScreen("Jo Owner");
    // Closes the item's dialog, which opens only after the message about the reclaim has been
    // dismissed.
    f.screen.pushKey(tv::kbEnter);
    RunCheck();
    EXPECT_EQ(f.tones, 0);
}

TEST_F(EditAndCheck, AnEditRewritesTheItemFileWithTheTimeOfTheEdit) {
    // The afternoon hour 14 is written as 2 with a blank in front, while the half past nine of
    // EnterAtOnce below has no blank before the 9.
    os::SetClockForTesting(os::LocalTime{2024, 5, 4, 14, 5, 0});
    f.WriteFile("ITEM12.INF", ItemBytes("12"));
    f.WriteFile("SOLD12.INF", SoldBytes("12", "50"));
    AskToEdit("12", kPassword);
    // The hot key moves to the description, and the text typed next replaces the old one instead
    // of being added to it.
    f.screen.pushKey(tv::kbAltD);
    f.screen.pushText("Valve receiver, boxed");
    f.screen.pushKey(tv::kbAltC);  // the callsign's label claims the shared letter first
    f.screen.pushText("G4XYZ");
    f.screen.pushKey(tv::kbEnter);
    RunEdit();
    // The heading now carries the configured rally and not the one the file was registered under;
    // the fields that were not touched come back as they were.
    EXPECT_EQ(f.ReadFile("ITEM12.INF"),
              CrLfLines({"Bring and Buy at Spring Rally", "ITEM NUMBER12 Time: 2:05:00 p.m.", "Jo Owner",
                         "2 Low Rd", "555", "G4XYZ", "Valve receiver, boxed", "20", "15", "1"}));
    // The sale keeps its old heading: an edit writes the item file only.
    EXPECT_EQ(f.ReadFile("SOLD12.INF"), SoldBytes("12", "50"));
    // The record in the state holds the edited text after the dialog has closed, in step with the
    // file.
    EXPECT_EQ(f.state.itemRecord.Description, "Valve receiver, boxed");
}

struct EnterCase {
    bool printingOn;
    std::size_t ticketLines;
};

class EnterAtOnce : public Lookup, public testing::WithParamInterface<EnterCase> {};

// Pressing Enter without a change still writes the file, so its heading and time are renewed while
// the owner, the description and the figures stay.
TEST_P(EnterAtOnce, RewritesUnchangedFieldsAndQueuesTheTicketOnlyWhenPrinting) {
    os::SetClockForTesting(os::LocalTime{2024, 5, 4, 9, 30, 0});
    PrintingOn(GetParam().printingOn);
    f.WriteFile("ITEM12.INF", ItemBytes("12"));
    AskToEdit("12", kPassword);
    f.screen.pushKey(tv::kbEnter);
    RunEdit();
    EXPECT_EQ(f.ReadFile("ITEM12.INF"),
              CrLfLines({"Bring and Buy at Spring Rally", "ITEM NUMBER12 Time:9:30:00 a.m.", "Jo Owner",
                         "2 Low Rd", "555", "G4ABC", "Valve receiver", "20", "15", "1"}));
    const auto lines = Drain(f.state.printQueue);
    EXPECT_EQ(lines.size(), GetParam().ticketLines);
    // With printing off there are no lines, and the first element of an empty vector must not be
    // read.
    if (!lines.empty()) {
        EXPECT_EQ(lines[0], "Bring and Buy at Spring Rally");
        EXPECT_EQ(lines[3], "Item Number :12");
    }
}

INSTANTIATE_TEST_SUITE_P(Printing, EnterAtOnce, testing::Values(EnterCase{true, 25}, EnterCase{false, 0}),
                         [](const auto& info) {
                             return std::string(info.param.printingOn ? "PrintingOn" : "PrintingOff");
                         });

TEST_F(EditAndCheck, ARewriteThatCannotCreateTheFileSaysSoAndQueuesNothing) {
    PrintingOn(true);
    f.state.settings.config.FilePath = "C:\\DATA";
    std::filesystem::create_directory(f.dir.file("DATA"));
    f.WriteFile("DATA/ITEM12.INF", ItemBytes("12"));
    AskToEdit("12", kPassword);
    // The data directory goes away while the item is on the screen.
    f.screen.pushCheck([this](tv::THeadlessScreen&) {
        std::filesystem::rename(f.dir.file("DATA"), f.dir.file("GONE"));
        // The remembered directory names must go too, or the write could still be resolved by what
        // was known before the rename.
        os::ForgetDirectoryCache();
    });
    f.screen.pushKey(tv::kbEnter);
    ExpectMessage("DISK ERROR: Cannot create file ITEM12.INF", 0);
    RunEdit();
    EXPECT_FALSE(f.state.printQueue.Waiting());
    // The failed write has not harmed the old item file, which is found whole under the new
    // directory name. The empty queue above shows that no ticket goes out for an edit that was not
    // saved.
    EXPECT_EQ(f.ReadFile("GONE/ITEM12.INF"), ItemBytes("12"));
}

TEST_F(EditAndCheck, CancellingTheRequestDoesNothing) {
    f.WriteFile("ITEM7.INF", ItemBytes("7"));
    f.screen.pushKey(tv::kbEsc);
    RunEdit();
    EXPECT_EQ(f.tones, 0);
    // Leaving the request is not a refusal: the mode stays as it was set, unlike after a wrong
    // password.
    EXPECT_TRUE(f.state.EditMode);
    EXPECT_EQ(f.ReadFile("ITEM7.INF"), ItemBytes("7"));
}

TEST_F(EditAndCheck, ThePasswordIsNeverOnTheScreen) {
    f.WriteFile("ITEM7.INF", ItemBytes("7"));
    // The keys are queued singly instead of through AskToEdit, because the check has to come
    // between the last letter and the Enter that closes the dialog.
    f.screen.pushKey(tv::kbAltI);
    f.screen.pushText("7");
    f.screen.pushKey(tv::kbAltP);
    f.screen.pushText(kPassword);
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_FALSE(s.findText("Tops")) << s.dump();
        // Seven stars, one for each letter of the password: the line shows its length but not its
        // text.
        EXPECT_TRUE(s.findText("*******")) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushKey(tv::kbEsc);
    RunEdit();
}

// ---- Sale view ------------------------------------------------------------------------------

struct FigureCase {
    // The price and percent are text as the file and the settings hold them. The balance and
    // commission are the exact characters expected after the currency sign, padding included.
    const char* price;
    const char* percent;
    const char* balance;
    const char* commission;
};

class SaleFigureView : public Lookup, public testing::WithParamInterface<FigureCase> {};

TEST_P(SaleFigureView, ShowsTheFiguresAndPrintsThemOnTheReceipt) {
    const FigureCase& c = GetParam();
    PrintingOn(true);
    f.state.settings.config.CommissionPercent = c.percent;
    f.WriteFile("SOLD7.INF", SoldBytes("7", c.price));
    ExpectOnScreen(std::string("Customer Balance: \x9C") + c.balance);
    ExpectOnScreen(std::string("Commission: \x9C") + c.commission);
    // The focus starts on the receipt button, so Enter prints and does not merely close the view.
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowSale("7");
    const auto lines = Drain(f.state.printQueue);
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[6], std::string(" Sold for \x9C") + c.price);
    EXPECT_EQ(lines[8], std::string(" Customer Balance = \x9C") + c.balance);
    EXPECT_EQ(lines[9], std::string(" Commission = \x9C") + c.commission);
}

// Charged figures have two decimals, right-aligned in seven columns; 89999.10 needs eight and
// simply runs longer. Prices of 8 and 10 do not exceed the break, so they come back as typed with
// a commission of 0. Halves in the commission round up: 10 percent of 10.15 is 1.015, shown as
// 1.02. The balance is 9.13, so that the two add up to the price; rounding 9.135 by itself would
// give 9.14. Likewise 13 at 12.5 percent gives 1.63 and 11.37.
INSTANTIATE_TEST_SUITE_P(Prices, SaleFigureView,
                         testing::Values(FigureCase{"50", "10", "  45.00", "   5.00"},
                                         FigureCase{"8", "10", "8", "0"}, FigureCase{"10", "10", "10", "0"},
                                         FigureCase{"10.01", "7.5", "   9.26", "   0.75"},
                                         FigureCase{"99999", "10", "89999.10", "9999.90"},
                                         FigureCase{"10.15", "10", "   9.13", "   1.02"},
                                         FigureCase{"13", "12.5", "  11.37", "   1.63"}),
                         [](const auto& info) {
                             return testutil::CaseName({testutil::CaseName(info.param.price),
                                                        testutil::CaseName(info.param.percent)});
                         });

using SaleView = Lookup;

// A price that took no commission for what it is -- no number (the receipt shows it as typed),
// or below zero -- is noted in the free rows below the two figures; the receipt is as ever.
TEST_F(SaleView, NotesAPriceThatTookNoCommissionForWhatItIs) {
    PrintingOn(true);
    // The blank after 20 is enough to make it no number. The last case is an ordinary price, for
    // which the note must be absent.
    for (const auto& [price, note] :
         std::vector<std::pair<std::string, std::string>>{{"20 ", "price not a number: no commission"},
                                                          {"-50", "price below zero: no commission"},
                                                          {"50", ""}}) {
        f.WriteFile("SOLD7.INF", SoldBytes("7", price));
        // The names are copied by explicit captures, since before C++20 a lambda cannot capture a
        // structured binding directly.
        f.screen.pushCheck([note = note, price = price](tv::THeadlessScreen& s) {
            // Dialog row 17 is screen row 18; the text starts in column 3 of the dialog.
            const std::string row = s.text(12 + 3, 1 + 17, 34);
            if (note.empty()) {
                EXPECT_EQ(row, std::string(34, ' ')) << price << "\n" << s.dump();
            } else {
                // The notes are 33 and 31 characters long, so the further word does not fit into
                // the 34 columns and has to start the next row.
                EXPECT_EQ(row.rfind(note, 0), 0u) << price << "\n" << s.dump();
                EXPECT_EQ(s.text(12 + 3, 1 + 18, 5), "taken") << s.dump();  // wrapped onto row 18
            }
        });
        f.screen.pushKey(tv::kbEnter);
        f.app().ShowSale("7");
        const auto lines = Drain(f.state.printQueue);
        ASSERT_EQ(lines.size(), 13u);
        // A price that took no commission is handed back character for character, with its
        // trailing blank or its minus sign.
        EXPECT_EQ(lines[8], " Customer Balance = \x9C" + (price == "50" ? std::string("  45.00") : price));
    }
}

TEST_F(SaleView, ShowsTheSaleAtItsPlaceAndTheWholeReceipt) {
    PrintingOn(true);
    f.WriteFile("SOLD7.INF", SoldBytes("7", "50"));
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        // Desktop row 0 is screen row 1; the title is centred on the dialog's top row.
        EXPECT_NE(s.text(12, 1, 40).find(" Sale "), std::string::npos) << s.dump();
        // The two corners fix the size as well as the place: columns 12 to 51 and rows 1 to 22
        // make a dialog of 40 by 22.
        EXPECT_EQ(s.charAt(12, 1), 0xC9) << s.dump();
        EXPECT_EQ(s.charAt(51, 22), 0xBC) << s.dump();
        EXPECT_TRUE(s.findText("Reciept")) << s.dump();
    });
    // What is typed into the sale view is not taken back.
    f.screen.pushKey(tv::kbAltN);
    // Written over the buyer's name; the receipt and the record below must still say A. Buyer.
    f.screen.pushText("Someone Else");
    f.screen.pushKey(tv::kbAltR);
    f.app().ShowSale("7");
    // The price after the currency sign stands in a literal of its own, because a hexadecimal
    // escape takes in the hex digits that follow it and would swallow the 50.
    EXPECT_EQ(
        Drain(f.state.printQueue),
        (std::vector<std::string>{
            "Spring Rally", "Bring and Buy", "Organised by G3XYZ", std::string(80, '-'), "", " Item Number 7",
            " Sold for \x9C"
            "50",
            " To A. Buyer", " Customer Balance = \x9C  45.00", " Commission = \x9C   5.00", "", "", "\x0C"}));
    EXPECT_EQ(f.state.saleRecord.BuyerName, "A. Buyer");
    EXPECT_EQ(f.state.saleRecord.ItemNumber, "7");
}

TEST_F(SaleView, WithoutFormFeedTheReceiptHasTwelveLines) {
    PrintingOn(true);
    f.state.settings.printer.FormFeed = 1;
    f.WriteFile("SOLD7.INF", SoldBytes("7", "50"));
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowSale("7");
    const auto lines = Drain(f.state.printQueue);
    ASSERT_EQ(lines.size(), 12u);
    // Only the form feed is gone; the blank lines before it are still sent, so the last line is
    // empty.
    EXPECT_EQ(lines.back(), "");
}

// A number that neither Configure choice writes (a file edited by hand) offers no receipt,
// though the printer feed prints with it.
TEST_F(SaleView, WithAUsePrinterNeitherYesNorNoThereIsNoReceipt) {
    // The first value past the two valid ones, and the largest that sixteen bits can hold.
    for (const std::uint16_t usePrinter : {2, 65535}) {
        f.state.settings.config.UsePrinter = usePrinter;
        f.WriteFile("SOLD7.INF", SoldBytes("7", "50"));
        ExpectOnScreen("Reciept", false);
        f.screen.pushKey(tv::kbEnter);
        f.app().ShowSale("7");
        EXPECT_FALSE(f.state.printQueue.Waiting()) << usePrinter;
    }
}

TEST_F(SaleView, WithPrintingOffThereIsNoReceipt) {
    PrintingOn(false);
    f.WriteFile("SOLD7.INF", SoldBytes("7", "50"));
    ExpectOnScreen("Reciept", false);
    // The figures do not depend on the printer setting; only the receipt button does.
    ExpectOnScreen("Customer Balance: \x9C  45.00");
    f.screen.pushKey(tv::kbEnter);
    f.app().ShowSale("7");
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

TEST_F(SaleView, OkClosesWithoutPrinting) {
    PrintingOn(true);
    f.WriteFile("SOLD7.INF", SoldBytes("7", "50"));
    // OK has to be reached by its hot key, since Enter would press the receipt button and print.
    f.screen.pushKey(tv::kbAltO);
    f.app().ShowSale("7");
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

TEST_F(SaleView, ASoldFileThatCannotBeOpenedGivesAToneAndSaysSo) {
    PrintingOn(true);
    // No sale file was written, so opening it fails. The tone has already sounded when the box
    // appears, and the total below shows that none follows.
    ExpectMessage("Cannot open SOLD7.INF", 1);
    f.app().ShowSale("7");
    EXPECT_EQ(f.tones, 1);
    EXPECT_FALSE(f.state.printQueue.Waiting());
}

// ---- Password -------------------------------------------------------------------------------

class Password : public Lookup {
protected:
    // Only queues the keys. The caller adds the message it expects, if there is one, and then runs
    // ChangePassword.
    void Change(const std::string& oldText, const std::string& newText) {
        f.screen.pushKey(tv::kbAltO);
        f.screen.pushText(oldText);
        f.screen.pushKey(tv::kbAltN);
        f.screen.pushText(newText);
        f.screen.pushKey(tv::kbEnter);
    }
    // An Edit Item run with this password: accepted, it opens the edit's own dialog without a
    // tone; refused, two tones, the refusal, and the check's dialog.
    void ExpectEdit(const std::string& typed, bool accepted) {
        f.WriteFile("ITEM7.INF", ItemBytes("7"));
        // Taken before the run, so that the helper can be called repeatedly in one test although
        // the count keeps growing.
        const int tonesBefore = f.tones;
        AskToEdit("7", typed);
        if (!accepted) ExpectMessage("Incorrect Password! (EDIT DISABLED)", tonesBefore + 2);
        ExpectOnScreen(" Item Info ");
        ExpectOnScreen(accepted ? " OK " : " GO ");
        f.screen.pushKey(tv::kbEsc);
        RunEdit();
        EXPECT_EQ(f.tones - tonesBefore, accepted ? 0 : 2) << '"' << typed << '"';
        EXPECT_EQ(f.state.EditMode, accepted) << '"' << typed << '"';
        // A key or check left over would be taken by the next dialog of the same test and mislead
        // it, so the run must have used up the whole script.
        EXPECT_TRUE(f.screen.scriptEmpty());
    }
};

TEST_F(Password, TheDialogStandsAtItsPlaceWithTheFocusOnOk) {
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_NE(s.text(20, 4, 40).find(" Configure Password "), std::string::npos) << s.dump();
        // The corners give columns 20 to 59 and rows 4 to 22, a dialog of 40 by 19.
        EXPECT_EQ(s.charAt(20, 4), 0xC9) << s.dump();
        EXPECT_EQ(s.charAt(59, 22), 0xBC) << s.dump();
        EXPECT_TRUE(s.findText("Old Password")) << s.dump();
        EXPECT_TRUE(s.findText("New Password")) << s.dump();
    });
    f.screen.pushKey(tv::kbEsc);
    const std::string before = f.state.settings.config.Password;
    f.app().ChangePassword();
    EXPECT_EQ(f.state.settings.config.Password, before);
    // ReadFile gives no value for a file that does not exist, so this says that cancelling wrote
    // no configuration at all.
    EXPECT_FALSE(f.ReadFile("KESBO.CFG"));
}

class WrongOldPassword : public Password, public testing::WithParamInterface<const char*> {};

TEST_P(WrongOldPassword, IsRefusedWithoutToneAndChangesNothing) {
    const std::string before = f.state.settings.config.Password;
    Change(GetParam(), "Other");
    ExpectMessage("Incorrect Password", 0);
    f.app().ChangePassword();
    // Counted again after the box has closed: unlike the refusal of an edit, this one makes no
    // sound before or after its message.
    EXPECT_EQ(f.tones, 0);
    EXPECT_EQ(f.state.settings.config.Password, before);
    EXPECT_FALSE(f.ReadFile("KESBO.CFG"));
}

// Near misses in case, in a blank before or after and in one missing letter, and no text at all:
// the comparison is exact and trims nothing.
INSTANTIATE_TEST_SUITE_P(Typed, WrongOldPassword,
                         testing::Values("topsail", "TOPSAIL", "Topsail ", " Topsail", "Topsai", ""),
                         [](const auto& info) { return testutil::CaseName(info.param); });

// The new password begins and ends with a blank, and leaving out the last one is refused, so
// blanks count both when it is set and when it is checked.
TEST_F(Password, AfterAChangeOnlyTheNewOneWorksAtOnceAndAfterARestart) {
    Change(kPassword, " Mast 2 ");
    f.app().ChangePassword();
    EXPECT_EQ(f.tones, 0);
    const auto saved = f.ReadFile("KESBO.CFG");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->find("Mast"), std::string::npos);  // only the stored form is written

    ExpectEdit(kPassword, false);
    ExpectEdit(" Mast 2 ", true);
    ExpectEdit(" Mast 2", false);

    // A restart reads the configuration file again.
    TConfig reread;
    // Read into a fresh object, so that a value missing from the file could not be covered up by
    // the settings still in memory.
    ASSERT_TRUE(ReadConfigFile(reread));
    f.state.settings.config = reread;
    ExpectEdit(kPassword, false);
    ExpectEdit(" Mast 2 ", true);
    // The replaced password no longer serves as the old one for another change either, and the
    // refused attempt leaves the present password in force.
    Change(kPassword, "x");
    ExpectMessage("Incorrect Password");
    f.app().ChangePassword();
    EXPECT_TRUE(CheckPassword(f.state.settings.config, " Mast 2 "));
}

// The empty text is a password like the others: it matches only an empty line, a single blank is
// refused, and it has to be given as the old password to change it again.
TEST_F(Password, AnEmptyNewPasswordIsAcceptedAndThenPassesEveryPrompt) {
    Change(kPassword, "");
    f.app().ChangePassword();
    ExpectEdit("", true);
    ExpectEdit(" ", false);
    Change("", "Back");
    f.app().ChangePassword();
    ExpectEdit("Back", true);
}

TEST_F(Password, TakesAt128CharactersAndNeverShowsThem) {
    // The text is 100 and 28 characters, exactly 128, with different letters at its two ends so
    // that a glimpse of either would be noticed. The sign typed after it is the 129th and must be
    // dropped by the line.
    const std::string longest = std::string(100, 'q') + std::string(28, 'Z');
    f.screen.pushKey(tv::kbAltO);
    f.screen.pushText(kPassword);
    f.screen.pushKey(tv::kbAltN);
    f.screen.pushText(longest + "#");
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        EXPECT_FALSE(s.findText("Tops")) << s.dump();
        EXPECT_FALSE(s.findText("q")) << s.dump();
        EXPECT_FALSE(s.findText("ZZ")) << s.dump();
        EXPECT_FALSE(s.findText("#")) << s.dump();
        EXPECT_TRUE(s.findText("*******")) << s.dump();
    });
    f.screen.pushKey(tv::kbEnter);
    f.app().ChangePassword();
    EXPECT_TRUE(CheckPassword(f.state.settings.config, longest));
    // The check itself does not cut off at 128 characters: the longer text is refused, so the
    // limit lies in the dialog.
    EXPECT_FALSE(CheckPassword(f.state.settings.config, longest + "#"));
}

TEST_F(Password, ThatCannotBeSavedIsStillInForceAndToldWithOneToneAfterTheBox) {
    // A directory under the name of the configuration file makes creating that file fail.
    std::filesystem::create_directory(f.dir.file("KESBO.CFG"));
    Change(kPassword, "Boom");
    ExpectMessage("Cannot create password file", 0);
    f.app().ChangePassword();
    // No tone had sounded while the box was open, so this one comes after it has been closed.
    EXPECT_EQ(f.tones, 1);
    EXPECT_TRUE(CheckPassword(f.state.settings.config, "Boom"));
    EXPECT_FALSE(CheckPassword(f.state.settings.config, kPassword));
}

// ---- No typed password stays in memory ----------------------------------------------------

// A password the test never holds in the clear: each byte is kept one higher, and the clear
// text exists only key by key as it is typed, or for a moment in a buffer wiped at once.
class HiddenPassword {
public:
    // The text must be longer than the 16 bytes that the search leaves out and no longer than the
    // 64 of the buffer in WithClear.
    explicit HiddenPassword(std::string_view clear) {
        for (char c : clear) shifted_ += static_cast<char>(c + 1);
    }
    // Each character becomes a key of its own, so the script does not hold the text as one run of
    // bytes for the search to find.
    void Type(tv::THeadlessScreen& screen) const {
        for (char c : shifted_) screen.pushKey(static_cast<std::uint8_t>(c - 1));
    }
    // Runs `use` on the clear text, wiped afterwards.
    template <typename Use>
    auto WithClear(Use use) const {
        std::array<char, 64> clear{};
        for (std::size_t i = 0; i < shifted_.size(); ++i) clear[i] = static_cast<char>(shifted_[i] - 1);
        // The result is held by value and outlives the buffer, so it must not be a view into the
        // clear text.
        const auto result = use(std::string_view(clear.data(), shifted_.size()));
        // Written through a volatile pointer, as the compiler could otherwise drop stores to an
        // array that is not read again.
        volatile char* wipe = clear.data();
        for (std::size_t i = 0; i < clear.size(); ++i) wipe[i] = 0;
        return result;
    }
    // True when the clear text stands anywhere in the writable memory of the process. Only the
    // part after the first 16 bytes is looked for: a freed copy keeps the rest, as the memory
    // allocator writes its own bookkeeping over the start of a block it takes back.
    bool InMemory() const {
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> regions;
        {
            std::ifstream maps("/proc/self/maps");
            std::string line;
            while (std::getline(maps, line)) {
                std::uintptr_t start = 0, end = 0;
                char perms[5] = {};
                // Takes the address range and the permissions from the start of a line; four
                // characters and the closing zero fill the array exactly.
                if (std::sscanf(line.c_str(), "%zx-%zx %4s", &start, &end, perms) != 3) continue;
                // Limiting the search to writable regions also leaves out read-only data, where
                // the literals given to the constructor normally stand.
                if (perms[0] == 'r' && perms[1] == 'w' && line.find("[vvar") == std::string::npos)
                    regions.emplace_back(start, end);
            }
        }
        const int mem = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
        // This result looks the same as finding nothing; the check in the middle of the dialog
        // below, which demands a hit, is what tells the two apart.
        if (mem < 0) return false;
        std::vector<char> buffer(1 << 16);
        bool found = false;
        for (const auto& [start, end] : regions) {
            // A full read of 65536 bytes moves on by 65486 for a text of 50, so the next read
            // overlaps it. A read no longer than the text moves on by its whole length, or the
            // loop would never reach the end of the region.
            for (std::uintptr_t at = start; at < end && !found;) {
                const std::size_t want = std::min<std::uintptr_t>(buffer.size(), end - at);
                const ssize_t got = ::pread(mem, buffer.data(), want, static_cast<off_t>(at));
                // A page that cannot be read ends only this region, and the search goes on with
                // the next one.
                if (got <= 0) break;
                found = Holds(buffer.data(), static_cast<std::size_t>(got));
                // Step back a little, so that a copy across two reads is seen too.
                at += static_cast<std::uintptr_t>(got) > shifted_.size()
                          ? static_cast<std::uintptr_t>(got) - shifted_.size()
                          : static_cast<std::uintptr_t>(got);
            }
        }
        ::close(mem);
        return found;
    }

private:
    static constexpr std::size_t kSkipped = 16;

    // Each byte is compared with the shifted one less one, so the search does not build a clear
    // copy that it would then find itself.
    bool Holds(const char* bytes, std::size_t size) const {
        const std::size_t n = shifted_.size() - kSkipped;
        for (std::size_t i = 0; i + n <= size; ++i) {
            std::size_t k = 0;
            while (k < n && bytes[i + k] == static_cast<char>(shifted_[kSkipped + k] - 1)) ++k;
            if (k == n) return true;
        }
        return false;
    }
    std::string shifted_;
};

// After Change Password neither the old nor the new password is left anywhere in memory: not
// in the dialog's lines, not in a copy made on the way to the check.
TEST_F(Password, AChangeLeavesNeitherPasswordInMemory) {
#ifdef KESBO_UNDER_ASAN
    // Its quarantine keeps every freed block unchanged and its shadow maps terabytes: what is
    // left in memory is the sanitizer's doing, not the program's.
    GTEST_SKIP() << "the memory of a program under AddressSanitizer is not the program's own";
#endif
    // The first 16 characters are the part not searched for. The years come after them, so the two
    // texts differ in what is looked for and a hit names the right one.
    const HiddenPassword oldOne("Old Rally Secret 1984 of the Elvaston Castle stall");
    const HiddenPassword newOne("New Rally Secret 2024 of the Elvaston Castle stall");
    f.state.settings.config.Password =
        oldOne.WithClear([](std::string_view clear) { return StorePassword(clear); });
    // The starting point: a copy left over from storing the password would make the result after
    // the change worthless.
    ASSERT_FALSE(oldOne.InMemory());
    f.screen.pushKey(tv::kbAltO);
    oldOne.Type(f.screen);
    f.screen.pushKey(tv::kbAltN);
    newOne.Type(f.screen);
    // While the dialog is open the text must be found; otherwise its absence at the end would
    // prove nothing.
    f.screen.pushCheck(
        [&](tv::THeadlessScreen&) { EXPECT_TRUE(newOne.InMemory()) << "the scan finds a typed text"; });
    f.screen.pushKey(tv::kbEnter);
    f.app().ChangePassword();
    // Shows that the change really took place, so that the searches below do not pass merely
    // because the dialog refused the input.
    EXPECT_TRUE(newOne.WithClear(
        [&](std::string_view clear) { return CheckPassword(f.state.settings.config, clear); }));
    EXPECT_FALSE(oldOne.InMemory());
    EXPECT_FALSE(newOne.InMemory());
}

}  // namespace
