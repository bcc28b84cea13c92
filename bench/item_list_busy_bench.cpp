// The item list over a large shared directory that another till keeps changing: a second
// process creates or removes a file there every 10 ms while the list window is redrawn, as at
// every key pressed with the window open. Each figure is one full paint of the headless 80 x 25
// screen with one list window zoomed to the whole desktop (21 rows, three look-ups for most).
// For comparison, the same 21 rows looked up one by one outside a redraw, as the list did
// before a redraw became one burst of look-ups.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/zoomed_item_list.h"
#include "items/dialogs/item_list_window.h"
#include "platform/os/dos_path.h"

namespace {

// `count` item files ITEM1.. in a fresh directory, and a child process that, every 10 ms,
// creates or removes one more file there until the directory goes.
class BusyDirectory {
public:
    explicit BusyDirectory(int count) {
        std::string pattern = (std::filesystem::temp_directory_path() / "kesbo-busy-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        for (int n = 1; n <= count; ++n) {
            std::ofstream(path_ + "/ITEM" + std::to_string(n) + ".INF", std::ios::binary) << "x\r\n";
        }
        changer_ = ::fork();
        if (changer_ == 0) {
            const std::string name = path_ + "/ITEM" + std::to_string(count + 1) + ".INF";
            for (bool present = false;; present = !present) {
                if (present) {
                    ::unlink(name.c_str());
                } else {
                    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT, 0644);
                    if (fd < 0) ::_exit(0);  // the directory is gone: the benchmark is over
                    ::close(fd);
                }
                ::usleep(10 * 1000);
            }
        }
    }
    ~BusyDirectory() {
        ::kill(changer_, SIGKILL);
        ::waitpid(changer_, nullptr, 0);
        std::filesystem::remove_all(path_);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    pid_t changer_ = -1;
};

// range(0): files in the directory.
void BM_BusyListRedraw(benchmark::State& state) {
    BusyDirectory data(static_cast<int>(state.range(0)));
    ZoomedItemList list(data.Path(), 479);  // rows past the item files: three look-ups each
    for (auto _ : state) list.Redraw();
    state.counters["files"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_BusyListRedraw)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// The same 21 rows asked for one by one, each look-up on its own.
void BM_BusyRowsOneByOne(benchmark::State& state) {
    BusyDirectory data(static_cast<int>(state.range(0)));
    ::setenv("KESBO_DRIVE_D", data.Path().c_str(), 1);
    os::ForgetDirectoryCache();
    for (auto _ : state) {
        for (int number = 479; number < 500; ++number) benchmark::DoNotOptimize(ItemListRowOf("D:", number));
    }
    state.counters["files"] = static_cast<double>(state.range(0));
    ::unsetenv("KESBO_DRIVE_D");
    os::ForgetDirectoryCache();
}
BENCHMARK(BM_BusyRowsOneByOne)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
