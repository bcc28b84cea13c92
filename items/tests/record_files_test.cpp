// Which names of the item file directory are record files.
#include <gtest/gtest.h>

#include "items/record_files.h"

namespace {

// For a name that is refused, kind and number are mere fillers: the test returns before it
// compares them, so Item and an empty string there say nothing about the parser.
struct NameCase {
    const char* name;
    const char* entry;
    bool isRecord;
    ItemFileKind kind;
    const char* number;
};

// Shown in the test list by its name.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class RecordNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(RecordNamesTest, NameKindAndNumber) {
    const NameCase& c = GetParam();
    const auto name = ParseRecordFileName(c.entry);
    ASSERT_EQ(name.has_value(), c.isRecord) << c.entry;
    // ASSERT_EQ has already left the test if the answer differs from isRecord, so an empty result
    // here is an expected refusal, and the lines below may read through name.
    if (!name) return;
    EXPECT_EQ(name->kind, c.kind);
    // The number is compared in code page 437 while entry keeps the directory's own bytes: the
    // UTF-8 pair C2 A3 in the PoundSign case comes back as the single byte 9C, yet entry must
    // still hold C2 A3 to match the file on disk.
    EXPECT_EQ(name->number, c.number);
    EXPECT_EQ(name->entry, c.entry);
}

INSTANTIATE_TEST_SUITE_P(
    Names, RecordNamesTest,
    ::testing::Values(NameCase{"Item", "ITEM12.INF", true, ItemFileKind::Item, "12"},
                      NameCase{"LowerCase", "item12.inf", true, ItemFileKind::Item, "12"},
                      NameCase{"Sold", "SOLD7.INF", true, ItemFileKind::Sold, "7"},
                      NameCase{"Reclaim", "REC499.INF", true, ItemFileKind::Reclaim, "499"},
                      // The reclaim is written for whatever number was typed, up to five characters.
                      NameCase{"LeadingZero", "REC012.INF", true, ItemFileKind::Reclaim, "012"},
                      NameCase{"LeadingBlank", "REC 7.INF", true, ItemFileKind::Reclaim, " 7"},
                      NameCase{"PoundSign", "REC\xC2\xA3.INF", true, ItemFileKind::Reclaim, "\x9C"},
                      NameCase{"FiveDigits", "SOLD99999.INF", true, ItemFileKind::Sold, "99999"},
                      NameCase{"SixDigits", "SOLD123456.INF", false, ItemFileKind::Sold, ""},
                      NameCase{"ItemNoNumber", "ITEM.INF", false, ItemFileKind::Item, ""},
                      NameCase{"ReclaimNoNumber", "REC.INF", false, ItemFileKind::Reclaim, ""},
                      NameCase{"OtherExtension", "ITEM12.TXT", false, ItemFileKind::Item, ""},
                      NameCase{"Backup", "ITEM12.INF.BAK", false, ItemFileKind::Item, ""},
                      NameCase{"Questionnaire", "FEEDBACK.FRM", false, ItemFileKind::Item, ""},
                      NameCase{"Accounts", "ACCOUNTS.KES", false, ItemFileKind::Item, ""},
                      NameCase{"NotUtf8", "\xFF\xFE.INF", false, ItemFileKind::Item, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// This check is stricter than ParseRecordFileName. REC012.INF and "REC 7.INF" are record files
// with the numbers "012" and " 7", but a leading zero or blank keeps such a number from being
// plain. A lone "0" is plain.
TEST(RecordNamesPlainTest, OnlyTheFormTheProgramWrites) {
    for (const char* plain : {"0", "7", "12", "499", "99999"}) EXPECT_TRUE(IsPlainNumber(plain)) << plain;
    for (const char* other : {"", "07", "+7", "-7", " 7", "7 ", "1e2", "7a"})
        EXPECT_FALSE(IsPlainNumber(other)) << other;
}

}  // namespace
