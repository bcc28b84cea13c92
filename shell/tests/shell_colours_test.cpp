// Change Colours: the dialog's groups and items, OK applies and redraws, Cancel changes nothing.
#include <cctype>
#include <string>

#include "platform/tv/colour_dialog.h"
#include "platform/tv/palette.h"
#include "shell/tests/app_fixture.h"

namespace {

using app_test::AppFixture;

// A desktop cell away from the dialog (which stands centred, rows 3..20).
constexpr tv::TPoint kDesktopCell{2, 1};

TEST(ShellColours, TheGroupsNameEveryItemAndItsPaletteEntry) {
    const std::vector<tv::TColorGroup> groups = RallyColourGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].name, "Desktop");
    EXPECT_EQ(groups[1].name, "Menus");
    EXPECT_EQ(groups[2].name, "Dialogs");
    ASSERT_EQ(groups[0].items.size(), 1u);
    EXPECT_EQ(groups[0].items[0].name, "Colour");
    EXPECT_EQ(groups[0].items[0].index, tv::apDeskTop);
    // The menus take entries 2 to 7 and the dialogs 33 to 61, in palette order.
    ASSERT_EQ(groups[1].items.size(), 6u);
    for (std::size_t i = 0; i < groups[1].items.size(); ++i) EXPECT_EQ(groups[1].items[i].index, 2 + i);
    ASSERT_EQ(groups[2].items.size(), 29u);
    for (std::size_t i = 0; i < groups[2].items.size(); ++i) EXPECT_EQ(groups[2].items[i].index, 33 + i);
    EXPECT_EQ(groups[1].items[5].name, "Shortcut selected");
    EXPECT_EQ(groups[2].items[0].name, "Frame/background");
    EXPECT_EQ(groups[2].items[28].name, "Information pane");
}

TEST(ShellColours, OkAppliesTheChangedColourAndRedrawsInIt) {
    AppFixture f;
    const std::uint8_t before = f.app().appPalette().at(tv::apDeskTop);
    // The dialog opens on the desktop group's only item; one step right on the foreground.
    f.screen.pushCheck([](tv::THeadlessScreen& s) {
        // No title: the top edge of the frame holds no letters.
        tv::TPoint at;
        ASSERT_TRUE(s.findText("Desktop", &at)) << s.dump();
        const std::string top = s.text(9, 3, 61);
        for (char c : top) EXPECT_FALSE(std::isalpha(static_cast<unsigned char>(c))) << top;
    });
    f.screen.pushKey(tv::kbAltF);
    f.screen.pushKey(tv::kbRight);
    f.screen.pushKey(tv::kbEnter);
    f.screen.pushCheck([&](tv::THeadlessScreen& s) {
        const std::uint8_t now = f.app().appPalette().at(tv::apDeskTop);
        EXPECT_EQ(s.attrAt(kDesktopCell.x, kDesktopCell.y), now) << s.dump();
    });
    f.screen.pushEvent(tv::TEvent::command(tv::cmQuit));
    f.app().ChangeColours();
    const std::uint8_t after = f.app().appPalette().at(tv::apDeskTop);
    EXPECT_NE(after, before);
    EXPECT_EQ(after & 0xF0, before & 0xF0) << "only the foreground was changed";
    f.app().run();
    EXPECT_TRUE(f.screen.scriptEmpty());
}

TEST(ShellColours, CancelLeavesEveryColourAsItWas) {
    AppFixture f;
    const tv::TPalette before = f.app().appPalette();
    f.app().flushScreen();
    const std::uint8_t cellBefore = f.screen.attrAt(kDesktopCell.x, kDesktopCell.y);
    // Changes to two items, then Esc.
    f.screen.pushKey(tv::kbAltF);
    f.screen.pushKey(tv::kbRight);
    f.screen.pushKey(tv::kbAltG);
    f.screen.pushKey(tv::kbDown);
    f.screen.pushKey(tv::kbAltB);
    f.screen.pushKey(tv::kbRight);
    f.screen.pushKey(tv::kbEsc);
    f.app().ChangeColours();
    EXPECT_EQ(f.app().appPalette(), before);
    f.app().flushScreen();
    EXPECT_EQ(f.screen.attrAt(kDesktopCell.x, kDesktopCell.y), cellBefore);
    EXPECT_TRUE(f.screen.scriptEmpty());
}

}  // namespace
