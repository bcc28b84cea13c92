// Text files: line ends, cut lines, the strict number read, and replacing a file safely.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/dos_path.h"
#include "platform/os/text_file.h"
#include "tests/support/temp_dir.h"

namespace {

using testutil::ReadBytes;
using testutil::TempDir;
using testutil::WriteBytes;

class TextFileTest : public ::testing::Test {
 protected:
    void SetUp() override { os::ForgetDirectoryCache(); }

    std::vector<std::string> ReadAllLines(const std::string& bytes, std::size_t maxLen = 255) {
        WriteBytes(dir / "IN.TXT", bytes);
        os::TextFile file;
        EXPECT_TRUE(file.OpenRead(dir / "IN.TXT"));
        std::vector<std::string> lines;
        std::string line;
        while (file.ReadLine(line, maxLen)) lines.push_back(line);
        EXPECT_EQ(line, "");
        file.Close();
        return lines;
    }

    TempDir dir;
};

using Lines = std::vector<std::string>;

TEST_F(TextFileTest, WriterEndsLinesWithCrLf) {
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite(dir / "OUT.TXT"));
    file.WriteLine("KESBO");
    file.WriteLine("");
    file.Write("\x9C" "5");
    file.WriteLine(" each");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "OUT.TXT"), "KESBO\r\n\r\n\x9C" "5 each\r\n");
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, LineEndsOfEveryKind) {
    EXPECT_EQ(ReadAllLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(ReadAllLines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(ReadAllLines(""), Lines{});
    EXPECT_EQ(ReadAllLines("\r\n"), (Lines{""}));
}

TEST_F(TextFileTest, LongLinesAreCutAndTheirRestSkipped) {
    const std::string longLine(300, 'x');
    EXPECT_EQ(ReadAllLines(longLine + "\r\nnext\r\n"), (Lines{std::string(255, 'x'), "next"}));
    EXPECT_EQ(ReadAllLines("abcdef\r\ngh\r\n", 3), (Lines{"abc", "gh"}));
}

TEST_F(TextFileTest, CtrlZEndsTheFile) {
    EXPECT_EQ(ReadAllLines("one\r\ntwo\x1A" "three\r\n"), (Lines{"one", "two"}));
    EXPECT_EQ(ReadAllLines("one\r\n\x1A\r\n"), (Lines{"one"}));
}

TEST_F(TextFileTest, LinesLongerThanTheReadAheadStayWhole) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    const Lines lines = ReadAllLines(bytes);
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines[12345], "line 12345");
    EXPECT_EQ(lines.back(), "line 19999");
}

TEST_F(TextFileTest, ReadTokenSkipsBlanksAcrossLinesAndTheRestOfItsLine) {
    WriteBytes(dir / "N.TXT", "\r\n  \r\n\t 42 trailing words\r\n-7\r\n  \r\n");
    os::TextFile file;
    ASSERT_TRUE(file.OpenRead(dir / "N.TXT"));
    EXPECT_EQ(file.ReadToken(), "42");
    EXPECT_EQ(file.ReadToken(), "-7");
    EXPECT_FALSE(file.AtEnd());  // blanks are left, but no number
    EXPECT_EQ(file.ReadToken(), std::nullopt);
    EXPECT_TRUE(file.AtEnd());
}

TEST_F(TextFileTest, ReadTokenThenReadLineGoesOnAtTheNextLine) {
    WriteBytes(dir / "N.TXT", "12 x\r\nName\r\n");
    os::TextFile file;
    ASSERT_TRUE(file.OpenRead(dir / "N.TXT"));
    EXPECT_EQ(file.ReadToken(), "12");
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "Name");
}

TEST_F(TextFileTest, OpenReadFailsQuietly) {
    os::TextFile file;
    EXPECT_FALSE(file.OpenRead(dir / "MISSING.TXT"));
    EXPECT_FALSE(file.OpenRead(dir.path()));  // a directory is not a text file
    EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileTest, OpenReadMatchesLetterCase) {
    WriteBytes(dir / "Kesbo.Cfg", "x\r\n");
    os::TextFile file;
    EXPECT_TRUE(file.OpenRead(dir.path() + "\\KESBO.CFG"));
}

TEST_F(TextFileTest, OpenWriteFailsWhereNoFileCanBe) {
    std::filesystem::create_directory(dir / "TAKEN.TXT");
    os::TextFile file;
    EXPECT_FALSE(file.OpenWrite(dir / "TAKEN.TXT"));
    EXPECT_FALSE(file.OpenWrite(dir / "NODIR/NEW.TXT"));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(testutil::Entries(dir.path()), Lines{"TAKEN.TXT"});
}

TEST_F(TextFileTest, ReplacingKeepsTheExistingNameAndPermissions) {
    WriteBytes(dir / "accounts.kes", "old\r\n");
    ::chmod((dir / "accounts.kes").c_str(), 0640);
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite(dir.path() + "/ACCOUNTS.KES"));
    file.WriteLine("new");
    file.Close();
    EXPECT_EQ(testutil::Entries(dir.path()), Lines{"accounts.kes"});
    EXPECT_EQ(ReadBytes(dir / "accounts.kes"), "new\r\n");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "accounts.kes").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(TextFileTest, TargetIsUntouchedUntilClose) {
    WriteBytes(dir / "CFG.TXT", "old\r\n");
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite(dir / "CFG.TXT"));
    file.WriteLine("new");
    EXPECT_EQ(ReadBytes(dir / "CFG.TXT"), "old\r\n");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "CFG.TXT"), "new\r\n");
}

TEST_F(TextFileTest, AbandonKeepsTheOldFileAndLeavesNothing) {
    WriteBytes(dir / "CFG.TXT", "old\r\n");
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite(dir / "CFG.TXT"));
    file.WriteLine("half");
    file.Abandon();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ReadBytes(dir / "CFG.TXT"), "old\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), Lines{"CFG.TXT"});
}

TEST_F(TextFileTest, DestructorCommitsAnOpenWriter) {
    {
        os::TextFile file;
        ASSERT_TRUE(file.OpenWrite(dir / "NEW.TXT"));
        file.WriteLine("kept");
    }
    EXPECT_EQ(ReadBytes(dir / "NEW.TXT"), "kept\r\n");
}

TEST_F(TextFileTest, MovedWriterCommitsOnce) {
    os::TextFile moved;
    {
        os::TextFile file;
        ASSERT_TRUE(file.OpenWrite(dir / "NEW.TXT"));
        file.WriteLine("one");
        moved = std::move(file);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "NEW.TXT"));
    moved.WriteLine("two");
    moved.Close();
    EXPECT_EQ(ReadBytes(dir / "NEW.TXT"), "one\r\ntwo\r\n");
}

// A writer killed before it closes must leave the old file whole and the directory as it was.
TEST_F(TextFileTest, KilledWriterLeavesTheOldFileWhole) {
    const std::string old = "LINE 1\r\nLINE 2\r\n";
    WriteBytes(dir / "ACCOUNTS.KES", old);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        os::TextFile file;
        if (!file.OpenWrite(dir / "ACCOUNTS.KES")) ::_exit(3);
        for (int i = 0; i < 100000; ++i) file.WriteLine("replacement line");
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ReadBytes(dir / "ACCOUNTS.KES"), old);
    EXPECT_EQ(testutil::Entries(dir.path()), Lines{"ACCOUNTS.KES"});
}

void LimitFileSize(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A disk that fills up: the file size limit makes writes fail as a full disk does.
TEST_F(TextFileTest, FullDiskIsAFatalWriteErrorAndKeepsTheOldFile) {
    WriteBytes(dir / "X.TXT", "old\r\n");
    EXPECT_EXIT(
        {
            LimitFileSize(4096);
            os::TextFile file;
            if (!file.OpenWrite(dir / "X.TXT")) ::_exit(1);
            for (int i = 0; i < 100000; ++i) file.WriteLine("line that will not fit");
            file.Close();
            ::_exit(0);
        },
        ::testing::ExitedWithCode(101), "Runtime error 101: disk write error");
    EXPECT_EQ(ReadBytes(dir / "X.TXT"), "old\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), Lines{"X.TXT"});
}

// Where files cannot be made without a name the writer uses a hidden one; it must never be
// left behind by the program itself.
class NamedTemporaryTest : public TextFileTest {
 protected:
    void SetUp() override {
        TextFileTest::SetUp();
        os::UseNamedTemporariesForTesting(true);
    }
    void TearDown() override { os::UseNamedTemporariesForTesting(false); }
};

TEST_F(NamedTemporaryTest, CloseReplacesAndAbandonDrops) {
    WriteBytes(dir / "CFG.TXT", "old\r\n");
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite(dir / "CFG.TXT"));
    file.WriteLine("half");
    EXPECT_EQ(testutil::Entries(dir.path()).size(), 2u);  // the hidden file beside the old one
    file.Abandon();
    EXPECT_EQ(testutil::Entries(dir.path()), Lines{"CFG.TXT"});
    ASSERT_TRUE(file.OpenWrite(dir / "CFG.TXT"));
    file.WriteLine("new");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "CFG.TXT"), "new\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), Lines{"CFG.TXT"});
}

TEST_F(NamedTemporaryTest, FatalErrorRemovesTheTemporaryFile) {
    WriteBytes(dir / "X.TXT", "old\r\n");
    EXPECT_EXIT(
        {
            LimitFileSize(4096);
            os::TextFile file;
            if (!file.OpenWrite(dir / "X.TXT")) ::_exit(1);
            for (int i = 0; i < 100000; ++i) file.WriteLine("line that will not fit");
            ::_exit(0);
        },
        ::testing::ExitedWithCode(101), "Runtime error 101");
    EXPECT_EQ(ReadBytes(dir / "X.TXT"), "old\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), Lines{"X.TXT"});
}

TEST(ParseWholeNumber, Table) {
    struct Case {
        const char* text;
        std::optional<long> value;
    } const cases[] = {
        {"0", 0},      {"42", 42},   {"+7", 7},  {"-15", -15}, {"007", 7},
        {"", {}},      {"-", {}},    {"+", {}},  {"1.5", {}},  {"12a", {}},
        {" 1", {}},    {"1 ", {}},   {"--1", {}}, {"0x10", {}},
        {"9223372036854775807", 9223372036854775807L},
        {"-9223372036854775808", -9223372036854775807L - 1},
        {"9223372036854775808", {}},
        {"-9223372036854775809", {}},
        {"99999999999999999999999", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(os::ParseWholeNumber(c.text), c.value) << "\"" << c.text << "\"";
}

}  // namespace
