// A program on the bare terminal screen (no views): it shows code page 437 glyphs and colours,
// and reports every event it gets, so a test in tmux can check what the terminal screen sends
// and decodes. Keys with a job:
//   F10  ends normally            F2  suspends until a line is typed, then resumes
//   F3   abort()                  F4  exit(3) from inside the loop
//   F5   an uncaught exception    F6  a fatal file error (101)
//   F7   a null pointer write (SIGSEGV)
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "platform/os/fatal.h"
#include "platform/tv/terminal_screen.h"

namespace {

using namespace tv;

struct ProbeState {
    std::string lastKey = "none";
    std::string lastMouse = "none";
    std::string typed;
    int events = 0;
    int resizes = 0;
    int resumes = 0;
};

void put(TScreenBuffer& b, int x, int y, const std::string& cp437, std::uint8_t attr = 0x07) {
    for (std::size_t i = 0; i < cp437.size() && x + static_cast<int>(i) < b.width() && y < b.height(); ++i)
        b.at(x + static_cast<int>(i), y) = {static_cast<std::uint8_t>(cp437[i]), attr};
}

std::string hex4(unsigned v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

void paint(TTerminalScreen& screen, const ProbeState& st) {
    TPoint size = screen.size();
    TScreenBuffer b(size.x, size.y);
    put(b, 0, 0, "Terminal probe", 0x1F);
    // Box drawing, the pound sign, shades and blocks, and the PC glyphs of control bytes.
    put(b, 0, 1, "\xDA\xC4\xC4\xBF \xC9\xCD\xCD\xBB \x9C \xB0\xB1\xB2\xDB \x13 \x01\x02\x03 \x10\x11 \xFA");
    put(b, 0, 2, "\xC0\xC4\xC4\xD9 \xC8\xCD\xCD\xBC");
    put(b, 0, 3, "Colours:");
    put(b, 9, 3, "YellowOnBlue", 0x1E);
    put(b, 22, 3, "BlackOnGrey", 0x70);
    put(b, 34, 3, "DarkGreyOnBlack", 0x08);
    put(b, 0, 5, "Key: " + st.lastKey);
    put(b, 0, 6, "Mouse: " + st.lastMouse);
    put(b, 0, 7,
        "Size: " + std::to_string(size.x) + "x" + std::to_string(size.y) + " resizes " +
            std::to_string(st.resizes) + " resumes " + std::to_string(st.resumes));
    put(b, 0, 8, "Typed: " + st.typed + "|");
    put(b, 0, 9, "Events: " + std::to_string(st.events) + " Pid: " + std::to_string(::getpid()) + " ");
    // The bottom-right cell is the awkward one for terminals with automatic margins.
    put(b, size.x - 3, size.y - 1, "END");
    screen.flush(b, {7 + static_cast<int>(st.typed.size()), 8}, true);
}

const char* mouseName(std::uint16_t what) {
    switch (what) {
        case evMouseDown: return "down";
        case evMouseUp: return "up";
        case evMouseMove: return "move";
        case evMouseAuto: return "auto";
        case evMouseWheel: return "wheel";
        default: return "?";
    }
}

void suspendForALine(TTerminalScreen& screen) {
    screen.suspend();
    std::cout << "Suspended: type a line" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    screen.resume();
}

// Returns false when the probe should end.
bool handleKey(TTerminalScreen& screen, ProbeState& st, const TEvent& ev) {
    TKey code = ev.keyDown.keyCode;
    st.lastKey = hex4(code) + " mods " + std::to_string(ev.keyDown.modifiers);
    switch (code) {
        case kbF10: return false;
        case kbF2:
            suspendForALine(screen);
            ++st.resumes;
            return true;
        case kbF3: std::abort();
        case kbF4: std::exit(3);
        case kbF5: throw std::runtime_error("probe: thrown on purpose");
        case kbF6: os::FatalFileError(101);
        case kbF7: {
            volatile int* nowhere = nullptr;
            *nowhere = 1;
            return true;
        }
        default: break;
    }
    if ((code >> 8) == 0 && ev.keyDown.charCode() >= 0x20)
        st.typed.push_back(static_cast<char>(ev.keyDown.charCode()));
    if (code == kbSpace) st.typed.push_back(' ');
    return true;
}

int runProbe(TTerminalScreen& screen) {
    ProbeState st;
    paint(screen, st);
    for (;;) {
        TEvent ev;
        if (!screen.waitEvent(ev, -1)) continue;
        ++st.events;
        if (ev.what == evKeyDown) {
            if (!handleKey(screen, st, ev)) return 0;
        } else if (ev.what & evMouse) {
            st.lastMouse = std::string(mouseName(ev.what)) + " " + std::to_string(ev.mouse.where.x) + "," +
                           std::to_string(ev.mouse.where.y) + " buttons " + std::to_string(ev.mouse.buttons) +
                           " wheel " + std::to_string(ev.mouse.wheel) +
                           (ev.mouse.doubleClick ? " double" : "");
        } else if (ev.what == evResize) {
            ++st.resizes;
        }
        paint(screen, st);
    }
}

}  // namespace

int main() {
    std::string error;
    std::unique_ptr<TTerminalScreen> screen = TTerminalScreen::open(&error);
    if (!screen) {
        std::fprintf(stderr, "terminal probe: %s\n", error.c_str());
        return 2;
    }
    return runProbe(*screen);
}
