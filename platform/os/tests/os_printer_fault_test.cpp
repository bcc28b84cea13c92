// The printer under real faults: a FIFO whose reader this test controls (none yet, one that
// stops reading, one that goes away mid-job), commands that end early, a disk that fills up
// mid-line. Whatever happens, no call waits, nothing is fatal, and every line the printer took
// reaches a reader exactly once, whole and in order.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/printer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait.h"

namespace {

using testutil::ReadBytes;
using testutil::TempDir;

constexpr std::uint8_t kReady = 0x90;
constexpr std::uint8_t kBusy = 0x10;
constexpr std::uint8_t kOffLine = 0x00;
const os::PrinterOptions kNeverStalls{os::PrinterCharset::Cp437, 1 << 30};

// Line n of a job, long enough that a pipe fills after some hundred lines.
std::string Line(int n) {
    char text[80];
    std::snprintf(text, sizeof text,
                  "line %05d of the job ..................................................", n);
    return text;
}

std::string Job(int first, int last) {
    std::string bytes;
    for (int n = first; n <= last; ++n) bytes += Line(n) + "\r\n";
    return bytes;
}

// Offers the lines of a job as the idle feed does: the status first, the next line only while
// the printer reads ready or busy.
class Feeder {
public:
    Feeder(os::Printer& printer, int lines) : printer_(printer), lines_(lines) {}

    // One turn; the status byte it read.
    std::uint8_t Turn() {
        const std::uint8_t status = printer_.StatusByte();
        if (status == kOffLine) ++offLine_;
        if ((status & 0x10) && next_ <= lines_) {
            if (printer_.WriteLine(Line(next_))) {
                ++next_;
            } else {
                ++refused_;
            }
        }
        return status;
    }
    // Turns until `done` holds, at most `turns` of them.
    template <class Done>
    bool TurnUntil(Done done, int turns = 200000) {
        for (int i = 0; i < turns; ++i) {
            if (done()) return true;
            Turn();
        }
        return done();
    }

    int Taken() const { return next_ - 1; }
    bool AllTaken() const { return next_ > lines_; }
    int OffLineTurns() const { return offLine_; }
    int Refused() const { return refused_; }

private:
    os::Printer& printer_;
    int lines_;
    int next_ = 1;
    int offLine_ = 0;
    int refused_ = 0;
};

// The bytes received against the whole job, told by the first line that differs.
::testing::AssertionResult IsTheJob(const std::string& received, int lines) {
    const std::string job = Job(1, lines);
    if (received == job) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < received.size() && at < job.size() && received[at] == job[at]) ++at;
    const std::size_t lineSize = Job(1, 1).size();
    return ::testing::AssertionFailure()
           << received.size() << " bytes received of " << job.size() << "; they differ from byte " << at
           << ", in line " << at / lineSize + 1 << ": \""
           << received.substr(at / lineSize * lineSize, lineSize) << '"';
}

// A FIFO in a fresh directory and its read end, opened and closed by the test.
class Fifo {
public:
    Fifo() { EXPECT_EQ(::mkfifo(Path().c_str(), 0600), 0); }
    ~Fifo() { CloseReader(); }
    std::string Path() const { return dir_ / "lpt1"; }
    void OpenReader() { reader_ = ::open(Path().c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); }
    void CloseReader() {
        if (reader_ >= 0) ::close(reader_);
        reader_ = -1;
    }
    // Everything waiting in the FIFO now, or at most `limit` bytes of it.
    std::string Read(std::size_t limit = std::string::npos) {
        std::string got;
        char buffer[4096];
        while (got.size() < limit) {
            const ssize_t n = ::read(reader_, buffer, std::min(sizeof buffer, limit - got.size()));
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

private:
    TempDir dir_;
    int reader_ = -1;
};

TEST(PrinterFifo, WithoutAReaderIsOffLineAndFoundOnceOneComes) {
    Fifo fifo;
    os::Printer printer(fifo.Path());
    EXPECT_EQ(printer.StatusByte(), kOffLine);  // and the open did not wait for a reader
    EXPECT_FALSE(printer.WriteLine("nobody reads"));
    EXPECT_EQ(printer.StatusByte(), kOffLine);
    fifo.OpenReader();
    EXPECT_EQ(printer.StatusByte(), kReady);
    EXPECT_TRUE(printer.WriteLine(Line(1)));
    EXPECT_TRUE(printer.Holding());  // until the reader has read it: it may still go away
    EXPECT_EQ(fifo.Read(), Job(1, 1));
    EXPECT_FALSE(printer.Holding());
}

// The reader stops reading: the pipe fills, the printer reads busy and takes no line, and
// every line goes once the reader reads again.
TEST(PrinterFifo, AFullPipeReadsBusyAndTheLineWaitsForRoom) {
    Fifo fifo;
    fifo.OpenReader();
    os::Printer printer(fifo.Path(), kNeverStalls);
    constexpr int kLines = 3000;  // some pipe-fulls
    Feeder feed(printer, kLines);
    std::string received;
    int refused = 0;
    for (int turn = 0; turn < 100000 && !feed.AllTaken(); ++turn) {
        feed.Turn();
        if (feed.Refused() == refused) continue;
        // Full: the line was refused, so it stays the caller's, and the printer reads busy.
        refused = feed.Refused();
        EXPECT_EQ(printer.StatusByte(), kBusy);
        received += fifo.Read();
    }
    received += fifo.Read();
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(IsTheJob(received, kLines));
}

TEST(PrinterFifo, APrinterThatTakesNothingForTheStallTimeReadsOffLine) {
    Fifo fifo;
    fifo.OpenReader();
    os::Printer printer(fifo.Path(), os::PrinterOptions{os::PrinterCharset::Cp437, 0});
    Feeder feed(printer, 5000);
    ASSERT_TRUE(feed.TurnUntil([&] { return feed.OffLineTurns() > 0; }));
    EXPECT_EQ(printer.StatusByte(), kOffLine);  // as long as it takes nothing
    const int taken = feed.Taken();
    std::string received = fifo.Read();
    EXPECT_EQ(printer.StatusByte(), kReady);  // room again
    ASSERT_TRUE(feed.TurnUntil([&] {
        received += fifo.Read();
        return feed.AllTaken();
    }));
    received += fifo.Read();
    EXPECT_GT(taken, 0);
    EXPECT_TRUE(IsTheJob(received, 5000));
}

// The reader reads part of the job, stops in the middle of a line and goes away. The next
// reader gets that line whole, then the rest of the job: no line lost, none cut for it.
TEST(PrinterFifo, AReaderThatGoesMidLineLeavesTheRestToTheNextOne) {
    Fifo fifo;
    fifo.OpenReader();
    os::Printer printer(fifo.Path(), kNeverStalls);
    constexpr int kLines = 2000;
    Feeder feed(printer, kLines);
    ASSERT_TRUE(feed.TurnUntil([&] { return printer.StatusByte() == kBusy; }));
    std::string received = fifo.Read(10 * Job(1, 1).size() + 7);  // ten lines and a bit
    fifo.CloseReader();
    // The broken pipe is no signal and no fatal error: the printer reads off line.
    ASSERT_TRUE(feed.TurnUntil([&] { return feed.OffLineTurns() >= 3; }));
    fifo.OpenReader();
    ASSERT_TRUE(feed.TurnUntil([&] {
        received += fifo.Read();
        return feed.AllTaken();
    }));
    received += fifo.Read();
    // The first reader's share: ten lines and the start of the eleventh, which comes again.
    const std::size_t tenLines = Job(1, 10).size();
    ASSERT_EQ(received.substr(tenLines, 7), Line(11).substr(0, 7));
    received.erase(tenLines, 7);
    EXPECT_TRUE(IsTheJob(received, kLines));
}

// A command that ends at once, reading nothing, while the file `ok` is missing, then one that
// copies its input to a file.
std::string CommandThatEndsUntil(const TempDir& dir) {
    return "|if [ -e '" + dir / "ok" + "' ]; then exec cat >> '" + dir / "out" + "'; fi";
}

// A reader that stops reading holds lines in its FIFO: they count as still to print, and when
// the printing is cancelled they are forgotten: a reader that comes after never gets them.
TEST(PrinterFifo, TheLinesItsReaderHasNotReadAreCountedAndForgottenOnCancel) {
    Fifo fifo;
    fifo.OpenReader();
    os::Printer printer(fifo.Path(), os::PrinterOptions{os::PrinterCharset::Cp437, 200});
    Feeder feed(printer, 20);
    ASSERT_TRUE(feed.TurnUntil([&] { return feed.AllTaken(); }));
    // It has taken none of them.
    ASSERT_TRUE(testutil::WaitUntil([&] { return printer.StatusByte() == kOffLine; }));
    EXPECT_EQ(printer.HeldLines(), 20u);
    EXPECT_EQ(printer.DropHeld(), 20u);
    EXPECT_EQ(printer.HeldLines(), 0u);
    fifo.CloseReader();
    ASSERT_TRUE(testutil::WaitUntil([&] {
        printer.WriteLine(Line(99));
        return printer.StatusByte() == kOffLine && !printer.Holding();
    }));
    fifo.OpenReader();
    ASSERT_TRUE(testutil::WaitUntil([&] { return printer.StatusByte() == kReady; }));
    EXPECT_TRUE(printer.WriteLine(Line(99)));
    EXPECT_EQ(fifo.Read(), Job(99, 99));
}

// A reader that takes 48 bytes every 50 ms (a slow serial printer) from a full FIFO never
// frees a whole page of the pipe within the stall time, yet it takes bytes all along: busy,
// never off line, and the job arrives whole.
TEST(PrinterFifo, AReaderThatTakesBytesSlowlyIsBusyNeverOffLine) {
    Fifo fifo;
    fifo.OpenReader();
    os::Printer printer(fifo.Path(), os::PrinterOptions{os::PrinterCharset::Cp437, 300});
    Feeder feed(printer, 2000);
    ASSERT_TRUE(feed.TurnUntil([&] { return feed.Refused() > 0; }));  // the pipe is full
    std::string received;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    auto nextRead = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end) {
        if (std::chrono::steady_clock::now() >= nextRead) {
            received += fifo.Read(48);
            nextRead += std::chrono::milliseconds(50);
        }
        feed.Turn();
    }
    EXPECT_EQ(feed.OffLineTurns(), 0);
    ASSERT_TRUE(feed.TurnUntil([&] {
        received += fifo.Read();
        return feed.AllTaken();
    }));
    received += fifo.Read();
    EXPECT_TRUE(IsTheJob(received, 2000));
}

// A command that reads nothing yet (a spooler that hangs) while its input holds the whole job:
// off line once the stall time has passed, and ready again, with every line, once it reads.
TEST(PrinterCommand, ThatReadsNothingIsOffLineAfterTheStallTimeUntilItReads) {
    TempDir dir;
    const std::string command =
        "|while [ ! -e '" + dir / "go" + "' ]; do sleep 0.02; done; exec cat > '" + dir / "out" + "'";
    {
        os::Printer printer(command, os::PrinterOptions{os::PrinterCharset::Cp437, 300});
        Feeder feed(printer, 3);
        ASSERT_TRUE(feed.TurnUntil([&] { return feed.AllTaken(); }));
        printer.EndJob();
        EXPECT_NE(printer.StatusByte(), kOffLine);
        ASSERT_TRUE(testutil::WaitUntil([&] { return printer.StatusByte() == kOffLine; }));
        EXPECT_EQ(printer.HeldLines(), 3u);
        testutil::WriteBytes(dir / "go", "");
        ASSERT_TRUE(
            testutil::WaitUntil([&] { return printer.StatusByte() != kOffLine && !printer.Holding(); }));
    }
    EXPECT_EQ(ReadBytes(dir / "out"), Job(1, 3));
}

// Whatever a command writes goes to the log, never to the terminal; the last line of its error
// output is kept for the operator while it fails, and forgotten once a target takes bytes.
TEST(PrinterCommand, ItsOutputGoesToTheLogAndItsLastErrorIsKeptWhileItFails) {
    TempDir dir;
    const std::string command = "|if [ -e '" + dir / "ok" + "' ]; then exec cat >> '" + dir / "out" +
                                "'; fi; echo request id is none; echo 'lp: first error' >&2; "
                                "echo 'lp: The printer or class does not exist.' >&2; exit 1";
    os::PrinterOptions options{os::PrinterCharset::Cp437, 1 << 30};
    options.logFile = dir / "PRINTER.LOG";
    {
        os::Printer printer(command, options);
        Feeder feed(printer, 20);
        ASSERT_TRUE(feed.TurnUntil([&] { return !printer.LastError().empty() && feed.OffLineTurns() > 0; }));
        EXPECT_EQ(printer.LastError(), "lp: The printer or class does not exist.");
        testutil::WriteBytes(dir / "ok", "");
        ASSERT_TRUE(feed.TurnUntil([&] { return feed.AllTaken() && !printer.Holding(); }));
        EXPECT_EQ(printer.LastError(), "");
    }
    EXPECT_TRUE(IsTheJob(ReadBytes(dir / "out"), 20));
    const std::string log = ReadBytes(dir / "PRINTER.LOG");
    EXPECT_NE(log.find("request id is none\n"), std::string::npos) << log;
    EXPECT_NE(log.find("lp: The printer or class does not exist.\n"), std::string::npos) << log;
}

TEST(PrinterCommand, ThatEndsIsStartedAgainAndLosesNoLine) {
    TempDir dir;
    constexpr int kLines = 40;
    {
        os::Printer printer(CommandThatEndsUntil(dir), kNeverStalls);
        Feeder feed(printer, kLines);
        // Each ended command reads as off line once, then is started again.
        ASSERT_TRUE(feed.TurnUntil([&] { return feed.OffLineTurns() >= 5; }));
        testutil::WriteBytes(dir / "ok", "");
        ASSERT_TRUE(feed.TurnUntil([&] { return ReadBytes(dir / "out").size() >= Job(1, kLines).size(); }));
    }  // the last command gets the end of its input and is waited for
    EXPECT_TRUE(IsTheJob(ReadBytes(dir / "out"), kLines));
}

// Each job reaches the command as input of its own, ended once the command has read it all, so
// a spooler (lp) prints every document as it comes rather than at the end of the program.
TEST(PrinterCommand, GetsEachJobAsAnInputOfItsOwn) {
    TempDir dir;
    {
        os::Printer printer("|{ cat; echo end of job; } >> '" + dir / "out" + "'");
        for (const char* job : {"ticket", "receipt"}) {
            // Ready once the last job's command has finished that job.
            ASSERT_TRUE(testutil::WaitUntil([&] { return printer.StatusByte() == kReady; }));
            EXPECT_TRUE(printer.WriteLine(std::string(job) + " line 1"));
            EXPECT_TRUE(printer.WriteLine(std::string(job) + " line 2"));
            printer.EndJob();
            for (int turn = 0; turn < 1000000 && printer.Holding(); ++turn) printer.StatusByte();
            EXPECT_FALSE(printer.Holding());
        }
    }  // every command is waited for
    EXPECT_EQ(ReadBytes(dir / "out"),
              "ticket line 1\r\nticket line 2\r\nend of job\n"
              "receipt line 1\r\nreceipt line 2\r\nend of job\n");
}

// A document queued right behind the last, before that job's command has even read it, is a
// job of its own all the same: it waits for the next command's input and never runs on into
// the first (a spooler would print the first PDF of the stream only).
TEST(PrinterCommand, AJobWrittenBeforeTheLastIsReadWaitsForACommandOfItsOwn) {
    TempDir dir;
    const std::string gate = dir / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    // Lets the waiting command go on; false when no command comes to the gate.
    const auto open = [&] {
        int fd = -1;
        if (!testutil::WaitUntil([&] { return (fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }))
            return false;
        const bool written = ::write(fd, "go\n", 3) == 3;
        ::close(fd);
        return written;
    };
    {
        os::Printer printer(
            "|{ read -r go < '" + gate + "'; cat; echo end of job; } >> '" + dir / "out" + "'", kNeverStalls);
        ASSERT_EQ(printer.StatusByte(), kReady);
        EXPECT_TRUE(printer.WriteLine("ticket"));
        printer.EndJob();
        // The command reads nothing until the gate opens: the receipt is held back.
        EXPECT_FALSE(printer.WriteLine("receipt"));
        ASSERT_TRUE(open());
        // Taken once the first command has read its job and ended, as the feed tries it again.
        ASSERT_TRUE(testutil::WaitUntil([&] {
            printer.StatusByte();
            return printer.WriteLine("receipt");
        }));
        printer.EndJob();
        ASSERT_TRUE(open());
        for (int turn = 0; turn < 1000000 && printer.Holding(); ++turn) printer.StatusByte();
    }
    EXPECT_EQ(ReadBytes(dir / "out"), "ticket\r\nend of job\nreceipt\r\nend of job\n");
}

// A job's command that is still finishing the last job holds the next one back (busy), so two
// jobs never mix their output, however slowly the first command ends.
TEST(PrinterCommand, TheNextJobWaitsUntilTheLastOnesCommandHasEnded) {
    TempDir dir;
    const std::string gate = dir / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    {
        os::Printer printer(
            "|{ cat; read -r go < '" + gate + "'; echo end of job; } >> '" + dir / "out" + "'", kNeverStalls);
        ASSERT_EQ(printer.StatusByte(), kReady);
        EXPECT_TRUE(printer.WriteLine("ticket"));
        printer.EndJob();
        for (int turn = 0; turn < 1000000 && printer.Holding(); ++turn) printer.StatusByte();
        // The first command has read its whole job and now waits at the gate.
        EXPECT_EQ(printer.StatusByte(), kBusy);
        EXPECT_FALSE(printer.WriteLine("receipt"));
        {
            std::FILE* open = std::fopen(gate.c_str(), "w");
            ASSERT_NE(open, nullptr);
            std::fputs("go\n", open);
            std::fclose(open);
        }
        ASSERT_TRUE(testutil::WaitUntil([&] { return printer.StatusByte() == kReady; }));
        EXPECT_TRUE(printer.WriteLine("receipt"));
        printer.EndJob();
        for (int turn = 0; turn < 1000000 && printer.Holding(); ++turn) printer.StatusByte();
        // The second command ends at the gate too.
        std::FILE* open = std::fopen(gate.c_str(), "w");
        ASSERT_NE(open, nullptr);
        std::fputs("go\n", open);
        std::fclose(open);
    }
    EXPECT_EQ(ReadBytes(dir / "out"), "ticket\r\nend of job\nreceipt\r\nend of job\n");
}

// A spooler that takes its time over each job it has read whole (lp handing it on) is busy
// meanwhile, however much longer than the stall time; off line only past the job's end time.
TEST(PrinterCommand, ASlowJobEndIsBusyUntilTheJobEndTime) {
    TempDir dir;
    for (const int jobEndMs : {1 << 30, 300}) {
        SCOPED_TRACE(jobEndMs);
        os::PrinterOptions options{os::PrinterCharset::Cp437, 100};
        options.jobEndMs = jobEndMs;
        os::Printer printer("|{ cat; sleep 1; } >> '" + dir / "out" + "'", options);
        ASSERT_EQ(printer.StatusByte(), kReady);
        EXPECT_TRUE(printer.WriteLine("ticket"));
        printer.EndJob();
        ASSERT_TRUE(
            testutil::WaitUntil([&] { return printer.StatusByte() == kReady && !printer.Holding(); }));
        // The command has the whole job and now finishes it, for a second.
        bool offLine = false;
        ASSERT_TRUE(testutil::WaitUntil(
            [&] {
                const std::uint8_t status = printer.StatusByte();
                offLine = offLine || status == kOffLine;
                return status == kReady;
            },
            std::chrono::seconds(5), std::chrono::milliseconds(10)));
        EXPECT_EQ(offLine, jobEndMs < 1000);
    }
}

// A CUPS text queue starts a page for whatever follows a form feed: in UTF-8 a job ends on its
// form feed, and the line end of a form feed inside a job goes on before the next line.
TEST(PrinterCommand, InUtf8AJobEndsOnItsFormFeed) {
    TempDir dir;
    {
        os::Printer printer("|cat >> '" + dir / "out" + "'", os::PrinterOptions{os::PrinterCharset::Utf8});
        for (const char* job : {"ticket", "receipt"}) {
            ASSERT_TRUE(testutil::WaitUntil([&] { return printer.StatusByte() == kReady; }));
            for (const std::string& line :
                 {std::string(job) + " \x9C"
                                     "5",
                  std::string("\x0C"), std::string("page 2"), std::string("  \x0C")})
                EXPECT_TRUE(printer.WriteLine(line));
            printer.EndJob();
            for (int turn = 0; turn < 1000000 && printer.Holding(); ++turn) printer.StatusByte();
        }
    }
    EXPECT_EQ(ReadBytes(dir / "out"),
              "ticket \u00A3"
              "5\r\n\x0C\r\npage 2\r\n  \x0C"
              "receipt \u00A3"
              "5\r\n\x0C\r\npage 2\r\n  \x0C");
}

TEST(PrinterCommand, ThatClosesItsInputIsNeverFatal) {
    os::Printer printer("|exec 0<&-; exec sleep 0.2");
    Feeder feed(printer, 100000);
    ASSERT_TRUE(feed.TurnUntil([&] { return feed.OffLineTurns() >= 2; }));
    EXPECT_LT(feed.Taken(), 100000);
}

// The end of the program waits for a command to finish its job, but not without end for one that
// never reads its input (a spooler that hangs): Exit still ends the program.
TEST(PrinterCommand, ThatNeverReadsDoesNotHoldTheEndOfTheProgram) {
    const auto start = std::chrono::steady_clock::now();
    {
        os::Printer printer("|exec sleep 20");
        ASSERT_EQ(printer.StatusByte(), kReady);
        EXPECT_TRUE(printer.WriteLine(Line(1)));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(PrinterCommand, GetsNoDefaultPassword) {
    TempDir dir;
    testutil::ScopedEnv password("KESBO_DEFAULT_PASSWORD", "TOPSAIL");
    testutil::ScopedEnv other("KESBO_STALL_NAME", "Elvaston");
    {
        os::Printer printer("|cat > /dev/null; env > '" + dir / "env" + "'");
        ASSERT_EQ(printer.StatusByte(), kReady);
        EXPECT_TRUE(printer.WriteLine("x"));
    }
    const std::string env = ReadBytes(dir / "env");
    EXPECT_NE(env.find("KESBO_STALL_NAME=Elvaston\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("KESBO_DEFAULT_PASSWORD"), std::string::npos) << env;
    EXPECT_EQ(env.find("TOPSAIL"), std::string::npos) << env;
}

// A small file system of its own, mounted for the test and gone afterwards.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) {
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, size) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    std::string operator/(const std::string& name) const { return dir_ / name; }

private:
    TempDir dir_;
    bool mounted_ = false;
};

// The disk fills up in the middle of a line: the part written stays, the printer reads off
// line, and once there is room the rest of that line goes, then the lines after it.
TEST(PrinterFile, AFullDiskCutsNoLineAndRepeatsNone) {
    SmallDisk disk("size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << "mounting a tmpfs needs root";
    // One page of the disk is left for the printer file; the pages hold no whole number of lines.
    const std::size_t lineSize = Job(1, 1).size();
    testutil::WriteBytes(disk / "filler", std::string(60 * 1024, 'x'));
    os::Printer printer(disk / "lpt1.txt");
    Feeder feed(printer, 300);
    ASSERT_TRUE(feed.TurnUntil([&] { return feed.OffLineTurns() >= 3; }));
    const std::size_t written = std::filesystem::file_size(disk / "lpt1.txt");
    EXPECT_NE(written % lineSize, 0u) << "the disk filled at a line's end; the test shows nothing";
    std::filesystem::remove(disk / "filler");
    ASSERT_TRUE(feed.TurnUntil([&] { return feed.AllTaken() && printer.StatusByte() == kReady; }));
    EXPECT_TRUE(IsTheJob(ReadBytes(disk / "lpt1.txt"), 300));
}

}  // namespace

namespace {

// The ways a file goes from under its name while it is printed to: each time, the lines after
// it go to a file of that name again.
struct Replacement {
    const char* name;
    std::function<void(const std::string& path)> replace;
    const char* leftUnderTheName;  // what the name holds before the later lines
};

class PrinterFileGone : public ::testing::TestWithParam<Replacement> {};

TEST_P(PrinterFileGone, TheLaterLinesGoToTheFileOfThatNameAgain) {
    TempDir dir;
    const std::string path = dir / "printer.txt";
    os::Printer printer(path);
    Feeder first(printer, 10);
    ASSERT_TRUE(first.TurnUntil([&] { return first.AllTaken(); }));
    GetParam().replace(path);
    for (int n = 11; n <= 20; ++n) {
        ASSERT_EQ(printer.StatusByte(), kReady);
        ASSERT_TRUE(printer.WriteLine(Line(n)));
    }
    EXPECT_EQ(ReadBytes(path), GetParam().leftUnderTheName + Job(11, 20));
    if (std::filesystem::exists(dir / "printer.old")) {
        EXPECT_EQ(ReadBytes(dir / "printer.old"), Job(1, 10));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PrinterFileGone,
    ::testing::Values(Replacement{"RenamedAway",
                                  [](const std::string& path) {
                                      std::filesystem::rename(
                                          path, std::filesystem::path(path).replace_filename("printer.old"));
                                  },
                                  ""},
                      Replacement{"Removed", [](const std::string& path) { std::filesystem::remove(path); },
                                  ""},
                      // An editor's save: the new text in a file of its own, renamed over the old one.
                      Replacement{"SavedOverByAnEditor",
                                  [](const std::string& path) {
                                      testutil::WriteBytes(path + ".tmp", "edited\r\n");
                                      std::filesystem::rename(path + ".tmp", path);
                                  },
                                  "edited\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a character device is a device. A file under /dev/shm is a file like any other: appended
// to, and created when missing; a missing name elsewhere under /dev/ is a printer not plugged
// in: off line, and no file is made in its place.
TEST(PrinterPath, AFileUnderDevShmIsAppendedToAndCreated) {
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm here";
    const std::string path = "/dev/shm/kesbo-printer-test-" + std::to_string(::getpid()) + ".txt";
    std::filesystem::remove(path);
    {
        os::Printer printer(path);
        ASSERT_EQ(printer.StatusByte(), kReady);
        EXPECT_TRUE(printer.WriteLine(Line(1)));
    }
    {
        os::Printer printer(path);
        ASSERT_EQ(printer.StatusByte(), kReady);
        EXPECT_TRUE(printer.WriteLine(Line(2)));
    }
    EXPECT_EQ(ReadBytes(path), Job(1, 2));
    std::filesystem::remove(path);
}

TEST(PrinterPath, AMissingNameUnderDevIsOffLineAndNeverMade) {
    const std::string path = "/dev/kesbo-no-such-printer-" + std::to_string(::getpid());
    os::Printer printer(path);
    EXPECT_EQ(printer.StatusByte(), kOffLine);
    EXPECT_FALSE(printer.WriteLine(Line(1)));
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
