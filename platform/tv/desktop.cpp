/*
 * Builds the desktop's view tree and arranges the windows in it. TGroup handles each event first;
 * a command that is still unhandled then reaches the window cycling here. Cycling, tiling and
 * cascading all start from windows(), which lists the views front-most first, so index 0 means the
 * front window throughout. The geometry lives in free functions that only compute rectangles.
 */
#include "platform/tv/desktop.h"

#include <cmath>

namespace tv {

TBackground::TBackground(const TRect& bounds, std::uint8_t p) : TView(bounds), pattern(p) {
    growMode = gfGrowHiX | gfGrowHiY;
}

void TBackground::draw() {
    // One row is composed and writeLine repeats it over the full height.
    TDrawBuffer b(size.x);
    b.moveChar(0, pattern, mapColor(1), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

TPalette TBackground::getPalette() const { return TPalette{apDeskTop}; }

TDeskTop::TDeskTop(const TRect& bounds) : TGroup(bounds) {
    options |= ofSelectable;
    growMode = gfGrowHiX | gfGrowHiY;
    // Inserted by the constructor, so it lies behind the windows added later; the raw pointer lets
    // windows() leave it out.
    background =
        static_cast<TBackground*>(insert(std::make_unique<TBackground>(getExtent(), defaultPattern)));
}

std::vector<TView*> TDeskTop::windows() const {
    std::vector<TView*> out;
    // children() runs from back to front, hence the reverse walk.
    const auto kids = children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (*it != background) out.push_back(*it);
    }
    return out;
}

void TDeskTop::handleEvent(TEvent& event) {
    // The views inside get the command first; if one clears it, the test below stops the cycling.
    TGroup::handleEvent(event);
    if (event.what != evCommand) return;
    const auto selectable = [](TView* v) {
        return (v->options & ofSelectable) != 0 && v->getState(sfVisible) && !v->getState(sfDisabled);
    };
    std::vector<TView*> wins;
    for (TView* v : windows()) {
        if (selectable(v)) wins.push_back(v);
    }
    switch (event.message.command) {
        case cmNext:
            // The window at the back comes to the front, so repeated cmNext visits them all.
            if (wins.size() > 1) wins.back()->select();
            // Cleared even with fewer than two windows, so the command counts as handled.
            clearEvent(event);
            break;
        case cmPrev:
            // The front window goes to the back; the next one is in front now.
            if (wins.size() > 1) {
                moveToBack(wins.front());
                // The window just moved lies behind the background now, so the background must go
                // to the back after it or it would cover that window.
                moveToBack(background);
                wins[1]->select();
            }
            clearEvent(event);
            break;
        default: break;
    }
}

namespace {

std::vector<TView*> tileable(const TDeskTop& d) {
    std::vector<TView*> out;
    for (TView* v : d.windows()) {
        if ((v->options & ofTileable) != 0 && v->getState(sfVisible)) out.push_back(v);
    }
    return out;
}

}  // namespace

// The grid is as near square as count allows. Five windows give cols = 3 and rows = 2: three in
// the first row, two in the last. In an area 80 wide from x = 0, index 4 is row 1, column 1 of 2,
// so it spans x 40 to 80.
TRect tileRect(const TRect& area, int index, int count) {
    // Keeps the divisions below from dividing by zero.
    if (count <= 0) return area;
    const int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + cols - 1) / cols;
    const int row = index / cols;
    const int col = index % cols;
    // The last row may hold fewer windows; they share its width.
    const int inRow = row < rows - 1 ? cols : count - cols * (rows - 1);
    const int w = area.width();
    const int h = area.height();
    // Multiplying before dividing makes each right edge equal the next left edge, so rounding
    // leaves no gaps: 80 columns in three parts split at 26 and 53.
    return TRect(area.a.x + w * col / inRow, area.a.y + h * row / rows, area.a.x + w * (col + 1) / inRow,
                 area.a.y + h * (row + 1) / rows);
}

TRect cascadeRect(const TRect& area, int index, int count) {
    (void)count;
    return TRect(area.a.x + index, area.a.y + index, area.b.x, area.b.y);
}

void TDeskTop::tile(const TRect& r) {
    const auto wins = tileable(*this);
    const int n = static_cast<int>(wins.size());
    for (int i = 0; i < n; ++i) wins[static_cast<std::size_t>(i)]->locate(tileRect(r, i, n));
}

void TDeskTop::cascade(const TRect& r) {
    const auto wins = tileable(*this);  // front-most first
    const int n = static_cast<int>(wins.size());
    // The back-most window keeps the whole area; each one in front moves one cell in.
    for (int i = 0; i < n; ++i) wins[static_cast<std::size_t>(i)]->locate(cascadeRect(r, n - 1 - i, n));
}

}  // namespace tv
