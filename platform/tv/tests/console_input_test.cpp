// The Windows console's key and mouse records reach the views with the same codes as the
// terminal's keys: each record becomes the bytes an xterm sends, read by the one key decoder.
#include <gtest/gtest.h>

#include <vector>

#include "platform/tv/console_input.h"
#include "platform/tv/key_decoder.h"

namespace tv {
namespace {

// Checks that a console record, turned into bytes and decoded again, gives the expected key or
// mouse event, so encoder and decoder are tested as a pair. Decode feeds the bytes to a fresh
// TKeyDecoder at time 0 and gathers its events. The key tests take one record at a time, while the
// drag test joins the bytes of several records, passing the same held to each call, and decodes
// them together.
constexpr std::uint32_t kAlt = kConsoleLeftAlt;
constexpr std::uint32_t kCtrl = kConsoleLeftCtrl;
constexpr std::uint32_t kShift = kConsoleShift;

// Every event the decoder makes of these bytes, a lone Esc finished by its timeout.
std::vector<TEvent> Decode(const std::string& bytes) {
    TKeyDecoder decoder;
    decoder.feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 0);
    std::vector<TEvent> events;
    TEvent ev;
    while (decoder.next(ev, 0)) events.push_back(ev);
    // pendingDeadline is -1 when nothing waits. A lone 0x1B gives no event at time 0, so the
    // decoder is asked once more at the deadline itself, the first moment at which the wait counts
    // as over.
    if (decoder.pendingDeadline() >= 0 && decoder.next(ev, decoder.pendingDeadline())) events.push_back(ev);
    return events;
}

// Rows with character 0 must be recognised by the virtual key alone, as 'F' with Alt is. Function
// keys count up from 0x70, so 0x74 is F5 and with Shift gives 0x5800.
TEST(ConsoleKeys, GiveTheTerminalsCodes) {
    struct Case {
        std::uint16_t vk;
        char16_t ch;
        std::uint32_t control;
        TKey code;
    } cases[] = {
        {'A', u'a', 0, 'a'},
        {'A', u'A', kShift, 'A'},
        {0xDF, u'£', kShift, 0x009C},
        {0x20, u' ', 0, kbSpace},
        {'X', u'x', kAlt, kbAltX},
        {'X', u'x', kConsoleRightAlt, kbAltX},
        {'F', 0, kAlt, kbAltF},
        {'1', u'1', kAlt, kbAlt1},
        {0x20, u' ', kAlt, kbAltSpace},
        {'C', 0x03, kCtrl, kbCtrlC},
        {'V', 0x16, kCtrl, kbCtrlV},
        {0x70, 0, 0, kbF1},
        {0x70, 0, kAlt, kbAltF1},
        {0x71, 0, kAlt, kbAltF2},
        {0x73, 0, kAlt, kbAltF4},
        {0x75, 0, kAlt, kbAltF6},
        {0x79, 0, kAlt, kbAltF10},
        {0x7B, 0, kAlt, kbAltF12},
        {0x74, 0, kShift, 0x5800},
        {0x79, 0, kCtrl, kbCtrlF10},
        {0x79, 0, 0, kbF10},
        {0x7A, 0, 0, kbF11},
        {0x26, 0, 0, kbUp},
        {0x28, 0, 0, kbDown},
        {0x25, 0, kCtrl, kbCtrlLeft},
        {0x27, 0, kShift, kbShiftRight},
        {0x24, 0, 0, kbHome},
        {0x23, 0, kCtrl, kbCtrlEnd},
        {0x21, 0, 0, kbPgUp},
        {0x22, 0, kCtrl, kbCtrlPgDn},
        {0x2D, 0, 0, kbIns},
        {0x2E, 0, 0, kbDel},
        {0x2E, 0, kShift, kbShiftDel},
        {0x2D, 0, kCtrl, kbCtrlIns},
        {0x09, u'\t', 0, kbTab},
        {0x09, u'\t', kShift, kbShiftTab},
        {0x0D, u'\r', 0, kbEnter},
        {0x08, 0x08, 0, kbBack},
        {0x1B, 0x1B, 0, kbEsc},
    };
    for (const auto& c : cases) {
        const auto events = Decode(consoleKeyBytes(ConsoleKey{true, c.vk, c.ch, c.control}));
        // A fatal check, because events[0] below does not exist when a record decodes to nothing.
        ASSERT_EQ(events.size(), 1u) << std::hex << c.vk << " " << c.control;
        EXPECT_EQ(events[0].what, evKeyDown);
        EXPECT_EQ(events[0].keyDown.keyCode, c.code) << std::hex << c.vk << " " << c.control;
    }
}

TEST(ConsoleKeys, ReleasesModifiersAndAltGrGiveNoAltKey) {
    EXPECT_EQ(consoleKeyBytes(ConsoleKey{false, 'A', u'a', 0}), "");
    // Shift, Ctrl and Alt pressed on their own send nothing, even with the Alt state set in the
    // record.
    for (std::uint16_t modifier : {0x10, 0x11, 0x12, 0xA0, 0xA5}) {
        EXPECT_EQ(consoleKeyBytes(ConsoleKey{true, modifier, 0, kAlt}), "") << modifier;
    }
    // AltGr+E on a German keyboard types the euro sign (no code page 437 form: refused), AltGr+Q "@".
    const auto at = Decode(consoleKeyBytes(ConsoleKey{true, 'Q', u'@', kConsoleRightAlt | kConsoleLeftCtrl}));
    ASSERT_EQ(at.size(), 1u);
    // Right Alt together with left Ctrl is AltGr, so the typed character wins. Right Alt alone is
    // plain Alt, as the kbAltX row above shows.
    EXPECT_EQ(at[0].keyDown.keyCode, '@');
    EXPECT_TRUE(
        Decode(consoleKeyBytes(ConsoleKey{true, 'E', u'€', kConsoleRightAlt | kConsoleLeftCtrl})).empty());
}

TEST(ConsoleMouse, PressDragReleaseAndWheelBecomeMouseEvents) {
    std::uint32_t held = 0;
    std::string bytes = consoleMouseBytes(ConsoleMouse{4, 2, 1, 0, 0}, held);
    bytes += consoleMouseBytes(ConsoleMouse{6, 2, 1, 1, 0}, held);
    bytes += consoleMouseBytes(ConsoleMouse{6, 2, 0, 0, 0}, held);
    // The wheel distance is the signed high word: 0x0078 is 120, one notch up, and 0xFF88 is -120,
    // one notch down.
    bytes += consoleMouseBytes(ConsoleMouse{1, 1, 0x00780000, 4, 0}, held);
    bytes += consoleMouseBytes(ConsoleMouse{1, 1, 0xFF880000, 4, 0}, held);
    // The release cleared the button and the wheel records set none.
    EXPECT_EQ(held, 0u);
    const auto events = Decode(bytes);
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].what, evMouseDown);
    EXPECT_EQ(events[0].mouse.where, (TPoint{4, 2}));
    EXPECT_EQ(events[0].mouse.buttons, mbLeftButton);
    EXPECT_EQ(events[1].what, evMouseMove);
    EXPECT_EQ(events[1].mouse.where, (TPoint{6, 2}));
    EXPECT_EQ(events[2].what, evMouseUp);
    EXPECT_EQ(events[3].what, evMouseWheel);
    EXPECT_EQ(events[3].mouse.wheel, mwUp);
    EXPECT_EQ(events[4].mouse.wheel, mwDown);
}

// Button state 2 is a bit mask here, not a button number.
TEST(ConsoleMouse, TheRightButtonIsTheRightButton) {
    std::uint32_t held = 0;
    const auto events = Decode(consoleMouseBytes(ConsoleMouse{0, 0, 2, 0, 0}, held));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mouse.buttons, mbRightButton);
}

}  // namespace
}  // namespace tv
