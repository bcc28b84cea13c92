// A barcode scanner's burst: digits and Enter faster than any hand come as one cmKeyBurst, keys
// at a person's pace come as they are, and a burst no view takes comes again as its keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tv/commands.h"
#include "platform/tv/key_decoder.h"
#include "platform/tv/tests/tv_test_support.h"

namespace tv {
namespace {

using test::TestProgram;

// Records what the program's loop hands out; a scan is taken only when `takeScans`.
class BurstProgram : public TestProgram {
public:
    using TestProgram::TestProgram;
    // Two keys belong to one burst only if they lie within this many milliseconds. The cases below
    // sit on both sides of it: keys 2 ms apart join, while an Enter 31 ms after its digit does
    // not.
    int keyBurstGapMs() const override { return 30; }
    void handleEvent(TEvent& event) override {
        // Tested before the general key branch, which would otherwise record the 'q' and clear it,
        // and execute() would not return.
        if (event.what == evKeyDown && event.keyDown.keyCode == 'q') {
            endModal(cmQuit);  // the end of the script
            clearEvent(event);
        } else if (event.what == evKeyDown) {
            got.push_back(event.keyDown.keyCode == kbEnter
                              ? std::string("Enter")
                              : std::string(1, static_cast<char>(event.keyDown.keyCode)));
            clearEvent(event);
        } else if (event.what == evCommand && event.message.command == cmKeyBurst) {
            if (!takeScans) return;  // left as it came: handed out again as keys
            // infoPtr carries a std::string holding the digits alone, without the Enter that ended
            // them: pushScan("123") is logged as "scan 123".
            got.push_back("scan " + *static_cast<const std::string*>(event.message.infoPtr));
            clearEvent(event);
        }
    }
    bool takeScans = true;
    std::vector<std::string> got;
};

// Builds a key with a chosen time, so a case fixes the exact spacing of its keys.
TEvent At(TKey key, std::int64_t atMs) {
    TEvent e = TEvent::key(key);
    e.keyDown.atMs = atMs;
    return e;
}

// Queues the whole script before the loop starts, then the 'q' that ends it, so execute() returns
// once everything ahead of the 'q' has been handed out.
std::vector<std::string> HandedOut(bool takeScans, const std::function<void(THeadlessScreen&)>& script) {
    THeadlessScreen screen;
    BurstProgram app(screen);
    app.takeScans = takeScans;
    script(screen);
    screen.pushKey('q');
    app.execute();
    return app.got;
}

TEST(TvKeyBurst, WhatTheLoopHandsOut) {
    using Keys = std::vector<std::string>;
    const struct {
        const char* what;
        bool takeScans;
        std::function<void(THeadlessScreen&)> script;
        Keys expected;
    } cases[] = {
        {"a scan", true, [](THeadlessScreen& s) { s.pushScan("123"); }, Keys{"scan 123"}},
        {"two scans", true,
         [](THeadlessScreen& s) {
             s.pushScan("7");
             s.pushScan("499");
         },
         Keys{"scan 7", "scan 499"}},
        {"the same digits typed", true, [](THeadlessScreen& s) { s.pushText("123\r"); },
         Keys{"1", "2", "3", "Enter"}},
        {"a scan nobody takes", false,
         [](THeadlessScreen& s) {
             // The refused scan must come back ahead of the '6' queued behind it, and with its
             // Enter: 4, 5, Enter, 6.
             s.pushScan("45");
             s.pushText("6");
         },
         Keys{"4", "5", "Enter", "6"}},
        {"quick digits, then a person's Enter", true,
         [](THeadlessScreen& s) {
             // The digits are 2 ms apart and could begin a scan, but no quick Enter completes it,
             // so they must still come out singly and in order.
             s.pushEvent(At('6', 5000));
             s.pushEvent(At('9', 5002));
             s.pushKey(kbEnter);
         },
         Keys{"6", "9", "Enter"}},
        {"a letter in the burst", true,
         [](THeadlessScreen& s) {
             // All three keys are within the gap; the 'x' alone keeps them from being a scan, as a
             // burst is made of digits.
             for (const TEvent& e : {At('1', 5000), At('x', 5002), At(kbEnter, 5004)}) s.pushEvent(e);
         },
         Keys{"1", "x", "Enter"}},
        {"an Enter too late", true,
         [](THeadlessScreen& s) {
             // 5031 - 5000 = 31 ms, one more than keyBurstGapMs() allows.
             for (const TEvent& e : {At('8', 5000), At(kbEnter, 5031)}) s.pushEvent(e);
         },
         Keys{"8", "Enter"}},
    };
    for (const auto& c : cases) EXPECT_EQ(HandedOut(c.takeScans, c.script), c.expected) << c.what;
}

// Uses plain TestProgram, which does not override keyBurstGapMs(), so each getEvent() yields one
// key of the scan, Enter included.
TEST(TvKeyBurst, OffUnlessTheProgramAsks) {
    THeadlessScreen screen;
    TestProgram app(screen);
    std::vector<TKey> keys;
    screen.pushScan("12");
    for (int i = 0; i < 3; ++i) {
        TEvent e;
        app.getEvent(e);
        ASSERT_EQ(e.what, evKeyDown);
        keys.push_back(e.keyDown.keyCode);
    }
    EXPECT_EQ(keys, (std::vector<TKey>{TKey('1'), TKey('2'), TKey(kbEnter)}));
}

TEST(TvKeyBurst, TheDecoderStampsEachKeyWithTheTimeItsBytesCame) {
    TKeyDecoder decoder;
    const std::string scan = "42\r";
    decoder.feed(reinterpret_cast<const std::uint8_t*>(scan.data()), scan.size(), 1000);
    // Fed 150 ms after the first bytes but read in the same loop, at 1200. Each key must carry the
    // time of its own feed() call, not the time passed to next().
    decoder.feed(reinterpret_cast<const std::uint8_t*>("7"), 1, 1150);
    std::vector<std::int64_t> times;
    TEvent e;
    while (decoder.next(e, 1200)) times.push_back(e.keyDown.atMs);
    EXPECT_EQ(times, (std::vector<std::int64_t>{1000, 1000, 1000, 1150}));
}

}  // namespace
}  // namespace tv
