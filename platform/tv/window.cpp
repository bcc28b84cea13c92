/*
 * Gives a group of views a frame, a shadow and window behaviour: dragging, zooming, closing and
 * selection by number. The group sees each event first; handleEvent then acts on commands, Tab
 * keys and one broadcast, with each command gated by its bits in flags. Dragging, zooming and
 * deletion depend on the owner, so a window without one skips them.
 */
#include "platform/tv/window.h"

#include "platform/tv/frame.h"
#include "platform/tv/scroll_bar.h"

namespace tv {

namespace {
constexpr TPoint kMinWindowSize{16, 6};
}

TWindow::TWindow(const TRect& bounds, std::string title_, int number_)
    : TGroup(bounds), title(std::move(title_)), number(number_) {
    state |= sfShadow;
    options |= ofSelectable | ofTopSelect | ofFirstClick | ofTileable;
    growMode = gfGrowAll | gfGrowRel;
    // The group owns the frame after insert, so the member is a plain pointer into it; it stays
    // null when initFrame returns nothing.
    if (auto f = initFrame(getExtent())) frame = static_cast<TFrame*>(insert(std::move(f)));
}

TWindow::~TWindow() = default;

std::unique_ptr<TFrame> TWindow::initFrame(const TRect& bounds) { return std::make_unique<TFrame>(bounds); }

TPalette TWindow::getPalette() const {
    switch (palette) {
        case wpCyanWindow: return windowPalette(apCyanWindow);
        case wpGrayWindow: return windowPalette(apGrayWindow);
        default: return windowPalette(apBlueWindow);
    }
}

void TWindow::handleEvent(TEvent& event) {
    TGroup::handleEvent(event);
    switch (event.what) {
        case evCommand: {
            // A command without a target is for whichever window receives it; one that names
            // another window is left alone.
            const bool forMe = event.message.infoPtr == nullptr || event.message.infoPtr == this;
            switch (event.message.command) {
                case cmResize:
                    if ((flags & (wfMove | wfGrow)) != 0 && owner != nullptr && forMe) {
                        TPoint mn, mx;
                        sizeLimits(mn, mx);
                        // The wf bits are merged into the drag mode unchanged, so wfMove and
                        // wfGrow must keep the values dragView reads.
                        dragView(event, static_cast<std::uint8_t>(dragMode | (flags & (wfMove | wfGrow))),
                                 owner->getExtent(), mn, mx);
                        clearEvent(event);
                    }
                    break;
                case cmClose:
                    if ((flags & wfClose) != 0 && forMe) {
                        // Cleared before close(), because close() can delete this window and
                        // nothing may touch it afterwards.
                        clearEvent(event);
                        close();
                    }
                    break;
                case cmZoom:
                    if ((flags & wfZoom) != 0 && forMe) {
                        zoom();
                        clearEvent(event);
                    }
                    break;
                default: break;
            }
            break;
        }
        case evKeyDown:
            if (event.keyDown.keyCode == kbTab) {
                focusNext(true);
                clearEvent(event);
            } else if (event.keyDown.keyCode == kbShiftTab) {
                focusNext(false);
                clearEvent(event);
            }
            break;
        case evBroadcast:
            // The number is read only after the null test, and number > 0 keeps unnumbered windows
            // from answering.
            if (event.message.command == cmSelectWindowNum && event.message.infoPtr != nullptr &&
                *static_cast<int*>(event.message.infoPtr) == number && number > 0 &&
                (options & ofSelectable) != 0) {
                select();
                clearEvent(event);
            }
            break;
        default: break;
    }
}

void TWindow::setState(std::uint16_t flag, bool enable) {
    TGroup::setState(flag, enable);
    // Selection carries activation with it; the nested call passes sfActive alone, so it goes no
    // deeper.
    if ((flag & sfSelected) != 0) setState(sfActive, enable);
}

void TWindow::sizeLimits(TPoint& min, TPoint& max) {
    TView::sizeLimits(min, max);
    min = kMinWindowSize;
}

void TWindow::close() {
    // A modal window only ends its modal state here; it is not destroyed.
    if (getState(sfModal)) {
        endModal(cmCancel);
        return;
    }
    if (!valid(cmClose)) return;
    if (owner != nullptr) owner->destroy(this);
}

bool TWindow::zoomed() const { return owner != nullptr && getBounds() == owner->getExtent(); }

void TWindow::zoom() {
    if (owner == nullptr) return;
    // The zoomed state is worked out from the bounds, so zoomRect is saved only on the way up and
    // is not overwritten with the full size.
    if (!zoomed()) {
        zoomRect = getBounds();
        locate(owner->getExtent());
    } else {
        locate(zoomRect);
    }
}

TScrollBar* TWindow::standardScrollBar(std::uint16_t opts) {
    const TRect r = getExtent();
    TRect br;
    std::uint8_t grow;
    if ((opts & sbVertical) != 0) {
        // In an extent of 40 by 11 this is column 39, rows 1 to 9; the other branch gives row 10,
        // columns 2 to 37.
        br = TRect(r.b.x - 1, r.a.y + 1, r.b.x, r.b.y - 1);
        grow = gfGrowLoX | gfGrowHiX | gfGrowHiY;
    } else {
        br = TRect(r.a.x + 2, r.b.y - 1, r.b.x - 2, r.b.y);
        grow = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    }
    auto bar = std::make_unique<TScrollBar>(br);
    bar->growMode = grow;
    if ((opts & sbHandleKeyboard) != 0) {
        bar->handleKeyboard = true;
        bar->options |= ofPostProcess;
    }
    return static_cast<TScrollBar*>(insert(std::move(bar)));
}

}  // namespace tv
