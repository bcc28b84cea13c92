// The idle feed to a file target: one queued line per call, margin and all.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/os/printer.h"
#include "printing/print_feed.h"
#include "printing/print_queue.h"

namespace {

void BM_PrintNextLineToAFile(benchmark::State& state) {
    std::string dir = (std::filesystem::temp_directory_path() / "kesbo-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    os::Printer printer(dir + "/LPT1.TXT");
    PrintQueue queue;
    TConfig config;
    TPrinterConfig printerConfig{0, "5"};
    const std::string line = "Bring and Buy at Elvaston Rally: Item Number :123 Owner Data Name:G4XYZ";
    for (auto _ : state) {
        queue.QueueLine(line);
        if (PrintNextLine(queue, config, printerConfig, printer) != FeedResult::Printed) {
            state.SkipWithError("the line was not printed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrintNextLineToAFile);

// Queuing alone: one copy into a slot that already has room.
void BM_QueueLine(benchmark::State& state) {
    PrintQueue queue;
    const std::string line(80, '-');
    for (auto _ : state) {
        queue.QueueLine(line);
        benchmark::DoNotOptimize(queue.TakeNextLine());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueueLine);

}  // namespace

BENCHMARK_MAIN();
