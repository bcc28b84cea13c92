// A program on the headless screen for driving small dialogs of controls, and helpers to read
// what a view shows.
#pragma once
#include <cstdint>
#include <string>

#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/headless_screen.h"
#include "platform/tv/palette.h"
#include "platform/tv/program.h"

namespace tv::test {

class ControlsHarness {
public:
    ControlsHarness() { app.init(); }

    // Runs the dialog modally over the desktop until the script ends it; the dialog stays the
    // caller's, so its controls can be read afterwards.
    std::uint16_t run(TDialog& dialog) { return app.deskTop->execView(&dialog); }

    // Where a cell of a control of `dialog` will be on the screen once the dialog runs (the
    // dialog at its own origin on the desktop), for scripting clicks in advance.
    TPoint cell(const TDialog& dialog, const TView& control, int x, int y = 0) const {
        return app.deskTop->origin + dialog.origin + control.origin + TPoint{x, y};
    }

    THeadlessScreen screen{80, 25};
    TProgram app{screen};
};

// The default attribute of an entry of the dialog palette (dpXxx), through the application
// palette's dialog part.
inline std::uint8_t dialogColour(std::uint8_t dialogEntry) {
    return defaultAppPalette().at(static_cast<std::size_t>(apDialog) + dialogEntry - 2);
}

// The cells of row `row` of a view as they are on the screen. Only valid while the view is in
// the program's tree, that is inside a check of the script.
inline std::string shownRow(const THeadlessScreen& s, const TView& v, int row = 0) {
    const TPoint g = v.makeGlobal(TPoint{0, row});
    return s.text(g.x, g.y, v.size.x);
}

inline std::uint8_t shownAttr(const THeadlessScreen& s, const TView& v, int x, int row = 0) {
    const TPoint g = v.makeGlobal(TPoint{x, row});
    return s.attrAt(g.x, g.y);
}

inline std::uint8_t shownChar(const THeadlessScreen& s, const TView& v, int x, int row = 0) {
    const TPoint g = v.makeGlobal(TPoint{x, row});
    return s.charAt(g.x, g.y);
}

// The screen position of a cell of a view (for clicks), while it is in the tree.
inline TPoint at(const TView& v, int x, int y = 0) { return v.makeGlobal(TPoint{x, y}); }

}  // namespace tv::test
