// The ledger's command line.
#include <gtest/gtest.h>

#include "companions/ledger.h"

namespace {

using companions::ParseLedgerArguments;

// A row whose accepted is false leaves out, csv and archive as "", because the test never reads
// them after a refusal. accounts has a default, so only the rows about tills need to spell it out.
struct ArgsCase {
    std::string name;
    std::vector<std::string> args;
    bool accepted;
    std::string out;
    std::string csv;      // "" = none
    std::string archive;  // "" = none
    std::vector<std::string> accounts = {};
};

// Shown in the test list by its name.
void PrintTo(const ArgsCase& c, std::ostream* out) { *out << c.name; }

// The rows live in the table at the end of the suite, so a new option or refused name needs a new
// row and no new test body.
class LedgerArgumentsTest : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(LedgerArgumentsTest, OptionsAndRefusedNames) {
    const ArgsCase& c = GetParam();
    std::string error;
    const auto options = ParseLedgerArguments(c.args, &error);
    // ASSERT stops the test here when acceptance is not as expected. That keeps the checks below
    // from reading an options value that was never filled.
    ASSERT_EQ(options.has_value(), c.accepted) << error;
    // A refused line must also say why, and the return comes before options is dereferenced.
    if (!options) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options->out, c.out);
    // value_or folds "not given" into "", which matches the "" = none rule of ArgsCase.
    EXPECT_EQ(options->csv.value_or(""), c.csv);
    EXPECT_EQ(options->archive.value_or(""), c.archive);
    EXPECT_EQ(options->accounts, c.accounts);
}

// Names are stored in the PC's code page: the UTF-8 bytes C3 A9 become the single byte 82, while
// E2 82 AC has no such byte and is refused. Register files are refused by file name, whatever
// directory stands before them and in either letter case, as data/sold7.inf shows. CopyOverATill
// names the output before the till, so the clash must be found whichever option comes first.
INSTANTIATE_TEST_SUITE_P(
    Lines, LedgerArgumentsTest,
    ::testing::Values(
        ArgsCase{"None", {}, true, "LEDGER.TXT", "", ""},
        ArgsCase{"Csv", {"--csv", "day.csv"}, true, "LEDGER.TXT", "day.csv", ""},
        ArgsCase{"WithEquals", {"--out=end.txt", "--csv=end.csv"}, true, "end.txt", "end.csv", ""},
        ArgsCase{"Archive",
                 {"--archive", "C:\\DATA\\ARCHIVE-20240601-173000", "--out", "/tmp/old.txt"},
                 true,
                 "/tmp/old.txt",
                 "",
                 "C:\\DATA\\ARCHIVE-20240601-173000"},
        ArgsCase{"Utf8Name", {"--out", "caf\xC3\xA9.txt"}, true, "caf\x82.txt", "", ""},
        ArgsCase{"OutWithoutName", {"--out"}, false, "", "", ""},
        ArgsCase{"EmptyName", {"--csv="}, false, "", "", ""},
        ArgsCase{"UnknownOption", {"--outfile", "x"}, false, "", "", ""},
        ArgsCase{"StrayWord", {"extra"}, false, "", "", ""},
        ArgsCase{"NoCp437Form", {"--out", "\xE2\x82\xAC.txt"}, false, "", "", ""},
        // The register's own files are never written over.
        ArgsCase{"ConfigFile", {"--out", "KESBO.CFG"}, false, "", "", ""},
        ArgsCase{"AccountsFile", {"--out", "accounts.kes"}, false, "", "", ""},
        ArgsCase{"PrinterFile", {"--csv", "PRINTER.CFG"}, false, "", "", ""},
        ArgsCase{"ItemFile", {"--out", "C:\\DATA\\ITEM3.INF"}, false, "", "", ""},
        ArgsCase{"SoldFileLowerCase", {"--csv", "data/sold7.inf"}, false, "", "", ""},
        ArgsCase{"SameNameTwice", {"--out", "a.txt", "--csv", "A.TXT"}, false, "", "", ""},
        // One accounts file for each till, in the order given.
        ArgsCase{"Tills",
                 {"--accounts", "ACCOUNTS.KES", "--accounts=D:\\TILL2\\ACCOUNTS.KES"},
                 true,
                 "LEDGER.TXT",
                 "",
                 "",
                 {"ACCOUNTS.KES", "D:\\TILL2\\ACCOUNTS.KES"}},
        ArgsCase{"TillWithoutName", {"--accounts"}, false, "", "", ""},
        ArgsCase{"TillTwice", {"--accounts", "T2.KES", "--accounts", "t2.kes"}, false, "", "", ""},
        ArgsCase{"ReportOverATill", {"--accounts", "T2.KES", "--out", "T2.KES"}, false, "", "", ""},
        ArgsCase{"CopyOverATill", {"--csv", "t2.kes", "--accounts", "T2.KES"}, false, "", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(LedgerArgumentsHelpTest, HelpIsUnderstood) {
    // "/?" as DOS and Windows programs are asked.
    for (const char* help : {"--help", "-h", "/?"}) {
        std::string error;
        const auto options = ParseLedgerArguments({help}, &error);
        ASSERT_TRUE(options) << help << ": " << error;
        EXPECT_TRUE(options->help) << help;
    }
    // The usage text is matched in part, so its other wording may change without breaking this
    // test.
    EXPECT_NE(companions::LedgerUsage().find(
                  "ledgr [--out FILE] [--csv FILE] [--archive DIR] [--accounts FILE]..."),
              std::string::npos);
}

// A ledger longer than the console scrolls its head away: then, and only then, the operator
// is told how to read it a screen at a time.
TEST(LedgerPagingTest, OnlyALedgerThatFillsTheConsoleSaysHowToPageIt) {
    // The hint starts at 25 lines: 24 give none and 25 give one. Output that does not go to a
    // console gets none, even at 400 lines.
    const struct {
        bool console;
        std::size_t lines;
        bool hint;
    } cases[] = {{true, 24, false}, {true, 25, true}, {true, 400, true}, {false, 400, false}};
    for (const auto& c : cases) {
        const auto hint = companions::PagingHint(c.console, c.lines, "LEDGER.TXT");
        EXPECT_EQ(hint.has_value(), c.hint) << c.console << " " << c.lines;
        // The text is looked at only when there is a hint, since the rows without one hold an
        // empty optional.
        if (hint) {
            EXPECT_NE(hint->find("LEDGER.TXT shows it a screen at a time."), std::string::npos) << *hint;
        }
    }
}

}  // namespace
