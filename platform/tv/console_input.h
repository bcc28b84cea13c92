// Windows console input records turned into the bytes an xterm sends for the same key or mouse
// action, so that the one key decoder (key_decoder.h) gives both screens the same key codes:
// Alt+F1 (F1 with an Alt key held) is ESC [ 1 ; 3 P and so kbAltF1, Alt+X is ESC x and so
// kbAltX, a mouse press is an SGR report. Pure functions of plain structs, testable on any host;
// the numbers are those of the Win32 records (virtual-key codes, control-key and button bits).
#pragma once
#include <cstdint>
#include <string>

namespace tv {

struct ConsoleKey {
    bool down = true;
    std::uint16_t virtualKey = 0;   // VK_ code
    char16_t ch = 0;                // the character the key gave, 0 for none
    std::uint32_t controlKeys = 0;  // dwControlKeyState bits
};

struct ConsoleMouse {
    int x = 0;  // cell, 0-based
    int y = 0;
    std::uint32_t buttons = 0;  // dwButtonState: 1 left, 2 right, 4 middle; wheel in the high word
    std::uint32_t flags = 0;    // dwEventFlags: 1 moved, 2 double click, 4 wheel
    std::uint32_t controlKeys = 0;
};

// Control-key bits of the console records.
enum : std::uint32_t {
    kConsoleRightAlt = 0x0001,
    kConsoleLeftAlt = 0x0002,
    kConsoleRightCtrl = 0x0004,
    kConsoleLeftCtrl = 0x0008,
    kConsoleShift = 0x0010,
};

// The bytes for a key record; empty for a release, a lone modifier or a key without a code.
std::string consoleKeyBytes(const ConsoleKey& key);

// The SGR reports for a mouse record; `held` carries the buttons held after the last record
// (start with 0) and is updated.
std::string consoleMouseBytes(const ConsoleMouse& mouse, std::uint32_t& held);

}  // namespace tv
