// Letter case in DOS paths at both ends of the alphabet: an entry is found whatever the case of
// every letter it holds, "Z" and "z" as much as "A" and "a".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os/dos_path.h"
#include "tests/support/case_names.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::TempDir;

struct LetterCase {
    const char* onDisk;  // the directory as it was made
    const char* typed;   // the name the program asks for
};

class DosPathCase : public ::testing::Test {
protected:
    void SetUp() override {
        os::ForgetDirectoryCache();
        os::SetStartDirectory(dir.path());
    }
    void TearDown() override { os::ForgetDirectoryCache(); }

    TempDir dir;
    testutil::ScopedEnv noDriveC{"KESBO_DRIVE_C", nullptr};
};

class DosPathLetters : public DosPathCase, public ::testing::WithParamInterface<LetterCase> {};

// An item directory typed one way and made the other: its item files are found in it, and a new
// one lands beside them, not in a second directory.
TEST_P(DosPathLetters, FindTheItemDirectoryAndTheFilesInIt) {
    const LetterCase& c = GetParam();
    std::filesystem::create_directory(dir / c.onDisk);
    testutil::WriteBytes(dir / c.onDisk + "/ITEM1.INF", "x");
    const std::string typed = std::string("C:\\") + c.typed;
    EXPECT_TRUE(os::EntryExists(typed));
    EXPECT_TRUE(os::EntryExists(typed + "\\item1.inf"));
    EXPECT_EQ(os::HostPath(typed), dir / c.onDisk);
    EXPECT_EQ(os::HostPath(typed + "\\ITEM2.INF"), dir / c.onDisk + "/ITEM2.INF");
}

INSTANTIATE_TEST_SUITE_P(
    Names, DosPathLetters,
    testing::Values(LetterCase{"zone", "ZONE"}, LetterCase{"ZONE", "zone"}, LetterCase{"Zz", "zZ"},
                    LetterCase{"AZURE", "azure"}, LetterCase{"quiz", "QUIZ"},
                    LetterCase{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
                    LetterCase{"abcdefghijklmnopqrstuvwxyz", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}),
    [](const auto& info) {
        return testutil::CaseName(
            {testutil::CaseName(info.param.onDisk), testutil::CaseName(info.param.typed)});
    });

// The characters just beyond the letters ("@" before "A", "[" after "Z", and their lower-case
// neighbours "`" and "{") are no letters: they never match each other.
TEST_F(DosPathCase, NeighboursOfTheLettersAreNotFolded) {
    std::filesystem::create_directory(dir / "[ZONE@");
    EXPECT_FALSE(os::EntryExists("C:\\{zone`"));
    EXPECT_TRUE(os::EntryExists("C:\\[zone@"));
}

}  // namespace
