// The sales desk with 499 items registered: a scan to its line on the screen (the look-up of
// the number, the line added and the whole desk painted and flushed to the headless screen), as
// each scan at the counter costs; and Pay of a basket of 20 lines without the printing (each
// line its sold file, its commission on ACCOUNTS.KES and its journal line, every one synced).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "items/dialogs/sales_desk_dialog.h"
#include "items/sales_desk.h"
#include "platform/os/dos_path.h"
#include "platform/tv/desktop.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/program.h"

namespace {

constexpr int kRegistered = 499;
constexpr int kPaidLines = 20;

// A start directory with its ACCOUNTS.KES, the item directory beside it holding 499 items.
class Stall {
public:
    Stall() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kesbo-desk-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
        std::filesystem::create_directory(path_ + "/DATA");
        std::ofstream(path_ + "/ACCOUNTS.KES", std::ios::binary) << "0\r\n0\r\n";
        for (int n = 1; n <= kRegistered; ++n) {
            std::ofstream(path_ + "/DATA/ITEM" + std::to_string(n) + ".INF", std::ios::binary)
                << "Bring and Buy at Dayton\r\nITEM NUMBER" << n
                << " Time: 2:05:00 p.m.\r\nOwner\r\n1 Road\r\n"
                << "0123\r\nG3AAA\r\nA piece of gear\r\n20\r\n15\r\n0\r\n";
        }
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
        config.RallyName = "Dayton";
        config.FilePath = path_ + "/DATA";
        config.CommissionPercent = "10";
        config.ChargeBreak = "10";
        os::ForgetDirectoryCache();
    }
    ~Stall() {
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
        os::ForgetDirectoryCache();
    }
    void Unsell(int first, int count) const {
        for (int n = first; n < first + count; ++n)
            std::filesystem::remove(path_ + "/DATA/SOLD" + std::to_string(n) + ".INF");
    }

    TConfig config;

private:
    std::string path_;
    std::filesystem::path previous_;
};

double Percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(fraction * static_cast<double>(samples.size() - 1))];
}

// A scan as the window takes it, then the paint and flush of the turn that shows its line. The
// basket starts afresh every 20 lines, as buyers come.
void BM_ScanToLineOnScreen(benchmark::State& state) {
    Stall stall;
    tv::THeadlessScreen screen(80, 25);
    tv::TProgram app(screen);
    app.init();
    std::vector<double> ms;
    int number = 0;
    std::unique_ptr<TSalesDeskDialog> owned;
    TSalesDeskDialog* desk = nullptr;
    for (auto _ : state) {
        if (number % kPaidLines == 0) {
            state.PauseTiming();
            if (desk != nullptr) app.deskTop->destroy(desk);
            desk = static_cast<TSalesDeskDialog*>(
                app.deskTop->insert(std::make_unique<TSalesDeskDialog>(stall.config)));
            app.paint();
            state.ResumeTiming();
        }
        const std::string digits = std::to_string(number % kRegistered + 1);
        const auto start = std::chrono::steady_clock::now();
        tv::TEvent scan = tv::TEvent::command(tv::cmKeyBurst, const_cast<std::string*>(&digits));
        desk->handleEvent(scan);
        app.flushScreen();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++number;
    }
    state.counters["p50_ms"] = Percentile(ms, 0.50);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
}
BENCHMARK(BM_ScanToLineOnScreen)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Pay of 20 lines; between two Pays the sold files go again (not timed), so each Pay finds its
// items on sale. The journal grows as it does at a rally.
void BM_PayTwentyLines(benchmark::State& state) {
    Stall stall;
    TillState till("bench:/stall#1");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int first = (round * kPaidLines) % (kRegistered - kPaidLines) + 1;
        stall.Unsell(first, kPaidLines);
        os::ForgetDirectoryCache();
        Basket basket;
        for (int n = first; n < first + kPaidLines; ++n) basket.Add(stall.config, std::to_string(n));
        state.ResumeTiming();
        if (PayBasket(till, stall.config, basket) != PayResult::Paid) state.SkipWithError("not paid");
        ++round;
    }
}
BENCHMARK(BM_PayTwentyLines)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
