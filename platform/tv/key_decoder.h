// Turns the raw bytes a terminal sends into key and mouse events.
//
// Pure: no file descriptors, no clock of its own. The caller feeds bytes with the time they
// arrived and asks for events with the current time, so the lone-Esc timeout can be tested with
// a fake clock. Both screens share it.
//
// What arrives: UTF-8 text (turned into code page 437; a character without a code page 437 form
// is refused and counted, so the screen can ring the bell), control characters, Alt+key as
// "Esc key" or as a byte with the eighth bit set, CSI/SS3 sequences of xterm, tmux, rxvt and the
// Linux console (with the modifier parameter ;2 Shift, ;3 Alt, ;5 Ctrl ...), and mouse reports in
// the SGR, urxvt and old X10 forms. Sequences it does not know are swallowed whole, never typed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tv/event.h"

namespace tv {

class TKeyDecoder {
public:
    static constexpr int kDefaultEscTimeoutMs = 25;
    // Two presses of the same button on the same cell within this time make a double click.
    static constexpr int kDoubleClickMs = 400;

    // Bytes read from the terminal at time nowMs (any clock in milliseconds, the same for all calls).
    void feed(const std::uint8_t* bytes, std::size_t n, std::int64_t nowMs);
    // Takes the next decoded event; a key carries the time its last byte was fed (atMs).
    // Returns false when nothing is complete yet; a sequence that
    // could still go on (a lone Esc, half a UTF-8 character) is finished once escTimeoutMs have
    // passed since its last byte without anything following.
    bool next(TEvent& ev, std::int64_t nowMs);
    // When the caller should call next() again to finish a pending sequence; -1 when none is pending.
    std::int64_t pendingDeadline() const;

    // A sequence this terminal sends for a key (from its terminfo entry); it is matched before
    // the general forms. Sequences must start with Esc.
    void addSequence(const std::string& bytes, TKey code, std::uint8_t modifiers);

    // Forgets the bytes and mouse state so far (the terminal was given away); keeps the settings.
    void reset();

    void setEscTimeoutMs(int ms) { escTimeoutMs_ = ms < 0 ? 0 : ms; }
    int escTimeoutMs() const { return escTimeoutMs_; }

    // Characters refused since the last call (typed characters that code page 437 lacks).
    int takeRefused() {
        int n = refused_;
        refused_ = 0;
        return n;
    }
    // Buttons the decoder believes are held now (from the mouse reports seen so far).
    std::uint8_t buttonsHeld() const { return buttons_; }
    TPoint lastMousePosition() const { return mousePos_; }

private:
    enum class Step { Event, Swallowed, Incomplete };
    struct Sequence;

    // Each decoder looks at view_ (the undecoded bytes) from its start and sets `used` to the
    // bytes it took. With `final`, a unit that could still go on is decided as it stands (the
    // timeout passed).
    Step decodeOne(bool final, TEvent& ev, std::size_t& used);
    Step decodeKnown(bool final, TEvent& ev, std::size_t& used);
    Step decodeEscape(bool final, TEvent& ev, std::size_t& used);
    Step decodeAltPrefixed(bool final, TEvent& ev, std::size_t& used);
    Step lexSequence(std::size_t start, bool final, Sequence& seq, std::size_t& used);
    Step decodeCsi(std::size_t start, bool final, TEvent& ev, std::size_t& used);
    Step decodeSs3(std::size_t start, bool final, TEvent& ev, std::size_t& used);
    Step decodeLinuxConsole(std::size_t at, bool final, TEvent& ev, std::size_t& used);
    Step decodeX10Mouse(std::size_t at, bool final, TEvent& ev, std::size_t& used);
    Step decodeSgrMouse(const Sequence& seq, TEvent& ev);
    Step decodeUtf8(std::size_t at, bool final, TEvent& ev, std::size_t& used);
    Step metaByte(std::size_t at, TEvent& ev, std::size_t& used);
    bool mouseReport(int code, int x, int y, bool release, bool legacy, TEvent& ev);
    // Moves every event that can be decoded now into ready_; with `final`, pending ones too.
    void drain(bool final);
    std::uint8_t byteAt(std::size_t i) const { return static_cast<std::uint8_t>(view_[i]); }

    struct Known {
        std::string bytes;
        TEvent event;
    };
    std::vector<Known> known_;
    std::string buf_;
    std::string_view view_;
    int lastNamed_ = -1;  // the named key of the last CSI/SS3 key decoded, for the Alt prefix form
    std::deque<TEvent> ready_;
    std::int64_t lastFeedMs_ = 0;
    std::int64_t nowMs_ = 0;
    int escTimeoutMs_ = kDefaultEscTimeoutMs;
    int refused_ = 0;
    std::uint8_t buttons_ = 0;
    TPoint mousePos_;
    std::int64_t lastPressMs_ = -1;
    TPoint lastPressPos_;
    std::uint8_t lastPressButton_ = 0;
};

}  // namespace tv
