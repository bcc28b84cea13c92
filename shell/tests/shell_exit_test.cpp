// The end of the program: Exit saves the configuration once, clears the screen and ends with
// 0, also when the file cannot be written; every way of choosing Exit gets there.
#include <filesystem>
#include <string>

#include "platform/tv/menu.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;
using app_test::CrLfLines;

constexpr const char* kStored =
    "PBKDF2-SHA256:1:00000000000000000000000000000000:"
    "0000000000000000000000000000000000000000000000000000000000000000";

// The configuration of a first start: the organiser's name is "Unknown" in memory.
std::string FirstStartConfig() {
    return CrLfLines({"Unknown", "Unknown", "C:", kStored, "1", "10", "0.5", "10"});
}

bool ScreenIsBlank(const tv::THeadlessScreen& s) {
    for (int y = 0; y < s.size().y; ++y)
        if (s.rowText(y) != std::string(static_cast<std::size_t>(s.size().x), ' ')) return false;
    return true;
}

TEST(ShellExit, WritesTheConfigurationClearsTheScreenAndEndsWithZero) {
    AppFixture f;
    int calls = 0;
    int code = -1;
    bool blankAtExit = false;
    f.app().SetExitForTesting([&](int c) {
        ++calls;
        code = c;
        blankAtExit = ScreenIsBlank(f.screen);
    });
    f.app().SaveAndExit();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(blankAtExit) << f.screen.dump();
    EXPECT_EQ(f.ReadFile("KESBO.CFG"), FirstStartConfig());
}

TEST(ShellExit, TheRealExitEndsTheProcessWithZero) {
    AppFixture f;
    f.app();
    EXPECT_EXIT(f.app().SaveAndExit(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(f.ReadFile("KESBO.CFG"), FirstStartConfig());
}

TEST(ShellExit, ACfgThatCannotBeCreatedIsReportedAndTheProgramStillEnds) {
    AppFixture f;
    std::filesystem::create_directory(f.dir.file("KESBO.CFG"));
    os::ForgetDirectoryCache();
    bool messageShown = false;
    f.screen.pushCheck([&](tv::THeadlessScreen& s) { messageShown = s.findText("Cannot Create KESBO.CFG"); });
    f.screen.pushKey(tv::kbEnter);
    int code = -1;
    f.app().SetExitForTesting([&](int c) { code = c; });
    f.app().SaveAndExit();
    EXPECT_TRUE(messageShown) << f.screen.dump();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::is_directory(f.dir.file("KESBO.CFG")));
    EXPECT_TRUE(f.screen.scriptEmpty());
}

// Alt-X (status line and menu), the Items menu's Exit and a click on the status line item all
// save once and end.
TEST(ShellExit, EveryWayOfChoosingExitSavesOnce) {
    struct Case {
        const char* name;
        void (*push)(tv::THeadlessScreen&);
    };
    const Case cases[] = {
        {"Alt-X", [](tv::THeadlessScreen& s) { s.pushKey(tv::kbAltX); }},
        {"Items menu, x",
         [](tv::THeadlessScreen& s) {
             s.pushKey(tv::kbAltI);
             s.pushKey('x');
         }},
        {"Items menu, End, Enter",
         [](tv::THeadlessScreen& s) {
             s.pushKey(tv::kbAltI);
             s.pushKey(tv::kbEnd);
             s.pushKey(tv::kbEnter);
         }},
        {"Items menu by mouse",
         [](tv::THeadlessScreen& s) {
             s.pushClick({6, 0});
             // The entry is found on the screen, then clicked where it stands.
             s.pushCheck([](tv::THeadlessScreen& screen) {
                 tv::TPoint at;
                 ASSERT_TRUE(screen.findText("Exit", &at)) << screen.dump();
                 screen.pushClick(at);
             });
         }},
        {"status line click",
         [](tv::THeadlessScreen& s) {
             s.pushClick({3, 24});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppFixture f;
        int calls = 0;
        f.app().SetExitForTesting([&](int) { ++calls; });
        c.push(f.screen);
        // Queued behind whatever the case's own checks add.
        f.screen.pushCheck([](tv::THeadlessScreen& s) { s.pushEvent(tv::TEvent::command(tv::cmQuit)); });
        f.app().run();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(f.ReadFile("KESBO.CFG"), FirstStartConfig());
    }
}

}  // namespace
