// The start-up scan asks for up to 1000 names (item and reclaim file of 500 numbers) in a data
// directory that, late in a rally, holds some 1500 record files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/console.h"
#include "platform/os/dos_path.h"
#include "shell/load_settings.h"

namespace {

std::string MakeDirectory() {
    std::string path = (std::filesystem::temp_directory_path() / "kesbo-bench-XXXXXX").string();
    if (::mkdtemp(path.data()) == nullptr) std::abort();
    return path;
}

// Dates the directory far back, so its cached listing is trusted.
void SettleDirectory(const std::string& path) {
    const timespec old[2] = {{1000000, 0}, {1000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), old, 0);
}

// Times ScanItemFiles over the directory, its console output kept off the screen; gives the
// last item number found, and removes the directory.
std::int16_t TimeScans(benchmark::State& state, const std::string& path) {
    os::ForgetDirectoryCache();
    std::string screen;
    os::console::SetOutputForTesting(&screen);
    TSettings settings;
    settings.config.FilePath = path;
    for (auto _ : state) {
        screen.clear();
        ScanItemFiles(settings);
        benchmark::DoNotOptimize(settings.lastItemNumber);
    }
    os::console::SetOutputForTesting(nullptr);
    state.SetItemsProcessed(state.iterations() * 500);
    std::filesystem::remove_all(path);
    return settings.lastItemNumber;
}

// 500 item files, 500 sold files and 500 reclaim files: item n is registered, every item sold
// or reclaimed. range(0) 1: the directory changed long ago, 0: it has just changed.
void BM_ScanItemFiles(benchmark::State& state) {
    const std::string path = MakeDirectory();
    for (int n = 1; n <= 500; ++n) {
        const std::string t = std::to_string(n);
        std::ofstream(path + "/ITEM" + t + ".INF") << "x\r\n";
        std::ofstream(path + "/SOLD" + t + ".INF") << "x\r\n";
        std::ofstream(path + "/REC" + t + ".INF") << "x\r\n";
    }
    if (state.range(0) != 0) SettleDirectory(path);
    if (TimeScans(state, path) != 500) state.SkipWithError("scan did not find item 500");
}
BENCHMARK(BM_ScanItemFiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Only the reclaim files of the odd numbers: half the item names miss, so both names are asked.
void BM_ScanSparseDirectory(benchmark::State& state) {
    const std::string path = MakeDirectory();
    for (int n = 1; n <= 1500; ++n) {
        std::ofstream(path + "/" + (n % 2 ? "REC" : "OTHER") + std::to_string(n) + ".INF") << "x\r\n";
    }
    SettleDirectory(path);
    TimeScans(state, path);
}
BENCHMARK(BM_ScanSparseDirectory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
