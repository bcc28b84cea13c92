/*
 * Plays a queue of scripted steps to a program in place of a real screen and keeps the last
 * picture the program flushed. The push methods append steps, and waitEvent takes them from the
 * front, running checks on the way and returning at an event or a resize. Keys are stamped from
 * clockMs_, a clock that moves as steps are pushed, not as they are played. The reading methods
 * look at buffer_, which flush replaces.
 */
#include "platform/tv/headless_screen.h"

#include "platform/os/cp437.h"

namespace tv {

THeadlessScreen::THeadlessScreen(int width, int height) : buffer_(width, height) {}

void THeadlessScreen::pushKey(TKey key, std::uint8_t modifiers) { pushEvent(TEvent::key(key, modifiers)); }

void THeadlessScreen::pushScan(std::string_view digits) {
    // Each key moves the clock first and then takes its time: "123" pushed at 1000 arrives at
    // 1002, 1004 and 1006, with Enter at 1008.
    for (char ch : digits) pushKeyAfter(static_cast<std::uint8_t>(ch), kScannerGapMs);
    pushKeyAfter(kbEnter, kScannerGapMs);
}

void THeadlessScreen::pushKeyAfter(TKey key, std::int64_t gapMs) {
    TEvent e = TEvent::key(key);
    clockMs_ += gapMs;
    e.keyDown.atMs = clockMs_;
    Step s;
    s.event = e;
    script_.push_back(std::move(s));
}

void THeadlessScreen::pushText(std::string_view cp437) {
    for (char ch : cp437) {
        // char may be signed, and without the cast bytes from 0x80 up would turn into negative
        // values.
        const auto b = static_cast<std::uint8_t>(ch);
        switch (b) {
            case '\r': pushKey(kbEnter); break;
            case 0x1B: pushKey(kbEsc); break;
            case '\t': pushKey(kbTab); break;
            case '\b': pushKey(kbBack); break;
            default: pushKey(b); break;
        }
    }
}

void THeadlessScreen::pushMouse(std::uint16_t what, TPoint where, std::uint8_t buttons) {
    pushEvent(TEvent::mouseEvent(what, where, buttons));
}

void THeadlessScreen::pushClick(TPoint where) {
    pushMouse(evMouseDown, where, mbLeftButton);
    pushMouse(evMouseUp, where, mbLeftButton);
}

void THeadlessScreen::pushWheel(TPoint where, std::int8_t direction) {
    TEvent e = TEvent::mouseEvent(evMouseWheel, where, 0);
    e.mouse.wheel = direction;
    pushEvent(e);
}

void THeadlessScreen::pushResize(int width, int height) {
    Step s;
    s.kind = Step::Kind::resize;
    s.newSize = {width, height};
    script_.push_back(std::move(s));
}

void THeadlessScreen::pushEvent(const TEvent& event) {
    Step s;
    s.event = event;
    // A negative time means "not set", so the key gets the next time at a person's pace; the first
    // one on a new screen arrives at 1200. A time of its own is kept, and it moves the clock
    // forwards but not back.
    if (event.what == evKeyDown && event.keyDown.atMs < 0) s.event.keyDown.atMs = clockMs_ += kPersonGapMs;
    if (event.what == evKeyDown && event.keyDown.atMs > clockMs_) clockMs_ = event.keyDown.atMs;
    script_.push_back(std::move(s));
}

void THeadlessScreen::pushCheck(std::function<void(THeadlessScreen&)> check) {
    Step s;
    s.kind = Step::Kind::check;
    s.check = std::move(check);
    script_.push_back(std::move(s));
}

std::string THeadlessScreen::rowText(int y) const { return text(0, y, buffer_.width()); }

std::string THeadlessScreen::text(int x, int y, int len) const {
    std::string out;
    if (y < 0 || y >= buffer_.height()) return out;
    for (int i = x; i < x + len && i < buffer_.width(); ++i) {
        // Columns off the screen are left out, not padded: text(-2, y, 5) returns the three
        // characters of columns 0 to 2.
        if (i >= 0) out += static_cast<char>(buffer_.at(i, y).ch);
    }
    return out;
}

std::uint8_t THeadlessScreen::attrAt(int x, int y) const {
    // Outside the screen the answer is 0, which a caller cannot tell from a cell that holds 0.
    if (x < 0 || y < 0 || x >= buffer_.width() || y >= buffer_.height()) return 0;
    return buffer_.at(x, y).attr;
}

std::uint8_t THeadlessScreen::charAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= buffer_.width() || y >= buffer_.height()) return 0;
    return buffer_.at(x, y).ch;
}

bool THeadlessScreen::findText(std::string_view s, TPoint* where) const {
    for (int y = 0; y < buffer_.height(); ++y) {
        // Rows are searched one at a time from the top, so text that wraps onto the next row is
        // not found.
        const auto x = rowText(y).find(s);
        if (x != std::string::npos) {
            if (where != nullptr) *where = {static_cast<int>(x), y};
            return true;
        }
    }
    return false;
}

std::string THeadlessScreen::dump() const {
    std::string out;
    for (int y = 0; y < buffer_.height(); ++y) {
        out += os::Cp437ToUtf8(rowText(y));
        out += '\n';
    }
    return out;
}

void THeadlessScreen::flush(const TScreenBuffer& screen, TPoint cursor, bool cursorVisible) {
    // A copy, so what the program draws later stays unseen until its next flush. The size is taken
    // over too.
    buffer_ = screen;
    cursor_ = cursor;
    cursorVisible_ = cursorVisible;
    ++flushes_;
}

bool THeadlessScreen::waitEvent(TEvent& event, int timeoutMs) {
    while (!script_.empty() && script_.front().kind == Step::Kind::check) {
        auto check = std::move(script_.front().check);
        // The step leaves the queue before it runs, so a check can push further steps, and one
        // that throws is not run again.
        script_.pop_front();
        check(*this);
    }
    if (script_.empty()) {
        if (timeoutMs < 0) {
            throw HeadlessScriptExhausted("the program waits for input but the script is used up; screen:\n" +
                                          dump());
        }
        // Waits with a time limit may come back empty maxIdleTurns times in a row, and the next
        // one throws. Playing an event or a resize starts the count again; a check does not.
        if (++idleTurns_ > maxIdleTurns) {
            throw HeadlessScriptExhausted("the program keeps idling with the script used up; screen:\n" +
                                          dump());
        }
        return false;
    }
    idleTurns_ = 0;
    Step step = std::move(script_.front());
    script_.pop_front();
    if (step.kind == Step::Kind::resize) {
        // Resized before the event is returned, so size() already gives the new measure when the
        // program handles it.
        buffer_.resize(step.newSize.x, step.newSize.y);
        event = TEvent{};
        event.what = evResize;
        return true;
    }
    event = step.event;
    return true;
}

void THeadlessScreen::suspend() {
    suspended_ = true;
    ++suspends_;
}

void THeadlessScreen::resume() { suspended_ = false; }

}  // namespace tv
