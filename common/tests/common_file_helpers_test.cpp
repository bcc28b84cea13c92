// File and text helpers: opening, existence, copying with its two bars, programs, repeating.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "common/file_helpers.h"
#include "platform/os/console.h"
#include "platform/os/dos_path.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

// Runs the file and text helpers on real files in a temporary directory that stands for drive C,
// and compares results, file contents and, for CopyFile, the exact characters sent to the console.
// CopyFileTest catches the console output in `screen` and starts the cursor on a known row;
// Drawing works out what a copy of a given size must draw. FileHelpersTest has the same drive
// without the console. The start directory, console and umask belong to the whole process, so the
// order of setting up and putting back matters. The four strings here are the colours and
// characters of the two bars.
const std::string kGreen = "\x1b[0;92;40m";
const std::string kRed = "\x1b[0;91;40m";
const std::string kShade = "\u2593";  // CP437 0xB2
const std::string kBlock = "\u2588";  // CP437 0xDB

std::string Times(const std::string& text, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += text;
    return result;
}

class CopyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cache may hold names from an earlier test's directory, which is a different drive C.
        os::ForgetDirectoryCache();
        os::SetStartDirectory(dir.path());
        os::console::SetOutputForTesting(&screen);
        os::console::SetWidthForTesting(80);
        os::console::SetCursorForTesting(1, kRow);
    }
    // The console holds a pointer to `screen`, a member of this fixture, so it must let go before
    // the fixture is destroyed.
    void TearDown() override {
        os::console::SetOutputForTesting(nullptr);
        os::console::SetWidthForTesting(0);
    }

    // What CopyFile draws for a source of `size` bytes, read in blocks of 1024.
    static std::string Drawing(std::size_t size) {
        // Both bars start at column 1 of the row where the cursor stood, so the filled bar is
        // drawn over the empty one.
        const std::string home = "\x1b[" + std::to_string(kRow) + ";1H";
        std::string expected = home + kGreen +
                               Times(kShade, static_cast<int>(std::min<std::size_t>(size / 1024, 255))) +
                               "\r\n" + kRed;
        // A file shorter than a block is its own unit, so it still fills one block: 1023 bytes
        // give 1023 / 1023 = 1. For an empty file this is 0 and the division below is skipped.
        const std::size_t divisor = std::min<std::size_t>(size, 1024);
        std::size_t total = 0;
        // The bar is drawn again after each read, the empty one at the end included. For 1500
        // bytes the reads are 1024, 476 and 0, the totals 1024, 1500 and 1500, so one block is
        // drawn three times.
        for (;;) {
            const std::size_t got = std::min<std::size_t>(1024, size - total);
            total += got;
            expected += home;
            if (divisor)
                expected += Times(kBlock, static_cast<int>(std::min<std::size_t>(total / divisor, 255)));
            if (got == 0) break;
        }
        return expected + "\r\n";
    }

    static std::string Bytes(std::size_t size) {
        // The fixed seed gives the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(42);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        return bytes;
    }

    static constexpr int kRow = 5;
    TempDir dir;
    // Members are made before SetUp runs, so this is in force before the first DOS path is looked
    // up.
    testutil::ScopedEnv noDriveC{"KESBO_DRIVE_C", nullptr};
    std::string screen;
};

// Result 1 means source and target are one file. The content is checked because opening the target
// for writing would have emptied the source.
TEST_F(CopyFileTest, EqualNamesIgnoringCaseDoNothing) {
    WriteBytes(dir / "HANDBK.EXE", "payload");
    EXPECT_EQ(CopyFile("C:\\HANDBK.EXE", "C:\\HANDBK.EXE"), 1);
    EXPECT_EQ(CopyFile("C:\\HANDBK.EXE", "c:\\handbk.exe"), 1);
    EXPECT_EQ(screen, "");
    EXPECT_EQ(ReadBytes(dir / "HANDBK.EXE"), "payload");
}

// The two names differ as text, so comparing names alone would not catch this case.
TEST_F(CopyFileTest, AnotherSpellingOfTheSameFileIsNotEmptied) {
    std::filesystem::create_directory(dir / "DATA");
    WriteBytes(dir / "HANDBK.EXE", "payload");
    EXPECT_EQ(CopyFile("C:\\HANDBK.EXE", "C:\\DATA\\..\\HANDBK.EXE"), 1);
    EXPECT_EQ(screen, "");
    EXPECT_EQ(ReadBytes(dir / "HANDBK.EXE"), "payload");
}

TEST_F(CopyFileTest, EmptyFileMakesAnEmptyTargetAndNoBar) {
    WriteBytes(dir / "EMPTY.TXT", "");
    EXPECT_EQ(CopyFile("C:\\EMPTY.TXT", "C:\\COPY.TXT"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "COPY.TXT"));
    EXPECT_EQ(ReadBytes(dir / "COPY.TXT"), "");
    EXPECT_EQ(screen, Drawing(0));
    EXPECT_EQ(screen.find(kShade), std::string::npos);
    EXPECT_EQ(screen.find(kBlock), std::string::npos);
    // The line end after the filled bar leaves the cursor one row below the start, even with no
    // bar drawn.
    EXPECT_EQ(os::console::WhereY(), kRow + 1);
}

// Sizes around the block: each draws its empty bar once and its filled bar after every read.
TEST_F(CopyFileTest, BarsFollowTheBlocksRead) {
    // Shades count whole blocks, size / 1024, while lastBlocks is the filled bar after the last
    // read. They differ below 1024 bytes: 1023 gives no shade but one block. 5000 gives 4 of both,
    // as the last 904 bytes make no whole block.
    struct Case {
        std::size_t size;
        int shades;
        int lastBlocks;
    } const cases[] = {
        {1, 0, 1}, {1023, 0, 1}, {1024, 1, 1}, {1500, 1, 1}, {2048, 2, 2}, {3072, 3, 3}, {5000, 4, 4},
    };
    for (const auto& c : cases) {
        screen.clear();
        // The copy before left the cursor on row 6, and the bars start wherever it stands.
        os::console::SetCursorForTesting(1, kRow);
        const std::string bytes = Bytes(c.size);
        WriteBytes(dir / "SRC.BIN", bytes);
        EXPECT_EQ(CopyFile("C:\\SRC.BIN", "C:\\DST.BIN"), 0) << c.size;
        EXPECT_EQ(ReadBytes(dir / "DST.BIN"), bytes) << c.size;
        EXPECT_EQ(screen, Drawing(c.size)) << c.size;
        const std::string green = screen.substr(0, screen.find(kRed));
        EXPECT_EQ(green, "\x1b[5;1H" + kGreen + Times(kShade, c.shades) + "\r\n") << c.size;
        // The last jump to the start of the row begins the final drawing; the escape sequence is 6
        // characters long.
        const std::string filled = screen.substr(screen.rfind("\x1b[5;1H") + 6);
        EXPECT_EQ(filled, Times(kBlock, c.lastBlocks) + "\r\n") << c.size;
        EXPECT_EQ(os::console::WhereY(), kRow + 1) << c.size;
    }
}

// The sequence is written out here instead of taken from Drawing, so a mistake in Drawing cannot
// hide one in CopyFile.
TEST_F(CopyFileTest, File1500DrawsOneShadeThenOneBlock) {
    WriteBytes(dir / "A.BIN", Bytes(1500));
    EXPECT_EQ(CopyFile("C:\\A.BIN", "C:\\B.BIN"), 0);
    const std::string home = "\x1b[5;1H";
    EXPECT_EQ(screen, home + kGreen + kShade + "\r\n" + kRed + home + kBlock + home + kBlock + home + kBlock +
                          "\r\n");
}

// A file of exactly three blocks still needs a fourth read to find its end. That read gets 0 bytes
// and draws the three blocks once more.
TEST_F(CopyFileTest, File3072DrawsThreeOfEachAndStopsAtTheFourthRead) {
    WriteBytes(dir / "A.BIN", Bytes(3072));
    EXPECT_EQ(CopyFile("C:\\A.BIN", "C:\\B.BIN"), 0);
    const std::string home = "\x1b[5;1H";
    EXPECT_EQ(screen, home + kGreen + Times(kShade, 3) + "\r\n" + kRed + home + kBlock + home +
                          Times(kBlock, 2) + home + Times(kBlock, 3) + home + Times(kBlock, 3) + "\r\n");
}

// 300 blocks would give 300 characters; both bars are held at 255, while the copy itself goes on
// to the last byte.
TEST_F(CopyFileTest, BarsStopAt255) {
    const std::string bytes = Bytes(300 * 1024);
    WriteBytes(dir / "BIG.BIN", bytes);
    EXPECT_EQ(CopyFile("C:\\BIG.BIN", "C:\\COPY.BIN"), 0);
    EXPECT_EQ(ReadBytes(dir / "COPY.BIN"), bytes);
    EXPECT_EQ(screen, Drawing(bytes.size()));
    const std::string green = screen.substr(0, screen.find(kRed));
    EXPECT_NE(green.find(Times(kShade, 255) + "\r\n"), std::string::npos);
    EXPECT_EQ(green.find(Times(kShade, 256)), std::string::npos);
}

TEST_F(CopyFileTest, FilledBarFollowsAnEmptyBarThatScrolledTheScreen) {
    // Noted on the last row: the 255 shades take four rows and end their line, so the screen
    // moves up four times and the bar then starts on row 21. The filled bar is drawn there.
    os::console::SetCursorForTesting(1, 25);
    WriteBytes(dir / "BIG.BIN", Bytes(300 * 1024));
    EXPECT_EQ(CopyFile("C:\\BIG.BIN", "C:\\COPY.BIN"), 0);
    EXPECT_EQ(screen.find("\x1b[25;1H" + kRed), std::string::npos);
    // From the red colour on, the row noted before the scroll must not be used again. At 80
    // columns 255 characters fill three rows and 15 places of a fourth, so the bar covers rows 21
    // to 24 and its line end puts the cursor on 25.
    const std::string red = screen.substr(screen.find(kRed));
    EXPECT_EQ(red.find("\x1b[25;1H"), std::string::npos);
    EXPECT_NE(red.find("\x1b[21;1H" + Times(kBlock, 255)), std::string::npos);
    EXPECT_EQ(os::console::WhereY(), 25);
}

// Were the old target not cut to nothing, 4995 of its bytes would remain after "short".
TEST_F(CopyFileTest, ExistingTargetIsEmptiedFirst) {
    WriteBytes(dir / "A.TXT", "short");
    WriteBytes(dir / "B.TXT", std::string(5000, 'x'));
    EXPECT_EQ(CopyFile("C:\\A.TXT", "C:\\B.TXT"), 0);
    EXPECT_EQ(ReadBytes(dir / "B.TXT"), "short");
}

// The source is opened before the target is made, so a failure here leaves no empty COPY.EXE and
// draws nothing.
TEST_F(CopyFileTest, MissingOrUnopenableSourceIs2) {
    std::filesystem::create_directory(dir / "ADIR");
    EXPECT_EQ(CopyFile("C:\\NONE.EXE", "C:\\COPY.EXE"), 2);
    EXPECT_EQ(CopyFile("C:\\ADIR", "C:\\COPY.EXE"), 2);
    EXPECT_EQ(screen, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "COPY.EXE"));
}

// The distribution disk as a package or a write-protected floppy leaves it: files and folder
// read-only, owned by someone else. Copying reads it and never writes to it.
TEST_F(CopyFileTest, AReadOnlySourceOnAReadOnlyDiskIsCopied) {
    namespace fs = std::filesystem;
    const std::string bytes = Bytes(1500);
    fs::create_directory(dir.file("DISK"));
    fs::create_directory(dir.file("STALL"));
    WriteBytes(dir.file("DISK/KESBO.EXE"), bytes);
    fs::permissions(dir.file("DISK/KESBO.EXE"), fs::perms(0444));
    // The folder is closed last: once it is read-only, an ordinary user could no longer put the
    // file in it.
    fs::permissions(dir.file("DISK"), fs::perms(0555));
    {
#ifndef _WIN32
        // As root every file opens for writing; the refusal is real only for an ordinary user.
        fs::permissions(dir.path(), fs::perms(0755));
        // The ordinary user must be able to create the copy here; the drive's directory above only
        // has to be passable, hence 0755.
        ASSERT_TRUE(testutil::GiveToNobody(dir.file("STALL")));
        testutil::ScopedUnprivileged nobody;
#endif
        // Starting from -1 shows that a successful copy sets the error number to 0 and does not
        // just leave it alone.
        int error = -1;
        EXPECT_EQ(CopyFile("C:\\DISK\\KESBO.EXE", "C:\\STALL\\KESBO.EXE", &error), kCopyDone);
        EXPECT_EQ(error, 0);
    }
    EXPECT_EQ(ReadBytes(dir.file("STALL/KESBO.EXE")), bytes);
    EXPECT_EQ(screen, Drawing(1500));
    // Windows removes no read-only file.
    fs::permissions(dir.file("DISK"), fs::perms(0755));
    fs::permissions(dir.file("DISK/KESBO.EXE"), fs::perms(0644));
    // The copy took over the source's 0444, so it needs the same change before it can be removed
    // everywhere.
    fs::permissions(dir.file("STALL/KESBO.EXE"), fs::perms(0644));
}

// What cannot be read is still refused, and the caller learns why.
TEST_F(CopyFileTest, ASourceThatCannotBeReadIs2WithTheSystemsReason) {
    namespace fs = std::filesystem;
    WriteBytes(dir / "SECRET.EXE", "data");
    fs::permissions(dir / "SECRET.EXE", fs::perms(0));
    // The directory is open to everyone, so the refusal can come only from the file's own mode.
    fs::permissions(dir.path(), fs::perms(0777));
    // Root may read a file of mode 0, so the refusal needs an ordinary user.
    testutil::ScopedUnprivileged nobody;
    int error = 0;
    EXPECT_EQ(CopyFile("C:\\SECRET.EXE", "C:\\COPY.EXE", &error), kCopyNoSource);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(screen, "");
    EXPECT_FALSE(fs::exists(dir / "COPY.EXE"));
}

TEST_F(CopyFileTest, TheOpenThatFailedGivesItsErrorNumber) {
    std::filesystem::create_directory(dir / "ADIR");
    WriteBytes(dir / "A.TXT", "data");
    // In the last case the source opens, so the error number must come from the target, whose
    // folder is missing.
    const struct {
        const char* source;
        const char* target;
        std::uint8_t result;
        int error;
    } cases[] = {
        {"C:\\NONE.EXE", "C:\\COPY.EXE", kCopyNoSource, ENOENT},
        {"C:\\ADIR", "C:\\COPY.EXE", kCopyNoSource, EISDIR},
        {"C:\\A.TXT", "C:\\NODIR\\B.TXT", kCopyNoTarget, ENOENT},
    };
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_EQ(CopyFile(c.source, c.target, &error), c.result) << c.source << " " << c.target;
        // Windows may say "access denied" of a directory opened as a file.
        if (c.error == EISDIR && error == EACCES) continue;
        EXPECT_EQ(error, c.error) << c.source << " " << c.target;
    }
}

// A directory in the target's place and a missing folder both give 3. Nothing is drawn, as the
// bars begin only when both files are open.
TEST_F(CopyFileTest, TargetThatCannotBeCreatedIs3) {
    WriteBytes(dir / "A.TXT", "data");
    std::filesystem::create_directory(dir / "TAKEN.TXT");
    EXPECT_EQ(CopyFile("C:\\A.TXT", "C:\\TAKEN.TXT"), 3);
    EXPECT_EQ(CopyFile("C:\\A.TXT", "C:\\NODIR\\B.TXT"), 3);
    EXPECT_EQ(screen, "");
    EXPECT_EQ(ReadBytes(dir / "A.TXT"), "data");
}

// On Linux a write to /dev/full fails as on a full disk, so the target opens and the copy then
// breaks off with 4.
TEST_F(CopyFileTest, FullTargetDiskIs4) {
    struct stat before {};
    ASSERT_EQ(::stat("/dev/full", &before), 0);
    WriteBytes(dir / "A.BIN", Bytes(3000));
    EXPECT_EQ(CopyFile("C:\\A.BIN", "/dev/full"), 4);
    EXPECT_EQ(os::console::WhereY(), kRow + 1);
    // The first read drew its block before the short write ended the copy.
    EXPECT_EQ(screen.substr(screen.rfind("\x1b[5;1H") + 6), kBlock + "\r\n");
    struct stat after {};
    ASSERT_EQ(::stat("/dev/full", &after), 0);
    // A copy passes the source's permission bits on to its target; a device must keep its own.
    EXPECT_EQ(after.st_mode, before.st_mode);
}

TEST_F(CopyFileTest, CopyKeepsThePermissionBits) {
    // With this mask a file created with 0775 would end up as 0700, so the bits must be set apart
    // from creating it. The old mask is put back before the assertions, which could otherwise
    // leave the test early with the mask still changed.
    const mode_t oldMask = ::umask(077);
    WriteBytes(dir / "WIPER.EXE", "#!/bin/sh\n");
    ::chmod((dir / "WIPER.EXE").c_str(), 0775);
    EXPECT_EQ(CopyFile("C:\\WIPER.EXE", "C:\\COPY.EXE"), 0);
    ::umask(oldMask);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "COPY.EXE").c_str(), &info), 0);
    // The mask drops the file type, which st_mode holds beside the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0775u);
}

class FileHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        os::ForgetDirectoryCache();
        os::SetStartDirectory(dir.path());
    }
    TempDir dir;
    testutil::ScopedEnv noDriveC{"KESBO_DRIVE_C", nullptr};
};

TEST_F(FileHelpersTest, FileExistsForFilesAndDirectories) {
    std::filesystem::create_directory(dir / "KESBO");
    WriteBytes(dir / "KESBO/KESBO.CFG", "");
    EXPECT_TRUE(FileExists("C:\\KESBO"));
    EXPECT_TRUE(FileExists("C:\\kesbo\\kesbo.cfg"));
    EXPECT_FALSE(FileExists("C:\\KESBO\\DATA"));
    EXPECT_FALSE(FileExists("C:\\ITEM1.INF"));
}

// One TextFile serves several opens in turn, closed in between. WriteLine ends the line with CR LF
// and ReadLine gives it back without them. After a failed open, here on a missing file and on a
// directory, the object is not open.
TEST_F(FileHelpersTest, OpenForWritingThenReading) {
    os::TextFile file;
    ASSERT_TRUE(OpenForWriting(file, "C:\\KESBO.CFG"));
    file.WriteLine("Rally");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "KESBO.CFG"), "Rally\r\n");
    ASSERT_TRUE(OpenForReading(file, "c:\\kesbo.cfg"));
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "Rally");
    file.Close();
    EXPECT_FALSE(OpenForReading(file, "C:\\PRINTER.CFG"));
    EXPECT_FALSE(file.IsOpen());
    std::filesystem::create_directory(dir / "ACCOUNTS.KES");
    EXPECT_FALSE(OpenForWriting(file, "C:\\ACCOUNTS.KES"));
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileHelpersTest, DeleteFileRemovesOnlyWhatIsThere) {
    WriteBytes(dir / "REC4.INF", "x");
    EXPECT_TRUE(DeleteFile("C:\\rec4.inf"));
    EXPECT_FALSE(std::filesystem::exists(dir / "REC4.INF"));
    EXPECT_FALSE(DeleteFile("C:\\REC4.INF"));
}

TEST_F(FileHelpersTest, RunProgramOfAMissingPathIs2AndDrawsNothing) {
    std::string screen;
    os::console::SetOutputForTesting(&screen);
    EXPECT_EQ(RunProgram("C:\\HANDBK.EXE", ""), 2);
    // `screen` is local, so the console must drop its pointer before the test returns.
    os::console::SetOutputForTesting(nullptr);
    EXPECT_EQ(screen, "");
}

TEST_F(FileHelpersTest, RunProgramOfAScriptIs0) {
    WriteBytes(dir / "SAMPLS.EXE", "#!/bin/sh\ntouch unpacked.txt\n");
    ::chmod((dir / "SAMPLS.EXE").c_str(), 0755);
    // The script writes to the current directory, so the test moves there to find unpacked.txt and
    // leave nothing elsewhere.
    testutil::ScopedChdir here(dir.path());
    EXPECT_EQ(RunProgram("C:\\sampls.exe", ""), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "unpacked.txt"));
}

// Zero and negative counts give an empty text. The result stops at 255 characters whatever the
// count, up to the largest 16-bit one.
TEST(RepeatText, Table) {
    struct Case {
        const char* text;
        std::int16_t count;
        std::string result;
    } const cases[] = {
        {"-", 80, std::string(80, '-')},
        {" ", 0, ""},
        {"abc", 0, ""},
        {"abc", -5, ""},
        {"-", 255, std::string(255, '-')},
        {"-", 256, std::string(255, '-')},
        {"-", 32767, std::string(255, '-')},
        {"ab", 3, "ababab"},
        {"", 100, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RepeatText(c.text, c.count), c.result) << c.text << " x " << c.count;
}

// 255 is 85 * 3, so "abc" is cut just after a whole copy; "abcd" is cut inside one, three
// characters into its 64th.
TEST(RepeatText, CutAt255EndsInTheMiddleOfTheText) {
    const std::string r = RepeatText("abc", 100);
    EXPECT_EQ(r.size(), 255u);
    EXPECT_EQ(r.back(), 'c');
    EXPECT_EQ(RepeatText("abcd", 100).back(), 'c');  // 255 = 63 * 4 + 3
}

// The limit is 255 unless the caller gives another.
TEST(CutText, KeepsAtMostTheLimit) {
    EXPECT_EQ(CutText(std::string(300, 'x')).size(), 255u);
    EXPECT_EQ(CutText("short"), "short");
    EXPECT_EQ(CutText("abcdef", 3), "abc");
}

}  // namespace
