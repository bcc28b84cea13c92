// kesbo-import's command line: what it takes, and each refusal named.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "companions/item_import.h"

namespace {

using companions::ImportOptions;
using companions::ParseImportArguments;

struct ArgumentCase {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // empty: understood
};
// GoogleTest finds this by its name and parameter type, and shows the case's name in a failure
// instead of the struct's bytes.
void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << c.name; }

class ImportArguments : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ImportArguments, AreUnderstoodOrRefusedByName) {
    const ArgumentCase& c = GetParam();
    std::string error;
    const std::optional<ImportOptions> options = ParseImportArguments(c.args, &error);
    // An understood case checks only that options come back; a refused one must give none and
    // match the message word for word.
    if (c.error.empty()) {
        EXPECT_TRUE(options.has_value()) << error;
    } else {
        EXPECT_FALSE(options.has_value());
        EXPECT_EQ(error, c.error);
    }
}

// The cases stand on both sides of the limits: --skip passes with 23 and is refused with 24 and
// -1, and L.PDF shows that capitals in the ending are taken. The last argument makes each case's
// name part of its test's name, so names must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportArguments,
    testing::Values(
        ArgumentCase{"List", {"list.csv"}, ""}, ArgumentCase{"Labels", {"--labels", "l.pdf", "list.csv"}, ""},
        ArgumentCase{"LabelsWithEquals", {"--labels=L.PDF", "--skip=23", "list.csv"}, ""},
        ArgumentCase{"Help", {"--help"}, ""}, ArgumentCase{"NoList", {}, "name the list file"},
        ArgumentCase{"TwoLists", {"a.csv", "b.csv"}, "one list at a time"},
        ArgumentCase{"Unknown", {"--out", "x", "a.csv"}, "unknown argument --out"},
        ArgumentCase{"LabelsWithoutValue", {"a.csv", "--labels"}, "--labels needs a value"},
        // Never over one of the register's own files: the sheet's name ends in .pdf.
        ArgumentCase{"LabelsOverTheAccounts",
                     {"--labels", "ACCOUNTS.KES", "a.csv"},
                     "--labels takes a file name ending in .pdf"},
        ArgumentCase{"LabelsOnlyAnExtension",
                     {"--labels", "dir/.pdf", "a.csv"},
                     "--labels takes a file name ending in .pdf"},
        ArgumentCase{"SkipTooMany", {"--labels", "l.pdf", "--skip", "24", "a.csv"}, "--skip takes 0 to 23"},
        ArgumentCase{"SkipNoNumber", {"--labels", "l.pdf", "--skip", "2x", "a.csv"}, "--skip takes 0 to 23"},
        ArgumentCase{"SkipNegative", {"--labels", "l.pdf", "--skip=-1", "a.csv"}, "--skip takes 0 to 23"},
        ArgumentCase{"SkipWithoutLabels", {"--skip", "3", "a.csv"}, "--skip goes with --labels"}),
    [](const auto& info) { return std::string(info.param.name); });

// The cases above run under the suite name Cases/ImportArguments, so this plain test can use the
// bare name beside them.
TEST(ImportArguments, KeepTheListTheSheetAndTheSkip) {
    std::string error;
    // --skip stands before --labels here, so whether the two go together can be judged only once
    // all the arguments are read.
    const auto options = ParseImportArguments({"--skip", "5", "--labels", "sheet.pdf", "owners.csv"}, &error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(options->list, "owners.csv");
    EXPECT_EQ(options->labels, "sheet.pdf");
    EXPECT_EQ(options->skip, 5);
}

}  // namespace
