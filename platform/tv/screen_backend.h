// The small interface between the framework and a screen: the terminal (ncursesw) or the
// headless screen of the tests. The framework draws into a TScreenBuffer of code page 437 cells
// and hands it over once per turn; the back-end sends what changed and delivers input events.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/tv/event.h"
#include "platform/tv/geometry.h"

namespace tv {

struct TScreenCell {
    std::uint8_t ch = ' ';     // code page 437 byte
    std::uint8_t attr = 0x07;  // PC attribute: foreground low 4 bits, background next 3 (bit 7 unused)
    friend bool operator==(const TScreenCell&, const TScreenCell&) = default;
};

class TScreenBuffer {
public:
    TScreenBuffer() = default;
    TScreenBuffer(int width, int height) { resize(width, height); }
    void resize(int width, int height) {
        width_ = width;
        height_ = height;
        cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), TScreenCell{});
    }
    int width() const { return width_; }
    int height() const { return height_; }
    TScreenCell& at(int x, int y) { return cells_[static_cast<std::size_t>(y * width_ + x)]; }
    const TScreenCell& at(int x, int y) const { return cells_[static_cast<std::size_t>(y * width_ + x)]; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<TScreenCell> cells_;
};

class TScreenBackend {
public:
    virtual ~TScreenBackend() = default;

    // Current size in cells.
    virtual TPoint size() const = 0;
    // Shows the buffer (same size as size()); sends only the cells that changed since the
    // last flush. The cursor is shown at `cursor` when `cursorVisible`.
    virtual void flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) = 0;
    // Waits for one input event: timeoutMs < 0 waits without limit, 0 polls. Returns false when
    // the time ran out with no event. A change of screen size arrives as an evResize event.
    virtual bool waitEvent(TEvent& event, int timeoutMs) = 0;
    // Gives the terminal back (child program about to run) and takes it again afterwards;
    // after resume() the next flush redraws every cell.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Audible signal for the terminal when there is no other way to sound a tone.
    virtual void bell() = 0;
};

}  // namespace tv
