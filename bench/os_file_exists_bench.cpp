// One redraw of the item list asks for three record files per item number. With a full data
// directory most of those names are missing, which must not cost a directory scan each.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/file_helpers.h"
#include "platform/os/dos_path.h"

namespace {

class DataDirectory {
public:
    explicit DataDirectory(int items) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kesbo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        for (int n = 1; n <= items; ++n) {
            std::ofstream(path_ + "/ITEM" + std::to_string(n) + ".INF") << "x\r\n";
            if (n % 3 == 0) std::ofstream(path_ + "/SOLD" + std::to_string(n) + ".INF") << "x\r\n";
        }
    }
    ~DataDirectory() { std::filesystem::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// range(0): item files in the directory; range(1): 1 when the directory changed long ago (its
// listing is trusted), 0 when it has just changed (each name is checked on the disk).
void BM_ItemListRedraw(benchmark::State& state) {
    const int items = static_cast<int>(state.range(0));
    DataDirectory data(items);
    if (state.range(1) != 0) {
        const timespec old[2] = {{1000000, 0}, {1000000, 0}};
        ::utimensat(AT_FDCWD, data.Path().c_str(), old, 0);
    }
    ::setenv("KESBO_DRIVE_D", data.Path().c_str(), 1);
    os::ForgetDirectoryCache();
    int found = 0;
    for (auto _ : state) {
        for (int n = 1; n <= 500; ++n) {
            const std::string number = std::to_string(n);
            found += FileExists("D:\\ITEM" + number + ".INF");
            found += FileExists("D:\\SOLD" + number + ".INF");
            found += FileExists("D:\\REC" + number + ".INF");
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 1500);
}
BENCHMARK(BM_ItemListRedraw)->ArgsProduct({{100, 1500}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
