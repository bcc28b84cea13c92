// The item list draws every visible row afresh from the record files, and the program paints
// its whole screen once per turn of the loop: with a list window zoomed to the whole desktop,
// each key pressed anywhere costs one full redraw of 21 rows, up to three look-ups each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/zoomed_item_list.h"

namespace {

// The two ways to fill a directory with 1500 record files.
enum Layout : int {
    kThreeFilesEach = 0,  // ITEM, SOLD and REC of 0..499: every row is sold at the first look-up
    kItemFilesOnly = 1,   // ITEM1..ITEM1500: every row misses SOLD and REC before it finds ITEM
};

class DataDirectory {
public:
    explicit DataDirectory(int layout) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kesbo-list-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        if (layout == kThreeFilesEach) {
            for (int n = 0; n < 500; ++n) {
                for (const char* kind : {"ITEM", "SOLD", "REC"}) Put(kind, n);
            }
        } else {
            for (int n = 1; n <= 1500; ++n) Put("ITEM", n);
        }
    }
    ~DataDirectory() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }
    // Stamps the directory as changed long ago, so its listing is trusted.
    void Settle() const {
        const timespec old[2] = {{1000000, 0}, {1000000, 0}};
        ::utimensat(AT_FDCWD, path_.c_str(), old, 0);
    }

private:
    void Put(const char* kind, int n) const {
        std::ofstream(path_ + "/" + kind + std::to_string(n) + ".INF", std::ios::binary) << "x\r\n";
    }
    std::string path_;
};

// range(0): the layout; range(1): 1 when the directory changed long ago, 0 when it has just
// changed (each name is then checked on the disk); range(2): the first row shown.
void BM_ZoomedListRedraw(benchmark::State& state) {
    DataDirectory data(static_cast<int>(state.range(0)));
    if (state.range(1) != 0) data.Settle();
    ZoomedItemList list(data.Path(), static_cast<int>(state.range(2)));
    for (auto _ : state) list.Redraw();
    state.counters["rows"] = list.Rows();
}
BENCHMARK(BM_ZoomedListRedraw)
    ->ArgNames({"layout", "settled", "first"})
    ->ArgsProduct({{kThreeFilesEach, kItemFilesOnly}, {0, 1}, {0, 479}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
