// From a key reaching the terminal to the changed screen being written: the demo on a
// pseudo-terminal, its input line focused; each iteration types a letter or Backspace and
// waits for the program's answer on the terminal.
#include <benchmark/benchmark.h>

#include "bench/tv_pty.h"

namespace {

using namespace std::chrono_literals;

void BM_KeyToScreen(benchmark::State& state) {
    tvbench::PtyProgram demo;
    if (!demo.start(KESBO_PROGRAM_TV_TERMINAL_DEMO) || !demo.readUntil("Demo dialog", 10s)) {
        state.SkipWithError("the demo did not start");
        return;
    }
    demo.readUntilQuiet(200ms);
    bool letter = true;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto sent = tvbench::Clock::now();
        demo.type(letter ? "a" : "\x7f");
        std::string first = demo.readFor(2000ms);
        auto answered = tvbench::Clock::now();
        if (first.empty()) {
            state.SkipWithError("no answer to a key");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(answered - sent).count());
        // The rest of the update (if any), outside the measured time.
        bytes += first.size() + demo.readUntilQuiet(5ms).size();
        letter = !letter;
    }
    state.counters["bytes_per_update"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyToScreen)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

BENCHMARK_MAIN();
