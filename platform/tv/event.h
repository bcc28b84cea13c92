// Events: what the screen back-ends deliver and the views pass among themselves.
#pragma once
#include <cstdint>

#include "platform/tv/geometry.h"
#include "platform/tv/keys.h"

namespace tv {

enum : std::uint16_t {
    evNothing = 0x0000,
    evMouseDown = 0x0001,
    evMouseUp = 0x0002,
    evMouseMove = 0x0004,
    evMouseAuto = 0x0008,  // repeated while a button is held without movement
    evKeyDown = 0x0010,
    evMouseWheel = 0x0020,
    evCommand = 0x0100,
    evBroadcast = 0x0200,
    evResize = 0x0400,  // the screen changed size; read the new size from the back-end

    evMouse = evMouseDown | evMouseUp | evMouseMove | evMouseAuto | evMouseWheel,
    evKeyboard = evKeyDown,
    evMessage = 0xFF00,
};

// Mouse buttons (MouseEvent::buttons) and wheel directions (MouseEvent::wheel).
enum : std::uint8_t { mbLeftButton = 0x01, mbRightButton = 0x02, mbMiddleButton = 0x04 };
enum : std::int8_t { mwNone = 0, mwUp = -1, mwDown = 1 };

struct MouseEvent {
    TPoint where;              // screen coordinates, 0-based
    std::uint8_t buttons = 0;  // buttons held (for evMouseUp: the one released)
    bool doubleClick = false;
    std::int8_t wheel = mwNone;  // for evMouseWheel
    std::uint8_t modifiers = 0;  // kbShiftMod / kbCtrlMod / kbAltMod
};

struct KeyDownEvent {
    TKey keyCode = kbNoKey;
    std::uint8_t modifiers = 0;
    // When the key arrived, in milliseconds of the back-end's clock; -1 when nobody knows (a key
    // the program made itself). Only the gaps between keys mean anything.
    std::int64_t atMs = -1;
    std::uint8_t charCode() const { return static_cast<std::uint8_t>(keyCode & 0xFF); }
    std::uint8_t scanCode() const { return static_cast<std::uint8_t>(keyCode >> 8); }
};

struct MessageEvent {
    std::uint16_t command = 0;
    void* infoPtr = nullptr;
};

struct TEvent {
    std::uint16_t what = evNothing;
    MouseEvent mouse;
    KeyDownEvent keyDown;
    MessageEvent message;

    static TEvent key(TKey code, std::uint8_t modifiers = 0) {
        TEvent e;
        e.what = evKeyDown;
        e.keyDown.keyCode = code;
        e.keyDown.modifiers = modifiers;
        return e;
    }
    static TEvent command(std::uint16_t cmd, void* info = nullptr) {
        TEvent e;
        e.what = evCommand;
        e.message.command = cmd;
        e.message.infoPtr = info;
        return e;
    }
    static TEvent mouseEvent(std::uint16_t what, TPoint where, std::uint8_t buttons = mbLeftButton) {
        TEvent e;
        e.what = what;
        e.mouse.where = where;
        e.mouse.buttons = buttons;
        return e;
    }
};

}  // namespace tv
