/*
 * Feeds whole comma-separated files as byte strings to ReadOwnerList and checks the records or the
 * problems that come back. A list is taken whole or not at all: one bad row leaves items empty,
 * even when the rows around it are good. Problems are compared through ListProblemText, which
 * names the row by its line in the file and, where one field is at fault, the field. Accepted text
 * ends up in code page 437, whether it came in that character set or in UTF-8.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "items/owner_list.h"
#include "platform/os/tests/shown_bytes.h"

namespace {

using testutil::Shown;

const std::string kHeader = "callsign,name,address,telephone,description,asking,lowest,paykind\r\n";
// A row with nothing wrong in it, used both as a plain example and as the good neighbour of a bad
// row.
const std::string kGood = "G4ABC,Ann Smith,1 High St,01234 567,Kenwood TS-50,120,100,1\r\n";

TEST(OwnerList, ReadsEveryRowIntoARecord) {
    // The second row leaves address, telephone and lowest price empty, which is allowed, and its
    // quoted comma must not split the description.
    const OwnerList list = ReadOwnerList(kHeader + kGood + "M0XYZ,Bob,,,\"Rotator, with cable\",15,,0\r\n");
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(list.problems.empty()) << ListProblemText(list.problems.front());
    ASSERT_EQ(list.items.size(), 2U);
    const ItemRecord& first = list.items[0];
    EXPECT_EQ(first.OwnerCallsign, "G4ABC");
    EXPECT_EQ(first.OwnerName, "Ann Smith");
    EXPECT_EQ(first.OwnerAddress, "1 High St");
    EXPECT_EQ(first.OwnerTel, "01234 567");
    EXPECT_EQ(first.Description, "Kenwood TS-50");
    EXPECT_EQ(first.AskingPrice, "120");
    EXPECT_EQ(first.LowestPrice, "100");
    EXPECT_EQ(first.PayKind, 1);
    EXPECT_EQ(list.items[1].Description, "Rotator, with cable");
    EXPECT_EQ(list.items[1].LowestPrice, "");
    EXPECT_EQ(list.items[1].PayKind, 0);
}

// A row from its description onwards and the text that description should become.
struct TextCase {
    const char* name;
    std::string bytes;  // the data row
    std::string description;
};
// googletest finds this by the type's namespace and uses it to show a parameter; printing the name
// keeps raw bytes out of the output.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ListTexts : public testing::TestWithParam<TextCase> {};

// Quotes as RFC 4180 has them, and both character sets, become the code page 437 text.
TEST_P(ListTexts, BecomeTheDescription) {
    const TextCase& c = GetParam();
    // The four commas stand for empty callsign, name, address and telephone, so the bytes of the
    // case begin at the description.
    const OwnerList list = ReadOwnerList(kHeader + ",,,," + c.bytes);
    ASSERT_TRUE(list.problems.empty()) << ListProblemText(list.problems.front());
    ASSERT_EQ(list.items.size(), 1U);
    EXPECT_EQ(Shown(list.items[0].Description), Shown(c.description));
}

// The pound sign is the two bytes C2 A3 in UTF-8 and becomes 9C; a lone 9C is not valid UTF-8 and
// is kept as code page 437. "QuotedComma" has no line end at all, and its row still counts.
INSTANTIATE_TEST_SUITE_P(Cases, ListTexts,
                         testing::Values(TextCase{"Plain", "x,1,2,0\r\n", "x"},
                                         TextCase{"QuotedComma", "\"a, b\",1,2,0", "a, b"},
                                         TextCase{"DoubledQuote", "\"19\"\" rack\",1,2,0\n", "19\" rack"},
                                         TextCase{"EmptyQuoted", "\"\",1,2,0\n", ""},
                                         TextCase{"Utf8Pound",
                                                  "\xC2\xA3"
                                                  "5 off,1,2,0\n",
                                                  "\x9C"
                                                  "5 off"},
                                         TextCase{"Cp437Pound",
                                                  "\x9C"
                                                  "5 off,1,2,0\n",
                                                  "\x9C"
                                                  "5 off"},
                                         TextCase{"LoneCrEndsTheRow", "x,1,2,0\r", "x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OwnerList, ATextInUtf8WithAByteOrderMarkIsRead) {
    // The three bytes of the mark must be dropped before the header is compared, or its first
    // column would not match. The two bytes C3 BC become the single byte 81.
    const OwnerList list = ReadOwnerList("\xEF\xBB\xBF" + kHeader + "G4ABC,J\xC3\xBCrgen,,,x,1,1,2\n");
    ASSERT_TRUE(list.problems.empty()) << ListProblemText(list.problems.front());
    EXPECT_EQ(Shown(list.items.at(0).OwnerName), Shown("J\x81rgen"));
    EXPECT_EQ(list.items.at(0).PayKind, 2);
}

TEST(OwnerList, EmptyLinesAreSkippedAndStillCounted) {
    const OwnerList list = ReadOwnerList(kHeader + "\r\n" + kGood + "\r\n\r\nG4ABC,,,,y,1,1,x\r\n");
    ASSERT_EQ(list.problems.size(), 1U);
    EXPECT_EQ(ListProblemText(list.problems[0]), "Row 6, paykind: must be 0, 1 or 2");
    EXPECT_TRUE(list.items.empty());
}

TEST(OwnerList, TheHeaderMayDifferInCaseAndBlanks) {
    // Blanks around a name are forgiven only in the header; in a data row a pay kind of " 1" is
    // refused.
    const OwnerList list =
        ReadOwnerList("Callsign, Name ,ADDRESS,telephone,description,asking,lowest,PayKind\n" + kGood);
    EXPECT_TRUE(list.problems.empty());
    EXPECT_EQ(list.items.size(), 1U);
}

// A quoted line break counts as the file's line it is on, so the rows after it keep the numbers
// a text editor shows.
TEST(OwnerList, ARowAfterAQuotedLineBreakKeepsItsLineNumber) {
    const OwnerList list =
        ReadOwnerList(kHeader + "G4ABC,,\"1 High St\nTown\",,x,1,1,0\n" + "G4ABC,,,,y,1234567,1,0\n");
    ASSERT_EQ(list.problems.size(), 2U);
    EXPECT_EQ(ListProblemText(list.problems[0]), "Row 2, address: holds a line break or control character");
    EXPECT_EQ(ListProblemText(list.problems[1]), "Row 4, asking: longer than 6 characters");
}

// A faulty file and the exact text expected for its first problem.
struct BadCase {
    const char* name;
    std::string bytes;  // the whole file, or the rows after the header when `afterHeader`
    bool afterHeader;
    std::string problem;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadLists : public testing::TestWithParam<BadCase> {};

// One bad row and nothing of the list is taken: the first problem names the row and the field.
TEST_P(BadLists, RegisterNothingAndNameTheRow) {
    const BadCase& c = GetParam();
    const OwnerList list = ReadOwnerList(c.afterHeader ? kHeader + kGood + c.bytes + kGood : c.bytes);
    EXPECT_TRUE(list.items.empty());
    ASSERT_FALSE(list.problems.empty());
    EXPECT_EQ(ListProblemText(list.problems.front()), c.problem);
}

// Exactly the longest name and, below, the longest address or description; one character more must
// be refused.
const std::string k128(128, 'n');
const std::string k255(255, 'a');

// In "NameAtItsLimitThenAddressTooLong" the first problem is the address, which shows that a name
// of 128 characters passes. "1000.00" has 7 characters, one too many for a price. An unclosed
// quote swallows the good row after it but is reported where its own row starts. A line of blanks
// is not an empty line: it is a row with one field.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadLists,
    testing::Values(
        BadCase{
            "NoHeader", kGood, false,
            "Row 1: the header must be callsign,name,address,telephone,description,asking,lowest,paykind"},
        BadCase{
            "EmptyFile", "", false,
            "Row 1: the header must be callsign,name,address,telephone,description,asking,lowest,paykind"},
        BadCase{
            "HeaderColumnsSwapped", "name,callsign,address,telephone,description,asking,lowest,paykind\n",
            false,
            "Row 1: the header must be callsign,name,address,telephone,description,asking,lowest,paykind"},
        BadCase{"OnlyTheHeader", kHeader, false, "Row 1: no item follows the header"},
        BadCase{"TooFewFields", "G4ABC,Ann,x,1,1,0\r\n", true, "Row 3: 6 fields, not 8"},
        BadCase{"TooManyFields", "G4ABC,Ann,,,x,1,1,0,extra\r\n", true, "Row 3: 9 fields, not 8"},
        BadCase{"CallsignTooLong", "G4ABCDEF,Ann,,,x,1,1,0\r\n", true,
                "Row 3, callsign: longer than 7 characters"},
        BadCase{"NameTooLong", "G4ABC," + k128 + "n,,,x,1,1,0\r\n", true,
                "Row 3, name: longer than 128 characters"},
        BadCase{"NameAtItsLimitThenAddressTooLong", "G4ABC," + k128 + "," + k255 + "a,,x,1,1,0\r\n", true,
                "Row 3, address: longer than 255 characters"},
        BadCase{"TelephoneTooLong", "G4ABC,,," + std::string(31, '1') + ",x,1,1,0\r\n", true,
                "Row 3, telephone: longer than 30 characters"},
        BadCase{"DescriptionTooLong", "G4ABC,,,," + k255 + "a,1,1,0\r\n", true,
                "Row 3, description: longer than 255 characters"},
        BadCase{"AskingTooLong", "G4ABC,,,,x,1000.00,1,0\r\n", true,
                "Row 3, asking: longer than 6 characters"},
        BadCase{"LowestTooLong", "G4ABC,,,,x,1,1000.00,0\r\n", true,
                "Row 3, lowest: longer than 6 characters"},
        BadCase{"PayKindThree", "G4ABC,,,,x,1,1,3\r\n", true, "Row 3, paykind: must be 0, 1 or 2"},
        BadCase{"PayKindEmpty", "G4ABC,,,,x,1,1,\r\n", true, "Row 3, paykind: must be 0, 1 or 2"},
        BadCase{"PayKindWord", "G4ABC,,,,x,1,1,cash\r\n", true, "Row 3, paykind: must be 0, 1 or 2"},
        BadCase{"PayKindWithBlank", "G4ABC,,,,x,1,1, 1\r\n", true, "Row 3, paykind: must be 0, 1 or 2"},
        BadCase{"TabInAField", "G4ABC,Ann\tSmith,,,x,1,1,0\r\n", true,
                "Row 3, name: holds a line break or control character"},
        BadCase{"QuoteInsideAField", "G4ABC,An\"n,,,x,1,1,0\r\n", true,
                "Row 3: a double quote inside a field that does not start with one"},
        BadCase{"TextAfterAClosingQuote", "G4ABC,\"Ann\"x,,,x,1,1,0\r\n", true,
                "Row 3: text after a closing double quote"},
        BadCase{"UnclosedQuote", "G4ABC,\"Ann,,,x,1,1,0\r\n", true, "Row 3: a quoted field is not closed"},
        BadCase{"CharacterCp437Lacks", "G4ABC,\xE2\x82\xAC,,,x,1,1,0\r\n", true,
                "Row 3, name: holds a character that code page 437 lacks"},
        BadCase{"BlanksOnly", "   \r\n", true, "Row 3: 1 fields, not 8"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
