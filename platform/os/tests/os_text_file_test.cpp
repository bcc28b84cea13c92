// Text files: line ends, cut lines, the strict number read, and replacing a file safely.
#include <fcntl.h>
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
#include "tests/support/unprivileged.h"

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
    file.Write(
        "\x9C"
        "5");
    file.WriteLine(" each");
    file.Close();
    EXPECT_EQ(ReadBytes(dir / "OUT.TXT"),
              "KESBO\r\n\r\n\x9C"
              "5 each\r\n");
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
    EXPECT_EQ(ReadAllLines("one\r\ntwo\x1A"
                           "three\r\n"),
              (Lines{"one", "two"}));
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

// Only a plain file is a text file. The others would block the open (a FIFO with no writer),
// the first read (a FIFO whose writer never writes) or never end (/dev/zero); each is a file
// that cannot be opened, and the open answers at once.
TEST_F(TextFileTest, OpenReadTakesOnlyPlainFiles) {
    ASSERT_EQ(::mkfifo((dir / "FIFO.TXT").c_str(), 0666), 0);
    std::filesystem::create_directory(dir / "DIR.TXT");
    std::filesystem::create_symlink("/dev/zero", dir / "ZERO.TXT");
    std::filesystem::create_symlink("/dev/null", dir / "NULL.TXT");
    std::filesystem::create_symlink(dir / "DIR.TXT", dir / "TODIR.TXT");
    std::filesystem::create_symlink(dir / "NOWHERE", dir / "DANGLING.TXT");
    WriteBytes(dir / "PLAIN.TXT", "x\r\n");
    std::filesystem::create_symlink(dir / "PLAIN.TXT", dir / "TOPLAIN.TXT");
    for (const char* name : {"FIFO.TXT", "DIR.TXT", "ZERO.TXT", "NULL.TXT", "TODIR.TXT", "DANGLING.TXT"}) {
        os::TextFile file;
        EXPECT_FALSE(file.OpenRead(dir / name)) << name;
        EXPECT_FALSE(file.IsOpen()) << name;
    }
    // A FIFO with a writer that never writes: opening it must not wait for the first byte.
    const int writer = ::open((dir / "FIFO.TXT").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    os::TextFile file;
    EXPECT_FALSE(file.OpenRead(dir / "FIFO.TXT"));
    ::close(writer);
    for (const char* name : {"PLAIN.TXT", "TOPLAIN.TXT"}) {
        os::TextFile plain;
        ASSERT_TRUE(plain.OpenRead(dir / name)) << name;
        std::string line;
        EXPECT_TRUE(plain.ReadLine(line));
        EXPECT_EQ(line, "x");
    }
}

TEST_F(TextFileTest, AFileTheUserMayNotReadCannotBeOpened) {
    ::chmod(dir.path().c_str(), 0755);
    WriteBytes(dir / "SECRET.TXT", "x\r\n");
    ::chmod((dir / "SECRET.TXT").c_str(), 0);
    testutil::ScopedUnprivileged user;
    os::TextFile file;
    EXPECT_FALSE(file.OpenRead(dir / "SECRET.TXT"));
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
        ::testing::ExitedWithCode(101), "Runtime error 101: disk write error \\(.*X\\.TXT\\)");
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

// ---- Hidden files of writers that were killed ---------------------------------------------

std::string HostName() {
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// A process number that no process has: a child that has ended and been waited for.
pid_t DeadProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

bool IsHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

std::vector<std::string> HiddenEntries(const std::string& dir) {
    std::vector<std::string> hidden;
    for (const auto& name : testutil::Entries(dir)) {
        if (IsHidden(name)) hidden.push_back(name);
    }
    return hidden;
}

// A writer in another process with a named hidden file open on `name`. It says when the file
// is there; given a byte it closes the file (replacing the target) and ends.
class WriterProcess {
public:
    explicit WriterProcess(const std::string& target) {
        int ready[2], go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) ADD_FAILURE() << "pipe";
        pid_ = ::fork();
        if (pid_ == 0) {
            os::UseNamedTemporariesForTesting(true);
            os::TextFile file;
            if (!file.OpenWrite(target)) ::_exit(3);
            file.WriteLine("written by the other process");
            if (::write(ready[1], "r", 1) != 1) ::_exit(4);
            char byte;
            if (::read(go[0], &byte, 1) != 1) ::_exit(5);
            file.Close();
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char byte;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the writer did not start";
        ::close(ready[0]);
        go_ = go[1];
    }
    ~WriterProcess() {
        if (pid_ > 0) Kill();
    }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(go_);
        pid_ = -1;
    }
    int Finish() {
        EXPECT_EQ(::write(go_, "g", 1), 1);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        ::close(go_);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
};

void WriteOne(const std::string& path, const std::string& line) {
    os::TextFile file;
    ASSERT_TRUE(file.OpenWrite(path));
    file.WriteLine(line);
    file.Close();
}

TEST_F(TextFileTest, TheNextWriterRemovesTheHiddenFileOfAKilledOne) {
    WriteBytes(dir / "ACCOUNTS.KES", "old\r\n");
    WriterProcess writer(dir / "ACCOUNTS.KES");
    ASSERT_EQ(HiddenEntries(dir.path()).size(), 1u);
    writer.Kill();
    ASSERT_EQ(HiddenEntries(dir.path()).size(), 1u) << "a killed writer leaves its file";

    WriteOne(dir / "ITEM1.INF", "new");
    EXPECT_EQ(testutil::Entries(dir.path()), (Lines{"ACCOUNTS.KES", "ITEM1.INF"}));
    EXPECT_EQ(ReadBytes(dir / "ACCOUNTS.KES"), "old\r\n");
}

// Two tills writing into one directory: the other one's file is in use and stays.
TEST_F(TextFileTest, TheHiddenFileOfAWriterStillAtWorkStays) {
    WriteBytes(dir / "ACCOUNTS.KES", "old\r\n");
    WriterProcess writer(dir / "ACCOUNTS.KES");
    const auto hidden = HiddenEntries(dir.path());
    ASSERT_EQ(hidden.size(), 1u);

    WriteOne(dir / "ITEM1.INF", "new");
    EXPECT_EQ(HiddenEntries(dir.path()), hidden);

    EXPECT_EQ(writer.Finish(), 0);
    EXPECT_EQ(ReadBytes(dir / "ACCOUNTS.KES"), "written by the other process\r\n");
    EXPECT_EQ(testutil::Entries(dir.path()), (Lines{"ACCOUNTS.KES", "ITEM1.INF"}));
}

// Only names this program makes on this host, of a process that is gone, are removed.
TEST_F(TextFileTest, OnlyStaleHiddenFilesOfThisProgramOnThisHostAreRemoved) {
    const std::string dead = std::to_string(DeadProcess());
    const std::string host = HostName();
    const std::string self = std::to_string(::getpid());
    const Lines kept = {
        ".kesbo-tmp-" + dead + "@" + host + "-2.abcdef",  // another host
        ".kesbo-tmp-" + dead + "@" + host + ".abcdefg",   // not a name the writer makes
        ".kesbo-tmp-" + dead + "x@" + host + ".abcdef",
        ".kesbo-tmp-1@" + host + ".abcdef",  // a live process
        ".kesbo-tmp-abcdef",
        ".other-" + dead + "@" + host + ".abcdef",
    };
    const Lines removed = {
        ".kesbo-tmp-" + dead + "@" + host + ".abcdef",
        ".kesbo-tmp-" + self + "@" + host + ".Zz09aB",  // an earlier run that had our number
    };
    for (const auto& name : kept) WriteBytes(dir / name, "x");
    for (const auto& name : removed) WriteBytes(dir / name, "x");

    WriteOne(dir / "ITEM1.INF", "new");

    Lines expected = kept;
    expected.push_back("ITEM1.INF");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(testutil::Entries(dir.path()), expected);
}

TEST(ParseWholeNumber, Table) {
    struct Case {
        const char* text;
        std::optional<long> value;
    } const cases[] = {
        {"0", 0},
        {"42", 42},
        {"+7", 7},
        {"-15", -15},
        {"007", 7},
        {"", {}},
        {"-", {}},
        {"+", {}},
        {"1.5", {}},
        {"12a", {}},
        {" 1", {}},
        {"1 ", {}},
        {"--1", {}},
        {"0x10", {}},
        {"9223372036854775807", 9223372036854775807L},
        {"-9223372036854775808", -9223372036854775807L - 1},
        {"9223372036854775808", {}},
        {"-9223372036854775809", {}},
        {"99999999999999999999999", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(os::ParseWholeNumber(c.text), c.value) << "\"" << c.text << "\"";
}

}  // namespace

namespace {

bool IsLink(const std::string& path) {
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}

// Writers follow links: the file a link ends at is replaced, written beside it, and the link
// stays a link. Links in the stall point into another directory, by an absolute or a relative
// path, directly or through a second link.
TEST_F(TextFileTest, AWriterReplacesTheFileALinkEndsAtAndKeepsTheLink) {
    testutil::TempDir elsewhere("kesbo-link-target");
    std::filesystem::create_directory(elsewhere / "deep");
    WriteBytes(elsewhere / "deep/real.cfg", "old\r\n");
    ::chmod((elsewhere / "deep/real.cfg").c_str(), 0640);
    struct LinkCase {
        const char* name;
        std::string to;
    };
    const std::string relative = std::filesystem::relative(elsewhere / "deep/real.cfg", dir.path()).string();
    std::filesystem::create_symlink(elsewhere / "deep/real.cfg", elsewhere / "hop.cfg");
    for (const LinkCase& c :
         {LinkCase{"ABSOLUTE.CFG", elsewhere / "deep/real.cfg"}, LinkCase{"RELATIVE.CFG", relative},
          LinkCase{"CHAIN.CFG", elsewhere / "hop.cfg"}}) {
        std::filesystem::create_symlink(c.to, dir / c.name);
        os::ForgetDirectoryCache();
        os::TextFile file;
        ASSERT_TRUE(file.OpenWrite(dir.path() + "\\" + c.name)) << c.name;
        file.WriteLine(std::string("new by ") + c.name);
        file.Close();
        EXPECT_TRUE(IsLink(dir / c.name)) << c.name;
        EXPECT_EQ(std::filesystem::read_symlink(dir / c.name).string(), c.to) << c.name;
        EXPECT_EQ(ReadBytes(elsewhere / "deep/real.cfg"), std::string("new by ") + c.name + "\r\n");
        EXPECT_TRUE(IsLink(elsewhere / "hop.cfg"));
        struct stat info {};
        ASSERT_EQ(::stat((elsewhere / "deep/real.cfg").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u) << c.name;
        EXPECT_EQ(HiddenEntries(elsewhere / "deep"), Lines{}) << c.name;
        EXPECT_EQ(HiddenEntries(dir.path()), Lines{}) << c.name;
    }
}

// A link that leads nowhere is no file to replace: the writer refuses it, and neither the link
// nor anything beside it or its missing target changes.
TEST_F(TextFileTest, ALinkThatLeadsNowhereIsRefused) {
    testutil::TempDir elsewhere("kesbo-link-target");
    std::filesystem::create_symlink(elsewhere / "gone.cfg", dir / "DANGLING.CFG");
    std::filesystem::create_symlink(elsewhere / "missing-dir/x.cfg", dir / "NODIR.CFG");
    std::filesystem::create_symlink(dir / "LOOP2.CFG", dir / "LOOP1.CFG");
    std::filesystem::create_symlink(dir / "LOOP1.CFG", dir / "LOOP2.CFG");
    const Lines before = testutil::Entries(dir.path());
    for (const char* name : {"DANGLING.CFG", "NODIR.CFG", "LOOP1.CFG"}) {
        os::TextFile file;
        EXPECT_FALSE(file.OpenWrite(dir / name)) << name;
        EXPECT_FALSE(file.IsOpen()) << name;
        EXPECT_TRUE(os::LinkLeadsNowhere(dir / name)) << name;
    }
    EXPECT_EQ(testutil::Entries(dir.path()), before);
    EXPECT_EQ(testutil::Entries(elsewhere.path()), Lines{});
    WriteBytes(dir / "PLAIN.CFG", "x\r\n");
    std::filesystem::create_symlink(dir / "PLAIN.CFG", dir / "GOOD.CFG");
    for (const char* name : {"PLAIN.CFG", "GOOD.CFG", "NEW.CFG"})
        EXPECT_FALSE(os::LinkLeadsNowhere(dir / name)) << name;
}

// A stale hidden file lies beside the file that was being replaced, which for a link is beside
// its target: the next writer through the link finds and removes it.
TEST_F(TextFileTest, TheNextWriterThroughALinkRemovesAStaleFileBesideItsTarget) {
    testutil::TempDir elsewhere("kesbo-link-target");
    WriteBytes(elsewhere / "ACCOUNTS.KES", "old\r\n");
    std::filesystem::create_symlink(elsewhere / "ACCOUNTS.KES", dir / "ACCOUNTS.KES");
    {
        WriterProcess writer(dir / "ACCOUNTS.KES");
        ASSERT_EQ(HiddenEntries(elsewhere.path()).size(), 1u) << "written beside the target";
        EXPECT_EQ(HiddenEntries(dir.path()), Lines{});
        writer.Kill();
    }
    WriteOne(dir / "ACCOUNTS.KES", "new");
    EXPECT_EQ(testutil::Entries(elsewhere.path()), Lines{"ACCOUNTS.KES"});
    EXPECT_EQ(ReadBytes(elsewhere / "ACCOUNTS.KES"), "new\r\n");
    EXPECT_TRUE(IsLink(dir / "ACCOUNTS.KES"));
}

// An existing file is replaced only for a user who may write it, as a file emptied in place
// would be: the rename alone would need only the directory. Checked as "nobody" in a directory
// everyone may write, so that only the file's own permission refuses.
TEST_F(TextFileTest, AFileTheUserMayNotWriteIsNeverReplaced) {
    ::chmod(dir.path().c_str(), 0777);
    struct Case {
        const char* name;
        unsigned mode;
        bool nobodyOwns;
        bool replaced;
    };
    const Case cases[] = {
        {"ROOTS.CFG", 0644, false, false},    // another user's, not writable by others
        {"READONLY.CFG", 0444, true, false},  // the user's own, marked read-only
        {"NONE.CFG", 0000, true, false},     {"OWNWRITE.CFG", 0644, true, true},
        {"EVERYONE.CFG", 0666, false, true},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, "old\r\n");
        ::chmod((dir / c.name).c_str(), c.mode);
        if (c.nobodyOwns) {
            ASSERT_TRUE(testutil::GiveToNobody(dir / c.name));
        }
    }
    std::filesystem::create_symlink(dir / "ROOTS.CFG", dir / "TOROOTS.CFG");
    {
        testutil::ScopedUnprivileged user;
        for (const Case& c : cases) {
            os::TextFile file;
            EXPECT_EQ(file.OpenWrite(dir / c.name), c.replaced) << c.name;
            if (file.IsOpen()) {
                file.WriteLine("new");
                file.Close();
            }
        }
        os::TextFile file;
        EXPECT_FALSE(file.OpenWrite(dir / "TOROOTS.CFG")) << "nor through a link";
    }
    for (const Case& c : cases) {
        EXPECT_EQ(ReadBytes(dir / c.name), c.replaced ? "new\r\n" : "old\r\n") << c.name;
    }
    EXPECT_EQ(HiddenEntries(dir.path()), Lines{});
}

// A file with no write bit at all is read-only for every user, root included, as the read-only
// attribute is on DOS and Windows.
TEST_F(TextFileTest, AFileMarkedReadOnlyIsNotReplacedEvenByRoot) {
    WriteBytes(dir / "KESBO.CFG", "old\r\n");
    ::chmod((dir / "KESBO.CFG").c_str(), 0444);
    os::TextFile file;
    EXPECT_FALSE(file.OpenWrite(dir / "KESBO.CFG"));
    EXPECT_EQ(ReadBytes(dir / "KESBO.CFG"), "old\r\n");
    ::chmod((dir / "KESBO.CFG").c_str(), 0200);
    EXPECT_TRUE(file.OpenWrite(dir / "KESBO.CFG")) << "a write bit for anyone: the system decides";
    file.Abandon();
}

TEST_F(TextFileTest, LastLineEndedTellsACutLastLine) {
    WriteBytes(dir / "IN.TXT", "one\r\ntwo\nthree\rfour");
    os::TextFile file;
    ASSERT_TRUE(file.OpenRead(dir / "IN.TXT"));
    std::string line;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(file.ReadLine(line));
        EXPECT_TRUE(file.LastLineEnded()) << line;
    }
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "four");
    EXPECT_FALSE(file.LastLineEnded());
    file.Close();
    WriteBytes(dir / "IN.TXT", "one\x1A\r\n");
    ASSERT_TRUE(file.OpenRead(dir / "IN.TXT"));
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_FALSE(file.LastLineEnded()) << "a Ctrl+Z ends the file";
    file.Close();
    WriteBytes(dir / "IN.TXT", "one\r");
    ASSERT_TRUE(file.OpenRead(dir / "IN.TXT"));
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, "one");
    EXPECT_FALSE(file.LastLineEnded()) << "a CR LF cut in two";
}

}  // namespace
