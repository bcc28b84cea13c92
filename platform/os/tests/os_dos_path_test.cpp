// DOS paths on the host: drives, letter case, and the cached directory listings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/os/dos_path.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::TempDir;

class DosPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        os::ForgetDirectoryCache();
        os::SetStartDirectory(dir.path());
    }
    void TearDown() override { os::ForgetDirectoryCache(); }

    void Touch(const std::string& name) { testutil::WriteBytes(dir / name, "x"); }

    TempDir dir;
    testutil::ScopedEnv noDriveC{"KESBO_DRIVE_C", nullptr};
};

TEST_F(DosPathTest, DriveWithoutVariableIsTheStartDirectory) {
    EXPECT_EQ(os::HostPath("C:"), dir.path());
    EXPECT_EQ(os::HostPath("C:\\NEW.TXT"), dir / "NEW.TXT");
    EXPECT_EQ(os::HostPath("c:\\NEW.TXT"), dir / "NEW.TXT");
}

TEST_F(DosPathTest, LeadingBackslashIsTheRootOfTheCurrentDrive) {
    // An item file path emptied in Configure gives names such as "\ITEM1.INF": they stay in the
    // start directory and never reach the root of the host's file system.
    TempDir elsewhere;
    testutil::ScopedChdir here(elsewhere.path());
    EXPECT_EQ(os::HostPath("\\ITEM1.INF"), dir / "ITEM1.INF");
    EXPECT_EQ(os::HostPath("\\DATA\\ITEM1.INF"), dir / "DATA/ITEM1.INF");
    testutil::WriteBytes(dir / "ITEM1.INF", "x");
    EXPECT_TRUE(os::EntryExists("\\item1.inf"));
    EXPECT_FALSE(os::EntryExists("\\ITEM2.INF"));
}

TEST_F(DosPathTest, DriveVariableNamesItsDirectory) {
    TempDir drive;
    testutil::ScopedEnv mapped("KESBO_DRIVE_A", drive.path().c_str());
    EXPECT_EQ(os::HostPath("a:\\KESBO\\X.EXE"), drive / "KESBO/X.EXE");
    EXPECT_EQ(os::HostPath("A:"), drive.path());
    // Another drive letter is not affected.
    EXPECT_EQ(os::HostPath("C:\\X.EXE"), dir / "X.EXE");
}

TEST_F(DosPathTest, PathWithoutDriveIsUsedAsItStands) {
    std::filesystem::create_directory(dir / "data");
    testutil::WriteBytes(dir / "data/ITEM1.INF", "x");
    EXPECT_EQ(os::HostPath(dir.path() + "/data\\ITEM1.INF"), dir / "data/ITEM1.INF");
    testutil::ScopedChdir here(dir.path());
    EXPECT_EQ(os::HostPath("KESBO.CFG"), "KESBO.CFG");
    EXPECT_EQ(os::HostPath("DATA\\item1.inf"), "data/ITEM1.INF");
}

TEST_F(DosPathTest, LetterCaseIsIgnoredComponentByComponent) {
    std::filesystem::create_directories(dir / "Kesbo/Data");
    testutil::WriteBytes(dir / "Kesbo/Data/Item12.Inf", "x");
    EXPECT_EQ(os::HostPath("C:\\KESBO\\DATA\\ITEM12.INF"), dir / "Kesbo/Data/Item12.Inf");
    // A missing last part keeps the name as given, in a matched directory.
    EXPECT_EQ(os::HostPath("C:\\KESBO\\DATA\\SOLD12.INF"), dir / "Kesbo/Data/SOLD12.INF");
    // A missing directory keeps its name, and so does everything under it.
    EXPECT_EQ(os::HostPath("C:\\KESBO\\DOCS\\A.TXT"), dir / "Kesbo/DOCS/A.TXT");
}

TEST_F(DosPathTest, ExactNameWinsOverAnotherCase) {
    Touch("item1.inf");
    Touch("ITEM1.INF");
    Touch("Item1.Inf");
    EXPECT_EQ(os::HostPath("C:\\ITEM1.INF"), dir / "ITEM1.INF");
    EXPECT_EQ(os::HostPath("C:\\item1.inf"), dir / "item1.inf");
    EXPECT_EQ(os::HostPath("C:\\Item1.Inf"), dir / "Item1.Inf");
}

TEST_F(DosPathTest, EntryExistsForFilesAndDirectoriesInAnyCase) {
    Touch("ACCOUNTS.KES");
    std::filesystem::create_directory(dir / "DATA");
    EXPECT_TRUE(os::EntryExists("C:\\accounts.kes"));
    EXPECT_TRUE(os::EntryExists("C:\\data"));
    EXPECT_TRUE(os::EntryExists("C:\\DATA\\"));
    EXPECT_TRUE(os::EntryExists("C:"));
    EXPECT_FALSE(os::EntryExists("C:\\ITEM1.INF"));
    EXPECT_FALSE(os::EntryExists("C:\\NOWHERE\\ITEM1.INF"));
}

TEST_F(DosPathTest, WildcardsMatchAnyFittingEntry) {
    Touch("ITEM7.INF");
    EXPECT_TRUE(os::EntryExists("C:\\ITEM*.INF"));
    EXPECT_TRUE(os::EntryExists("C:\\item?.inf"));
    EXPECT_TRUE(os::EntryExists("C:\\*.*"));
    EXPECT_FALSE(os::EntryExists("C:\\SOLD*.INF"));
}

// The cache must see a file that another program adds at once, even within the tick of the
// directory's time stamp that the listing was read in.
TEST_F(DosPathTest, CacheSeesFilesAddedAndRemovedAtOnce) {
    EXPECT_FALSE(os::EntryExists("C:\\ITEM3.INF"));
    Touch("ITEM3.INF");
    EXPECT_TRUE(os::EntryExists("C:\\item3.inf"));
    EXPECT_EQ(os::HostPath("C:\\item3.inf"), dir / "ITEM3.INF");
    std::filesystem::remove(dir / "ITEM3.INF");
    EXPECT_FALSE(os::EntryExists("C:\\ITEM3.INF"));
}

// File systems stamp directories from a coarse clock: a listing read just after one change
// and a second change in the same tick leave the same time stamp.
TEST_F(DosPathTest, CacheSeesASecondChangeInTheSameClockTick) {
    for (int i = 0; i < 50; ++i) {
        const std::string first = "FIRST" + std::to_string(i);
        const std::string second = "SECOND" + std::to_string(i);
        Touch(first);
        ASSERT_TRUE(os::EntryExists("C:\\" + first));
        ASSERT_FALSE(os::EntryExists("C:\\" + second));
        Touch(second);
        ASSERT_TRUE(os::EntryExists("C:\\" + second)) << "round " << i;
    }
}

TEST_F(DosPathTest, CacheSeesAFileAddedLongAfterTheListing) {
    Touch("A.TXT");
    // Age the directory so that its listing is trusted, then read it.
    const timespec old[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), old, 0), 0);
    EXPECT_FALSE(os::EntryExists("C:\\B.TXT"));
    EXPECT_FALSE(os::EntryExists("C:\\B.TXT"));
    Touch("B.TXT");
    EXPECT_TRUE(os::EntryExists("C:\\b.txt"));
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), old, 0), 0);
    EXPECT_TRUE(os::EntryExists("C:\\A.TXT"));
    std::filesystem::remove(dir / "A.TXT");
    EXPECT_FALSE(os::EntryExists("C:\\A.TXT"));
}

TEST_F(DosPathTest, ListingOfAReplacedDirectoryIsNotReused) {
    std::filesystem::create_directory(dir / "D");
    Touch("D/ONE.TXT");
    const timespec same[2] = {{1000000, 0}, {1000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "D").c_str(), same, 0), 0);
    EXPECT_TRUE(os::EntryExists("C:\\D\\ONE.TXT"));
    // Another directory of the same name and the same time stamp.
    std::filesystem::rename(dir / "D", dir / "OLD");
    std::filesystem::create_directory(dir / "D");
    Touch("D/TWO.TXT");
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "D").c_str(), same, 0), 0);
    EXPECT_FALSE(os::EntryExists("C:\\D\\ONE.TXT"));
    EXPECT_TRUE(os::EntryExists("C:\\D\\two.txt"));
}

TEST_F(DosPathTest, MakeChangeAndRemove) {
    int error = -1;
    ASSERT_TRUE(os::MakeDirectory("C:\\KESBO", error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(os::EntryExists("C:\\kesbo"));
    EXPECT_FALSE(os::MakeDirectory("C:\\KESBO", error));
    EXPECT_EQ(error, 5);
    EXPECT_FALSE(os::MakeDirectory("C:\\NO\\SUCH", error));
    EXPECT_EQ(error, 3);
    {
        testutil::ScopedChdir back(dir.path());
        ASSERT_TRUE(os::ChangeDirectory("C:\\kesbo", error));
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir / "KESBO"));
        EXPECT_FALSE(os::ChangeDirectory("C:\\MISSING", error));
        EXPECT_EQ(error, 3);
    }
    Touch("KESBO/OLD.TXT");
    EXPECT_TRUE(os::RemoveFile("C:\\KESBO\\old.txt", error));
    EXPECT_FALSE(std::filesystem::exists(dir / "KESBO/OLD.TXT"));
    EXPECT_FALSE(os::RemoveFile("C:\\KESBO\\OLD.TXT", error));
    EXPECT_EQ(error, 2);
    EXPECT_FALSE(os::RemoveFile("C:\\GONE\\OLD.TXT", error));
    EXPECT_EQ(error, 3);
    EXPECT_FALSE(os::RemoveFile("C:\\KESBO", error));  // a directory is not a file
    EXPECT_TRUE(std::filesystem::exists(dir / "KESBO"));
}

// In a burst of look-ups over a directory that keeps changing, the listing is not read again
// for each of them, but every answer still tells the directory as it is at that moment, an
// aged listing trusted or not.
TEST_F(DosPathTest, ABurstOfLookupsSeesEveryChangeOfItsExactNames) {
    Touch("ITEM1.INF");
    for (bool aged : {false, true}) {
        if (aged) {
            const timespec old[2] = {{1000000, 0}, {1000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, dir.path().c_str(), old, 0), 0);
            os::ForgetDirectoryCache();
        }
        const os::LookupBurst burst;
        EXPECT_TRUE(os::EntryExists("C:\\ITEM1.INF"));
        EXPECT_TRUE(os::EntryExists("C:\\item1.inf"));
        for (int i = 0; i < 20; ++i) {
            const std::string name = "SOLD" + std::to_string(i) + ".INF";
            Touch(name);
            EXPECT_TRUE(os::EntryExists("C:\\" + name)) << name << (aged ? " aged" : "");
            std::filesystem::remove(dir / name);
            EXPECT_FALSE(os::EntryExists("C:\\" + name)) << name << (aged ? " aged" : "");
        }
        std::filesystem::remove(dir / "ITEM1.INF");
        EXPECT_FALSE(os::EntryExists("C:\\ITEM1.INF"));
        EXPECT_FALSE(os::EntryExists("C:\\item1.inf"));
        Touch("ITEM1.INF");
    }
}

TEST_F(DosPathTest, ANewFileTakesANameOnlyWhenNoEntryHasIt) {
    testutil::WriteBytes(dir / "STAGE.TMP", "new\r\n");
    Touch("ITEM1.INF");
    int error = 0;
    EXPECT_EQ(os::PlaceNewFile("C:\\STAGE.TMP", "C:\\item1.inf", error), os::PlaceResult::TargetExists);
    EXPECT_EQ(testutil::ReadBytes(dir / "ITEM1.INF"), "x");
    std::filesystem::create_directory(dir / "ITEM2.INF");
    EXPECT_EQ(os::PlaceNewFile("C:\\STAGE.TMP", "C:\\ITEM2.INF", error), os::PlaceResult::TargetExists);
    EXPECT_EQ(os::PlaceNewFile("C:\\STAGE.TMP", "C:\\ITEM3.INF", error), os::PlaceResult::Placed);
    EXPECT_EQ(testutil::ReadBytes(dir / "ITEM3.INF"), "new\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "STAGE.TMP"));
    EXPECT_EQ(os::PlaceNewFile("C:\\STAGE.TMP", "C:\\ITEM4.INF", error), os::PlaceResult::Failed);
    EXPECT_EQ(error, 2);

    testutil::WriteBytes(dir / "STAGE.TMP", "again\r\n");
    ASSERT_TRUE(os::ReplaceWithFile("C:\\STAGE.TMP", "C:\\item1.inf", error));
    EXPECT_EQ(testutil::ReadBytes(dir / "ITEM1.INF"), "again\r\n");
    EXPECT_FALSE(os::ReplaceWithFile("C:\\STAGE.TMP", "C:\\ITEM1.INF", error));
}

TEST_F(DosPathTest, AFileWrittenAgainHasAnotherIdentity) {
    EXPECT_FALSE(os::IdentityOf("C:\\ITEM1.INF"));
    Touch("ITEM1.INF");
    const auto first = os::IdentityOf("C:\\item1.inf");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->regular);
    EXPECT_EQ(os::IdentityOf("C:\\ITEM1.INF"), first);
    testutil::WriteBytes(dir / "NEW", "x");  // the same bytes, put in place as writers do
    std::filesystem::rename(dir / "NEW", dir / "ITEM1.INF");
    EXPECT_NE(os::IdentityOf("C:\\ITEM1.INF"), first);
    std::filesystem::create_directory(dir / "DATA");
    EXPECT_FALSE(os::IdentityOf("C:\\DATA")->regular);
    auto names = os::EntryNames("C:");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"DATA", "ITEM1.INF"}));
    EXPECT_TRUE(os::EntryNames("C:\\GONE").empty());
}

}  // namespace
