// Drawing costs of the framework: open, draw and close a full dialog on the headless screen;
// redraw a whole 80 x 25 screen; and send a screen to a real terminal (a pseudo-terminal whose
// other end a thread reads). Targets: under 1 ms each.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/program.h"
#include "platform/tv/radio_buttons.h"
#include "platform/tv/static_text.h"
#include "platform/tv/terminal_screen.h"

namespace {

using namespace tv;

// A dialog as full as the program's largest: eight labelled input lines, a radio cluster, a
// paragraph of text and three buttons.
std::unique_ptr<TDialog> fullDialog() {
    auto d = std::make_unique<TDialog>(TRect(4, 1, 76, 22), " Item Intake ");
    d->make<TStaticText>(TRect(2, 1, 70, 3),
                         "\x03Enter the details of the item as the owner gives them. The price is in \x9C; "
                         "the stall's commission is taken when the item is sold.");
    const char* names[] = {"~O~wner",       "~A~ddress", "~T~own",  "~P~hone",
                           "~D~escription", "~M~ake",    "Mod~e~l", "P~r~ice"};
    for (int i = 0; i < 8; ++i) {
        auto* line = d->make<TInputLine>(TRect(16, 4 + i, 68, 5 + i), 60);
        line->setValue("Some text typed into field " + std::to_string(i));
        d->make<TLabel>(TRect(2, 4 + i, 15, 5 + i), names[i], line);
    }
    d->make<TRadioButtons>(TRect(16, 13, 40, 16),
                           std::vector<std::string>{"~W~orking", "~S~pares", "~U~ntested"});
    d->make<TButton>(TRect(44, 17, 54, 19), "~O~K", cmOK, bfDefault);
    d->make<TButton>(TRect(56, 17, 68, 19), "Cancel", cmCancel, bfNormal);
    d->make<TButton>(TRect(30, 17, 42, 19), "~H~elp", 200, bfNormal);
    return d;
}

void BM_OpenDrawCloseDialog(benchmark::State& state) {
    THeadlessScreen screen;
    TProgram app(screen);
    app.init();
    app.flushScreen();
    for (auto _ : state) {
        screen.pushKey(kbEsc);  // read once the dialog is drawn and on the screen
        std::uint16_t ended = app.executeDialog(fullDialog());
        app.flushScreen();  // the screen without it
        benchmark::DoNotOptimize(ended);
    }
}
BENCHMARK(BM_OpenDrawCloseDialog)->Unit(benchmark::kMicrosecond);

void BM_RedrawWholeScreen(benchmark::State& state) {
    THeadlessScreen screen;
    TProgram app(screen);
    app.init();
    app.deskTop->insert(fullDialog());
    for (auto _ : state) {
        app.redraw();
        app.flushScreen();
    }
}
BENCHMARK(BM_RedrawWholeScreen)->Unit(benchmark::kMicrosecond);

// The terminal back-end on a pseudo-terminal; a thread reads the other end as a terminal would.
class PtyTerminal {
public:
    PtyTerminal() {
        winsize ws{};
        ws.ws_col = 80;
        ws.ws_row = 25;
        if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        ::setenv("TERM", "tmux-256color", 1);
        reader_ = std::thread([this] {
            char buf[65536];
            pollfd p{master_, POLLIN, 0};
            while (!stop_) {
                if (::poll(&p, 1, 50) > 0) {
                    ssize_t n = ::read(master_, buf, sizeof buf);
                    if (n > 0) bytes_ += static_cast<std::size_t>(n);
                }
            }
        });
        TTerminalScreen::Options options;
        options.inFd = slave_;
        options.outFd = slave_;
        screen_ = TTerminalScreen::open(options, &error_);
    }
    ~PtyTerminal() {
        screen_.reset();
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    TTerminalScreen* screen() { return screen_.get(); }
    const std::string& error() const { return error_; }
    std::size_t bytes() const { return bytes_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> bytes_{0};
    std::thread reader_;
    std::unique_ptr<TTerminalScreen> screen_;
    std::string error_;
};

// Every cell changes each time: code page 437 to UTF-8, colours, and the terminal output.
void BM_TerminalFlushEveryCellChanged(benchmark::State& state) {
    PtyTerminal pty;
    if (pty.screen() == nullptr) {
        state.SkipWithError(pty.error().c_str());
        return;
    }
    TScreenBuffer a(80, 25), b(80, 25);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            a.at(x, y) = {static_cast<std::uint8_t>(0xB0 + (x + y) % 3), 0x17};
            b.at(x, y) = {static_cast<std::uint8_t>('A' + (x + y) % 26),
                          static_cast<std::uint8_t>(0x70 + y % 8)};
        }
    bool flip = false;
    for (auto _ : state) {
        pty.screen()->flush(flip ? a : b, {0, 0}, false);
        flip = !flip;
    }
    state.counters["bytes_per_flush"] =
        benchmark::Counter(static_cast<double>(pty.bytes()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TerminalFlushEveryCellChanged)->Unit(benchmark::kMicrosecond);

// One cell changes: what a typed key usually costs at the terminal.
void BM_TerminalFlushOneCellChanged(benchmark::State& state) {
    PtyTerminal pty;
    if (pty.screen() == nullptr) {
        state.SkipWithError(pty.error().c_str());
        return;
    }
    TScreenBuffer b(80, 25);
    std::uint8_t c = 'a';
    for (auto _ : state) {
        b.at(40, 12).ch = c;
        c = c == 'z' ? 'a' : static_cast<std::uint8_t>(c + 1);
        pty.screen()->flush(b, {41, 12}, true);
    }
}
BENCHMARK(BM_TerminalFlushOneCellChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
