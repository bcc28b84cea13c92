/*
 * Turns clicks, drags, wheel turns and keys into a value between minVal and maxVal, drawn as a
 * thumb between two arrows. handleEvent works out a new value and hands it to setValue; the
 * setters all end in setParams, which clamps, stores, redraws and, if the value moved, calls
 * scrollDraw to broadcast to the owner. thumbPos maps the value to a cell for both drawing and hit
 * testing, so a click is judged by the thumb the user sees.
 */
#include "platform/tv/scroll_bar.h"

#include <algorithm>

#include "platform/tv/group.h"

namespace tv {

namespace {
// Characters: arrow back, arrow forward, page area, thumb.
constexpr std::uint8_t kVertical[4] = {0x1E, 0x1F, 0xB1, 0xFE};
constexpr std::uint8_t kHorizontal[4] = {0x11, 0x10, 0xB1, 0xFE};
constexpr int kWheelArrows = 3;
}  // namespace

TScrollBar::TScrollBar(const TRect& bounds) : TView(bounds) {
    eventMask |= evMouseWheel | evBroadcast;
    // A vertical bar keeps its width and follows the owner's right edge while stretching
    // downwards; a horizontal one follows the bottom edge and stretches to the right.
    growMode = vertical() ? gfGrowLoX | gfGrowHiX | gfGrowHiY : gfGrowLoY | gfGrowHiX | gfGrowHiY;
}

TPalette TScrollBar::getPalette() const {
    return TPalette{wpScrollBarPage, wpScrollBarIcons, wpScrollBarIcons};
}

// Two cells go to the arrows and one to the thumb, which leaves len - 3 steps of travel. With
// length 10 and range 0..100, value 50 gives 50 * 7 / 100 = 3. Rounding down means the last
// position is reached only at maxVal. An empty range returns 0 before the division could divide by
// zero.
int TScrollBar::thumbPos() const {
    const int len = vertical() ? size.y : size.x;
    const int room = len - 3;
    if (room <= 0 || maxVal <= minVal) return 0;
    return static_cast<int>(static_cast<long long>(value - minVal) * room / (maxVal - minVal));
}

void TScrollBar::draw() {
    const std::uint8_t* chars = vertical() ? kVertical : kHorizontal;
    const int len = vertical() ? size.y : size.x;
    if (len <= 0) return;
    TDrawBuffer b(len);
    b.moveChar(0, chars[2], mapColor(1), len);
    b.moveChar(0, chars[0], mapColor(2), 1);
    if (len > 1) b.moveChar(len - 1, chars[1], mapColor(2), 1);
    if (len > 2) b.moveChar(1 + thumbPos(), chars[3], mapColor(3), 1);
    if (vertical()) {
        writeBuf(0, 0, 1, len, b);  // one cell per row
    } else {
        writeLine(0, 0, len, 1, b);
    }
}

void TScrollBar::setParams(int v, int mn, int mx, int pg, int ar) {
    // std::clamp needs ordered bounds, so a maximum below the minimum is raised to it first.
    mx = std::max(mx, mn);
    v = std::clamp(v, mn, mx);
    const bool changed = v != value;
    value = v;
    minVal = mn;
    maxVal = mx;
    pgStep = pg;
    arStep = ar;
    // All fields are stored by now, so a receiver of the broadcast reads the new state. A new
    // range or step alone redraws without a broadcast, unless clamping moved the value.
    drawView();
    if (changed) scrollDraw();
}

void TScrollBar::setValue(int v) { setParams(v, minVal, maxVal, pgStep, arStep); }
void TScrollBar::setRange(int mn, int mx) { setParams(value, mn, mx, pgStep, arStep); }
void TScrollBar::setStep(int pg, int ar) { setParams(value, minVal, maxVal, pg, ar); }

int TScrollBar::scrollStep(int part) {
    const bool page = part == sbPageLeft || part == sbPageRight || part == sbPageUp || part == sbPageDown;
    const bool back = part == sbLeftArrow || part == sbPageLeft || part == sbUpArrow || part == sbPageUp;
    const int step = page ? pgStep : arStep;
    return back ? -step : step;
}

void TScrollBar::scrollDraw() { message(owner, evBroadcast, cmScrollBarChanged, this); }

namespace {

// With length 10 and thumbPos 3 the thumb is cell 4: cell 0 is the back arrow, 1 to 3 page back, 5
// to 8 page forward, 9 is the forward arrow. Positions beyond either end also count as arrows,
// which is why the repeat loop checks mouseInView too.
int partAt(const TScrollBar& bar, TPoint p) {
    const bool v = bar.vertical();
    const int pos = v ? p.y : p.x;
    const int len = v ? bar.size.y : bar.size.x;
    const int thumb = 1 + bar.thumbPos();
    if (pos <= 0) return v ? sbUpArrow : sbLeftArrow;
    if (pos >= len - 1) return v ? sbDownArrow : sbRightArrow;
    if (pos == thumb) return sbIndicator;
    if (pos < thumb) return v ? sbPageUp : sbPageLeft;
    return v ? sbPageDown : sbPageRight;
}

}  // namespace

void TScrollBar::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
        case evMouseDown: {
            message(owner, evBroadcast, cmScrollBarClicked, this);
            const int part = partAt(*this, makeLocal(event.mouse.where));
            TEvent e = event;
            if (part == sbIndicator) {
                const int len = (vertical() ? size.y : size.x) - 3;
                while (mouseEvent(e, evMouseMove)) {
                    const TPoint p = makeLocal(e.mouse.where);
                    // The 1 taken off is the arrow cell. With length 10 and range 0..100, the
                    // pointer on cell 4 gives pos 3 and value 3 * 100 / 7 = 42.
                    const int pos = std::clamp((vertical() ? p.y : p.x) - 1, 0, std::max(len, 0));
                    if (len > 0)
                        setValue(minVal +
                                 static_cast<int>(static_cast<long long>(pos) * (maxVal - minVal) / len));
                }
            } else {
                setValue(value + scrollStep(part));
                // A held button repeats while the pointer stays on the same part.
                while (mouseEvent(e, evMouseAuto | evMouseMove)) {
                    if (e.what == evMouseAuto && mouseInView(e.mouse.where) &&
                        partAt(*this, makeLocal(e.mouse.where)) == part) {
                        setValue(value + scrollStep(part));
                    }
                }
            }
            clearEvent(event);
            break;
        }
        case evMouseWheel:
            setValue(value + event.mouse.wheel * kWheelArrows * arStep);
            clearEvent(event);
            break;
        case evKeyDown: {
            if (!handleKeyboard || !getState(sfVisible)) break;
            int v = value;
            const TKey k = event.keyDown.keyCode;
            if (vertical()) {
                switch (k) {
                    case kbUp: v -= arStep; break;
                    case kbDown: v += arStep; break;
                    case kbPgUp: v -= pgStep; break;
                    case kbPgDn: v += pgStep; break;
                    case kbCtrlPgUp:
                    case kbHome: v = minVal; break;
                    case kbCtrlPgDn:
                    case kbEnd: v = maxVal; break;
                    // Returning here skips clearEvent, so a key the bar has no use for stays
                    // available to other views.
                    default: return;
                }
            } else {
                switch (k) {
                    case kbLeft: v -= arStep; break;
                    case kbRight: v += arStep; break;
                    case kbCtrlLeft: v -= pgStep; break;
                    case kbCtrlRight: v += pgStep; break;
                    case kbHome: v = minVal; break;
                    case kbEnd: v = maxVal; break;
                    default: return;
                }
            }
            setValue(v);
            clearEvent(event);
            break;
        }
        default: break;
    }
}

}  // namespace tv
