// The screen of a real terminal: ncursesw for output and the terminfo data, raw bytes read from
// the terminal and decoded by TKeyDecoder for input.
//
// Code page 437 inside, UTF-8 at the terminal. Only the cells that changed since the last flush
// are sent; the screen is cleared only after a resize or a resume. The mouse (modes 1000, 1002,
// 1006) and "meta sends Escape" (1036) are switched on here and off again on every way out:
// destruction, exit(), a fatal error (os::AddFatalCleanup), and the signals that end a program
// (SIGTERM, SIGINT, SIGHUP, SIGQUIT and the crash signals: the terminal is restored, then the
// signal is raised again with its default action).
//
// Waiting is one poll() on the terminal and a self-pipe that the SIGWINCH handler writes to, so
// a program blocked in waitEvent uses no CPU. Every call looks at the terminal, also with a
// zero timeout, so a program that keeps busy between waits still reads each key at once.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/tv/key_decoder.h"
#include "platform/tv/screen_backend.h"

namespace tv {

class TTerminalScreen : public TScreenBackend {
public:
    struct Options {
        // Terminal file descriptors; -1: stdin/stdout when both are terminals, else /dev/tty.
        int inFd = -1;
        int outFd = -1;
        int escTimeoutMs = TKeyDecoder::kDefaultEscTimeoutMs;
        // While a mouse button is held still, evMouseAuto repeats: first after this delay...
        int mouseAutoDelayMs = 400;
        // ...then at this interval.
        int mouseAutoRepeatMs = 100;
    };

    // Takes the terminal. nullptr when there is none or it cannot be driven; *error says why.
    static std::unique_ptr<TTerminalScreen> open(const Options& options, std::string* error = nullptr);
    static std::unique_ptr<TTerminalScreen> open(std::string* error = nullptr) {
        return open(Options{}, error);
    }
    ~TTerminalScreen() override;
    TTerminalScreen(const TTerminalScreen&) = delete;
    TTerminalScreen& operator=(const TTerminalScreen&) = delete;

    TPoint size() const override { return size_; }
    void flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override;
    bool waitEvent(TEvent& event, int timeoutMs) override;
    void suspend() override;
    void resume() override;
    void bell() override;

    void setEscTimeoutMs(int ms) { decoder_.setEscTimeoutMs(ms); }

private:
    struct Impl;
    explicit TTerminalScreen(std::unique_ptr<Impl> impl);

    void readInput();
    bool takeInput(TEvent& event, std::int64_t now);
    bool readResize(TEvent& event);
    bool adoptTerminalSize();
    bool mouseAutoDue(std::int64_t now, TEvent& event);
    int pollTimeout(std::int64_t now, std::int64_t deadline) const;
    void drawCell(int x, int y, TScreenCell cell);
    void placeCursor(TPoint cursor, bool visible);

    std::unique_ptr<Impl> impl_;
    TKeyDecoder decoder_;
    TScreenBuffer last_;
    bool fullRedraw_ = true;
    TPoint size_;
    int cursorState_ = -1;  // what curs_set was last given
    bool resizePending_ = false;
    bool inputGone_ = false;
    // Mouse auto-repeat.
    int autoDelayMs_ = 400;
    int autoRepeatMs_ = 100;
    std::int64_t nextAutoMs_ = -1;
};

}  // namespace tv
