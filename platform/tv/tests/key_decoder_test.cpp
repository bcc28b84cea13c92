// Byte sequences as xterm, tmux, rxvt and the Linux console send them, and what they must become.
#include "platform/tv/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// Feeds byte strings to TKeyDecoder with invented clock times and compares the events that come
// out, so no test sleeps or needs a terminal. Key tables run through codesOf, keysOf and
// decodeAll, which let any waiting prefix time out. The EscTimeout tests call feed and next at
// chosen times instead, to see when a prefix is held back and when it is given up. Mouse tests
// keep one decoder across calls, since held buttons and double clicks depend on earlier reports.
// The last tests register a terminal's own sequences before decoding.
struct Key {
    TKey code;
    std::uint8_t mods = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

// The test library finds this by argument-dependent lookup, so it must stay in the namespace of
// Key. The pound sign without modifiers prints as 0x009C/mods 0.
void PrintTo(const Key& k, std::ostream* os) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%04X/mods %u", k.code, k.mods);
    *os << text;
}

// Feeds the bytes at once, takes what is complete, then lets the Esc timeout pass and takes the rest.
std::vector<TEvent> decodeAll(TKeyDecoder& d, const std::string& bytes, std::int64_t t = 0) {
    // All bytes arrive at time t, so no gap between them can split a sequence. The second loop
    // asks at t + 1000, far past the default wait of 25 ms, which turns a leftover prefix into
    // keys or drops it.
    d.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), t);
    std::vector<TEvent> out;
    TEvent ev;
    while (d.next(ev, t)) out.push_back(ev);
    while (d.next(ev, t + 1000)) out.push_back(ev);
    return out;
}

// Each call has its own decoder, so nothing left over from one string can change the next.
std::vector<Key> keysOf(const std::string& bytes) {
    TKeyDecoder d;
    std::vector<Key> keys;
    for (const TEvent& ev : decodeAll(d, bytes)) {
        // A failed check is recorded but does not stop the loop, so the key list is still
        // completed for the caller's comparison.
        EXPECT_EQ(ev.what, evKeyDown) << "a key sequence gave a mouse event";
        keys.push_back({ev.keyDown.keyCode, ev.keyDown.modifiers});
    }
    return keys;
}

// Drops the modifiers, so a table row cannot notice a wrong modifier bit; KeyDecoderModifiers
// checks those.
std::vector<TKey> codesOf(const std::string& bytes) {
    std::vector<TKey> codes;
    for (const Key& k : keysOf(bytes)) codes.push_back(k.code);
    return codes;
}

struct Case {
    // Becomes part of the test's name through caseName, so it must be unique within its suite and
    // hold only letters, digits and underscores.
    const char* name;
    std::string bytes;
    std::vector<TKey> codes;
};

// Makes a failing row show its name instead of a dump of the object's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Decoding : public ::testing::TestWithParam<Case> {};

// The one body behind all the tables below; a new sequence needs only a new row.
TEST_P(Decoding, GivesTheKeyCodes) {
    const Case& c = GetParam();
    EXPECT_EQ(codesOf(c.bytes), c.codes);
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

// Characters are given as UTF-8 and come out as code page 437 codes: C2 A3 is U+00A3 and becomes
// 0x9C. A character with no such code gives no key at all, but the text after it survives, as the
// x behind the four-byte emoji does. CR and LF are both Enter, and 0x7F and 0x08 are both
// Backspace.
INSTANTIATE_TEST_SUITE_P(
    TextAndControl, Decoding,
    ::testing::Values(
        Case{"Letter", "a", {'a'}}, Case{"CapitalLetter", "Q", {'Q'}}, Case{"Space", " ", {kbSpace}},
        Case{"Digits", "42", {'4', '2'}}, Case{"EnterCR", "\r", {kbEnter}}, Case{"EnterLF", "\n", {kbEnter}},
        Case{"BackspaceDel", "\x7f", {kbBack}}, Case{"BackspaceBS", "\x08", {kbBack}},
        Case{"Tab", "\t", {kbTab}}, Case{"CtrlA", "\x01", {kbCtrlA}}, Case{"CtrlC", "\x03", {kbCtrlC}},
        Case{"CtrlV", "\x16", {kbCtrlV}}, Case{"CtrlX", "\x18", {kbCtrlX}}, Case{"CtrlY", "\x19", {kbCtrlY}},
        Case{"CtrlZ", "\x1a", {kbCtrlZ}}, Case{"PoundSign", "\xc2\xa3", {0x9C}},
        Case{"AccentedLetters", "\xc3\xa9\xc3\xbc\xc3\x85", {0x82, 0x81, 0x8F}},
        Case{"Fraction", "\xc2\xbd", {0xAB}}, Case{"GreekAndMaths", "\xce\xb1\xe2\x88\x9e", {0xE0, 0xEC}},
        Case{"EuroRefused", "\xe2\x82\xac", {}}, Case{"SmileyGlyphRefused", "\xe2\x98\xba", {}},
        Case{"EmojiRefused", "\xf0\x9f\x98\x80x", {'x'}}, Case{"OverlongRefused", "\xc0\xaf", {}},
        Case{"Mixed", "ab\x1b[Ac", {'a', 'b', kbUp, 'c'}}),
    caseName);

// Alt arrives as an Esc prefix or as the eighth bit: 0xF8 less 0x80 is 0x78, 'x'. 0xE1 could also
// begin a UTF-8 character, but the 'b' after it is no continuation byte, so it is read as Alt-A
// followed by 'b'. The literals are split because a hex escape takes in every hex digit that
// follows: "\x1b1" would be one escape.
INSTANTIATE_TEST_SUITE_P(
    AltKeys, Decoding,
    ::testing::Values(Case{"EscX", "\x1bx", {kbAltX}}, Case{"EscShiftX", "\x1bX", {kbAltX}},
                      Case{"EscS", "\x1bs", {kbAltS}}, Case{"EscL", "\x1bl", {kbAltL}},
                      Case{"EscZ", "\x1bz", {kbAltZ}},
                      Case{"EscDigit1",
                           "\x1b"
                           "1",
                           {kbAlt1}},
                      Case{"EscDigit9",
                           "\x1b"
                           "9",
                           {kbAlt9}},
                      Case{"EscDigit0",
                           "\x1b"
                           "0",
                           {kbAlt0}},
                      Case{"EscSpace", "\x1b ", {kbAltSpace}}, Case{"EscMinus", "\x1b-", {kbAltMinus}},
                      Case{"EscEqual", "\x1b=", {kbAltEqual}}, Case{"EscBackspace", "\x1b\x7f", {0x0E00}},
                      Case{"EscUnknownPunctuation", "\x1b;a", {'a'}},
                      Case{"EscThenControl", "\x1b\x01", {kbEsc, kbCtrlA}}, Case{"MetaX", "\xf8", {kbAltX}},
                      Case{"MetaF", "\xe6", {kbAltF}},
                      Case{"MetaBeforeText",
                           "\xe1"
                           "b",
                           {kbAltA, 'b'}},
                      Case{"MetaCapitalB",
                           "\xc2"
                           "x",
                           {kbAltB, 'x'}},
                      Case{"MetaSpace", "\xa0", {kbAltSpace}}, Case{"MetaDigit", "\xb1", {kbAlt1}}),
    caseName);

// The modifier parameter is 1 plus a sum of Shift 1, Alt 2, Ctrl 4 and Meta 8. So 3 is Alt, 9 is
// Meta and counts as Alt, and 7 is Alt with Ctrl, where Alt decides the code. An extra Esc in
// front of a whole sequence also means Alt.
INSTANTIATE_TEST_SUITE_P(
    FunctionKeys, Decoding,
    ::testing::Values(
        Case{"XtermF1toF4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {kbF1, kbF2, kbF3, kbF4}},
        Case{"XtermF5toF8", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {kbF5, kbF6, kbF7, kbF8}},
        Case{"XtermF9toF12", "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {kbF9, kbF10, kbF11, kbF12}},
        Case{"Vt220F1toF4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {kbF1, kbF2, kbF3, kbF4}},
        Case{"LinuxConsoleF1toF5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {kbF1, kbF2, kbF3, kbF4, kbF5}},
        Case{"AltF1", "\x1b[1;3P", {kbAltF1}},
        Case{"AltF2toF4", "\x1b[1;3Q\x1b[1;3R\x1b[1;3S", {kbAltF2, kbAltF3, kbAltF4}},
        Case{"AltF5", "\x1b[15;3~", {kbAltF5}}, Case{"AltF9", "\x1b[20;3~", {kbAltF9}},
        Case{"AltF10", "\x1b[21;3~", {kbAltF10}},
        Case{"AltF11F12", "\x1b[23;3~\x1b[24;3~", {kbAltF11, kbAltF12}},
        Case{"MetaModifierIsAlt", "\x1b[1;9P", {kbAltF1}}, Case{"AltF1WithoutOne", "\x1b[3P", {kbAltF1}},
        Case{"Ss3AltF1", "\x1bO3P", {kbAltF1}}, Case{"ShiftF1", "\x1b[1;2P", {kbShiftF1}},
        Case{"ShiftF10", "\x1b[21;2~", {kbShiftF10}}, Case{"CtrlF1", "\x1b[1;5P", {kbCtrlF1}},
        Case{"CtrlF11", "\x1b[23;5~", {kbCtrlF11}}, Case{"CtrlAltF1PrefersAlt", "\x1b[1;7P", {kbAltF1}},
        Case{"OldAltF9", "\x1b\x1b[20~", {kbAltF9}}, Case{"OldAltF1", "\x1b\x1bOP", {kbAltF1}},
        Case{"OldAltF1Vt220", "\x1b\x1b[11~", {kbAltF1}}, Case{"OldAltLinuxF2", "\x1b\x1b[[B", {kbAltF2}}),
    caseName);

// In the rxvt forms a small final letter means Shift after "[" but Ctrl after "O", and the endings
// ^ and $ stand for Ctrl and Shift. The keypad letters lie 0x40 above their characters: 'q' is
// 0x71 and gives 0x31, '1'.
INSTANTIATE_TEST_SUITE_P(
    EditingKeys, Decoding,
    ::testing::Values(Case{"CsiArrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {kbUp, kbDown, kbRight, kbLeft}},
                      Case{"Ss3Arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {kbUp, kbDown, kbRight, kbLeft}},
                      Case{"HomeEndLetters", "\x1b[H\x1b[F\x1bOH\x1bOF", {kbHome, kbEnd, kbHome, kbEnd}},
                      Case{"HomeEndTilde", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {kbHome, kbEnd, kbHome, kbEnd}},
                      Case{"InsDelPages", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {kbIns, kbDel, kbPgUp, kbPgDn}},
                      Case{"ShiftTab", "\x1b[Z", {kbShiftTab}},
                      Case{"CtrlArrows", "\x1b[1;5C\x1b[1;5D", {kbCtrlRight, kbCtrlLeft}},
                      Case{"CtrlHomeEnd", "\x1b[1;5H\x1b[1;5F", {kbCtrlHome, kbCtrlEnd}},
                      Case{"CtrlPages", "\x1b[5;5~\x1b[6;5~", {kbCtrlPgUp, kbCtrlPgDn}},
                      Case{"ShiftArrows",
                           "\x1b[1;2A\x1b[1;2B\x1b[1;2D\x1b[1;2C",
                           {kbShiftUp, kbShiftDown, kbShiftLeft, kbShiftRight}},
                      Case{"ShiftInsDel", "\x1b[2;2~\x1b[3;2~", {kbShiftIns, kbShiftDel}},
                      Case{"CtrlInsDel", "\x1b[2;5~\x1b[3;5~", {kbCtrlIns, kbCtrlDel}},
                      Case{"AltUp", "\x1b[1;3A", {0x9800}}, Case{"OldAltUp", "\x1b\x1b[A", {0x9800}},
                      Case{"RxvtShiftUp", "\x1b[a", {kbShiftUp}},
                      Case{"RxvtCtrlLeft", "\x1bOd", {kbCtrlLeft}},
                      Case{"RxvtCtrlIns", "\x1b[2^", {kbCtrlIns}},
                      Case{"RxvtShiftDel", "\x1b[3$", {kbShiftDel}}, Case{"KeypadEnter", "\x1bOM", {kbEnter}},
                      Case{"KeypadDigits", "\x1bOq\x1bOk", {'1', '+'}}),
    caseName);

// An unknown sequence must vanish whole, or its tail would be typed as text. A control byte or a
// new Esc inside one drops the unfinished part and is then decoded itself, so "[1;" followed by
// Esc x gives only Alt-X.
INSTANTIATE_TEST_SUITE_P(
    UnknownSwallowed, Decoding,
    ::testing::Values(
        Case{"UnknownTilde", "\x1b[99~a", {'a'}}, Case{"DeviceAttributes", "\x1b[?1;2cb", {'b'}},
        Case{"PasteMarkers", "\x1b[200~x\x1b[201~", {'x'}}, Case{"FocusEvents", "\x1b[I\x1b[O", {}},
        Case{"ManyParameters", "\x1b[1;2;3;4;5q", {}}, Case{"Intermediate", "\x1b[1 qz", {'z'}},
        Case{"UnknownSs3", "\x1bOzq", {'q'}}, Case{"BrokenByEsc", "\x1b[1;\x1bx", {kbAltX}},
        Case{"BrokenByControl", "\x1b[12\r", {kbEnter}}, Case{"LinuxConsoleUnknown", "\x1b[[Zq", {'q'}},
        Case{"EscBracketTimedOut", "\x1b[", {}}, Case{"HalfCsiTimedOut", "\x1b[1;", {}}),
    caseName);

TEST(KeyDecoderModifiers, CarryTheModifierBits) {
    EXPECT_EQ(keysOf("\x1b[1;3P"), (std::vector<Key>{{kbAltF1, kbAltMod}}));
    // Parameter 6 is 1 + Shift 1 + Ctrl 4. The code is that of Ctrl, and both bits are reported.
    EXPECT_EQ(keysOf("\x1b[1;6C"), (std::vector<Key>{{kbCtrlRight, kbCtrlMod | kbShiftMod}}));
    EXPECT_EQ(keysOf("\x1bx"), (std::vector<Key>{{kbAltX, kbAltMod}}));
    // The capital letter adds the Shift bit, though the key code is the same as for a small x.
    EXPECT_EQ(keysOf("\x1bX"), (std::vector<Key>{{kbAltX, kbAltMod | kbShiftMod}}));
    EXPECT_EQ(keysOf("\x18"), (std::vector<Key>{{kbCtrlX, kbCtrlMod}}));
    EXPECT_EQ(keysOf("\x1b[Z"), (std::vector<Key>{{kbShiftTab, kbShiftMod}}));
    EXPECT_EQ(keysOf("a"), (std::vector<Key>{{'a', 0}}));
    // Shifted Home and paging keys carry no character, so no input line takes them as text.
    EXPECT_EQ(keysOf("\x1b[1;2H\x1b[5;2~"), (std::vector<Key>{{kbHome, kbShiftMod}, {kbPgUp, kbShiftMod}}));
}

TEST(KeyDecoderRefusal, CountsCharactersWithoutCodePage437Form) {
    TKeyDecoder d;
    // The literal is split before the 'a', which would otherwise be read as a further hex digit of
    // \xac.
    std::vector<TEvent> evs = decodeAll(d,
                                        "\xe2\x82\xac"
                                        "a\xe2\x98\xba");
    ASSERT_EQ(evs.size(), 1u);
    EXPECT_EQ(evs[0].keyDown.keyCode, 'a');
    EXPECT_EQ(d.takeRefused(), 2);
    // Taking the count resets it, so the same refusals are not reported twice.
    EXPECT_EQ(d.takeRefused(), 0);
    decodeAll(d, "\x1b\xc3\xa9");  // Alt+é: no PC code, but nothing typed was refused
    EXPECT_EQ(d.takeRefused(), 0);
}

// The lone Esc, with the clock in the test's hand.
class EscTimeout : public ::testing::Test {
protected:
    void feed(const std::string& bytes, std::int64_t t) {
        d.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), t);
    }
    // Takes whatever is ready at time t. It reads the key fields without looking at the event
    // type, so feed only key sequences here.
    std::vector<TKey> take(std::int64_t t) {
        std::vector<TKey> out;
        TEvent ev;
        while (d.next(ev, t)) out.push_back(ev.keyDown.keyCode);
        return out;
    }
    // Each test gets a new fixture, and with it an empty decoder with the default timeout.
    TKeyDecoder d;
};

// The byte comes at 100 and the default wait is 25 ms, so the deadline is 125. It is inclusive:
// nothing at 124, Esc at 125.
TEST_F(EscTimeout, LoneEscWaitsForTheTimeout) {
    EXPECT_EQ(d.pendingDeadline(), -1);
    feed("\x1b", 100);
    EXPECT_TRUE(take(100).empty());
    EXPECT_EQ(d.pendingDeadline(), 125);
    EXPECT_TRUE(take(124).empty());
    EXPECT_EQ(take(125), std::vector<TKey>{kbEsc});
    EXPECT_EQ(d.pendingDeadline(), -1);
}

TEST_F(EscTimeout, LetterWithinTheTimeoutIsAlt) {
    feed("\x1b", 0);
    // Asking too early must not use up the Esc, or the x at 20 could no longer join it.
    EXPECT_TRUE(take(10).empty());
    feed("x", 20);
    EXPECT_EQ(take(20), std::vector<TKey>{kbAltX});
}

TEST_F(EscTimeout, LetterAfterTheTimeoutIsEscThenLetter) {
    feed("\x1b", 0);
    feed("x", 40);  // nobody asked in between: the gap still counts
    // The wait ended at 25, before the x came at 40, so the pair must not be joined into Alt-X
    // even though both bytes are already in the decoder.
    EXPECT_EQ(take(40), (std::vector<TKey>{kbEsc, 'x'}));
}

// A gap of 60 ms is beyond the default of 25 but within 100, so Alt-X here proves that the new
// value is used.
TEST_F(EscTimeout, IsSettable) {
    d.setEscTimeoutMs(100);
    feed("\x1b", 0);
    EXPECT_EQ(d.pendingDeadline(), 100);
    EXPECT_TRUE(take(60).empty());
    feed("x", 60);
    EXPECT_EQ(take(60), std::vector<TKey>{kbAltX});
}

// The parameter 21 is itself cut in two, and still gives F10 with Alt. Half a UTF-8 character
// waits in the same way.
TEST_F(EscTimeout, SequenceSplitAcrossReads) {
    feed("\x1b[2", 0);
    EXPECT_TRUE(take(5).empty());
    feed("1;3~", 5);
    EXPECT_EQ(take(5), std::vector<TKey>{kbAltF10});
    feed("\xc2", 10);
    EXPECT_TRUE(take(12).empty());
    feed("\xa3", 12);
    EXPECT_EQ(take(12), std::vector<TKey>{0x9C});
}

// The deadline counts from the latest byte: "[" at 20 moves it to 45, and "1" at 40 moves it to
// 65. Hence nothing is given up at 50, and the rest at 60 still completes Alt-F1.
TEST_F(EscTimeout, EachByteRestartsTheWait) {
    feed("\x1b", 0);
    feed("[", 20);
    EXPECT_EQ(d.pendingDeadline(), 45);
    feed("1", 40);
    EXPECT_TRUE(take(50).empty());
    feed(";3P", 60);
    EXPECT_EQ(take(60), std::vector<TKey>{kbAltF1});
}

// Prefixes that mean something by themselves become keys on timeout: two Escs, or Alt-O for the
// start of an SS3 sequence. An unfinished "[" sequence gives nothing, as the table above shows.
TEST_F(EscTimeout, TimedOutPrefixes) {
    feed("\x1b\x1b", 0);
    EXPECT_EQ(take(30), (std::vector<TKey>{kbEsc, kbEsc}));
    feed("\x1bO", 100);
    EXPECT_EQ(take(130), std::vector<TKey>{kbAltO});
    feed("\xe1", 200);  // half a UTF-8 character, or Alt-a with the eighth bit set
    EXPECT_EQ(take(230), std::vector<TKey>{kbAltA});
}

// Mouse reports.
struct Mouse {
    std::uint16_t what;
    TPoint where;
    // The defaults let a row name only what matters, but all fields are compared, so an unexpected
    // wheel or modifier still fails.
    std::uint8_t buttons = 0;
    std::int8_t wheel = mwNone;
    std::uint8_t mods = 0;
    friend bool operator==(const Mouse&, const Mouse&) = default;
};

// The casts to int are needed because the stream would print eight-bit values as characters.
void PrintTo(const Mouse& m, std::ostream* os) {
    *os << "what " << m.what << " at " << m.where.x << "," << m.where.y << " buttons " << int(m.buttons)
        << " wheel " << int(m.wheel) << " mods " << int(m.mods);
}

// The caller owns the decoder, so a button pressed in one call is still held in the next. The
// double-click flag is not copied and goes unchecked here.
std::vector<Mouse> mouseOf(TKeyDecoder& d, const std::string& bytes, std::int64_t t = 0) {
    std::vector<Mouse> out;
    for (const TEvent& ev : decodeAll(d, bytes, t))
        out.push_back({ev.what, ev.mouse.where, ev.mouse.buttons, ev.mouse.wheel, ev.mouse.modifiers});
    return out;
}

// Reports count cells from 1 and events from 0, so 10;5 becomes {9, 4}. Adding 32 to the button
// marks a move, and a final small m marks a release.
TEST(KeyDecoderMouse, SgrPressDragRelease) {
    TKeyDecoder d;
    EXPECT_EQ(mouseOf(d, "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m"),
              (std::vector<Mouse>{{evMouseDown, {9, 4}, mbLeftButton},
                                  {evMouseMove, {10, 4}, mbLeftButton},
                                  {evMouseUp, {10, 4}, mbLeftButton}}));
    // A button still held after its release would keep a drag or auto-repeat going.
    EXPECT_EQ(d.buttonsHeld(), 0);
}

TEST(KeyDecoderMouse, SgrButtonsWheelAndModifiers) {
    TKeyDecoder d;
    EXPECT_EQ(mouseOf(d, "\x1b[<2;1;1M\x1b[<2;1;1m"),
              (std::vector<Mouse>{{evMouseDown, {0, 0}, mbRightButton}, {evMouseUp, {0, 0}, mbRightButton}}));
    EXPECT_EQ(mouseOf(d, "\x1b[<1;80;25M"), (std::vector<Mouse>{{evMouseDown, {79, 24}, mbMiddleButton}}));
    EXPECT_EQ(mouseOf(d, "\x1b[<1;80;25m"), (std::vector<Mouse>{{evMouseUp, {79, 24}, mbMiddleButton}}));
    // Codes 64 and 65 are wheel steps; they carry no button and need no release.
    EXPECT_EQ(mouseOf(d, "\x1b[<64;3;4M\x1b[<65;3;4M"),
              (std::vector<Mouse>{{evMouseWheel, {2, 3}, 0, mwUp}, {evMouseWheel, {2, 3}, 0, mwDown}}));
    EXPECT_EQ(mouseOf(d, "\x1b[<66;3;4M"), std::vector<Mouse>{});  // horizontal wheel
    EXPECT_EQ(mouseOf(d, "\x1b[<16;1;1M\x1b[<16;1;1m"),
              (std::vector<Mouse>{{evMouseDown, {0, 0}, mbLeftButton, mwNone, kbCtrlMod},
                                  {evMouseUp, {0, 0}, mbLeftButton, mwNone, kbCtrlMod}}));
    // 12 is 4 for Shift plus 8 for Alt, on button 0.
    EXPECT_EQ(mouseOf(d, "\x1b[<12;1;1M")[0].mods, kbShiftMod | kbAltMod);
}

TEST(KeyDecoderMouse, X10Form) {
    TKeyDecoder d;
    // Button code, column and row each plus 32; the release does not say which button.
    EXPECT_EQ(mouseOf(d, "\x1b[M *%\x1b[M@+%\x1b[M#+%"),
              (std::vector<Mouse>{{evMouseDown, {9, 4}, mbLeftButton},
                                  {evMouseMove, {10, 4}, mbLeftButton},
                                  {evMouseUp, {10, 4}, mbLeftButton}}));
    // Code 3 ('#' is 35, less 32) means released, so the button must come from the press
    // remembered before it.
    EXPECT_EQ(mouseOf(d, "\x1b[M\"!!\x1b[M#!!"),
              (std::vector<Mouse>{{evMouseDown, {0, 0}, mbRightButton}, {evMouseUp, {0, 0}, mbRightButton}}));
    EXPECT_EQ(mouseOf(d, "\x1b[M`!!\x1b[Ma!!"),
              (std::vector<Mouse>{{evMouseWheel, {0, 0}, 0, mwUp}, {evMouseWheel, {0, 0}, 0, mwDown}}));
    // The largest cell this form can express: 255 - 32 - 1 = 222. The bytes 0xFF are taken raw,
    // not as UTF-8 text.
    EXPECT_EQ(mouseOf(d, "\x1b[M \xff\xff"), (std::vector<Mouse>{{evMouseDown, {222, 222}, mbLeftButton}}));
}

// The button carries the same offset of 32 as in the X10 form, so 35 is 3, a release, but the
// coordinates are plain decimal numbers counted from 1.
TEST(KeyDecoderMouse, UrxvtDecimalForm) {
    TKeyDecoder d;
    EXPECT_EQ(mouseOf(d, "\x1b[32;10;5M\x1b[35;10;5M"),
              (std::vector<Mouse>{{evMouseDown, {9, 4}, mbLeftButton}, {evMouseUp, {9, 4}, mbLeftButton}}));
}

// The cut falls inside the column number: 1 and 2 together are 12, which is cell 11. The lengths 6
// and 4 leave out the literals' closing zero.
TEST(KeyDecoderMouse, ReportSplitAcrossReadsWaits) {
    TKeyDecoder d;
    d.feed(reinterpret_cast<const std::uint8_t*>("\x1b[<0;1"), 6, 0);
    TEvent ev;
    EXPECT_FALSE(d.next(ev, 1));
    d.feed(reinterpret_cast<const std::uint8_t*>("2;3M"), 4, 2);
    ASSERT_TRUE(d.next(ev, 2));
    EXPECT_EQ(ev.what, evMouseDown);
    EXPECT_EQ(ev.mouse.where, (TPoint{11, 2}));
}

TEST(KeyDecoderMouse, DoubleClick) {
    TKeyDecoder d;
    // One decoder serves all the calls, as each press is judged against the one before it.
    auto downs = [&](std::int64_t t, const char* bytes) {
        std::vector<bool> out;
        for (const TEvent& ev : decodeAll(d, bytes, t))
            if (ev.what == evMouseDown) out.push_back(ev.mouse.doubleClick);
        return out;
    };
    EXPECT_EQ(downs(0, "\x1b[<0;5;5M\x1b[<0;5;5m"), std::vector<bool>{false});
    EXPECT_EQ(downs(200, "\x1b[<0;5;5M\x1b[<0;5;5m"), std::vector<bool>{true});
    EXPECT_EQ(downs(300, "\x1b[<0;5;5M\x1b[<0;5;5m"), std::vector<bool>{false});  // a third is a new first
    // 1700 ms after the last press is too long for a pair. The press at 2100 comes soon enough but
    // lies one column further.
    EXPECT_EQ(downs(2000, "\x1b[<0;5;5M\x1b[<0;5;5m"), std::vector<bool>{false});
    EXPECT_EQ(downs(2100, "\x1b[<0;6;5M\x1b[<0;6;5m"), std::vector<bool>{false});  // another cell
}

// Keys and mouse reports must come out in the order of their bytes, with neither swallowing the
// start of the other.
TEST(KeyDecoderMouse, MouseThenKeysInOneRead) {
    TKeyDecoder d;
    std::vector<TEvent> evs = decodeAll(d, "\x1b[<0;2;2Mq\x1b[<0;2;2m\r");
    ASSERT_EQ(evs.size(), 4u);
    EXPECT_EQ(evs[0].what, evMouseDown);
    EXPECT_EQ(evs[1].keyDown.keyCode, 'q');
    EXPECT_EQ(evs[2].what, evMouseUp);
    EXPECT_EQ(evs[3].keyDown.keyCode, kbEnter);
}

// Everything goes in with a single feed, so the decoder must hold 20000 bytes without dropping
// any. The size check finds a loss, and the last character, 'f' as 19999 % 26 is 5, shows that the
// end was reached.
TEST(KeyDecoderLongInput, PasteOfManyBytesDecodesEveryCharacter) {
    TKeyDecoder d;
    std::string text;
    for (int i = 0; i < 20000; ++i) text += static_cast<char>('a' + i % 26);
    std::vector<TEvent> evs = decodeAll(d, text);
    ASSERT_EQ(evs.size(), text.size());
    EXPECT_EQ(evs.back().keyDown.keyCode, static_cast<TKey>(text.back()));
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A registered sequence wins over the built-in meaning: 11~ would be F1 but gives F11 here.
// Sequences that were not registered, such as 12~, keep their general form.
TEST(KeyDecoderKnownSequences, TerminalsOwnSequencesComeFirst) {
    TKeyDecoder d;
    d.addSequence("\x1b[25~", kbShiftF1, kbShiftMod);  // unknown to the general forms
    d.addSequence("\x1b[11~", kbF11, 0);               // differs from the general form
    d.addSequence("x", kbF12, 0);                      // not an escape sequence: ignored
    std::vector<TEvent> evs = decodeAll(d, "\x1b[25~\x1b[11~x\x1b[12~");
    ASSERT_EQ(evs.size(), 4u);
    EXPECT_EQ(evs[0].keyDown.keyCode, kbShiftF1);
    EXPECT_EQ(evs[0].keyDown.modifiers, kbShiftMod);
    EXPECT_EQ(evs[1].keyDown.keyCode, kbF11);
    EXPECT_EQ(evs[2].keyDown.keyCode, 'x');
    EXPECT_EQ(evs[3].keyDown.keyCode, kbF2);
}

// A registered sequence that has arrived only in part must be held back like any other prefix, not
// given up at the end of a read.
TEST(KeyDecoderKnownSequences, PrefixWaitsForTheRest) {
    TKeyDecoder d;
    d.addSequence("\x1b[25~", kbShiftF1, kbShiftMod);
    d.feed(reinterpret_cast<const std::uint8_t*>("\x1b[2"), 3, 0);
    TEvent ev;
    EXPECT_FALSE(d.next(ev, 1));
    d.feed(reinterpret_cast<const std::uint8_t*>("5~"), 2, 2);
    ASSERT_TRUE(d.next(ev, 2));
    EXPECT_EQ(ev.keyDown.keyCode, kbShiftF1);
}

}  // namespace
}  // namespace tv
