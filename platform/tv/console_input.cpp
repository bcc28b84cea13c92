#include "platform/tv/console_input.h"

#include "platform/os/cp437.h"

namespace tv {
namespace {

constexpr char ESC = '\x1b';

// Virtual-key codes of the keys that have no character of their own.
enum : std::uint16_t {
    vkBack = 0x08,
    vkTab = 0x09,
    vkReturn = 0x0D,
    vkShift = 0x10,
    vkControl = 0x11,
    vkMenu = 0x12,
    vkEscape = 0x1B,
    vkPrior = 0x21,
    vkNext = 0x22,
    vkEnd = 0x23,
    vkHome = 0x24,
    vkLeft = 0x25,
    vkUp = 0x26,
    vkRight = 0x27,
    vkDown = 0x28,
    vkInsert = 0x2D,
    vkDelete = 0x2E,
    vkF1 = 0x70,
    vkF12 = 0x7B,
    vkLShift = 0xA0,
    vkRMenu = 0xA5,
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
int modifierParameter(std::uint32_t control) {
    int m = 1;
    if (control & kConsoleShift) m += 1;
    if (control & (kConsoleLeftAlt | kConsoleRightAlt)) m += 2;
    if (control & (kConsoleLeftCtrl | kConsoleRightCtrl)) m += 4;
    return m;
}

// "ESC [ 1 ; m X" with a modifier, else the plain form given.
std::string withModifier(int m, const std::string& plain, char final) {
    if (m == 1) return plain;
    return std::string{ESC, '['} + "1;" + std::to_string(m) + final;
}

// "ESC [ n ~", or "ESC [ n ; m ~" with a modifier.
std::string tilde(int n, int m) {
    std::string s{ESC, '['};
    s += std::to_string(n);
    if (m != 1) s += ";" + std::to_string(m);
    return s + "~";
}

// The sequence of a key without a character; empty when it is none of them.
std::string namedKeyBytes(std::uint16_t vk, int m) {
    switch (vk) {
        case vkUp: return withModifier(m, "\x1b[A", 'A');
        case vkDown: return withModifier(m, "\x1b[B", 'B');
        case vkRight: return withModifier(m, "\x1b[C", 'C');
        case vkLeft: return withModifier(m, "\x1b[D", 'D');
        case vkHome: return withModifier(m, "\x1b[H", 'H');
        case vkEnd: return withModifier(m, "\x1b[F", 'F');
        case vkInsert: return tilde(2, m);
        case vkDelete: return tilde(3, m);
        case vkPrior: return tilde(5, m);
        case vkNext: return tilde(6, m);
        default: break;
    }
    if (vk >= vkF1 && vk <= vkF12) {
        const int n = vk - vkF1 + 1;
        if (n <= 4)
            return withModifier(m, std::string{ESC, 'O', static_cast<char>('P' + n - 1)},
                                static_cast<char>('P' + n - 1));
        static constexpr int kNumbers[] = {15, 17, 18, 19, 20, 21, 23, 24};
        return tilde(kNumbers[n - 5], m);
    }
    return {};
}

bool isModifierKey(std::uint16_t vk) {
    return vk == vkShift || vk == vkControl || vk == vkMenu || (vk >= vkLShift && vk <= vkRMenu);
}

}  // namespace

std::string consoleKeyBytes(const ConsoleKey& key) {
    if (!key.down || isModifierKey(key.virtualKey)) return {};
    const std::uint32_t control = key.controlKeys;
    const bool alt = (control & (kConsoleLeftAlt | kConsoleRightAlt)) != 0;
    const bool ctrl = (control & (kConsoleLeftCtrl | kConsoleRightCtrl)) != 0;
    const int m = modifierParameter(control);
    if (std::string named = namedKeyBytes(key.virtualKey, m); !named.empty()) return named;
    std::string prefix = alt ? std::string(1, ESC) : std::string();
    switch (key.virtualKey) {
        case vkTab: return (control & kConsoleShift) ? "\x1b[Z" : prefix + "\t";
        case vkReturn: return prefix + "\r";
        case vkBack: return prefix + (ctrl ? "\x08" : "\x7f");
        case vkEscape: return prefix + "\x1b";
        default: break;
    }
    if (key.ch == 0) {
        // Alt with a letter or digit may come without a character on some layouts.
        const std::uint16_t vk = key.virtualKey;
        const bool letterOrDigit = (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
        if (alt && letterOrDigit) return prefix + static_cast<char>(vk >= 'A' ? vk + ('a' - 'A') : vk);
        return {};
    }
    // AltGr is Right Alt with Left Ctrl: the character it made is typed as it is.
    const bool altGr = (control & kConsoleRightAlt) && (control & kConsoleLeftCtrl);
    std::string bytes = altGr ? std::string() : prefix;
    os::AppendUtf8(bytes, static_cast<char32_t>(key.ch));
    return bytes;
}

std::string consoleMouseBytes(const ConsoleMouse& mouse, std::uint32_t& held) {
    int mods = 0;
    if (mouse.controlKeys & kConsoleShift) mods |= 4;
    if (mouse.controlKeys & (kConsoleLeftAlt | kConsoleRightAlt)) mods |= 8;
    if (mouse.controlKeys & (kConsoleLeftCtrl | kConsoleRightCtrl)) mods |= 16;
    auto report = [&](int code, bool press) {
        return std::string{ESC, '[', '<'} + std::to_string(code | mods) + ";" + std::to_string(mouse.x + 1) +
               ";" + std::to_string(mouse.y + 1) + (press ? "M" : "m");
    };
    if (mouse.flags & 0x0004) {  // the wheel: a positive turn (high word) is away from the user
        const auto turn = static_cast<std::int16_t>(mouse.buttons >> 16);
        return report(turn > 0 ? 64 : 65, true);
    }
    // SGR numbers: 0 left, 1 middle, 2 right; the console's bits: 1 left, 2 right, 4 middle.
    static constexpr struct {
        std::uint32_t bit;
        int code;
    } kButtons[] = {{1, 0}, {4, 1}, {2, 2}};
    const std::uint32_t now = mouse.buttons & 0x7;
    std::string out;
    for (const auto& b : kButtons) {
        const bool was = (held & b.bit) != 0;
        const bool is = (now & b.bit) != 0;
        if (is && !was) out += report(b.code, true);
        if (!is && was) out += report(b.code, false);
    }
    if (out.empty() && (mouse.flags & 0x0001) && now != 0) {
        for (const auto& b : kButtons) {
            if (now & b.bit) {
                out += report(b.code | 32, true);  // a drag with the first button held
                break;
            }
        }
    }
    held = now;
    return out;
}

}  // namespace tv
