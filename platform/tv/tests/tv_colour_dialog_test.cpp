// The colour dialog: choosing a group, an item and its colours by keys and mouse, working on a
// copy of the palette; OK hands the changed copy over, Cancel leaves every colour as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tv/colour_dialog.h"
#include "platform/tv/tests/tv_controls_support.h"

namespace tv::test {
namespace {

// The three groups cover the cases the tests need: a single item, a short list, and one too long
// for the item list's window. Each number beside a name is the palette entry that item edits, so a
// test can go from the place of an item in its group to its colour.
std::vector<TColorGroup> groups() {
    std::vector<TColorGroup> g = {
        {"Desktop", {{"Colour", 32}}},
        {"Menus",
         {{"Normal", 2},
          {"Disabled", 3},
          {"Shortcut", 4},
          {"Selected", 5},
          {"Selected disabled", 6},
          {"Shortcut selected", 7}}},
        {"Dialogs", {}},
    };
    const char* names[] = {
        "Frame/background", "Frame icons",      "Scroll bar page",  "Scroll bar icons",  "Static text",
        "Label normal",     "Label selected",   "Label shortcut",   "Button normal",     "Button default",
        "Button selected",  "Button disabled",  "Button shortcut",  "Button shadow",     "Cluster normal",
        "Cluster selected", "Cluster shortcut", "Input normal",     "Input selected",    "Input arrow",
        "History button",   "History sides",    "History bar page", "History bar icons", "List normal",
        "List focused",     "List selected",    "List divider",     "Information pane"};
    // The dialog entries run on without a gap, so a name's index plus 33 is its entry: "Static
    // text" has index 4 and gets 37, and the last of the 29 names has index 28 and gets 61. The
    // order of the names therefore matters as much as their wording.
    std::uint8_t entry = 33;
    // The index 2 relies on "Dialogs" being the third group above.
    for (const char* n : names) g[2].items.push_back({n, entry++});
    return g;
}

// Dialog-relative places of the parts, and where the dialog stands for the test.
constexpr TPoint kOrigin{5, 2};
constexpr TPoint kGroupList{3, 3};
constexpr TPoint kItemList{21, 3};
// The colours stand four to a row, so the 16 foreground ones take rows 3 to 6 and the 8 background
// ones rows 9 and 10.
constexpr TPoint kForeground{43, 3};
constexpr TPoint kBackground{43, 9};
constexpr TPoint kSample{43, 12};
constexpr TPoint kOk{37, 15};
constexpr TPoint kCancel{48, 15};

// Each test queues its keys, clicks and checks on the harness's screen first and then calls run(),
// which plays them against the dialog. The checks hold references to the test's locals, so these
// must outlive the run.
struct ColourRun {
    ColourRun() : dialog("", groups()) {
        // cell() counts on the dialog standing exactly at kOrigin, so centring is switched off
        // before the origin is set.
        dialog.options &= static_cast<std::uint16_t>(~ofCentered);
        dialog.origin = kOrigin;
        dialog.setPalette(h.app.appPalette());
    }
    // A screen cell of a part of the dialog.
    TPoint cell(TPoint part, int x, int y) const {
        // Adds up desktop, dialog, part and offset: the OK button's (37,15) with offset (3,0)
        // gives (45,17) on the desktop, to which the desktop's own origin is added.
        return h.app.deskTop->origin + kOrigin + part + TPoint{x, y};
    }
    // The caller's side: the changed palette is applied only after OK.
    std::uint16_t run() {
        const std::uint16_t result = h.run(dialog);
        if (result == cmOK) h.app.setAppPalette(dialog.palette());
        return result;
    }
    // The harness is declared before the dialog, so it is built first and destroyed last.
    ControlsHarness h;
    TColorDialog dialog;
};

TEST(TvColourDialog, StartsOnTheFirstItemOfTheFirstGroup) {
    ColourRun r;
    EXPECT_EQ(r.dialog.groupIndex(), 0);
    EXPECT_EQ(r.dialog.itemIndex(), 0);
    // The group's only item is entry 32, so the comparison below needs apDeskTop to name that same
    // entry.
    const std::uint8_t desktop = r.h.app.appPalette().at(apDeskTop);
    r.h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(s.text(r.cell(kGroupList, 1, 0).x, r.cell(kGroupList, 1, 0).y, 7), "Desktop");
        EXPECT_EQ(s.text(r.cell(kGroupList, 1, 1).x, r.cell(kGroupList, 1, 1).y, 5), "Menus");
        EXPECT_EQ(s.text(r.cell(kItemList, 1, 0).x, r.cell(kItemList, 1, 0).y, 6), "Colour");
        const TPoint sample = r.cell(kSample, 0, 0);
        EXPECT_EQ(s.text(sample.x, sample.y, 5), "Text ");
        EXPECT_EQ(s.attrAt(sample.x, sample.y), desktop);
        // The chosen foreground cell carries the mark.
        const int fg = desktop & 0x0F;
        // A colour cell is three columns wide with the mark in its middle column. Colour 14, for
        // example, is in column 2 of row 3, so its mark is at offset (7,3).
        const TPoint mark = r.cell(kForeground, (fg % 4) * 3 + 1, fg / 4);
        EXPECT_EQ(s.charAt(mark.x, mark.y), 0x08);
        // The background has only three bits; the mask drops the attribute's top bit, which has no
        // cell in the grid.
        const int bg = (desktop >> 4) & 0x07;
        const TPoint bgMark = r.cell(kBackground, (bg % 4) * 3 + 1, bg / 4);
        EXPECT_EQ(s.charAt(bgMark.x, bgMark.y), 0x08);
    });
    r.h.screen.pushKey(kbEsc);
    EXPECT_EQ(r.run(), cmCancel);
}

// Menus / Disabled (entry 3): foreground one step right, background one step right.
void scriptKeyboardEdit(THeadlessScreen& s) {
    // The steps count from the state of a new dialog, with the first group chosen and the focus in
    // the group list.
    s.pushKey(kbDown);  // group Menus
    s.pushKey(kbTab);   // items
    s.pushKey(kbDown);  // Disabled
    s.pushKey(kbTab);   // foreground
    s.pushKey(kbRight);
    s.pushKey(kbTab);  // background
    s.pushKey(kbRight);
}

TEST(TvColourDialog, OkHandsOverTheChangedCopy) {
    ColourRun r;
    const TPalette before = r.h.app.appPalette();
    const std::uint8_t old = before.at(apMenuDisabled);
    // Background and foreground each go up by one and wrap within their own range, and the top bit
    // is kept. An old value of 0x78 would give 0x09: background 7 wraps to 0, foreground 8 becomes
    // 9.
    const auto expected = static_cast<std::uint8_t>((old & 0x80) | ((((old >> 4) & 7) + 1) % 8) << 4 |
                                                    (((old & 0x0F) + 1) % 16));
    scriptKeyboardEdit(r.h.screen);
    r.h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(r.dialog.groupIndex(), 1);
        EXPECT_EQ(r.dialog.itemIndex(), 1);
        const TPoint sample = r.cell(kSample, 0, 0);
        EXPECT_EQ(s.attrAt(sample.x, sample.y), expected);
        // Only the copy has changed so far.
        EXPECT_EQ(r.h.app.appPalette(), before);
    });
    r.h.screen.pushKey(kbEnter);  // OK is the default button
    EXPECT_EQ(r.run(), cmOK);
    const TPalette after = r.dialog.palette();
    EXPECT_EQ(after.at(apMenuDisabled), expected);
    // Palette entries count from 1, so the loop includes size() itself.
    for (std::size_t i = 1; i <= before.size(); ++i) {
        if (i != apMenuDisabled) {
            EXPECT_EQ(after.at(i), before.at(i)) << i;
        }
    }
    EXPECT_EQ(r.h.app.appPalette(), after);
}

TEST(TvColourDialog, CancelLeavesEveryColourAsItWas) {
    ColourRun r;
    const TPalette before = r.h.app.appPalette();
    scriptKeyboardEdit(r.h.screen);
    r.h.screen.pushKey(kbEsc);
    EXPECT_EQ(r.run(), cmCancel);
    EXPECT_EQ(r.h.app.appPalette(), before);

    // The Cancel button does the same.
    ColourRun again;
    scriptKeyboardEdit(again.h.screen);
    again.h.screen.pushClick(again.cell(kCancel, 3, 0));
    EXPECT_EQ(again.run(), cmCancel);
    EXPECT_EQ(again.h.app.appPalette(), before);
}

TEST(TvColourDialog, MouseChoosesGroupItemAndColours) {
    ColourRun r;
    r.h.screen.pushClick(r.cell(kGroupList, 2, 2));   // Dialogs
    // This click must follow the one on the group, since row 4 means "Static text" only while the
    // items of Dialogs are listed.
    r.h.screen.pushClick(r.cell(kItemList, 2, 4));    // Static text, entry 37
    // Column 7 falls in the third cell (7 / 3 = 2) of row 3, so the colour is 3 * 4 + 2 = 14.
    r.h.screen.pushClick(r.cell(kForeground, 7, 3));  // colour 14: yellow
    r.h.screen.pushClick(r.cell(kBackground, 4, 0));  // colour 1: blue
    r.h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(r.dialog.groupIndex(), 2);
        EXPECT_EQ(r.dialog.itemIndex(), 4);
        const TPoint sample = r.cell(kSample, 0, 0);
        // Blue (1) in the high half and yellow (14) in the low half make 0x1E.
        EXPECT_EQ(s.attrAt(sample.x, sample.y), 0x1E);
    });
    r.h.screen.pushClick(r.cell(kOk, 3, 0));
    EXPECT_EQ(r.run(), cmOK);
    EXPECT_EQ(r.h.app.appPalette().at(37), 0x1E);
}

TEST(TvColourDialog, ItemsOfALongGroupScroll) {
    ColourRun r;
    r.h.screen.pushKey(kbEnd);  // group Dialogs
    r.h.screen.pushKey(kbTab);
    r.h.screen.pushKey(kbEnd);  // its last item
    r.h.screen.pushCheck([&](THeadlessScreen& s) {
        EXPECT_EQ(r.dialog.itemIndex(), 28);
        // The list shows 12 rows, so with item 28 on the bottom row the top row holds item 17.
        const TPoint last = r.cell(kItemList, 1, 11);  // the bottom row of the list
        EXPECT_EQ(s.text(last.x, last.y, 16), "Information pane");
    });
    r.h.screen.pushKey(kbHome);
    r.h.screen.pushKey(kbPgDn);
    r.h.screen.pushCheck([&](THeadlessScreen& s) {
        // From the first item, page down goes to the bottom visible row, 11, without scrolling, so
        // the first name is still at the top.
        EXPECT_EQ(r.dialog.itemIndex(), 11);
        const TPoint first = r.cell(kItemList, 1, 0);
        EXPECT_EQ(s.text(first.x, first.y, 16), "Frame/background");
    });
    // One wheel step moves the chosen item itself by one, from 11 to 12.
    r.h.screen.pushWheel(r.cell(kItemList, 3, 3), mwDown);
    r.h.screen.pushCheck([&](THeadlessScreen&) { EXPECT_EQ(r.dialog.itemIndex(), 12); });
    r.h.screen.pushKey(kbEsc);
    r.run();
}

TEST(TvColourDialog, SetPaletteShowsTheColoursOfTheLoadedCopy) {
    ColourRun r;
    TPalette custom = r.h.app.appPalette();
    custom.set(apDeskTop, 0x4E);
    // Replaces the palette that the constructor of ColourRun loaded; the sample and the marks must
    // follow it.
    r.dialog.setPalette(custom);
    r.h.screen.pushCheck([&](THeadlessScreen& s) {
        const TPoint sample = r.cell(kSample, 0, 0);
        EXPECT_EQ(s.attrAt(sample.x, sample.y), 0x4E);
        const TPoint mark = r.cell(kForeground, (14 % 4) * 3 + 1, 14 / 4);
        EXPECT_EQ(s.charAt(mark.x, mark.y), 0x08);
    });
    r.h.screen.pushKey(kbEnter);
    EXPECT_EQ(r.run(), cmOK);
    EXPECT_EQ(r.dialog.palette(), custom);
}

// Every cell shows its own colour, black included (attribute 0 is a colour, not "keep").
TEST(TvColourDialog, ColourCellsShowTheirColours) {
    ColourRun r;
    TPalette blackOnBlack = r.h.app.appPalette();
    blackOnBlack.set(apDeskTop, 0x00);
    r.dialog.setPalette(blackOnBlack);
    r.h.screen.pushCheck([&](THeadlessScreen& s) {
        for (int c = 0; c < 16; ++c) {
            // Looks at the first column of each cell, because the middle one may carry the mark.
            // The cell is a solid block, so its colour is the foreground half of the attribute.
            const TPoint p = r.cell(kForeground, (c % 4) * 3, c / 4);
            EXPECT_EQ(s.charAt(p.x, p.y), 0xDB) << c;
            EXPECT_EQ(s.attrAt(p.x, p.y), c) << c;
        }
        for (int c = 0; c < 8; ++c) {
            // Here too the attribute is the plain colour number, not shifted into the background
            // half; the third column keeps clear of the mark.
            const TPoint p = r.cell(kBackground, (c % 4) * 3 + 2, c / 4);
            EXPECT_EQ(s.attrAt(p.x, p.y), c) << c;
        }
        // The mark on the black cell is drawn so it can be seen.
        const TPoint mark = r.cell(kForeground, 1, 0);
        EXPECT_EQ(s.charAt(mark.x, mark.y), 0x08);
        // In the cell's own attribute, 0x00, the mark would be black on black, so black on light
        // grey is expected instead.
        EXPECT_EQ(s.attrAt(mark.x, mark.y), 0x70);
        const TPoint sample = r.cell(kSample, 0, 0);
        EXPECT_EQ(s.attrAt(sample.x, sample.y), 0x00);
    });
    r.h.screen.pushKey(kbEsc);
    r.run();
}

TEST(TvColourDialog, WithoutGroupsItStillOpensAndCloses) {
    // ColourRun always passes groups(), so this test sets up the harness and the dialog itself. It
    // uses keys alone and needs no fixed position.
    ControlsHarness h;
    TColorDialog dialog("", {});
    dialog.setPalette(h.app.appPalette());
    // With no group to choose, the index is -1 rather than 0.
    EXPECT_EQ(dialog.groupIndex(), -1);
    h.screen.pushKey(kbTab);
    h.screen.pushKey(kbTab);
    h.screen.pushKey(kbRight);  // a colour chosen with no item changes nothing
    h.screen.pushKey(kbEnter);
    EXPECT_EQ(h.run(dialog), cmOK);
    EXPECT_EQ(dialog.palette(), h.app.appPalette());
}

}  // namespace
}  // namespace tv::test
