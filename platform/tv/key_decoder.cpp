#include "platform/tv/key_decoder.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/os/cp437.h"

namespace tv {
namespace {

constexpr std::uint8_t ESC = 0x1B;

// Keys that come in several forms and take modifiers. Their PC codes: plain, with Shift, with
// Ctrl, with Alt (when several modifiers are held, Alt wins over Ctrl, Ctrl over Shift).
// Shift+Home/End/PgUp/PgDn keep the plain code (the modifier bits tell): the keypad's digit in
// the low byte would make an input line type it.
enum class Named : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PgUp,
    PgDn,
    Ins,
    Del,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Tab,
    Enter,
    Back,
    Esc,
};

struct NamedCodes {
    TKey plain, shift, ctrl, alt;
};

constexpr std::array<NamedCodes, 26> kNamedCodes{{
    {kbUp, kbShiftUp, 0x8D00, 0x9800},         {kbDown, kbShiftDown, 0x9100, 0xA000},
    {kbLeft, kbShiftLeft, kbCtrlLeft, 0x9B00}, {kbRight, kbShiftRight, kbCtrlRight, 0x9D00},
    {kbHome, kbHome, kbCtrlHome, 0x9700},      {kbEnd, kbEnd, kbCtrlEnd, 0x9F00},
    {kbPgUp, kbPgUp, kbCtrlPgUp, 0x9900},      {kbPgDn, kbPgDn, kbCtrlPgDn, 0xA100},
    {kbIns, kbShiftIns, kbCtrlIns, 0xA200},    {kbDel, kbShiftDel, kbCtrlDel, 0xA300},
    {kbF1, kbShiftF1, kbCtrlF1, kbAltF1},      {kbF2, 0x5500, 0x5F00, kbAltF2},
    {kbF3, 0x5600, 0x6000, kbAltF3},           {kbF4, 0x5700, 0x6100, kbAltF4},
    {kbF5, 0x5800, 0x6200, kbAltF5},           {kbF6, 0x5900, 0x6300, kbAltF6},
    {kbF7, 0x5A00, 0x6400, kbAltF7},           {kbF8, 0x5B00, 0x6500, kbAltF8},
    {kbF9, 0x5C00, 0x6600, kbAltF9},           {kbF10, kbShiftF10, kbCtrlF10, kbAltF10},
    {kbF11, kbShiftF11, kbCtrlF11, kbAltF11},  {kbF12, kbShiftF12, kbCtrlF12, kbAltF12},
    {kbTab, kbShiftTab, 0x9400, 0xA500},       {kbEnter, kbEnter, kbCtrlEnter, 0x1C00},
    {kbBack, kbBack, 0x0E7F, 0x0E00},          {kbEsc, kbEsc, kbEsc, 0x0100},
}};

TEvent namedKey(Named k, std::uint8_t mods) {
    const NamedCodes& c = kNamedCodes[static_cast<std::size_t>(k)];
    TKey code = c.plain;
    if (mods & kbAltMod)
        code = c.alt;
    else if (mods & kbCtrlMod)
        code = c.ctrl;
    else if (mods & kbShiftMod)
        code = c.shift;
    return TEvent::key(code, mods);
}

Named functionKey(int n) { return static_cast<Named>(static_cast<int>(Named::F1) + n - 1); }

// The modifier parameter of xterm's CSI forms: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
std::uint8_t modifiersOf(int param) {
    if (param < 2) return 0;
    int bits = param - 1;
    std::uint8_t mods = 0;
    if (bits & 1) mods |= kbShiftMod;
    if (bits & (2 | 8)) mods |= kbAltMod;
    if (bits & 4) mods |= kbCtrlMod;
    return mods;
}

// The number of a "CSI n ~" key (vt220, xterm, rxvt and the Linux console share these).
std::optional<Named> tildeKey(int n) {
    switch (n) {
        case 1:
        case 7: return Named::Home;
        case 2: return Named::Ins;
        case 3: return Named::Del;
        case 4:
        case 8: return Named::End;
        case 5: return Named::PgUp;
        case 6: return Named::PgDn;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15: return functionKey(n - 10);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21: return functionKey(n - 11);
        case 23:
        case 24: return functionKey(n - 12);
        default: return std::nullopt;
    }
}

// The final letter of "CSI 1 ; m X" and "SS3 X" keys.
std::optional<Named> letterKey(std::uint8_t c) {
    switch (c) {
        case 'A': return Named::Up;
        case 'B': return Named::Down;
        case 'C': return Named::Right;
        case 'D': return Named::Left;
        case 'H': return Named::Home;
        case 'F': return Named::End;
        case 'P': return Named::F1;
        case 'Q': return Named::F2;
        case 'R': return Named::F3;
        case 'S': return Named::F4;
        default: return std::nullopt;
    }
}

// rxvt's lower-case arrows: with Shift after CSI, with Ctrl after SS3.
std::optional<Named> rxvtArrow(std::uint8_t c) {
    switch (c) {
        case 'a': return Named::Up;
        case 'b': return Named::Down;
        case 'c': return Named::Right;
        case 'd': return Named::Left;
        default: return std::nullopt;
    }
}

// A control character typed on its own (Ctrl+letter and friends).
TEvent controlKey(std::uint8_t b) {
    switch (b) {
        case 0x08: return TEvent::key(kbBack);
        case 0x09: return TEvent::key(kbTab);
        case 0x0A:
        case 0x0D: return TEvent::key(kbEnter);
        case 0x00: return TEvent::key(0x0300, kbCtrlMod);
        case 0x1C: return TEvent::key(0x2B1C, kbCtrlMod);
        case 0x1D: return TEvent::key(0x1B1D, kbCtrlMod);
        case 0x1E: return TEvent::key(0x071E, kbCtrlMod);
        case 0x1F: return TEvent::key(0x0C1F, kbCtrlMod);
        default: break;
    }
    TKey scan = altCodeOf(static_cast<char>('a' + b - 1));
    return TEvent::key(static_cast<TKey>(scan | b), kbCtrlMod);
}

// A plain printable ASCII character.
TEvent printableKey(std::uint8_t b) {
    if (b == ' ') return TEvent::key(kbSpace);
    return TEvent::key(b);
}

// Alt held with an ASCII character (sent as Esc + character or with the eighth bit set).
std::optional<TEvent> altKey(std::uint8_t c) {
    std::uint8_t mods = kbAltMod;
    if (c >= 'A' && c <= 'Z') mods |= kbShiftMod;
    if (TKey code = altCodeOf(static_cast<char>(c)); code != kbNoKey) return TEvent::key(code, mods);
    switch (c) {
        case ' ': return TEvent::key(kbAltSpace, mods);
        case '-': return TEvent::key(kbAltMinus, mods);
        case '=': return TEvent::key(kbAltEqual, mods);
        case 0x08:
        case 0x7F: return namedKey(Named::Back, mods);
        case 0x09: return namedKey(Named::Tab, mods);
        case 0x0A:
        case 0x0D: return namedKey(Named::Enter, mods);
        default: return std::nullopt;
    }
}

bool isContinuation(std::uint8_t b) { return (b & 0xC0) == 0x80; }

// Length of the UTF-8 character a lead byte starts; 0 when it cannot start one.
std::size_t utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// The second byte of a UTF-8 character that would be overlong, a surrogate or past U+10FFFF.
bool badSecondByte(std::uint8_t lead, std::uint8_t second) {
    return (lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
           (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90);
}

// Numbers of a parameter string "1;3" (empty fields are 0); nullopt when it holds anything but
// digits and semicolons.
std::optional<std::vector<int>> numbersOf(const std::string& params) {
    std::vector<int> out{0};
    for (char c : params) {
        if (c == ';') {
            out.push_back(0);
        } else if (c >= '0' && c <= '9') {
            if (out.back() < 100000) out.back() = out.back() * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    return out;
}

int paramAt(const std::vector<int>& p, std::size_t i) { return i < p.size() ? p[i] : 0; }

constexpr std::size_t kMaxSequence = 64;

}  // namespace

struct TKeyDecoder::Sequence {
    std::string params;         // parameter bytes 0x30-0x3F
    std::string intermediates;  // bytes 0x20-0x2F
    std::uint8_t final = 0;
};

void TKeyDecoder::feed(const std::uint8_t* bytes, std::size_t n, std::int64_t nowMs) {
    nowMs_ = nowMs;
    // What was waiting for more bytes and timed out before these came is complete as it stands:
    // an Esc typed, then a letter typed later, are two keys.
    if (!buf_.empty() && nowMs - lastFeedMs_ >= escTimeoutMs_) drain(true);
    // What is complete is decoded now, so each key keeps the time its own bytes came.
    drain(false);
    buf_.append(reinterpret_cast<const char*>(bytes), n);
    lastFeedMs_ = nowMs;
}

void TKeyDecoder::reset() {
    buf_.clear();
    ready_.clear();
    refused_ = 0;
    buttons_ = 0;
    lastPressMs_ = -1;
}

bool TKeyDecoder::next(TEvent& ev, std::int64_t nowMs) {
    nowMs_ = nowMs;
    if (ready_.empty()) drain(false);
    if (ready_.empty() && !buf_.empty() && nowMs - lastFeedMs_ >= escTimeoutMs_) drain(true);
    if (ready_.empty()) return false;
    ev = ready_.front();
    ready_.pop_front();
    return true;
}

std::int64_t TKeyDecoder::pendingDeadline() const {
    if (!ready_.empty()) return nowMs_;
    if (buf_.empty()) return -1;
    return lastFeedMs_ + escTimeoutMs_;
}

void TKeyDecoder::drain(bool final) {
    std::size_t pos = 0;
    while (pos < buf_.size()) {
        view_ = std::string_view(buf_).substr(pos);
        TEvent ev;
        std::size_t used = 0;
        Step step = decodeOne(final, ev, used);
        if (step == Step::Incomplete) break;
        if (used == 0) used = 1;  // never stall on a byte
        pos += used;
        if (step == Step::Event) {
            if (ev.what == evKeyDown) ev.keyDown.atMs = lastFeedMs_;
            ready_.push_back(ev);
        }
    }
    buf_.erase(0, pos);
    view_ = {};
}

TKeyDecoder::Step TKeyDecoder::decodeOne(bool final, TEvent& ev, std::size_t& used) {
    std::uint8_t b = byteAt(0);
    if (b == ESC) return decodeEscape(final, ev, used);
    used = 1;
    if (b < 0x20) {
        ev = controlKey(b);
        return Step::Event;
    }
    if (b == 0x7F) {
        ev = TEvent::key(kbBack);
        return Step::Event;
    }
    if (b < 0x80) {
        ev = printableKey(b);
        return Step::Event;
    }
    return decodeUtf8(0, final, ev, used);
}

void TKeyDecoder::addSequence(const std::string& bytes, TKey code, std::uint8_t modifiers) {
    if (bytes.size() < 2 || bytes[0] != '\x1b') return;
    for (Known& k : known_) {
        if (k.bytes == bytes) {
            k.event = TEvent::key(code, modifiers);
            return;
        }
    }
    known_.push_back({bytes, TEvent::key(code, modifiers)});
}

// The terminal's own sequences: the longest one the bytes start with; Incomplete while the
// bytes so far could still become one.
TKeyDecoder::Step TKeyDecoder::decodeKnown(bool final, TEvent& ev, std::size_t& used) {
    const Known* best = nullptr;
    bool couldGrow = false;
    for (const Known& k : known_) {
        if (view_.size() >= k.bytes.size()) {
            if (view_.substr(0, k.bytes.size()) == k.bytes && (!best || k.bytes.size() > best->bytes.size()))
                best = &k;
        } else if (std::string_view(k.bytes).substr(0, view_.size()) == view_) {
            couldGrow = true;
        }
    }
    if (couldGrow && !final) return Step::Incomplete;
    if (!best) return Step::Swallowed;
    ev = best->event;
    used = best->bytes.size();
    return Step::Event;
}

TKeyDecoder::Step TKeyDecoder::decodeEscape(bool final, TEvent& ev, std::size_t& used) {
    if (!known_.empty()) {
        Step step = decodeKnown(final, ev, used);
        if (step != Step::Swallowed) return step;
        used = 0;
    }
    if (view_.size() < 2) {
        if (!final) return Step::Incomplete;
        used = 1;
        ev = TEvent::key(kbEsc);
        return Step::Event;
    }
    std::uint8_t c = byteAt(1);
    if (c == '[') return decodeCsi(2, final, ev, used);
    if (c == 'O') {
        // "Esc O" alone is Alt-O; with more it is an SS3 key.
        if (view_.size() < 3 && final) {
            used = 2;
            ev = *altKey('O');
            return Step::Event;
        }
        return decodeSs3(2, final, ev, used);
    }
    if (c == ESC) return decodeAltPrefixed(final, ev, used);
    if (c >= 0x80) {
        // Alt with a character beyond ASCII has no PC code: swallow both.
        TEvent ignored;
        int refusedBefore = refused_;
        Step step = decodeUtf8(1, final, ignored, used);
        refused_ = refusedBefore;  // nothing was typed as text
        return step == Step::Incomplete ? step : Step::Swallowed;
    }
    if (std::optional<TEvent> alt = altKey(c)) {
        used = 2;
        ev = *alt;
        return Step::Event;
    }
    if (c < 0x20) {
        // Esc, then a control key: two keys.
        used = 1;
        ev = TEvent::key(kbEsc);
        return Step::Event;
    }
    used = 2;  // Alt with a punctuation mark the PC has no code for
    return Step::Swallowed;
}

// "Esc Esc [ ..." / "Esc Esc O ...": the older form of Alt with a special key.
TKeyDecoder::Step TKeyDecoder::decodeAltPrefixed(bool final, TEvent& ev, std::size_t& used) {
    if (view_.size() < 3) {
        if (!final) return Step::Incomplete;
        used = 1;
        ev = TEvent::key(kbEsc);
        return Step::Event;
    }
    std::uint8_t c = byteAt(2);
    if (c != '[' && c != 'O') {
        used = 1;
        ev = TEvent::key(kbEsc);
        return Step::Event;
    }
    lastNamed_ = -1;
    Step step = c == '[' ? decodeCsi(3, final, ev, used) : decodeSs3(3, final, ev, used);
    if (step == Step::Event && ev.what == evKeyDown && lastNamed_ >= 0)
        ev = namedKey(static_cast<Named>(lastNamed_),
                      static_cast<std::uint8_t>(ev.keyDown.modifiers | kbAltMod));
    return step;
}

TKeyDecoder::Step TKeyDecoder::lexSequence(std::size_t start, bool final, Sequence& seq, std::size_t& used) {
    std::size_t i = start;
    while (i < view_.size()) {
        std::uint8_t b = byteAt(i);
        if (i - start > kMaxSequence || b < 0x20 || b >= 0x7F) {
            used = i;  // broken off: drop what came, decode the rest afresh
            return Step::Swallowed;
        }
        // rxvt ends its Shift forms with '$' ("CSI 3 $" is Shift-Del), which is otherwise an
        // intermediate byte; after a single plain number nothing else uses it.
        bool rxvtShift = b == '$' && !seq.params.empty() &&
                         seq.params.find_first_not_of("0123456789") == std::string::npos;
        if (b >= 0x40 || rxvtShift) {
            seq.final = b;
            used = i + 1;
            return Step::Event;
        }
        if (b >= 0x30) {
            if (!seq.intermediates.empty()) {
                used = i;
                return Step::Swallowed;
            }
            seq.params.push_back(static_cast<char>(b));
        } else {
            seq.intermediates.push_back(static_cast<char>(b));
        }
        ++i;
    }
    if (!final) return Step::Incomplete;
    used = view_.size();
    return Step::Swallowed;
}

TKeyDecoder::Step TKeyDecoder::decodeCsi(std::size_t start, bool final, TEvent& ev, std::size_t& used) {
    if (view_.size() > start) {
        std::uint8_t first = byteAt(start);
        if (first == 'M') return decodeX10Mouse(start + 1, final, ev, used);
        if (first == '[') return decodeLinuxConsole(start + 1, final, ev, used);
    }
    Sequence seq;
    Step step = lexSequence(start, final, seq, used);
    if (step != Step::Event) return step;
    if (!seq.intermediates.empty()) return Step::Swallowed;
    if (!seq.params.empty() && seq.params[0] == '<') return decodeSgrMouse(seq, ev);
    std::optional<std::vector<int>> numbers = numbersOf(seq.params);
    if (!numbers) return Step::Swallowed;
    const std::vector<int>& p = *numbers;
    std::uint8_t f = seq.final;

    std::uint8_t mods = 0;
    std::optional<Named> key;
    if (f == '~' || f == '$' || f == '^' || f == '@') {
        key = tildeKey(p[0]);
        mods = modifiersOf(paramAt(p, 1));
        if (f == '$') mods |= kbShiftMod;
        if (f == '^') mods |= kbCtrlMod;
        if (f == '@') mods |= kbCtrlMod | kbShiftMod;
    } else if (f == 'Z') {
        key = Named::Tab;
        mods = static_cast<std::uint8_t>(modifiersOf(paramAt(p, 1)) | kbShiftMod);
    } else if (f == 'M' && p.size() == 3) {
        // urxvt's decimal mouse form: the button code keeps the X10 offset of 32.
        return mouseReport(p[0] - 32, p[1], p[2], false, true, ev) ? Step::Event : Step::Swallowed;
    } else if (std::optional<Named> arrow = rxvtArrow(f)) {
        key = arrow;
        mods = kbShiftMod;
    } else {
        key = letterKey(f);
        // "CSI 1 ; 3 P" is the usual form; some terminals leave out the 1 and send "CSI 3 P".
        mods = modifiersOf(p.size() >= 2 ? p[1] : p[0]);
    }
    if (!key) return Step::Swallowed;
    lastNamed_ = static_cast<int>(*key);
    ev = namedKey(*key, mods);
    return Step::Event;
}

TKeyDecoder::Step TKeyDecoder::decodeSs3(std::size_t start, bool final, TEvent& ev, std::size_t& used) {
    Sequence seq;
    Step step = lexSequence(start, final, seq, used);
    if (step != Step::Event) return step;
    std::optional<std::vector<int>> numbers = numbersOf(seq.params);
    if (!seq.intermediates.empty() || !numbers) return Step::Swallowed;
    const std::vector<int>& p = *numbers;
    std::uint8_t f = seq.final;
    // The keypad in application mode.
    if (f == 'M') {
        lastNamed_ = static_cast<int>(Named::Enter);
        ev = namedKey(Named::Enter, 0);
        return Step::Event;
    }
    if (f >= 'j' && f <= 'y') {
        static constexpr char kKeypad[] = "*+,-./0123456789";
        ev = printableKey(static_cast<std::uint8_t>(kKeypad[f - 'j']));
        return Step::Event;
    }
    std::uint8_t mods = modifiersOf(p.size() >= 2 ? p[1] : p[0]);
    std::optional<Named> key = letterKey(f);
    if (!key) {
        key = rxvtArrow(f);
        mods = kbCtrlMod;
    }
    if (!key) return Step::Swallowed;
    lastNamed_ = static_cast<int>(*key);
    ev = namedKey(*key, mods);
    return Step::Event;
}

// The Linux console's F1-F5: "Esc [ [ A" .. "Esc [ [ E".
TKeyDecoder::Step TKeyDecoder::decodeLinuxConsole(std::size_t at, bool final, TEvent& ev, std::size_t& used) {
    if (view_.size() <= at) {
        if (!final) return Step::Incomplete;
        used = view_.size();
        return Step::Swallowed;
    }
    std::uint8_t c = byteAt(at);
    if (c < 'A' || c > 'E') {
        used = c >= 0x20 && c < 0x7F ? at + 1 : at;
        return Step::Swallowed;
    }
    used = at + 1;
    Named key = functionKey(c - 'A' + 1);
    lastNamed_ = static_cast<int>(key);
    ev = namedKey(key, 0);
    return Step::Event;
}

// The old X10 mouse form: "Esc [ M" and three bytes, each the value plus 32.
TKeyDecoder::Step TKeyDecoder::decodeX10Mouse(std::size_t at, bool final, TEvent& ev, std::size_t& used) {
    if (view_.size() < at + 3) {
        if (!final) return Step::Incomplete;
        used = view_.size();
        return Step::Swallowed;
    }
    used = at + 3;
    int code = byteAt(at) - 32;
    int x = byteAt(at + 1) - 32;
    int y = byteAt(at + 2) - 32;
    return mouseReport(code, x, y, false, true, ev) ? Step::Event : Step::Swallowed;
}

// "Esc [ < b ; x ; y M" (press, motion, wheel) or "... m" (release).
TKeyDecoder::Step TKeyDecoder::decodeSgrMouse(const Sequence& seq, TEvent& ev) {
    if (seq.final != 'M' && seq.final != 'm') return Step::Swallowed;
    std::optional<std::vector<int>> p = numbersOf(seq.params.substr(1));
    if (!p || p->size() != 3) return Step::Swallowed;
    bool release = seq.final == 'm';
    return mouseReport((*p)[0], (*p)[1], (*p)[2], release, false, ev) ? Step::Event : Step::Swallowed;
}

// One mouse report; x and y start at 1. In the X10 and urxvt forms a release does not say which
// button: button bits 3 mean "released".
bool TKeyDecoder::mouseReport(int code, int x, int y, bool release, bool legacy, TEvent& ev) {
    if (code < 0) return false;
    ev = TEvent{};
    ev.mouse.where = TPoint{x > 0 ? x - 1 : 0, y > 0 ? y - 1 : 0};
    ev.mouse.modifiers = static_cast<std::uint8_t>(
        ((code & 4) ? kbShiftMod : 0) | ((code & 8) ? kbAltMod : 0) | ((code & 16) ? kbCtrlMod : 0));
    mousePos_ = ev.mouse.where;
    if (code & 128) return false;  // buttons 8 to 11
    int low = code & 3;
    if (code & 64) {
        if (low > 1 || release) return false;  // horizontal wheel
        ev.what = evMouseWheel;
        ev.mouse.wheel = low == 0 ? mwUp : mwDown;
        ev.mouse.buttons = buttons_;
        return true;
    }
    static constexpr std::uint8_t kMask[] = {mbLeftButton, mbMiddleButton, mbRightButton, 0};
    std::uint8_t mask = kMask[low];
    if (code & 32) {
        ev.what = evMouseMove;
        buttons_ = mask ? static_cast<std::uint8_t>(buttons_ | mask) : 0;
        ev.mouse.buttons = buttons_;
        return true;
    }
    if (legacy && low == 3) {
        ev.what = evMouseUp;
        ev.mouse.buttons = buttons_ ? buttons_ : std::uint8_t{mbLeftButton};
        buttons_ = 0;
        return true;
    }
    if (release) {
        ev.what = evMouseUp;
        ev.mouse.buttons = mask;
        buttons_ = static_cast<std::uint8_t>(buttons_ & ~mask);
        return true;
    }
    ev.what = evMouseDown;
    buttons_ = static_cast<std::uint8_t>(buttons_ | mask);
    ev.mouse.buttons = buttons_;
    bool twice = lastPressMs_ >= 0 && nowMs_ - lastPressMs_ <= kDoubleClickMs &&
                 lastPressPos_ == ev.mouse.where && lastPressButton_ == mask;
    ev.mouse.doubleClick = twice;
    lastPressMs_ = twice ? -1 : nowMs_;
    lastPressPos_ = ev.mouse.where;
    lastPressButton_ = mask;
    return true;
}

// A byte from 0x80 up: a UTF-8 character, or else Alt+character with the eighth bit set.
TKeyDecoder::Step TKeyDecoder::decodeUtf8(std::size_t at, bool final, TEvent& ev, std::size_t& used) {
    std::uint8_t lead = byteAt(at);
    std::size_t len = utf8Length(lead);
    bool valid = len != 0;
    std::size_t have = view_.size() - at;
    for (std::size_t i = 1; valid && i < len && i < have; ++i) {
        std::uint8_t b = byteAt(at + i);
        valid = isContinuation(b) && !(i == 1 && badSecondByte(lead, b));
    }
    if (valid && have < len && !final) return Step::Incomplete;
    if (!valid || have < len) return metaByte(at, ev, used);
    char32_t cp = lead & (0xFF >> (len + 1));
    for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (byteAt(at + i) & 0x3F);
    used = at + len;
    std::optional<std::uint8_t> byte = os::UnicodeToCp437(cp);
    // Glyph forms of control bytes (U+263A for 0x01 ...) are not typed text either.
    if (!byte || *byte < 0x20 || *byte == 0x7F) {
        ++refused_;
        return Step::Swallowed;
    }
    ev = TEvent::key(*byte);
    return Step::Event;
}

TKeyDecoder::Step TKeyDecoder::metaByte(std::size_t at, TEvent& ev, std::size_t& used) {
    used = at + 1;
    if (std::optional<TEvent> alt = altKey(static_cast<std::uint8_t>(byteAt(at) & 0x7F)); alt && at == 0) {
        ev = *alt;
        return Step::Event;
    }
    ++refused_;
    return Step::Swallowed;
}

}  // namespace tv
