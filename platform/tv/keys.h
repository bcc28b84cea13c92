// Key codes: the PC's 16-bit BIOS codes, scan code in the high byte and character in the low
// byte. Printable characters arrive with their code page 437 byte as the character and the scan
// code 0; commands, menus and hot keys compare whole codes.
#pragma once
#include <cstdint>

namespace tv {

using TKey = std::uint16_t;

// Modifier bits carried beside the code (KeyDownEvent::modifiers).
enum : std::uint8_t { kbShiftMod = 0x01, kbCtrlMod = 0x04, kbAltMod = 0x08 };

enum : TKey {
    kbNoKey = 0x0000,
    kbEsc = 0x011B, kbBack = 0x0E08, kbTab = 0x0F09, kbShiftTab = 0x0F00,
    kbEnter = 0x1C0D, kbCtrlEnter = 0x1C0A, kbSpace = 0x3920,
    kbUp = 0x4800, kbDown = 0x5000, kbLeft = 0x4B00, kbRight = 0x4D00,
    kbHome = 0x4700, kbEnd = 0x4F00, kbPgUp = 0x4900, kbPgDn = 0x5100,
    kbIns = 0x5200, kbDel = 0x5300,
    kbCtrlLeft = 0x7300, kbCtrlRight = 0x7400, kbCtrlHome = 0x7700, kbCtrlEnd = 0x7500,
    kbCtrlPgUp = 0x8400, kbCtrlPgDn = 0x7600,
    kbShiftIns = 0x0500, kbShiftDel = 0x0700, kbCtrlIns = 0x0400, kbCtrlDel = 0x0600,
    kbShiftUp = 0x4838, kbShiftDown = 0x5032, kbShiftLeft = 0x4B34, kbShiftRight = 0x4D36,
    kbF1 = 0x3B00, kbF2 = 0x3C00, kbF3 = 0x3D00, kbF4 = 0x3E00, kbF5 = 0x3F00,
    kbF6 = 0x4000, kbF7 = 0x4100, kbF8 = 0x4200, kbF9 = 0x4300, kbF10 = 0x4400,
    kbF11 = 0x8500, kbF12 = 0x8600,
    kbShiftF1 = 0x5400, kbShiftF10 = 0x5D00, kbShiftF11 = 0x8700, kbShiftF12 = 0x8800,
    kbCtrlF1 = 0x5E00, kbCtrlF10 = 0x6700, kbCtrlF11 = 0x8900, kbCtrlF12 = 0x8A00,
    kbAltF1 = 0x6800, kbAltF2 = 0x6900, kbAltF3 = 0x6A00, kbAltF4 = 0x6B00, kbAltF5 = 0x6C00,
    kbAltF6 = 0x6D00, kbAltF7 = 0x6E00, kbAltF8 = 0x6F00, kbAltF9 = 0x7000, kbAltF10 = 0x7100,
    kbAltF11 = 0x8B00, kbAltF12 = 0x8C00,
    kbAltSpace = 0x0200,
    kbAltQ = 0x1000, kbAltW = 0x1100, kbAltE = 0x1200, kbAltR = 0x1300, kbAltT = 0x1400,
    kbAltY = 0x1500, kbAltU = 0x1600, kbAltI = 0x1700, kbAltO = 0x1800, kbAltP = 0x1900,
    kbAltA = 0x1E00, kbAltS = 0x1F00, kbAltD = 0x2000, kbAltF = 0x2100, kbAltG = 0x2200,
    kbAltH = 0x2300, kbAltJ = 0x2400, kbAltK = 0x2500, kbAltL = 0x2600,
    kbAltZ = 0x2C00, kbAltX = 0x2D00, kbAltC = 0x2E00, kbAltV = 0x2F00, kbAltB = 0x3000,
    kbAltN = 0x3100, kbAltM = 0x3200,
    kbAlt1 = 0x7800, kbAlt2 = 0x7900, kbAlt3 = 0x7A00, kbAlt4 = 0x7B00, kbAlt5 = 0x7C00,
    kbAlt6 = 0x7D00, kbAlt7 = 0x7E00, kbAlt8 = 0x7F00, kbAlt9 = 0x8000, kbAlt0 = 0x8100,
    kbAltMinus = 0x8200, kbAltEqual = 0x8300,
    // Ctrl+letter: the control character in the low byte, the letter's scan code above it.
    kbCtrlA = 0x1E01, kbCtrlC = 0x2E03, kbCtrlV = 0x2F16, kbCtrlX = 0x2D18, kbCtrlY = 0x1519,
    kbCtrlZ = 0x2C1A,
};

// The Alt code of a letter or digit ('a'..'z', 'A'..'Z', '0'..'9'); kbNoKey for anything else.
TKey altCodeOf(char c);
// The letter or digit whose Alt code this is, upper case; 0 when it is none.
char altCharOf(TKey key);

}  // namespace tv
