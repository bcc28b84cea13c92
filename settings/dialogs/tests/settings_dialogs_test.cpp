// The Configure and Printer dialogs: their controls in order with their bounds, texts and
// limits, the data going in and out, and the conversions of what was typed.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/tv/button.h"
#include "platform/tv/frame.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/radio_buttons.h"
#include "settings/dialogs/settings_dialogs.h"
#include "tests/support/case_names.h"

namespace {

// One control as the dialog should hold it. For a label, `link` is the index (among the
// controls) of the control it names.
struct Control {
    // Selects the checks ExpectControls makes. Fields that the kind does not use keep their
    // defaults and are not compared.
    enum class Kind { input, label, radio, button } kind;
    tv::TRect bounds;
    std::string text;        // label text, button title, or the radio items joined by '|'
    std::size_t maxLen = 0;  // input lines
    // ExpectControls uses this as an index into the controls, so a label has to be given a real
    // one, from 0 to the number of controls less one; the default is for the other kinds.
    int link = -1;           // labels
};

Control Input(tv::TRect r, std::size_t maxLen) { return {Control::Kind::input, r, "", maxLen}; }
// The 0 fills maxLen, which lies between text and link in the aggregate and is not looked at for a
// label.
Control Label(tv::TRect r, std::string text, int link) {
    return {Control::Kind::label, r, std::move(text), 0, link};
}
Control Radio(tv::TRect r, std::string items) { return {Control::Kind::radio, r, std::move(items)}; }
Control Ok(tv::TRect r) { return {Control::Kind::button, r, " ~O~K "}; }

// Gives the dialog's children in their own order without the frame, so that an index here is the
// position ExpectControls and the label links count by.
std::vector<tv::TView*> ControlsOf(tv::TDialog& dialog) {
    std::vector<tv::TView*> controls;
    for (tv::TView* v : dialog.children())
        if (v != dialog.frame) controls.push_back(v);
    return controls;
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    // The separator goes in front of an item once there is text before it, so "~Y~es" and "~N~o"
    // give "~Y~es|~N~o" with no bar at either end.
    for (const std::string& item : items) out += (out.empty() ? "" : "|") + item;
    return out;
}

// Compares the dialog with the expected list position by position, so a control added, removed or
// moved in the dialog needs the same change here and in the link indexes of the labels after it. A
// failed ASSERT leaves this function only; the calling test goes on with its next line.
void ExpectControls(tv::TDialog& dialog, const std::vector<Control>& expected) {
    const std::vector<tv::TView*> controls = ControlsOf(dialog);
    // Has to stop on a mismatch: the loop below indexes controls by the length of the expected
    // list.
    ASSERT_EQ(controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Failure messages count controls from 1, while the link indexes count from 0.
        SCOPED_TRACE("control " + std::to_string(i + 1));
        const Control& want = expected[i];
        tv::TView* view = controls[i];
        EXPECT_EQ(view->getBounds(), want.bounds);
        switch (want.kind) {
            case Control::Kind::input: {
                // The cast gives null for a control of another type, and the ASSERT then returns
                // before the pointer is used. The other cases work the same way.
                auto* line = dynamic_cast<tv::TInputLine*>(view);
                ASSERT_NE(line, nullptr);
                EXPECT_EQ(line->maxLen(), want.maxLen);
                break;
            }
            case Control::Kind::label: {
                auto* label = dynamic_cast<tv::TLabel*>(view);
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->getText(), want.text);
                // Compares pointers: the label must name that very control, not one that merely
                // looks like it.
                EXPECT_EQ(label->link(), controls[static_cast<std::size_t>(want.link)]);
                break;
            }
            case Control::Kind::radio: {
                auto* radio = dynamic_cast<tv::TRadioButtons*>(view);
                ASSERT_NE(radio, nullptr);
                EXPECT_EQ(Joined(radio->items()), want.text);
                break;
            }
            case Control::Kind::button: {
                auto* button = dynamic_cast<tv::TButton*>(view);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->title(), want.text);
                // The command and the default flag are fixed here and not taken from Control, so a
                // button other than OK would need fields of its own.
                EXPECT_EQ(button->command(), tv::cmOK);
                EXPECT_TRUE(button->isDefault());
                break;
            }
        }
    }
}

// ---- Configure -------------------------------------------------------------------------------

TEST(ConfigureDialog, HoldsItsSeventeenControlsInOrder) {
    TConfigureDialog dialog;
    EXPECT_EQ(dialog.title, " Configure KESBO ");
    EXPECT_EQ(dialog.getBounds(), tv::TRect(20, 0, 60, 23));
    // Each label stands right after the control it names, so its link is its own index less one:
    // the label at index 3 links to 2. Seven lines with labels make 14 controls; the radio
    // buttons, their label and OK make 17. The lines are 34 cells wide, so the limits of 128 and
    // 255 are far longer than what shows at once.
    ExpectControls(dialog, {
                               Input({3, 3, 37, 4}, 128),
                               Label({2, 2, 24, 3}, "~O~rganisers Name", 0),
                               Input({3, 5, 37, 6}, 255),
                               Label({2, 4, 24, 5}, "~R~ally Name", 2),
                               Input({3, 7, 37, 8}, 128),
                               Label({2, 6, 24, 7}, "KESBO ~F~ile Path", 4),
                               Input({3, 9, 37, 10}, 6),
                               Label({2, 8, 28, 9}, "~L~ast Item Number", 6),
                               Input({3, 11, 37, 12}, 3),
                               Label({2, 10, 28, 11}, "Co~m~mision Percentage", 8),
                               Input({3, 13, 37, 14}, 5),
                               Label({2, 12, 28, 13}, "~C~harge Per Item (in \x9C's)", 10),
                               Input({3, 15, 37, 16}, 5),
                               Label({2, 14, 28, 15}, "Charge ~B~reak (in \x9C's)", 12),
                               Radio({2, 17, 30, 19}, "~Y~es|~N~o"),
                               Label({2, 16, 20, 17}, "~U~se Printer?", 14),
                               Ok({10, 20, 30, 22}),
                           });
    // The focus opens on OK, the last selectable control.
    EXPECT_EQ(dialog.current, dialog.okButton);
}

// Each value differs from the others, so two fields swapped on the way show up. All fit their
// lines, and the printer choice is 1 because 0 is what an untouched TConfigureData holds.
TConfigureData SampleData() {
    TConfigureData d;
    d.OrganiserName = "G3ABC";
    d.RallyName = "Elvaston";
    d.FilePath = "C:\\KESBO\\DATA";
    d.LastItemNumber = "42";
    d.CommissionPercent = "12";
    d.ChargePerItem = "0.75";
    d.ChargeBreak = "15";
    d.UsePrinter = 1;
    return d;
}

// Compares field by field, so that a failure names the field; TConfigureData has no comparison of
// its own.
void ExpectSameData(const TConfigureData& got, const TConfigureData& want) {
    EXPECT_EQ(got.OrganiserName, want.OrganiserName);
    EXPECT_EQ(got.RallyName, want.RallyName);
    EXPECT_EQ(got.FilePath, want.FilePath);
    EXPECT_EQ(got.LastItemNumber, want.LastItemNumber);
    EXPECT_EQ(got.CommissionPercent, want.CommissionPercent);
    EXPECT_EQ(got.ChargePerItem, want.ChargePerItem);
    EXPECT_EQ(got.ChargeBreak, want.ChargeBreak);
    EXPECT_EQ(got.UsePrinter, want.UsePrinter);
}

// The dialog is not run: the data goes into the controls and is read straight back from them. The
// value 1 is the second radio button, "~N~o", as the buttons count from 0.
TEST(ConfigureDialog, GivesBackWhatItWasFilledWith) {
    TConfigureDialog dialog;
    dialog.setData(SampleData());
    ExpectSameData(dialog.data(), SampleData());
    EXPECT_EQ(dialog.usePrinter->value(), 1);
}

TEST(ConfigureData, ComesFromTheSettingsCutToTheLines) {
    TSettings settings;
    // 200 characters exceed the 128 of this line and of the file path, so both are cut, while the
    // rally name has exactly its 255 and must come through whole.
    settings.config.OrganiserName = std::string(200, 'o');
    settings.config.RallyName = std::string(255, 'r');
    settings.config.FilePath = std::string(200, 'p');
    settings.config.CommissionPercent = "10";
    settings.config.ChargePerItem = "0.5";
    settings.config.ChargeBreak = "10";
    settings.config.UsePrinter = 0;
    // With its minus sign this number takes all six characters of its line, so it must arrive
    // uncut.
    settings.lastItemNumber = -25536;
    const TConfigureData d = ConfigureDataOf(settings);
    EXPECT_EQ(d.OrganiserName, std::string(128, 'o'));
    EXPECT_EQ(d.RallyName, std::string(255, 'r'));
    EXPECT_EQ(d.FilePath, std::string(128, 'p'));
    EXPECT_EQ(d.LastItemNumber, "-25536");
    EXPECT_EQ(d.CommissionPercent, "10");
    EXPECT_EQ(d.ChargePerItem, "0.5");
    EXPECT_EQ(d.ChargeBreak, "10");
    EXPECT_EQ(d.UsePrinter, 0);
}

TEST(ConfigureData, GoesBackIntoEverySettingButThePassword) {
    TSettings settings;
    // Any text will do here: the dialog data has no password field, so the test only needs to find
    // the same text afterwards.
    settings.config.Password = "stored form";
    TConfigureData d = SampleData();
    // Replaces the sample path, which has no trailing backslash, with one that must lose it on the
    // way into the settings.
    d.FilePath = "D:\\RALLY\\";
    TakeConfigureData(d, settings);
    const TConfig& c = settings.config;
    EXPECT_EQ(c.OrganiserName, "G3ABC");
    EXPECT_EQ(c.RallyName, "Elvaston");
    EXPECT_EQ(c.FilePath, "D:\\RALLY");
    EXPECT_EQ(c.Password, "stored form");
    EXPECT_EQ(c.UsePrinter, 1);
    EXPECT_EQ(c.CommissionPercent, "12");
    EXPECT_EQ(c.ChargePerItem, "0.75");
    EXPECT_EQ(c.ChargeBreak, "15");
    EXPECT_EQ(settings.lastItemNumber, 42);
}

struct PathCase {
    const char* typed;
    const char* stored;
};

// GoogleTest finds this by argument-dependent lookup and prints failing cases with it, so it must
// stay in the namespace of PathCase.
void PrintTo(const PathCase& c, std::ostream* os) { *os << '"' << c.typed << "\" -> \"" << c.stored << '"'; }

class FilePathBackslash : public testing::TestWithParam<PathCase> {};

TEST_P(FilePathBackslash, LosesOneTrailingBackslashOnly) {
    // The left side is a std::string, so the characters are compared and not the pointers.
    EXPECT_EQ(WithoutTrailingBackslash(GetParam().typed), GetParam().stored);
}

// The empty text covers the case with no last character to look at. In the last case a blank
// follows the backslash, so the backslash is not trailing and stays. Test names must be unique
// within the suite, so no typed text may appear twice.
INSTANTIATE_TEST_SUITE_P(Typed, FilePathBackslash,
                         testing::Values(PathCase{"C:\\", "C:"}, PathCase{"C:\\\\", "C:\\"},
                                         PathCase{"\\", ""}, PathCase{"C:", "C:"}, PathCase{"", ""},
                                         PathCase{"D:\\KESBO\\DATA\\", "D:\\KESBO\\DATA"},
                                         PathCase{"D:\\KESBO\\DATA", "D:\\KESBO\\DATA"},
                                         PathCase{"C:\\ ", "C:\\ "}),
                         [](const auto& info) { return testutil::CaseName(info.param.typed); });

struct NumberCase {
    const char* typed;
    int value;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.typed << "\" -> " << c.value; }

class LastItemNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(LastItemNumber, IsTheWholeTextAsA16BitNumber) {
    // The 16-bit result widens to int for the comparison, so the table must give the number after
    // wrapping: -25536 for 40000.
    EXPECT_EQ(LastItemNumberOf(GetParam().typed), GetParam().value);
}

// Blanks are skipped in front only, so "  10" gives 10 but "12 " gives 0. Wrapping adds or takes
// away multiples of 65536: 999999 - 15 * 65536 = 16959, and -32769 + 65536 = 32767. "999999" is
// also the largest number that fits the six characters of the dialog's line.
INSTANTIATE_TEST_SUITE_P(Typed, LastItemNumber,
                         testing::Values(NumberCase{"10", 10}, NumberCase{"  10", 10}, NumberCase{"+7", 7},
                                         NumberCase{"-3", -3}, NumberCase{"0", 0}, NumberCase{"000012", 12},
                                         // Not entirely a whole number.
                                         NumberCase{"", 0}, NumberCase{"   ", 0}, NumberCase{"abc", 0},
                                         NumberCase{"12a", 0}, NumberCase{"12 ", 0}, NumberCase{"1.5", 0},
                                         NumberCase{"-", 0}, NumberCase{"$A", 0},
                                         // Held in 16 bits: outside -32768..32767 the number wraps.
                                         NumberCase{"32767", 32767}, NumberCase{"32768", -32768},
                                         NumberCase{"40000", -25536}, NumberCase{"65536", 0},
                                         NumberCase{"999999", 16959}, NumberCase{"-32769", 32767}),
                         [](const auto& info) { return testutil::CaseName(info.param.typed); });

// ---- Printer ---------------------------------------------------------------------------------

TEST(PrinterDialog, HoldsItsFiveControlsInOrder) {
    TPrinterDialog dialog;
    EXPECT_EQ(dialog.title, " Configure Printer ");
    EXPECT_EQ(dialog.getBounds(), tv::TRect(20, 3, 60, 22));
    // "Form feed?" is the one label here with no letter marked by tildes.
    ExpectControls(dialog, {
                               Radio({2, 3, 30, 5}, "~Y~es|~N~o"),
                               Label({2, 2, 20, 3}, "Form feed?", 0),
                               Input({3, 6, 37, 7}, 5),
                               Label({2, 5, 27, 6}, "~M~argin (in characters)", 2),
                               Ok({10, 16, 30, 18}),
                           });
    EXPECT_EQ(dialog.current, dialog.okButton);
}

TEST(PrinterDialog, GivesBackWhatItWasFilledWith) {
    TPrinterDialog dialog;
    dialog.setData(TPrinterConfig{1, "4"});
    EXPECT_EQ(dialog.data().FormFeed, 1);
    EXPECT_EQ(dialog.data().Margin, "4");
    // A form feed value from the file that no choice stands for comes back as it was.
    dialog.setData(TPrinterConfig{7, "abcde"});
    EXPECT_EQ(dialog.data().FormFeed, 7);
    // Five characters fill the margin line exactly, and letters come back too, since the dialog
    // does not check for a number.
    EXPECT_EQ(dialog.data().Margin, "abcde");
}

}  // namespace
