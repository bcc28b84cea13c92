// CPU used by an idle program: the demo on a pseudo-terminal with its dialog open, nothing
// typed, over ten seconds. Target: under 0.5 % of one core.
#include <benchmark/benchmark.h>

#include "bench/tv_pty.h"

namespace {

using namespace std::chrono_literals;

void BM_IdleProgramCpu(benchmark::State& state) {
    for (auto _ : state) {
        tvbench::PtyProgram demo;
        if (!demo.start(KESBO_PROGRAM_TV_TERMINAL_DEMO) || !demo.readUntil("Demo dialog", 10s)) {
            state.SkipWithError("the demo did not start");
            return;
        }
        demo.readUntilQuiet(200ms);  // the first screen is out
        long long before = demo.cpuNanoseconds();
        auto start = tvbench::Clock::now();
        // The window: whatever the idle program writes is counted, and it should write nothing.
        std::size_t written = 0;
        while (tvbench::Clock::now() - start < 10s) written += demo.readFor(500ms).size();
        long long used = demo.cpuNanoseconds() - before;
        double seconds = std::chrono::duration<double>(tvbench::Clock::now() - start).count();
        state.counters["cpu_percent"] = 100.0 * static_cast<double>(used) / (seconds * 1e9);
        state.counters["cpu_ms"] = static_cast<double>(used) / 1e6;
        state.counters["bytes_written_idle"] = static_cast<double>(written);
    }
}
BENCHMARK(BM_IdleProgramCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
