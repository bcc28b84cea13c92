#include "platform/tv/terminal_terminfo.h"

#define NCURSES_NOMACROS 1
#include <curses.h>
#include <term.h>

#include <cstdio>

namespace tv {
namespace {

// The PC codes of the twelve function keys: plain, Shift, Ctrl, Alt.
constexpr TKey kFunctionCodes[4][12] = {
    {kbF1, kbF2, kbF3, kbF4, kbF5, kbF6, kbF7, kbF8, kbF9, kbF10, kbF11, kbF12},
    {kbShiftF1, 0x5500, 0x5600, 0x5700, 0x5800, 0x5900, 0x5A00, 0x5B00, 0x5C00, kbShiftF10, kbShiftF11,
     kbShiftF12},
    {kbCtrlF1, 0x5F00, 0x6000, 0x6100, 0x6200, 0x6300, 0x6400, 0x6500, 0x6600, kbCtrlF10, kbCtrlF11,
     kbCtrlF12},
    {kbAltF1, kbAltF2, kbAltF3, kbAltF4, kbAltF5, kbAltF6, kbAltF7, kbAltF8, kbAltF9, kbAltF10, kbAltF11,
     kbAltF12},
};

// Modified cursor and editing keys: the terminfo name stem, and the PC codes with Shift, Alt, Ctrl.
struct ModifiedKey {
    const char* stem;
    TKey shift, alt, ctrl;
};
constexpr ModifiedKey kModifiedKeys[] = {
    {"kUP", kbShiftUp, 0x9800, 0x8D00},        {"kDN", kbShiftDown, 0xA000, 0x9100},
    {"kLFT", kbShiftLeft, 0x9B00, kbCtrlLeft}, {"kRIT", kbShiftRight, 0x9D00, kbCtrlRight},
    {"kHOM", kbHome, 0x9700, kbCtrlHome},      {"kEND", kbEnd, 0x9F00, kbCtrlEnd},
    {"kPRV", kbPgUp, 0x9900, kbCtrlPgUp},      {"kNXT", kbPgDn, 0xA100, kbCtrlPgDn},
    {"kIC", kbShiftIns, 0xA200, kbCtrlIns},    {"kDC", kbShiftDel, 0xA300, kbCtrlDel},
};

void add(std::vector<TTerminfoKey>& out, const char* cap, TKey code, std::uint8_t mods) {
    std::string s = terminfoString(cap);
    // Only escape sequences: a terminal whose key is a single control byte is decoded as such.
    if (s.size() >= 2 && s[0] == '\x1b' && code != kbNoKey) out.push_back({s, code, mods});
}

}  // namespace

std::string terminfoString(const char* capability) {
    char* s = tigetstr(capability);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
    std::string out;
    for (const char* p = s; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while (*end && *end != '>') ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

std::vector<TTerminfoKey> terminfoKeys() {
    std::vector<TTerminfoKey> out;
    // ncurses numbers F13-F24 as Shift+F1..F12, F25-F36 as Ctrl, F49-F60 as Alt.
    constexpr int kFirst[4] = {1, 13, 25, 49};
    constexpr std::uint8_t kMods[4] = {0, kbShiftMod, kbCtrlMod, kbAltMod};
    for (int group = 0; group < 4; ++group) {
        for (int i = 0; i < 12; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "kf%d", kFirst[group] + i);
            add(out, name, kFunctionCodes[group][i], kMods[group]);
        }
    }
    // The number after the stem: 2 Shift, 3 Alt, 5 Ctrl (as the CSI modifier parameter).
    for (const ModifiedKey& k : kModifiedKeys) {
        char name[12];
        std::snprintf(name, sizeof name, "%s2", k.stem);
        add(out, name, k.shift, kbShiftMod);
        std::snprintf(name, sizeof name, "%s3", k.stem);
        add(out, name, k.alt, kbAltMod);
        std::snprintf(name, sizeof name, "%s5", k.stem);
        add(out, name, k.ctrl, kbCtrlMod);
    }
    add(out, "kcbt", kbShiftTab, kbShiftMod);
    return out;
}

}  // namespace tv
