/*
 * Places views in a tree of owners and carries their drawing, events, focus and size changes
 * through it. A request to redraw only marks the program as out of date; when draw() runs later,
 * the write helpers work out the view's place on the screen, clip to its owners and fill the
 * program's screen buffer. Events are pulled the other way, from a view up through its owners to
 * the program. Moves and resizes by mouse, keys or call go through locate(), which applies the
 * size limits before changeBounds(). TProgram::application is the shared state behind this and may
 * be null, so a view can be built and measured without a program, but then it writes nothing.
 */
#include "platform/tv/view.h"

#include <algorithm>
#include <cctype>

#include "platform/tv/group.h"
#include "platform/tv/program.h"

namespace tv {

namespace {

// The root of the tree a view hangs in (the view itself when it has no owner).
const TView* rootOf(const TView* v) {
    while (v->owner != nullptr) v = v->owner;
    return v;
}

// Shift+arrow can arrive as a key code of its own or as the plain arrow with the shift modifier,
// and both count. The event must already be known to be a key event.
bool isShiftArrow(const TEvent& e, TKey plain, TKey shifted) {
    const TKey k = e.keyDown.keyCode;
    return k == shifted || (k == plain && (e.keyDown.modifiers & kbShiftMod) != 0);
}

}  // namespace

TView::TView(const TRect& bounds) : origin(bounds.a), size{bounds.width(), bounds.height()} {}

TView::~TView() {
    // Unlinks the view so that its owner keeps no pointer to it. The derived parts are already
    // destroyed here, so the owner can use the pointer only as a plain TView.
    if (owner != nullptr) owner->forget(this);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TView::draw() {
    // One row is enough: writeLine repeats it over the full height.
    TDrawBuffer b(size.x);
    b.moveChar(0, ' ', mapColor(1), size.x);
    writeLine(0, 0, size.x, size.y, b);
}

void TView::drawView() {
    // A hidden view has nothing to show, so no repaint is asked for. This is why setState calls
    // invalidate() itself when a view is being hidden.
    if (!getState(sfVisible)) return;
    if (TProgram::application != nullptr) TProgram::application->invalidate();
}

TPalette TView::getPalette() const { return {}; }

std::uint8_t TView::mapColor(std::uint8_t index) const {
    // Index 0 is no colour. Indices count from 1, and a 0 found in a palette on the way up ends in
    // the error attribute too.
    if (index == 0) return kErrorAttr;
    std::uint8_t c = index;
    const TView* v = this;
    // The loop stops before the root, whose palette is applied below. If a view's palette holds 4
    // at index 1 and its owner's palette is empty, 4 goes on unchanged to the next owner.
    for (; v->owner != nullptr; v = v->owner) {
        const TPalette p = v->getPalette();
        if (p.empty()) continue;
        c = p.at(c);
        if (c == 0) return kErrorAttr;
    }
    // v is the root: the program maps through the application palette.
    TProgram* app = TProgram::application;
    const TPalette p = v->getPalette();
    if (!p.empty()) {
        c = p.at(c);
        if (c == 0) return kErrorAttr;
    }
    // Without a program there is no final palette, so the caller gets the mapped index and not an
    // attribute.
    if (app == nullptr) return c;
    const std::uint8_t attr = app->appPalette().at(c);
    // An attribute of 0 is a valid entry inside the palette. It counts as an error only when the
    // index lies past the palette's end.
    return attr == 0 && c > app->appPalette().size() ? kErrorAttr : attr;
}

std::uint16_t TView::getColor(std::uint16_t pair) const {
    const std::uint8_t lo = mapColor(static_cast<std::uint8_t>(pair & 0xFF));
    // A high byte of 0 means there is no second colour and stays 0, while a low byte of 0 maps to
    // the error attribute. 0x0201 gives the attribute of index 2 in the high byte and that of
    // index 1 in the low byte.
    const std::uint8_t hi = (pair >> 8) != 0 ? mapColor(static_cast<std::uint8_t>(pair >> 8)) : 0;
    return static_cast<std::uint16_t>((hi << 8) | lo);
}

namespace {

// Where a view's cells go on the screen: its global origin and the visible part of it.
struct Placement {
    TPoint origin;
    TRect clip;  // global
};

// Walks up the owners, keeping clip in the coordinates of the level reached. A view at (1,1) of 28
// x 8 cells, in a window at (10,5) on a desktop at (0,1), has the clip (1,1)-(29,9), then
// (11,6)-(39,14), then (11,7)-(39,15) on the screen.
bool placeOf(const TView* view, Placement& out) {
    TProgram* app = TProgram::application;
    // A view outside the running program's tree has no place on the screen, even if it has owners.
    if (app == nullptr || rootOf(view) != app) return false;
    TPoint o = view->origin;
    TRect clip(TPoint{0, 0}, view->size);
    clip.move(o.x, o.y);
    for (const TView* v = view->owner; v != nullptr; v = v->owner) {
        if (!v->getState(sfVisible)) return false;
        TRect ext(TPoint{0, 0}, v->size);
        // Cut before moving: at this point clip and the owner's extent share the same coordinates.
        clip.intersect(ext);
        clip.move(v->origin.x, v->origin.y);
        o = o + v->origin;
    }
    const TScreenBuffer& buf = app->screenBuffer();
    // The last cut keeps what is left inside the buffer, so the writers need no bounds check of
    // their own beyond clip.
    clip.intersect(TRect(0, 0, buf.width(), buf.height()));
    out.origin = o;
    out.clip = clip;
    return !clip.empty();
}

}  // namespace

void TView::writeBuf(int x, int y, int w, int h, const TDrawBuffer& b) {
    Placement p;
    if (!getState(sfVisible) || !placeOf(this, p)) return;
    TScreenBuffer& buf = TProgram::application->screenBuffer();
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // Counts clipped cells as well, so the visible part of the block stays in its right
            // place when an edge is cut off. A buffer with fewer than w * h cells ends the write.
            const int k = j * w + i;
            if (k >= b.size()) return;
            const TPoint g{p.origin.x + x + i, p.origin.y + y + j};
            if (p.clip.contains(g)) buf.at(g.x, g.y) = b[k];
        }
    }
}

void TView::writeLine(int x, int y, int w, int h, const TDrawBuffer& b) {
    Placement p;
    if (!getState(sfVisible) || !placeOf(this, p)) return;
    TScreenBuffer& buf = TProgram::application->screenBuffer();
    for (int j = 0; j < h; ++j) {
        // Each row starts again at b[0]. If the buffer is narrower than w, the cells beyond it
        // keep what they had.
        for (int i = 0; i < w && i < b.size(); ++i) {
            const TPoint g{p.origin.x + x + i, p.origin.y + y + j};
            if (p.clip.contains(g)) buf.at(g.x, g.y) = b[i];
        }
    }
}

void TView::writeStr(int x, int y, std::string_view s, std::uint8_t colorIndex) {
    if (s.empty()) return;
    TDrawBuffer b(static_cast<int>(s.size()));
    b.moveStr(0, s, mapColor(colorIndex));
    writeLine(x, y, static_cast<int>(s.size()), 1, b);
}

void TView::writeChar(int x, int y, std::uint8_t c, std::uint8_t colorIndex, int count) {
    if (count <= 0) return;
    TDrawBuffer b(count);
    b.moveChar(0, c, mapColor(colorIndex), count);
    writeLine(x, y, count, 1, b);
}

// ---------------------------------------------------------------------------------------------
// Events

void TView::handleEvent(TEvent& event) {
    if (event.what != evMouseDown) return;
    // A view that is already selected or is disabled leaves the click untouched for derived
    // handlers to deal with.
    if ((options & ofSelectable) == 0 || (state & (sfSelected | sfDisabled)) != 0) return;
    focus();
    // Without ofFirstClick the click is used up by the attempt to focus, whether or not the focus
    // was granted.
    if ((options & ofFirstClick) == 0) clearEvent(event);
}

void TView::clearEvent(TEvent& event) {
    event.what = evNothing;
    // Leaves a note of which view took the event.
    event.message.infoPtr = this;
}

void TView::getEvent(TEvent& event) {
    if (owner != nullptr) {
        // Goes through the owner, so an owner that overrides getEvent has a say in what its
        // children read.
        owner->getEvent(event);
    } else if (TProgram::application != nullptr && TProgram::application != this) {
        TProgram::application->getEvent(event);
    } else {
        // Reached by a view with no program to ask, and by the program itself, which must not call
        // itself here.
        event.what = evNothing;
    }
}

void TView::putEvent(const TEvent& event) {
    if (TProgram::application != nullptr) TProgram::application->putEvent(event);
}

bool TView::mouseEvent(TEvent& event, std::uint16_t mask) {
    // Events outside the mask are read and dropped, so keys and commands that arrive during a drag
    // are lost. A release ends the wait even when the mask does not name it.
    do {
        getEvent(event);
    } while ((event.what & (mask | evMouseUp)) == 0);
    return event.what != evMouseUp;
}

bool TView::mouseInView(TPoint screenPoint) const { return getExtent().contains(makeLocal(screenPoint)); }

bool TView::focusedTakesText() const {
    const TView* v = rootOf(this);
    for (;;) {
        const auto* g = dynamic_cast<const TGroup*>(v);
        // The walk ends at a view that is not a group or at a group with no current view, and that
        // one gives the answer.
        if (g == nullptr || g->current == nullptr) break;
        v = g->current;
    }
    return v->takesText();
}

bool TView::isHotKey(const TEvent& event, char c, bool plainAllowed) const {
    if (event.what != evKeyDown || c == 0) return false;
    const TKey code = event.keyDown.keyCode;
    const TKey alt = altCodeOf(c);
    // A character with no Alt code yields kbNoKey, which must not match an event whose own key
    // code is kbNoKey.
    if (alt != kbNoKey && code == alt) return true;
    if (!plainAllowed || (event.keyDown.modifiers & (kbAltMod | kbCtrlMod)) != 0) return false;
    const std::uint8_t ch = event.keyDown.charCode();
    if (ch < 0x20) return false;
    // Upper-cases ASCII alone. Codes from 0x80 up are compared as they are, so the result for them
    // does not depend on the locale.
    const auto up = [](std::uint8_t x) { return x < 0x80 ? static_cast<std::uint8_t>(std::toupper(x)) : x; };
    return up(ch) == up(static_cast<std::uint8_t>(c)) && !focusedTakesText();
}

// ---------------------------------------------------------------------------------------------
// State

void TView::setState(std::uint16_t flag, bool enable) {
    const std::uint16_t before = state;
    if (enable) {
        state |= flag;
    } else {
        state &= static_cast<std::uint16_t>(~flag);
    }
    // Setting a flag that is already set does nothing, which keeps focus broadcasts from being
    // repeated.
    if (state == before) return;
    if ((flag & sfFocused) != 0 && owner != nullptr) {
        // Sent after the state has changed, so a receiver that looks at this view sees the new
        // focus.
        message(owner, evBroadcast, enable ? cmReceivedFocus : cmReleasedFocus, this);
    }
    if ((flag & sfVisible) != 0 && owner != nullptr && owner->getState(sfExposed)) {
        // Shown or hidden inside the program's tree: exposed follows.
        setState(sfExposed, enable);
    }
    if ((flag & sfVisible) != 0 && TProgram::application != nullptr) {
        // Invalidates directly, because drawView() returns early once sfVisible is off and the
        // hidden view would stay on the screen.
        TProgram::application->invalidate();
        return;
    }
    drawView();
}

bool TView::valid(std::uint16_t) { return true; }

void TView::endModal(std::uint16_t command) {
    // A plain view has no modal loop of its own to end, so the command is passed up to its owner.
    if (owner != nullptr) owner->endModal(command);
}

std::uint16_t TView::execute() { return cmCancel; }

// ---------------------------------------------------------------------------------------------
// Geometry

TRect TView::getBounds() const { return TRect(origin, origin + size); }

TRect TView::getExtent() const { return TRect(TPoint{0, 0}, size); }

TRect TView::getClipRect() const {
    TRect clip = getBounds();
    for (const TView* v = owner; v != nullptr; v = v->owner) {
        clip.intersect(v->getExtent());
        clip.move(v->origin.x, v->origin.y);
    }
    // Back to local coordinates.
    const TPoint g = makeGlobal(TPoint{0, 0});
    // The loop leaves the rectangle in global coordinates. Unlike placeOf, this ignores hidden
    // owners and the size of the screen, and the result may be empty.
    clip.move(-g.x, -g.y);
    return clip;
}

void TView::changeBounds(const TRect& bounds) {
    // Takes the rectangle as it is. The size limits have been applied by then when the call comes
    // from locate().
    origin = bounds.a;
    size = {bounds.width(), bounds.height()};
    if (TProgram::application != nullptr) TProgram::application->invalidate();
}

void TView::sizeLimits(TPoint& min, TPoint& max) {
    min = {0, 0};
    max = owner != nullptr ? owner->size : TPoint{0x7FFF, 0x7FFF};
}

void TView::calcBounds(TRect& bounds, TPoint delta) {
    bounds = getBounds();
    const TPoint s = owner != nullptr ? owner->size : TPoint{0, 0};
    if ((growMode & gfGrowRel) != 0) {
        // The owner must already have its new size, since the old one is worked out from it: 160
        // wide after a delta of 80 was 80 before.
        const TPoint old{s.x - delta.x, s.y - delta.y};
        // Scales to the nearest cell: going from 80 to 100, an edge at 7 becomes (700 + 40) / 80 =
        // 9. Edges are scaled and not widths, so views that touch still touch afterwards. An old
        // size of 0 leaves the edge alone.
        const auto scale = [](int v, int now, int was) { return was > 0 ? (v * now + was / 2) / was : v; };
        bounds.a.x = scale(bounds.a.x, s.x, old.x);
        bounds.b.x = scale(bounds.b.x, s.x, old.x);
        bounds.a.y = scale(bounds.a.y, s.y, old.y);
        bounds.b.y = scale(bounds.b.y, s.y, old.y);
    } else {
        // Each flag ties one edge to the owner's far side. With delta.x = 10, gfGrowHiX alone
        // makes the view 10 wider, and together with gfGrowLoX it moves the view by 10 instead.
        if ((growMode & gfGrowLoX) != 0) bounds.a.x += delta.x;
        if ((growMode & gfGrowHiX) != 0) bounds.b.x += delta.x;
        if ((growMode & gfGrowLoY) != 0) bounds.a.y += delta.y;
        if ((growMode & gfGrowHiY) != 0) bounds.b.y += delta.y;
    }
    TPoint mn, mx;
    sizeLimits(mn, mx);
    // std::clamp needs its low bound to be no greater than its high one. When the owner is smaller
    // than the minimum size, the inner max lets the minimum win.
    bounds.b.x = bounds.a.x + std::clamp(bounds.width(), mn.x, std::max(mn.x, mx.x));
    bounds.b.y = bounds.a.y + std::clamp(bounds.height(), mn.y, std::max(mn.y, mx.y));
}

void TView::locate(TRect bounds) {
    TPoint mn, mx;
    sizeLimits(mn, mx);
    bounds.b.x = bounds.a.x + std::clamp(bounds.width(), mn.x, std::max(mn.x, mx.x));
    bounds.b.y = bounds.a.y + std::clamp(bounds.height(), mn.y, std::max(mn.y, mx.y));
    if (bounds == getBounds()) return;
    changeBounds(bounds);
    drawView();
}

void TView::moveTo(int x, int y) { locate(TRect(x, y, x + size.x, y + size.y)); }

// Here x and y are the new width and height, not a corner.
void TView::growTo(int x, int y) { locate(TRect(origin.x, origin.y, origin.x + x, origin.y + y)); }

TPoint TView::makeGlobal(TPoint local) const {
    for (const TView* v = this; v != nullptr; v = v->owner) local = local + v->origin;
    return local;
}

// The reverse of makeGlobal. Both count the view's own origin, so (0,0) is its top-left cell.
TPoint TView::makeLocal(TPoint global) const {
    for (const TView* v = this; v != nullptr; v = v->owner) global = global - v->origin;
    return global;
}

namespace {

// Keeps a moved rectangle inside the limits as the drag mode asks; without a limit on a side
// at least one cell of the view stays inside.
TRect limitMove(TRect r, const TRect& limits, std::uint8_t mode) {
    const int w = r.width();
    const int h = r.height();
    int x = r.a.x;
    int y = r.a.y;
    // With no limit on the low side, a view 30 wide may go to x = -29 when the limits start at 0,
    // which leaves one column in reach.
    x = std::max(x, (mode & dmLimitLoX) != 0 ? limits.a.x : limits.a.x - w + 1);
    y = std::max(y, (mode & dmLimitLoY) != 0 ? limits.a.y : limits.a.y - h + 1);
    // The high side is applied last and so wins when the view doesn't fit: 90 wide in limits 0 to
    // 80 with both sides held ends at x = -10.
    x = std::min(x, (mode & dmLimitHiX) != 0 ? limits.b.x - w : limits.b.x - 1);
    y = std::min(y, (mode & dmLimitHiY) != 0 ? limits.b.y - h : limits.b.y - 1);
    return TRect(x, y, x + w, y + h);
}

TRect limitGrow(TRect r, TPoint minSize, TPoint maxSize) {
    r.b.x = r.a.x + std::clamp(r.width(), minSize.x, std::max(minSize.x, maxSize.x));
    r.b.y = r.a.y + std::clamp(r.height(), minSize.y, std::max(minSize.y, maxSize.y));
    return r;
}

}  // namespace

void TView::dragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize) {
    setState(sfDragging, true);
    if ((event.what & evMouse) != 0) {
        // Measured in the owner's coordinates, because the view's own move along with it during
        // the drag.
        const TPoint start = owner != nullptr ? owner->makeLocal(event.mouse.where) : event.mouse.where;
        const TRect startBounds = getBounds();
        // When both move and resize are allowed, the mouse moves the view. Resizing by mouse needs
        // dmDragGrow alone.
        const bool grow = (mode & dmDragGrow) != 0 && (mode & dmDragMove) == 0;
        TEvent e = event;
        while (mouseEvent(e, evMouseMove)) {
            const TPoint m = owner != nullptr ? owner->makeLocal(e.mouse.where) : e.mouse.where;
            // Counted from the start of the drag, not from the last step. Pulling 6 cells past a
            // limit and back again therefore returns the view to where it was, with no drift.
            const TPoint d = m - start;
            TRect r = startBounds;
            if (grow) {
                r.b = r.b + d;
                r = limitGrow(r, minSize, maxSize);
            } else {
                r.move(d.x, d.y);
                r = limitMove(r, limits, mode);
            }
            locate(r);
        }
    } else {
        const TRect saved = getBounds();
        for (bool done = false; !done;) {
            TEvent e;
            getEvent(e);
            // A mouse press also ends the mode and keeps the bounds reached so far. Other events
            // that are not keys are dropped.
            if (e.what == evMouseDown) break;
            if (e.what != evKeyDown) continue;
            TRect r = getBounds();
            const bool canMove = (mode & dmDragMove) != 0;
            const bool canGrow = (mode & dmDragGrow) != 0;
            // Shifted arrows are tested first, because one reported as the plain code with a
            // modifier would otherwise be taken as a move. It does count as a move when resizing
            // is not allowed.
            if (canGrow && isShiftArrow(e, kbLeft, kbShiftLeft)) {
                r.b.x -= 1;
            } else if (canGrow && isShiftArrow(e, kbRight, kbShiftRight)) {
                r.b.x += 1;
            } else if (canGrow && isShiftArrow(e, kbUp, kbShiftUp)) {
                r.b.y -= 1;
            } else if (canGrow && isShiftArrow(e, kbDown, kbShiftDown)) {
                r.b.y += 1;
            } else {
                switch (e.keyDown.keyCode) {
                    case kbLeft:
                        if (canMove) r.move(-1, 0);
                        break;
                    case kbRight:
                        if (canMove) r.move(1, 0);
                        break;
                    case kbUp:
                        if (canMove) r.move(0, -1);
                        break;
                    case kbDown:
                        if (canMove) r.move(0, 1);
                        break;
                    case kbHome:
                        if (canMove) r.move(limits.a.x - r.a.x, 0);
                        break;
                    case kbEnd:
                        // Jumps until the right edges meet: with limits ending at 80 and a right
                        // edge at 40, the view moves by 40.
                        if (canMove) r.move(limits.b.x - r.b.x, 0);
                        break;
                    case kbPgUp:
                        if (canMove) r.move(0, limits.a.y - r.a.y);
                        break;
                    case kbPgDn:
                        if (canMove) r.move(0, limits.b.y - r.b.y);
                        break;
                    case kbEnter: done = true; break;
                    case kbEsc:
                        r = saved;
                        done = true;
                        break;
                    default: break;
                }
            }
            // Size first, then place, since limitMove works from the final width and height. The
            // bounds restored by Esc pass through here as well.
            r = limitMove(limitGrow(r, minSize, maxSize), limits, mode);
            locate(r);
        }
    }
    setState(sfDragging, false);
}

// ---------------------------------------------------------------------------------------------
// Focus and visibility

void TView::select() {
    if ((options & ofSelectable) == 0) return;
    if ((options & ofTopSelect) != 0) makeFirst();
    if (owner != nullptr) owner->setCurrent(this);
}

bool TView::focus() {
    if (owner == nullptr) return true;
    // Focus is taken from the outermost owner inwards. If one of them refuses, this view is not
    // selected.
    if (!owner->focus()) return false;
    if (getState(sfSelected)) return true;  // already its owner's current view
    if ((options & ofSelectable) == 0 || getState(sfDisabled)) return false;
    select();
    // The owner decides in setCurrent, so the answer is read back from the state and not assumed.
    return getState(sfSelected);
}

void TView::show() {
    if (getState(sfVisible)) return;
    setState(sfVisible, true);
    // A view that appears takes over only when its owner has no current view, so showing one does
    // not steal the focus.
    if (owner != nullptr && owner->current == nullptr && (options & ofSelectable) != 0) select();
}

void TView::hide() {
    if (!getState(sfVisible)) return;
    setState(sfVisible, false);
    if (owner != nullptr && owner->current == this) owner->selectNext(false);
    // If selectNext found no other view to take over, this one is still current and has to be
    // cleared, so that a hidden view does not keep the focus.
    if (owner != nullptr && owner->current == this) owner->setCurrent(nullptr);
}

void TView::setCursor(int x, int y) {
    cursor = {x, y};
    if (TProgram::application != nullptr) TProgram::application->invalidate();
}

void TView::showCursor() { setState(sfCursorVis, true); }
void TView::hideCursor() { setState(sfCursorVis, false); }
void TView::blockCursor() { setState(sfCursorIns, true); }
void TView::normalCursor() { setState(sfCursorIns, false); }

bool TView::commandEnabled(std::uint16_t command) {
    // With no program there is no record of disabled commands, so each one counts as enabled.
    return TProgram::application == nullptr || TProgram::application->commandEnabled(command);
}

void TView::enableCommand(std::uint16_t command) {
    if (TProgram::application != nullptr) TProgram::application->enableCommand(command);
}

void TView::disableCommand(std::uint16_t command) {
    if (TProgram::application != nullptr) TProgram::application->disableCommand(command);
}

TView* TView::nextView() const {
    if (owner == nullptr) return nullptr;
    const auto kids = owner->children();
    const std::size_t i = owner->indexOf(this);
    // Wraps round: of 3 views, the one at index 2 is followed by index 0. A lone view gets itself
    // back.
    return kids[(i + 1) % kids.size()];
}

TView* TView::prevView() const {
    if (owner == nullptr) return nullptr;
    const auto kids = owner->children();
    const std::size_t i = owner->indexOf(this);
    // Adds the count before taking 1 away, because the index is unsigned: from index 0 of 3 this
    // gives (0 + 3 - 1) % 3 = 2.
    return kids[(i + kids.size() - 1) % kids.size()];
}

void TView::makeFirst() {
    // Changes the order alone. Making the view current is left to select().
    if (owner != nullptr) owner->moveToFront(this);
}

}  // namespace tv
