// "Printer not ready!!" with a printer that stays off line: the operator closes it and works
// on, at a person's pace, and it comes back only after the quiet time (the menu bar tells the
// state meanwhile); Alt-X still ends the program. And a printer that works, however slowly,
// never brings it.
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/printer_e2e_support.h"

namespace {

using namespace std::chrono_literals;
using printer_e2e::Copies;
using printer_e2e::FaultRun;
using shell_e2e::WaitUntil;

constexpr const char* kReminder = "Printer not ready!!";

// The time a person takes between seeing the box go and pressing the next key. The program
// used to bring the box back within 0.3 s, before such a key; this pause is the scenario, not
// a wait for the program.
void PersonPause() { std::this_thread::sleep_for(600ms); }

// The first row of the screen: the menu bar with its notice at the right end.
std::string MenuBar(e2e::TmuxSession& tmux) {
    const std::string screen = tmux.screen();
    return screen.substr(0, screen.find('\n'));
}

struct OffLineCase {
    const char* name;
    bool fifo;  // a FIFO without a reader; otherwise |true, a command that reads nothing
};

class PrinterStaysOffLine : public ::testing::TestWithParam<OffLineCase> {};

TEST_P(PrinterStaysOffLine, TheOperatorWorksOnAndQuitsAtAPersonsPace) {
    FaultRun run;
    std::string printer = "|true";
    if (GetParam().fifo) {
        ASSERT_EQ(::mkfifo(run.dir.file("lpt1").c_str(), 0600), 0);
        printer = run.dir.file("lpt1");
    }
    ASSERT_TRUE(run.StartWith(printer));
    constexpr int kCopies = 40;
    run.QueueCopies(kCopies);
    const std::string waiting =
        "Printer not ready: " + std::to_string(Copies(kCopies).size()) + " lines waiting";
    ASSERT_TRUE(run.tmux.waitForText(kReminder));

    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(kReminder));
    EXPECT_NE(MenuBar(run.tmux).find(waiting), std::string::npos) << run.tmux.screen();
    PersonPause();
    ASSERT_TRUE(run.tmux.sendKeys("M-F1"));
    ASSERT_TRUE(run.tmux.waitForText(" Item [1] "));
    // The dialog stays the operator's: nothing covers it.
    EXPECT_FALSE(WaitUntil(
        [&] {
            const std::string screen = run.tmux.screen();
            return screen.find(kReminder) != std::string::npos ||
                   screen.find(" Item [1] ") == std::string::npos;
        },
        3s))
        << run.tmux.screen();
    ASSERT_TRUE(run.tmux.sendKeys("Escape"));
    ASSERT_TRUE(run.tmux.waitForTextGone(" Item [1] "));
    // A menu opens too, and stays open while the operator reads it.
    PersonPause();
    ASSERT_TRUE(run.tmux.sendKeys("M-i"));
    ASSERT_TRUE(run.tmux.waitForText("List All Items"));
    EXPECT_FALSE(run.tmux.waitForText(kReminder, 1s));
    ASSERT_TRUE(run.tmux.sendKeys("Escape"));
    ASSERT_TRUE(run.tmux.waitForTextGone("List All Items"));

    // Back after the quiet time, while the fault lasts.
    ASSERT_TRUE(run.tmux.waitForText(kReminder, 40s));
    EXPECT_GE(std::chrono::steady_clock::now() - closed, 30s);
    ASSERT_TRUE(run.tmux.sendKeys("Enter"));
    ASSERT_TRUE(run.tmux.waitForTextGone(kReminder));
    PersonPause();
    ASSERT_TRUE(run.ExitDroppingTheLines());
}

INSTANTIATE_TEST_SUITE_P(Targets, PrinterStaysOffLine,
                         ::testing::Values(OffLineCase{"CommandThatReadsNothing", false},
                                           OffLineCase{"FifoWithoutAReader", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A printer on a 9600-baud line reads 960 bytes a second from a FIFO of one page: a whole page
// is free only every four seconds, yet it takes bytes all along. A job of some pages goes out
// whole and in order, and the operator is never told of a fault.
TEST(PrinterSlowReaderE2E, At960BytesASecondNoReminderAndEveryLineOnce) {
    FaultRun run;
    ASSERT_EQ(::mkfifo(run.dir.file("lpt1").c_str(), 0600), 0);
    e2e::WriteBytes(run.dir.file("reader.py"),
                    "import fcntl, os, time\n"
                    "fd = os.open('lpt1', os.O_RDONLY | os.O_NONBLOCK)\n"
                    "fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ: one page\n"
                    "fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) & ~os.O_NONBLOCK)\n"
                    "open('ready', 'w').close()\n"
                    "with open('out', 'ab', buffering=0) as out:\n"
                    "    while True:\n"
                    "        got = os.read(fd, 96)\n"
                    "        if got:\n"
                    "            out.write(got)\n"
                    "        time.sleep(0.1)\n");
    run.StartReader("exec python3 reader.py");
    ASSERT_TRUE(WaitUntil([&] { return run.Exists("ready"); }));
    ASSERT_TRUE(run.StartWith(run.dir.file("lpt1")));
    constexpr int kCopies = 80;  // 10,000 bytes: two and a half pipe-fulls
    run.QueueCopies(kCopies);
    const std::vector<std::string> job = Copies(kCopies);
    bool told = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string screen = run.tmux.screen();
            told = told || screen.find("Printer not ready") != std::string::npos;
            return run.Out().size() >= job.size();
        },
        40s))
        << run.Out().size() << " lines\n"
        << run.tmux.screen();
    EXPECT_FALSE(told);
    ASSERT_TRUE(run.Exit());
    EXPECT_EQ(run.Out(), job);
}

}  // namespace
