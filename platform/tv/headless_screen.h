// A screen that keeps its cells in memory and plays a script of input events: tests drive any
// dialog with it and read what is on the screen. When the program waits for input without a
// time limit and the script is used up, it throws HeadlessScriptExhausted with the screen in
// the message, so a test fails at once instead of hanging.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/tv/screen_backend.h"

namespace tv {

class HeadlessScriptExhausted : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class THeadlessScreen : public TScreenBackend {
public:
    explicit THeadlessScreen(int width = 80, int height = 25);

    // The script, played in order. Keys arrive at a person's pace: each one kPersonGapMs after
    // the one before on the script's own clock, unless pushed by pushScan or pushed as an event
    // with its own time (keyDown.atMs), which sets the clock.
    static constexpr std::int64_t kPersonGapMs = 200;
    static constexpr std::int64_t kScannerGapMs = 2;
    void pushKey(TKey key, std::uint8_t modifiers = 0);
    // The digits and Enter as a barcode scanner types them: kScannerGapMs apart.
    void pushScan(std::string_view digits);
    // One key event per byte (code page 437): printable bytes as themselves (scan code 0),
    // '\r' as kbEnter, '\x1b' as kbEsc, '\t' as kbTab, '\b' as kbBack.
    void pushText(std::string_view cp437);
    void pushMouse(std::uint16_t what, TPoint where, std::uint8_t buttons = mbLeftButton);
    void pushClick(TPoint where);  // button down and up
    void pushWheel(TPoint where, std::int8_t direction);
    void pushResize(int width, int height);
    void pushEvent(const TEvent& event);
    // Runs when the script reaches it, after the flush that preceded the wait: the screen shows
    // what the program showed at that point.
    void pushCheck(std::function<void(THeadlessScreen&)> check);
    bool scriptEmpty() const { return script_.empty(); }

    // What is on the screen (as of the last flush).
    std::string rowText(int y) const;  // code page 437 bytes
    std::string text(int x, int y, int len) const;
    std::uint8_t attrAt(int x, int y) const;
    std::uint8_t charAt(int x, int y) const;
    TPoint cursor() const { return cursor_; }
    bool cursorVisible() const { return cursorVisible_; }
    bool findText(std::string_view s, TPoint* where = nullptr) const;
    std::string dump() const;  // every row, one per line, in UTF-8 for reading
    int flushCount() const { return flushes_; }
    int bellCount() const { return bells_; }
    bool suspended() const { return suspended_; }
    int suspendCount() const { return suspends_; }
    // Idle turns in a row with an empty script before waitEvent throws as well.
    int maxIdleTurns = 10000;

    // TScreenBackend
    TPoint size() const override { return {buffer_.width(), buffer_.height()}; }
    void flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) override;
    bool waitEvent(TEvent& event, int timeoutMs) override;
    void suspend() override;
    void resume() override;
    void bell() override { ++bells_; }

private:
    struct Step {
        enum class Kind { event, check, resize } kind = Kind::event;
        TEvent event;
        std::function<void(THeadlessScreen&)> check;
        TPoint newSize;
    };
    void pushKeyAfter(TKey key, std::int64_t gapMs);

    std::deque<Step> script_;
    std::int64_t clockMs_ = 1000;  // the script's clock, for the arrival times of keys
    TScreenBuffer buffer_;
    TPoint cursor_;
    bool cursorVisible_ = false;
    int flushes_ = 0;
    int bells_ = 0;
    int idleTurns_ = 0;
    bool suspended_ = false;
    int suspends_ = 0;
};

}  // namespace tv
