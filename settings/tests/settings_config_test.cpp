/*
 * Checks how KESBO.CFG and PRINTER.CFG are read and written, down to single bytes. A test puts raw
 * bytes into a fresh current directory, lets the settings code find the file by its bare name, and
 * compares the fields; the saving tests go the other way and compare the bytes. Short, empty and
 * over-long files must still be read, and a missing one must change nothing. A number line that is
 * no number ends the whole process, so those cases run as death tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/os/tests/shown_bytes.h"
#include "settings/config.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::Shown;
using testutil::WriteBytes;

// Each test works in a fresh current directory, where the settings files live.
class SettingsFiles : public testing::Test {
protected:
    void PutConfig(const std::string& bytes) { WriteBytes(dir_ / "KESBO.CFG", bytes); }
    void PutPrinter(const std::string& bytes) { WriteBytes(dir_ / "PRINTER.CFG", bytes); }
    std::string ConfigBytes() const { return ReadBytes(dir_ / "KESBO.CFG"); }
    std::string PrinterBytes() const { return ReadBytes(dir_ / "PRINTER.CFG"); }

    // Uses EXPECT and not ASSERT, because a fatal assertion returns without a value and is allowed
    // only in functions returning void.
    TConfig Read(const std::string& bytes) {
        PutConfig(bytes);
        TConfig config;
        EXPECT_TRUE(ReadConfigFile(config));
        return config;
    }

    // Must be declared before `inside_`, which makes its path the current directory.
    testutil::TempDir dir_;
    testutil::ScopedChdir inside_{dir_.path()};
};

const std::string kStored =
    "PBKDF2-SHA256:100000:000102030405060708090a0b0c0d0e0f:"
    "23e8f9eb49e6c82d6e09b26bf8716b2adf732841d7afa9b1e6bca213cec2751e";

TEST_F(SettingsFiles, ReadsTheEightLines) {
    const TConfig c = Read("Fred Bloggs\r\nElvaston Rally\r\nC:\\KESBO\\DATA\r\n" + kStored +
                           "\r\n0\r\n10\r\n0.5\r\n10\r\n");
    EXPECT_EQ(
        std::tie(c.OrganiserName, c.RallyName, c.FilePath, c.Password, c.CommissionPercent, c.ChargePerItem,
                 c.ChargeBreak),
        std::make_tuple("Fred Bloggs", "Elvaston Rally", "C:\\KESBO\\DATA", kStored, "10", "0.5", "10"));
    EXPECT_EQ(c.UsePrinter, 0);
}

TEST_F(SettingsFiles, AShortFileGivesEmptyTextsAndZero) {
    TConfig c = Read("Fred\r\nRally\r\n");
    EXPECT_EQ(std::tie(c.OrganiserName, c.RallyName), std::make_tuple("Fred", "Rally"));
    EXPECT_EQ(std::tie(c.FilePath, c.Password, c.CommissionPercent, c.ChargePerItem, c.ChargeBreak),
              std::make_tuple("", "", "", "", ""));
    EXPECT_EQ(c.UsePrinter, 0);

    // Here the file ends right after the number, so only the three texts behind it are missing.
    c = Read("a\r\nb\r\nc\r\nd\r\n1\r\n");
    EXPECT_EQ(c.UsePrinter, 1);
    EXPECT_EQ(c.CommissionPercent, "");

    c = Read("");
    EXPECT_EQ(c.OrganiserName, "");
}

TEST_F(SettingsFiles, OverLongLinesAreCutAndTextAfterLineEightIgnored) {
    // The first three lines lie on both sides of the limit of 255: 300 and 256 are cut, 255 is
    // kept whole. The percentage keeps 3 characters ("12.5" becomes "12.") and the charges 5
    // ("0.505" fits, "100.25" becomes "100.2"). The rest of a cut line must not turn up as the
    // next field.
    const TConfig c =
        Read(std::string(300, 'O') + "\r\n" + std::string(256, 'R') + "\r\n" + std::string(255, 'P') +
             "\r\nplain\r\n1\r\n12.5\r\n0.505\r\n100.25\r\nextra\r\nlines\r\n");
    EXPECT_EQ(c.OrganiserName, std::string(255, 'O'));
    EXPECT_EQ(c.RallyName, std::string(255, 'R'));
    EXPECT_EQ(c.FilePath, std::string(255, 'P'));
    EXPECT_EQ(c.CommissionPercent, "12.");
    EXPECT_EQ(c.ChargePerItem, "0.505");
    EXPECT_EQ(c.ChargeBreak, "100.2");
}

struct NumberCase {
    const char* line5;
    std::uint16_t value;
    const char* line6;  // what the next line read holds
};
// GoogleTest finds this overload by the type of its argument and uses it to show a case in its
// messages.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << Shown(c.line5); }

class NumberLines : public SettingsFiles, public testing::WithParamInterface<NumberCase> {};

TEST_P(NumberLines, AreReadAsWholeNumbersInSixteenBits) {
    const TConfig c = Read(std::string("a\r\nb\r\nc\r\nd\r\n") + GetParam().line5 + "\r\nsix\r\nseven\r\n");
    EXPECT_EQ(c.UsePrinter, GetParam().value) << '"' << GetParam().line5 << '"';
    EXPECT_EQ(c.CommissionPercent, GetParam().line6) << '"' << GetParam().line5 << '"';
}

// Values are kept modulo 65536: -1 becomes 65535, 65536 becomes 0 and 65537 becomes 1. Leading
// blanks, a plus sign and leading zeros are accepted, and only the first word counts, as in "1 and
// the rest".
INSTANTIATE_TEST_SUITE_P(Texts, NumberLines,
                         testing::Values(NumberCase{"  1", 1, "six"}, NumberCase{"1", 1, "six"},
                                         NumberCase{"\t0 ", 0, "six"}, NumberCase{"+7", 7, "six"},
                                         NumberCase{"1 and the rest", 1, "six"},
                                         NumberCase{"-1", 65535, "six"}, NumberCase{"65536", 0, "six"},
                                         NumberCase{"65537", 1, "six"}, NumberCase{"007", 7, "six"}),
                         [](const auto& info) { return testutil::CaseName(info.param.line5); });

TEST_F(SettingsFiles, ANumberLineMayLieBeyondBlankLines) {
    const TConfig c = Read("a\r\nb\r\nc\r\nd\r\n\r\n  \r\n 1\r\nsix\r\n");
    EXPECT_EQ(c.UsePrinter, 1);
    EXPECT_EQ(c.CommissionPercent, "six");
}

TEST_F(SettingsFiles, AFileEndingBeforeTheNumberGivesZero) {
    // A line of blanks holds no word to read, so this counts as a missing number and not as a
    // damaged one.
    const TConfig c = Read("a\r\nb\r\nc\r\nd\r\n   \r\n");
    EXPECT_EQ(c.UsePrinter, 0);
}

using SettingsFilesDeath = SettingsFiles;

TEST_F(SettingsFilesDeath, ANumberLineThatIsNoWholeNumberEndsTheProgramWith106) {
    // Trailing letters, no digits, a fraction, a lone sign, hexadecimal, and a number too large
    // for 64 bits.
    for (const char* line : {"1x", "x", "1.0", "-", "0x1", "99999999999999999999"}) {
        PutConfig(std::string("a\r\nb\r\nc\r\nd\r\n") + line + "\r\n10\r\n");
        // The statement runs in a child process, so the loop goes on after the exit. The pattern
        // is anchored at both ends: the message must be all that goes to standard error, and it
        // must name the file.
        EXPECT_EXIT(
            {
                TConfig c;
                ReadConfigFile(c);
            },
            testing::ExitedWithCode(106), "^Runtime error 106: invalid numeric format \\(KESBO\\.CFG\\)\n$")
            << line;
        PutPrinter(std::string(line) + "\r\n0\r\n");
        EXPECT_EXIT(
            {
                TPrinterConfig p;
                ReadPrinterFile(p);
            },
            testing::ExitedWithCode(106), "^Runtime error 106: invalid numeric format \\(PRINTER\\.CFG\\)\n$")
            << line;
    }
}

TEST_F(SettingsFiles, AMissingFileIsReportedAndChangesNothing) {
    TConfig config;
    // Set beforehand so that a reader which cleared the record before finding the file missing
    // would be noticed.
    config.RallyName = "kept";
    EXPECT_FALSE(ReadConfigFile(config));
    EXPECT_EQ(config.RallyName, "kept");
    TPrinterConfig printer{1, "4"};
    EXPECT_FALSE(ReadPrinterFile(printer));
    EXPECT_EQ(printer.Margin, "4");
}

TEST_F(SettingsFiles, SaveConfigWritesTheEightLines) {
    TConfig c;
    c.OrganiserName = "Fred \x9C";
    c.RallyName = "Rally";
    c.FilePath = "C:\\KESBO\\DATA";
    c.Password = kStored;
    // The largest 16-bit value must be written as 65535, not as -1, and come back the same.
    c.UsePrinter = 65535;
    c.CommissionPercent = "10";
    c.ChargePerItem = "0.5";
    c.ChargeBreak = "10";
    ASSERT_TRUE(SaveConfig(c));
    EXPECT_EQ(ConfigBytes(),
              "Fred \x9C\r\nRally\r\nC:\\KESBO\\DATA\r\n" + kStored + "\r\n65535\r\n10\r\n0.5\r\n10\r\n");
    const TConfig back = Read(ConfigBytes());
    EXPECT_EQ(back.UsePrinter, 65535);
    EXPECT_EQ(back.OrganiserName, c.OrganiserName);
}

TEST_F(SettingsFiles, ASaveThatCannotCreateTheFileWritesNothing) {
    // A directory under the file's name makes creating the file fail; the last check shows that it
    // was not replaced.
    std::filesystem::create_directory(dir_ / "KESBO.CFG");
    std::filesystem::create_directory(dir_ / "PRINTER.CFG");
    EXPECT_FALSE(SaveConfig(TConfig{}));
    EXPECT_FALSE(SavePrinterConfig(TPrinterConfig{}));
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "KESBO.CFG"));
}

TEST_F(SettingsFiles, ThePrinterFileHoldsTheFormFeedAndTheMargin) {
    ASSERT_TRUE(SavePrinterConfig(TPrinterConfig{1, "12"}));
    EXPECT_EQ(PrinterBytes(), "1\r\n12\r\n");
    // The first line gives 0 and its other word is dropped; the margin is cut from nine characters
    // to five.
    PutPrinter("  0 rest\r\n123456789\r\n");
    // Starts with values the file does not hold, so neither check can pass on what was there
    // before.
    TPrinterConfig p{7, "x"};
    ASSERT_TRUE(ReadPrinterFile(p));
    EXPECT_EQ(p.FormFeed, 0);
    EXPECT_EQ(p.Margin, "12345");
    // An empty file is still read with success and resets both fields, unlike a missing one, which
    // returns false and keeps them.
    PutPrinter("");
    ASSERT_TRUE(ReadPrinterFile(p));
    EXPECT_EQ(p.FormFeed, 0);
    EXPECT_EQ(p.Margin, "");
}

}  // namespace
