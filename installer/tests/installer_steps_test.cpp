// The installation steps one by one, on temporary directories standing for the two disks.
#include <sys/stat.h>

#include "installer/tests/installer_fixture.h"
#include "settings/default_password.h"
#include "settings/password.h"

namespace installer_test {
namespace {

using installer::AskSourceDrive;
using installer::FirstConfig;
using installer::MakeInstallDirectories;

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Gives 0 when stat fails. A directory keeps its number for as long as it exists, so a different
// number later shows that it was replaced.
ino_t Inode(const fs::path& path) {
    struct stat st {};
    return stat(path.string().c_str(), &st) == 0 ? st.st_ino : 0;
}

using InstallerSteps = InstallerTest;

// `created` starts at -1, a value no count can have, so the 3 (KESBO, DATA and DOCS) must have
// been set by the call.
TEST_F(InstallerSteps, DirectoriesAreMadeOnceAndKeptOnTheSecondRun) {
    int created = -1;
    ASSERT_EQ(MakeInstallDirectories("C:\\KESBO", created), 0);
    EXPECT_EQ(created, 3);
    for (const char* dir : {"KESBO", "KESBO/DATA", "KESBO/DOCS"})
        EXPECT_TRUE(fs::is_directory(disk_ / dir)) << dir;

    // The file inside and the inode together show that the second run neither empties DATA nor
    // makes it anew.
    WriteBytes(disk_ / "KESBO" / "DATA" / "ITEM1.INF", "kept\r\n");
    const ino_t dataBefore = Inode(disk_ / "KESBO" / "DATA");
    ASSERT_EQ(MakeInstallDirectories("C:\\KESBO", created), 0);
    // `created` still held 3 from the first run, so 0 also shows that the count starts afresh with
    // each call.
    EXPECT_EQ(created, 0);
    EXPECT_EQ(Inode(disk_ / "KESBO" / "DATA"), dataBefore);
    EXPECT_EQ(ReadBytes(disk_ / "KESBO" / "DATA" / "ITEM1.INF"), "kept\r\n");
}

// The lower-case directory and the plain file DATA both count as present, which leaves one
// directory of three to make. The file is neither replaced nor reported as an error.
TEST_F(InstallerSteps, AnEntryOfTheNameCountsAsPresentInAnyLetterCase) {
    fs::create_directories(disk_ / "kesbo");
    WriteBytes(disk_ / "kesbo" / "DATA", "a file, not a directory");
    int created = -1;
    ASSERT_EQ(MakeInstallDirectories("C:\\KESBO", created), 0);
    EXPECT_EQ(created, 1);  // only DOCS
    EXPECT_TRUE(fs::is_regular_file(disk_ / "kesbo" / "DATA"));
    EXPECT_TRUE(fs::is_directory(disk_ / "kesbo" / "DOCS"));
#ifndef _WIN32
    // Where letter case matters, an exact comparison would have made a second KESBO beside kesbo.
    EXPECT_FALSE(fs::exists(disk_ / "KESBO"));  // (on Windows the two spellings name one directory)
#endif
}

// NO is missing, so SUCH has no place to go. The parent is not made on the way, and the count is
// set to 0 even when the call fails.
TEST_F(InstallerSteps, AMissingParentGivesTheErrorAndCreatesNothing) {
    int created = -1;
    EXPECT_NE(MakeInstallDirectories("C:\\NO\\SUCH", created), 0);
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(fs::exists(disk_ / "NO"));
}

// An empty answer has to stay empty. Turned into the current directory, it would put DATA into
// work_, which the last check rules out.
TEST_F(InstallerSteps, AnEmptyDirectoryAnswerNamesNoDirectory) {
    EXPECT_EQ(installer::AnchoredDirectory(""), "");
    int created = -1;
    EXPECT_NE(MakeInstallDirectories(installer::AnchoredDirectory(""), created), 0);
    EXPECT_EQ(created, 0);
    EXPECT_FALSE(fs::exists(work_ / "DATA"));
}

// The relative name is tied to work_ before the current directory moves to disk_, so the later
// call still makes its directories below work_.
TEST_F(InstallerSteps, ARelativeDirectoryStaysWhereTheInstallerStarted) {
    const std::string anchored = installer::AnchoredDirectory("kesbo");
    EXPECT_EQ(fs::path(anchored), work_ / "kesbo");
    fs::current_path(disk_);  // the archives change the current directory
    int created = -1;
    ASSERT_EQ(MakeInstallDirectories(anchored, created), 0);
    EXPECT_TRUE(fs::is_directory(work_ / "kesbo" / "DATA"));
    EXPECT_EQ(fs::path(installer::AnchoredDirectory("C:\\KESBO")), disk_ / "KESBO");
}

// Each refused key costs one more prompt, so `prompts` is the refused keys plus one. For {0, 'H',
// 'A'} the 0 and the H are refused and A is taken: three prompts.
TEST_F(InstallerSteps, TheDrivePromptTakesOnlyAOrB) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::optional<char> drive;
        std::size_t prompts;
        // Compared with the end of the screen text only, so a case need not spell out everything
        // shown before.
        const char* shown;  // the keys as the screen shows them, one line each
    };
    const Case cases[] = {
        {"a lower-case a is A", {'a'}, 'A', 1, "A\n"},
        {"B at once", {'B'}, 'B', 1, "B\n"},
        {"C is shown and asked again", {'C', 'b'}, 'B', 2, "C\nSOURCE DRIVE (A/B):B\n"},
        {"a digit, then a", {'1', 'a'}, 'A', 2, "1\nSOURCE DRIVE (A/B):A\n"},
        {"an extended key is two refused characters", {0, 'H', 'A'}, 'A', 3, "H\nSOURCE DRIVE (A/B):A\n"},
        {"the input ends", {'x'}, std::nullopt, 2, "X\nSOURCE DRIVE (A/B):\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts its own prompts, so the text of the case before has to go first.
        screen_.clear();
        ScriptedConsole script;
        script.keys.assign(c.keys.begin(), c.keys.end());
        // When the keys run out without an A or B the answer is nullopt, not a default drive.
        EXPECT_EQ(AskSourceDrive(script.Console()), c.drive);
        const std::string text = ScreenText();
        EXPECT_EQ(Count(text, "SOURCE DRIVE (A/B):"), c.prompts);
        EXPECT_EQ(text.substr(text.size() - std::string(c.shown).size()), c.shown);
        // An accepted key must be the last one read, and a refused one must not be left for a
        // later prompt.
        EXPECT_TRUE(script.keys.empty());
    }
}

// The order of the pairs matters: it is the order in which the lines must appear on the screen.
TEST_F(InstallerSteps, TheSixFilesAreCopiedEachBelowItsLine) {
    MakeFloppy();
    int created = 0;
    ASSERT_EQ(MakeInstallDirectories("C:\\KESBO", created), 0);
    ASSERT_EQ(installer::CopyDistribution('A', "C:\\KESBO"), 0);

    const std::vector<std::pair<std::string, std::string>> copies = {
        {"KESBO.EXE", "KESBO/KESBO.EXE"}, {"HANDBK.EXE", "KESBO/DOCS/HANDBK.EXE"},
        {"WIPER.EXE", "KESBO/WIPER.EXE"}, {"SAMPLS.EXE", "KESBO/DATA/SAMPLS.EXE"},
        {"LEDGR.EXE", "KESBO/LEDGR.EXE"}, {"FEEDBACK.FRM", "KESBO/DATA/FEEDBACK.FRM"},
    };
    const std::string text = ScreenText();
    std::vector<std::size_t> lineAt;
    for (const auto& [source, target] : copies) {
        SCOPED_TRACE(source);
        EXPECT_EQ(ReadBytes(disk_ / target), ReadBytes(floppy_ / source));
        // The search starts at the line found for the file before, so a file copied too early
        // gives npos. The check is an ASSERT because the positions cut the text up below.
        const std::size_t line = text.find("Copying " + source + "\n", lineAt.empty() ? 0 : lineAt.back());
        ASSERT_NE(line, std::string::npos) << "not in order";
        lineAt.push_back(line);
    }
    // The end of the text closes the last section, so lineAt[i + 1] exists for the sixth file as
    // well.
    lineAt.push_back(text.size());
    // Below each line its bars: a dark shade per whole kilobyte, and full blocks as it is read.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(copies[i].first);
        const std::string below = text.substr(lineAt[i], lineAt[i + 1] - lineAt[i]);
        // The division drops the remainder: a file of 2500 bytes must show 2 dark shades, and one
        // under 1024 bytes none, though it still needs a full block.
        EXPECT_EQ(Count(below, "\xE2\x96\x93"), fs::file_size(floppy_ / copies[i].first) / 1024);
        EXPECT_GE(Count(below, "\xE2\x96\x88"), 1u);
    }
#ifndef _WIN32
    // The programs stay programs (Windows knows a program by its name, not by a mode).
    EXPECT_EQ(access((disk_ / "KESBO/KESBO.EXE").c_str(), X_OK), 0);
#endif
}

// WIPER.EXE is third in the copying order. The two files before it stay on the disk, the one after
// it is not even announced, and the result is 2, the usual number for a missing file.
TEST_F(InstallerSteps, CopyingStopsAtTheFirstMissingFile) {
    MakeFloppy();
    fs::remove(floppy_ / "WIPER.EXE");
    int created = 0;
    ASSERT_EQ(MakeInstallDirectories("C:\\KESBO", created), 0);
    EXPECT_EQ(installer::CopyDistribution('A', "C:\\KESBO"), 2);
    EXPECT_TRUE(fs::exists(disk_ / "KESBO/KESBO.EXE"));
    EXPECT_TRUE(fs::exists(disk_ / "KESBO/DOCS/HANDBK.EXE"));
    EXPECT_FALSE(fs::exists(disk_ / "KESBO/DATA/SAMPLS.EXE"));
    EXPECT_EQ(ScreenText().find("Copying SAMPLS.EXE"), std::string::npos);
}

// Opening a file for writing as its own copy would empty it before it was read. The contents are
// compared after each attempt, so a refusal that came too late would show.
TEST_F(InstallerSteps, InstallingOntoTheDiskItselfLeavesTheDiskWhole) {
    MakeFloppy();
    const std::string kesbo = ReadBytes(floppy_ / "KESBO.EXE");
    EXPECT_EQ(installer::CopyDistribution('A', "A:"), 1);
    EXPECT_EQ(ReadBytes(floppy_ / "KESBO.EXE"), kesbo);
    // The same directory under another name.
    fs::create_directory_symlink(floppy_, disk_ / "FLOPPY");
    // The link gives the floppy directory a second path, so comparing the two names as text would
    // not find that source and target are the same.
    EXPECT_EQ(installer::CopyDistribution('A', "C:\\FLOPPY"), 1);
    EXPECT_EQ(ReadBytes(floppy_ / "KESBO.EXE"), kesbo);
}

TEST_F(InstallerSteps, DriveBIsItsOwnDirectory) {
    const fs::path driveB = root_ / "b";
    fs::create_directories(driveB);
    setenv("KESBO_DRIVE_B", driveB.string().c_str(), 1);
    MakeFloppy();
    // The files are moved, not copied, so drive A has none left: copying from A must give 2 and
    // copying from B must give 0.
    for (const std::string& name : FloppyNames()) fs::rename(floppy_ / name, driveB / name);
    int created = 0;
    ASSERT_EQ(MakeInstallDirectories("C:\\KESBO", created), 0);
    EXPECT_EQ(installer::CopyDistribution('A', "C:\\KESBO"), 2);
    EXPECT_EQ(installer::CopyDistribution('B', "C:\\KESBO"), 0);
    // The environment belongs to the whole process, so the variable is taken out again for the
    // tests that follow.
    unsetenv("KESBO_DRIVE_B");
}

// The data directory keeps the letters of the answer (c:\Kesbo) although the file is written
// through C:\KESBO. The password is stored once and that same text is expected, whatever its form.
TEST_F(InstallerSteps, ConfigurationHoldsTheAnswersAndTheDefaults) {
    fs::create_directories(disk_ / "KESBO");
    const std::string stored = StorePassword(DefaultPassword());
    ASSERT_TRUE(installer::WriteConfigFile(
        "C:\\KESBO", FirstConfig("G. Organiser", "Oldtown Rally", "c:\\Kesbo", stored)));
    EXPECT_EQ(
        ReadBytes(disk_ / "KESBO" / "KESBO.CFG"),
        "G. Organiser\r\nOldtown Rally\r\nc:\\Kesbo\\DATA\r\n" + stored + "\r\n1\r\n10\r\n0.5\r\n10\r\n");
}

// An empty answer still takes its line. Dropping it would move the data directory and everything
// after it up, and the file has a fixed order of eight lines.
TEST_F(InstallerSteps, EmptyAnswersGiveEmptyLines) {
    fs::create_directories(disk_ / "KESBO");
    ASSERT_TRUE(installer::WriteConfigFile("C:\\KESBO", FirstConfig("", "", "C:\\KESBO", "stored")));
    EXPECT_EQ(ReadBytes(disk_ / "KESBO" / "KESBO.CFG"),
              "\r\n\r\nC:\\KESBO\\DATA\r\nstored\r\n1\r\n10\r\n0.5\r\n10\r\n");
}

// A directory of that name makes the write fail whatever rights the user running the test has,
// which a read-only file would not do for root.
TEST_F(InstallerSteps, ADirectoryInThePlaceOfTheConfigurationIsReported) {
    fs::create_directories(disk_ / "KESBO" / "KESBO.CFG");
    EXPECT_FALSE(installer::WriteConfigFile("C:\\KESBO", FirstConfig("a", "b", "C:\\KESBO", "stored")));
    EXPECT_TRUE(fs::is_directory(disk_ / "KESBO" / "KESBO.CFG"));
}

TEST_F(InstallerSteps, TheSummaryNamesTheDefaultsInPounds) {
    const auto lines = installer::SummaryLines();
    // The literal is split after \x9C because a hex escape takes every hex digit that follows:
    // "\x9C10" would be read as one character.
    EXPECT_EQ(lines[1],
              " Commission Break set to \x9C"
              "10 ");
    EXPECT_EQ(lines[3],
              " Charge per item set to \x9C"
              "0.50 ");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.front(), ' ');
        EXPECT_EQ(line.back(), ' ');
        EXPECT_EQ(line.find(DefaultPassword()), std::string::npos);
    }
}

TEST_F(InstallerSteps, AnArchiveRunsInTheDirectoryItFills) {
    MakeFloppy();
    int created = 0;
    ASSERT_EQ(MakeInstallDirectories("C:\\KESBO", created), 0);
    ASSERT_EQ(installer::CopyDistribution('A', "C:\\KESBO"), 0);
    // Anchored once at the start, so the paths built from it still hold after the first archive
    // has changed the current directory.
    const std::string dir = installer::AnchoredDirectory("C:\\KESBO");
    EXPECT_TRUE(installer::ExpandArchive(dir + "\\DOCS", dir + "\\DOCS\\HANDBK.EXE", "HANDBK.EXE"));
    EXPECT_EQ(fs::current_path(), disk_ / "KESBO" / "DOCS");
    // The expected text is built from the directory and the archive's name, so an archive run in
    // another directory would not match.
    EXPECT_EQ(ReadBytes(disk_ / "KESBO" / "DOCS" / "HANDBOOK.TXT"),
              ArchiveMark(disk_ / "KESBO" / "DOCS", "HANDBK.EXE"));
    EXPECT_EQ(ScreenText().find("Cannot expand"), std::string::npos);

    fs::remove(disk_ / "KESBO" / "DATA" / "SAMPLS.EXE");
    // With the archive gone the call fails, but the current directory has already moved to DATA
    // and stays there.
    EXPECT_FALSE(installer::ExpandArchive(dir + "\\DATA", dir + "\\DATA\\SAMPLS.EXE", "SAMPLS.EXE"));
    EXPECT_EQ(fs::current_path(), disk_ / "KESBO" / "DATA");
    EXPECT_NE(ScreenText().find("Cannot expand SAMPLS.EXE\n"), std::string::npos);
}

}  // namespace
}  // namespace installer_test
