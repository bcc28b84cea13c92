// The print feed in the real program: a long job to a file, and the printer faults a stall day
// brings (a print command that ends early, one that never reads, a FIFO nobody reads yet, a
// reader that takes one line per 10 ms). While the job or the fault lasts the program answers
// its keys (a dialog opens on Alt-F1) and Alt-X ends it with 0; once the target takes lines
// again every queued line arrives, once and in order. A printer file renamed away goes on in a
// new file of its name; one under /dev/shm is a file like any other.
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/printer_e2e_support.h"

namespace {

using namespace std::chrono_literals;
using printer_e2e::Copies;
using printer_e2e::FaultRun;
using shell_e2e::WaitUntil;

// Whole lines of the job only, and no more than it holds.
::testing::AssertionResult OnlyWholeLines(const std::vector<std::string>& printed, int copies) {
    const std::vector<std::string> copy = Copies(1);
    if (printed.size() > static_cast<std::size_t>(copies) * copy.size())
        return ::testing::AssertionFailure() << printed.size() << " lines, more than the job";
    for (std::size_t i = 0; i < printed.size(); ++i) {
        if (std::find(copy.begin(), copy.end(), printed[i]) == copy.end())
            return ::testing::AssertionFailure() << "line " << i + 1 << " is cut: \"" << printed[i] << '"';
    }
    return ::testing::AssertionSuccess();
}

// A long job of many pages: 5000 copies of a 46-line questionnaire, 240,000 lines to a file.
// Alt-F1 typed during the feed opens its dialog while the job is still printing.
TEST(PrinterFeedE2E, KeysAreAnsweredWhileALongJobPrints) {
    constexpr int kLongForm = 46;
    FaultRun run(kLongForm);
    ASSERT_TRUE(run.StartWith(run.Printer()));
    constexpr int kCopies = 5000;
    std::size_t jobBytes = 0;
    for (const std::string& line : Copies(1, kLongForm)) jobBytes += kCopies * (line.size() + 2);
    run.QueueCopies(kCopies);
    ASSERT_TRUE(run.NewItemOpensAndCloses());
    EXPECT_LT(std::filesystem::file_size(run.Printer()), jobBytes) << "the dialog came only after the job";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::file_size(run.Printer()) >= jobBytes; }, 60s))
        << std::filesystem::file_size(run.Printer()) << " of " << jobBytes << " bytes";
    ASSERT_TRUE(run.Exit());
    EXPECT_EQ(run.Printed(), Copies(kCopies, kLongForm));
}

// A command that ends before the target works: either at once, reading nothing, or after
// taking exactly one line (the shell reads its input a byte at a time). It is started again at
// each status query; whatever it never read goes to the next one.
struct EndingCase {
    const char* name;
    const char* fault;  // the script's line while the file ok is missing
};

class CommandThatEnds : public ::testing::TestWithParam<EndingCase> {};

TEST_P(CommandThatEnds, NeitherStopsTheProgramNorLosesALine) {
    FaultRun run;
    const std::string printer =
        run.Command(std::string("if [ -e ok ]; then exec cat >> out; fi\n") + GetParam().fault + "\n");
    ASSERT_TRUE(run.StartWith(printer));
    constexpr int kCopies = 200;
    run.QueueCopies(kCopies);
    ASSERT_TRUE(run.tmux.waitForText("Printer not ready!!"));
    ASSERT_TRUE(run.NewItemOpensAndCloses());

    e2e::WriteBytes(run.dir.file("ok"), "");
    const std::vector<std::string> job = Copies(kCopies);
    const std::size_t early = run.Out().size();  // the lines of the one-line commands
    ASSERT_TRUE(run.OutHolds(job.size())) << run.Out().size() << " lines\n" << run.tmux.screen();
    ASSERT_TRUE(run.CloseReminders());
    ASSERT_TRUE(run.Exit());
    EXPECT_GE(run.Out().size(), early);
    EXPECT_EQ(run.Out(), job);
}

INSTANTIATE_TEST_SUITE_P(Faults, CommandThatEnds,
                         ::testing::Values(EndingCase{"True", "exec true"},
                                           EndingCase{"AfterOneLine",
                                                      "IFS= read -r line; printf '%s\\n' \"$line\" >> out"}),
                         [](const auto& info) { return std::string(info.param.name); });

// head reads a buffer-full and prints one line of it: the rest of that buffer is gone by the
// command's own doing. The program goes on, the lines it still holds go out whole and in
// order, and the last copies arrive complete once a working command takes over.
TEST(PrinterFaultsE2E, HeadOneEndsEarlyAndTheProgramGoesOn) {
    FaultRun run;
    ASSERT_TRUE(run.StartWith(run.Command("if [ -e ok ]; then exec cat >> out; fi\nexec head -1 >> out\n")));
    constexpr int kCopies = 200;
    run.QueueCopies(kCopies);
    ASSERT_TRUE(run.tmux.waitForText("Printer not ready!!"));
    ASSERT_TRUE(run.NewItemOpensAndCloses());
    e2e::WriteBytes(run.dir.file("ok"), "");
    // A job queued after the fault arrives whole.
    ASSERT_TRUE(run.CloseReminders());
    run.QueueCopies(3);
    const std::vector<std::string> last = Copies(3);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto out = run.Out();
            return out.size() >= last.size() && std::equal(last.begin(), last.end(), out.end() - last.size());
        },
        30s))
        << run.Out().size() << " lines\n"
        << run.tmux.screen();
    ASSERT_TRUE(run.CloseReminders());
    ASSERT_TRUE(run.Exit());
    EXPECT_TRUE(OnlyWholeLines(run.Out(), kCopies + 3));
}

// A command that never reads: the pipe fills, the printer reads busy and, once it has taken
// nothing for a while, not ready. Ending that command lets the next one have everything.
TEST(PrinterFaultsE2E, ACommandThatNeverReadsHoldsNothingUp) {
    FaultRun run;
    ASSERT_TRUE(run.StartWith(
        run.Command("if [ -e ok ]; then exec cat >> out; fi\necho $$ > sleeper\nexec sleep 1000\n")));
    constexpr int kCopies = 2000;  // some pipe-fulls
    run.QueueCopies(kCopies);
    ASSERT_TRUE(run.NewItemOpensAndCloses());
    ASSERT_TRUE(run.tmux.waitForText("Printer not ready!!"));
    ASSERT_TRUE(run.NewItemOpensAndCloses());

    e2e::WriteBytes(run.dir.file("ok"), "");
    const int sleeper = std::atoi(run.File("sleeper").c_str());
    ASSERT_GT(sleeper, 0);
    ASSERT_EQ(::kill(sleeper, SIGTERM), 0);
    const std::vector<std::string> job = Copies(kCopies);
    ASSERT_TRUE(run.OutHolds(job.size())) << run.Out().size() << " lines\n" << run.tmux.screen();
    ASSERT_TRUE(run.CloseReminders());
    ASSERT_TRUE(run.Exit());
    EXPECT_EQ(run.Out(), job);
}

// A FIFO as the printer, with no reader for a while: off line (the open does not wait), and
// everything arrives once a reader comes.
TEST(PrinterFaultsE2E, AFifoWithoutAReaderIsOffLineUntilOneComes) {
    FaultRun run;
    ASSERT_EQ(::mkfifo(run.dir.file("lpt1").c_str(), 0600), 0);
    ASSERT_TRUE(run.StartWith(run.dir.file("lpt1")));
    constexpr int kCopies = 200;
    run.QueueCopies(kCopies);
    ASSERT_TRUE(run.tmux.waitForText("Printer not ready!!"));
    ASSERT_TRUE(run.NewItemOpensAndCloses());

    run.StartFifoReader();
    const std::vector<std::string> job = Copies(kCopies);
    ASSERT_TRUE(run.OutHolds(job.size())) << run.Out().size() << " lines\n" << run.tmux.screen();
    ASSERT_TRUE(run.CloseReminders());
    ASSERT_TRUE(run.Exit());
    EXPECT_EQ(run.WaitForFifoReader(), 0);  // the end of the program is the end of its input
    EXPECT_EQ(run.Out(), job);
}

// A slow printer takes one line per 10 ms through a pipe of one page (as a printer with a small
// buffer would): the printer is busy most of the time, it is kept fed, the keys are answered
// meanwhile, and it is never taken for a fault.
TEST(PrinterFaultsE2E, ASlowReaderIsFedWhileTheKeysAreAnswered) {
    FaultRun run;
    ASSERT_TRUE(run.StartWith(
        run.Command("python3 -c 'import fcntl; fcntl.fcntl(0, 1031, 4096)'\n"  // F_SETPIPE_SZ
                    "while IFS= read -r line; do printf '%s\\n' \"$line\" >> out; sleep 0.01; done\n")));
    constexpr int kCopies = 40;
    run.QueueCopies(kCopies);
    const std::vector<std::string> job = Copies(kCopies);
    ASSERT_TRUE(run.NewItemOpensAndCloses());
    EXPECT_LT(run.Out().size(), job.size());  // the dialog came while the job was printing
    ASSERT_TRUE(run.OutHolds(job.size())) << run.Out().size() << " lines\n" << run.tmux.screen();
    EXPECT_EQ(run.tmux.screen().find("Printer not ready!!"), std::string::npos);
    ASSERT_TRUE(run.Exit());
    EXPECT_EQ(run.Out(), job);
}

// The printer file is renamed away while a long job prints to it (an operator moving the day's
// printout aside): the rest of the job arrives in a new file of the old name, and the two hold
// the job once and in order.
TEST(PrinterFileE2E, RenamedAwayMidJobTheRestGoesToANewFileOfThatName) {
    constexpr int kLongForm = 46;
    FaultRun run(kLongForm);
    ASSERT_TRUE(run.StartWith(run.Printer()));
    constexpr int kCopies = 5000;
    const std::vector<std::string> job = Copies(kCopies, kLongForm);
    run.QueueCopies(kCopies);
    ASSERT_TRUE(WaitUntil([&] { return run.Printed().size() > 1000; }));
    const std::string moved = run.dir.file("lpt1.old");
    std::filesystem::rename(run.Printer(), moved);
    auto both = [&] {
        std::vector<std::string> lines = shell_e2e::CrLfLines(e2e::ReadFileBytes(moved).value_or(""));
        const std::vector<std::string> rest = run.Printed();
        lines.insert(lines.end(), rest.begin(), rest.end());
        return lines;
    };
    ASSERT_TRUE(WaitUntil([&] { return both().size() >= job.size(); }, 60s)) << both().size() << " lines";
    ASSERT_TRUE(run.Exit());
    EXPECT_FALSE(run.Printed().empty()) << "nothing went to the new file";
    EXPECT_TRUE(both() == job) << both().size() << " lines of " << job.size();
}

// A printer file under /dev/shm (a RAM disk) is a file, not a device: created when missing,
// then appended to, never written over from its start.
TEST(PrinterFileE2E, AFileUnderDevShmIsAppendedTo) {
    if (!std::filesystem::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm here";
    const std::string path = "/dev/shm/kesbo-e2e-" + std::to_string(::getpid()) + "-printer.txt";
    std::filesystem::remove(path);
    auto lines = [&] { return shell_e2e::CrLfLines(e2e::ReadFileBytes(path).value_or("")); };
    // One copy in the first run, two in the second: three in the file.
    for (const int total : {1, 3}) {
        FaultRun run;
        ASSERT_TRUE(run.StartWith(path));
        run.QueueCopies(total == 1 ? 1 : 2);
        ASSERT_TRUE(WaitUntil([&] { return lines().size() >= Copies(total).size(); })) << lines().size();
        ASSERT_TRUE(run.Exit());
    }
    EXPECT_EQ(shell_e2e::CrLfLines(e2e::ReadFileBytes(path).value_or("")), Copies(3));
    std::filesystem::remove(path);
}

}  // namespace
