// The real program on a pseudo-terminal while its printer feed runs: how long a key takes to
// reach the screen (idle, during a 240,000-line job to a file, and while a slow printer takes
// one line per 10 ms), and how fast the feed empties that job into a file. Each case is one
// run of the program; the figures are counters (microseconds, lines per second).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/tv_pty.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFormLines = 46;  // with the empty line and the form feed, 48 lines a copy
constexpr int kCopies = 5000;   // 240,000 lines
constexpr const char* kAltF1 = "\x1b[1;3P";
constexpr const char* kAltSpace = "\x1b ";

// A stall directory with printing on and the questionnaire, removed afterwards.
class Stall {
public:
    Stall() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kesbo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        dir_ = pattern;
        Write("KESBO.CFG", "G3ABC\r\nDayton\r\nC:\r\nsecret\r\n0\r\n10\r\n0.5\r\n10\r\n");
        Write("PRINTER.CFG", "0\r\n0\r\n");
        Write("ACCOUNTS.KES", "0\r\n0\r\n");
        std::string form;
        for (int n = 1; n <= kFormLines; ++n)
            form += "Question " + std::to_string(n) + " of the feedback form\r\n";
        Write("FEEDBACK.FRM", form);
        for (int n = 1; n <= kFormLines; ++n)
            jobBytes_ += std::string("Question " + std::to_string(n) + " of the feedback form\r\n").size();
        jobBytes_ = (jobBytes_ + 2 + 3) * kCopies;  // the empty line and the form feed
    }
    ~Stall() { std::filesystem::remove_all(dir_); }
    std::string File(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(File(name), std::ios::binary) << bytes;
    }
    std::uintmax_t Printed() const {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(File("lpt1.txt"), ignored);
        return ignored ? 0 : size;
    }
    std::uintmax_t JobBytes() const { return jobBytes_; }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
    std::uintmax_t jobBytes_ = 0;
};

// The program started in the stall directory with the printer target given.
bool StartProgram(tvbench::PtyProgram& program, const Stall& stall, const std::string& printer) {
    ::setenv("KESBO_PRINTER", printer.c_str(), 1);
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(stall.Dir());
    const bool started = program.start(KESBO_BINARY);
    std::filesystem::current_path(here);
    if (!started || !program.readUntil("Version 2", 10s)) return false;
    program.type("\r");
    program.readUntilQuiet(200ms);
    return true;
}

bool Queue5000Copies(tvbench::PtyProgram& program) {
    program.type(kAltSpace);
    if (!program.readUntil("Questionaire", 5s)) return false;
    program.readUntilQuiet(50ms);
    program.type(std::to_string(kCopies) + "\r");
    return true;
}

// The intake dialog, with the owner's name line focused (Tab), where letters go in.
bool OpenIntake(tvbench::PtyProgram& program, const std::string& title = "Item [1]") {
    program.type(kAltF1);
    if (!program.readUntil(title, 5s)) return false;
    program.readUntilQuiet(50ms);
    program.type("\t");
    program.readUntilQuiet(50ms);
    return true;
}

// Types a letter and Backspace in turn into the focused input line, each time measuring until
// the first bytes of the answer arrive; as long as `more` holds, `limit` keys at most.
std::vector<double> KeyLatencies(tvbench::PtyProgram& program, const std::function<bool()>& more, int limit) {
    std::vector<double> micros;
    bool letter = true;
    while (static_cast<int>(micros.size()) < limit && more()) {
        const auto sent = tvbench::Clock::now();
        program.type(letter ? "a" : "\x7f");
        if (program.readFor(2000ms).empty()) break;
        micros.push_back(std::chrono::duration<double, std::micro>(tvbench::Clock::now() - sent).count());
        program.readUntilQuiet(2ms);
        letter = !letter;
    }
    return micros;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

void Report(benchmark::State& state, const std::string& name, const std::vector<double>& micros) {
    state.counters[name + "_keys"] = static_cast<double>(micros.size());
    state.counters[name + "_p50_us"] = Percentile(micros, 0.50);
    state.counters[name + "_p99_us"] = Percentile(micros, 0.99);
}

// Idle, then during the 240,000-line job to a file; the feed's own rate while keys come.
void BM_KeyToScreenWhileAJobPrintsToAFile(benchmark::State& state) {
    for (auto _ : state) {
        Stall stall;
        tvbench::PtyProgram program;
        if (!StartProgram(program, stall, stall.File("lpt1.txt")) || !OpenIntake(program)) {
            state.SkipWithError("the program did not start");
            return;
        }
        const std::vector<double> idle = KeyLatencies(
            program, [] { return true; }, 300);
        program.type("\x1b");  // Esc, alone: the intake closes
        program.readUntilQuiet(100ms);
        if (!Queue5000Copies(program)) {
            state.SkipWithError("no questionnaire dialog");
            return;
        }
        const auto queued = tvbench::Clock::now();
        if (!OpenIntake(program)) {
            state.SkipWithError("no intake dialog during the job");
            return;
        }
        const std::vector<double> feeding = KeyLatencies(
            program, [&] { return stall.Printed() < stall.JobBytes(); }, 100000);
        while (stall.Printed() < stall.JobBytes()) program.readFor(1ms);
        const double seconds = std::chrono::duration<double>(tvbench::Clock::now() - queued).count();
        Report(state, "idle", idle);
        Report(state, "feeding", feeding);
        state.counters["feed_lines_per_s"] = kCopies * (kFormLines + 2) / seconds;
    }
}
BENCHMARK(BM_KeyToScreenWhileAJobPrintsToAFile)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same job to a file with nobody typing: the feed's rate through the program's own loop.
void BM_JobToAFile(benchmark::State& state) {
    for (auto _ : state) {
        Stall stall;
        tvbench::PtyProgram program;
        if (!StartProgram(program, stall, stall.File("lpt1.txt")) || !Queue5000Copies(program)) {
            state.SkipWithError("the program did not start");
            return;
        }
        const auto queued = tvbench::Clock::now();
        while (stall.Printed() < stall.JobBytes()) program.readFor(1ms);
        const double seconds = std::chrono::duration<double>(tvbench::Clock::now() - queued).count();
        state.counters["feed_lines_per_s"] = kCopies * (kFormLines + 2) / seconds;
    }
}
BENCHMARK(BM_JobToAFile)->Iterations(1)->Unit(benchmark::kMillisecond);

// A printer that takes one line per 10 ms through a pipe of one page: busy nearly all the time.
void BM_KeyToScreenWhileASlowPrinterPrints(benchmark::State& state) {
    for (auto _ : state) {
        Stall stall;
        stall.Write("slow.sh",
                    "python3 -c 'import fcntl; fcntl.fcntl(0, 1031, 4096)'\n"  // F_SETPIPE_SZ
                    "while IFS= read -r line; do printf '%s\\n' \"$line\" >> '" +
                        stall.File("lpt1.txt") + "'; sleep 0.01; done\n");
        tvbench::PtyProgram program;
        if (!StartProgram(program, stall, "|sh '" + stall.File("slow.sh") + "'") ||
            !Queue5000Copies(program) || !OpenIntake(program)) {
            state.SkipWithError("the program did not start");
            return;
        }
        const std::vector<double> slow = KeyLatencies(
            program, [] { return true; }, 300);
        Report(state, "slow_printer", slow);
        std::ifstream printed(stall.File("lpt1.txt"), std::ios::binary);
        state.counters["slow_printer_lines"] = static_cast<double>(
            std::count(std::istreambuf_iterator<char>(printed), std::istreambuf_iterator<char>(), '\n'));
    }
}
BENCHMARK(BM_KeyToScreenWhileASlowPrinterPrints)->Iterations(1)->Unit(benchmark::kMillisecond);

// Tickets on a 58 mm ESC/POS roll, two barcode images each, through a pipe that a slow printer
// reads 512 bytes per 10 ms: the queue holds image slices of up to 1 KiB that wait
// for room, and keys must still be answered at once.
void BM_KeyToScreenWhileEscPosImagesFeedASlowPipe(benchmark::State& state) {
    constexpr int kTickets = 30;
    for (auto _ : state) {
        Stall stall;
        // The pipe keeps its usual 64 KiB: it fills within a ticket or two and stays full.
        stall.Write("slow.py",
                    "import sys, time\n"
                    "out = open(sys.argv[1], 'ab', buffering=0)\n"
                    "while True:\n"
                    "    data = sys.stdin.buffer.read1(512)\n"
                    "    if not data: break\n"
                    "    out.write(data)\n"
                    "    time.sleep(0.01)\n");
        ::setenv("KESBO_PRINTER_KIND", "escpos58", 1);
        tvbench::PtyProgram program;
        const bool started = StartProgram(
            program, stall, "|python3 '" + stall.File("slow.py") + "' '" + stall.File("lpt1.txt") + "'");
        ::unsetenv("KESBO_PRINTER_KIND");
        if (!started) {
            state.SkipWithError("the program did not start");
            return;
        }
        // Each New Item taken with its fields empty queues a ticket.
        for (int n = 1; n <= kTickets; ++n) {
            program.type(kAltF1);
            if (!program.readUntil("Item [" + std::to_string(n) + "]", 5s)) {
                state.SkipWithError(("no intake dialog for ticket " + std::to_string(n)).c_str());
                return;
            }
            program.readUntilQuiet(20ms);
            program.type("\r");
            program.readUntilQuiet(20ms);
        }
        if (!OpenIntake(program, "Item [" + std::to_string(kTickets + 1) + "]")) {
            state.SkipWithError("no intake dialog while printing");
            return;
        }
        const std::vector<double> keys = KeyLatencies(
            program, [] { return true; }, 300);
        Report(state, "escpos_slow_pipe", keys);
        state.counters["escpos_bytes_printed"] = static_cast<double>(stall.Printed());
    }
}
BENCHMARK(BM_KeyToScreenWhileEscPosImagesFeedASlowPipe)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
