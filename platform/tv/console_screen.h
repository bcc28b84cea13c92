// The Win32 console back-end. Cells go out by WriteConsoleOutputW, code page 437 turned into
// Unicode on the way, and only the runs of cells that changed since the last flush; keys, mouse
// and size changes come in by ReadConsoleInputW, through the same key decoder as the terminal's
// bytes (console_input.h). The screen is a screen buffer of its own, so the console's contents
// come back whole when it is given up; its modes are restored on every exit path: the
// destructor, suspend(), a fatal error (a cleanup hook) and the console's close and break
// events (a control handler).
#pragma once
#include <memory>
#include <string>

#include "platform/tv/key_decoder.h"
#include "platform/tv/screen_backend.h"

namespace tv {

class TConsoleScreen : public TScreenBackend {
public:
    // nullptr with a reason when the program has no console.
    static std::unique_ptr<TConsoleScreen> open(std::string* error = nullptr);
    ~TConsoleScreen() override;
    TConsoleScreen(const TConsoleScreen&) = delete;
    TConsoleScreen& operator=(const TConsoleScreen&) = delete;

    TPoint size() const override;
    void flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override;
    bool waitEvent(TEvent& event, int timeoutMs) override;
    void suspend() override;
    void resume() override;
    void bell() override;

private:
    struct Handles;
    explicit TConsoleScreen(std::unique_ptr<Handles> handles);
    void takeConsole();
    void giveConsoleBack();
    bool readPending(TEvent& event);

    std::unique_ptr<Handles> h_;
    TKeyDecoder decoder_;
    TScreenBuffer shown_;  // what the console shows; empty: redraw everything
    TPoint size_{80, 25};
    std::uint32_t mouseHeld_ = 0;
    bool resized_ = false;
};

}  // namespace tv
