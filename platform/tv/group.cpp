/*
 * Keeps an ordered list of child views and passes events, drawing, state changes and resizing down
 * to them. A view enters through insertChild and leaves through takeOut or forget, which keep the
 * list, the child's owner link and current in step. execute reads events and feeds handleEvent,
 * which picks the children to receive them; a handler ends the loop by setting endState_ through
 * endModal. Child code can change the list while it runs, so the event passes either walk a copy
 * and look each view up again, or stop after one delivery.
 */
#include "platform/tv/group.h"

#include <algorithm>

#include "platform/tv/program.h"

namespace tv {

namespace {

// The largest size_t, which no index into the list can reach.
constexpr std::size_t npos = static_cast<std::size_t>(-1);
constexpr std::uint8_t kShadowAttr = 0x08;
constexpr TPoint kShadowSize{2, 1};

// The test for taking the focus: a view with ofSelectable is still passed over while it is hidden
// or disabled.
bool canSelect(const TView& v) {
    return (v.options & ofSelectable) != 0 && v.getState(sfVisible) && !v.getState(sfDisabled);
}

// Hands an event to one child if the child wants that kind.
void deliver(TView* child, TEvent& event) {
    if (child == nullptr || event.what == evNothing) return;
    if ((child->eventMask & event.what) == 0) return;
    // The disabled test covers input and commands but not broadcasts, so a disabled view still
    // hears of changes elsewhere.
    const bool wantsInput = (event.what & (evMouse | evKeyboard | evCommand)) != 0;
    if (wantsInput && child->getState(sfDisabled)) return;
    child->handleEvent(event);
}

}  // namespace

// A nested group is itself a child, and deliver checks its mask first. With a bit missing here,
// its children would not get that kind of event from the outer group.
TGroup::TGroup(const TRect& bounds) : TView(bounds) { eventMask = 0xFFFF; }

TGroup::~TGroup() {
    current = nullptr;
    // Owner links are cut before the first child is deleted, so no child being destroyed can reach
    // back into a list that is being emptied. An entry with an empty owned pointer deletes
    // nothing.
    for (Child& c : children_) c.view->owner = nullptr;
    // Front to back, so views go before the ones they were drawn over.
    while (!children_.empty()) children_.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Children

TView* TGroup::insert(std::unique_ptr<TView> view) {
    if (view == nullptr) return nullptr;
    TView* raw = view.get();
    return insertChild(Child{raw, std::move(view)});
}

TView* TGroup::insertChild(Child child) {
    TView* v = child.view;
    // The old group gives up its pointer here. Otherwise two lists would own the view and both
    // would delete it.
    if (v->owner != nullptr) v->owner->forget(v);
    // Centring rounds towards zero: a view 31 wide in a group 80 wide starts at (80 - 31) / 2 =
    // 24. A view wider than the group gets a negative origin.
    if ((v->options & ofCenterX) != 0) v->origin.x = (size.x - v->size.x) / 2;
    if ((v->options & ofCenterY) != 0) v->origin.y = (size.y - v->size.y) / 2;
    v->owner = this;
    children_.push_back(std::move(child));
    // A group that is not exposed yet leaves the flag alone; setState passes it to the visible
    // children when the group is exposed later.
    if (getState(sfExposed) && v->getState(sfVisible)) v->setState(sfExposed, true);
    if (canSelect(*v)) v->select();
    drawView();
    return v;
}

void TGroup::forget(TView* view) {
    const std::size_t i = indexOf(view);
    if (i == npos) return;
    (void)children_[i].owned.release();  // the caller deletes it
    // The release has to come before this erase, because destroying the entry would otherwise
    // delete the view a second time.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    view->owner = nullptr;
    if (current == view) {
        // Cleared directly, since setCurrent would call setState on the view that is leaving.
        current = nullptr;
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            if (canSelect(*it->view)) {
                setCurrent(it->view);
                break;
            }
        }
    }
    if (TProgram::application != nullptr) TProgram::application->invalidate();
}

// Unlike forget, this works on a live view, so the view is told that it loses its states. The
// result is empty for a stranger, and also for a view borrowed by execView, which is unlinked all
// the same.
std::unique_ptr<TView> TGroup::takeOut(TView* view) {
    const std::size_t i = indexOf(view);
    if (i == npos) return nullptr;
    // Done while the view is still in the list, so it loses focus and selection as a child of this
    // group.
    if (current == view) setCurrent(nullptr);
    std::unique_ptr<TView> owned = std::move(children_[i].owned);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    view->owner = nullptr;
    view->setState(sfExposed, false);
    // The front-most selectable child takes over (for a desktop: the top window).
    if (current == nullptr) {
        // Reached when nothing is current; taking out some other child leaves the focus where it
        // was.
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            if (canSelect(*it->view)) {
                setCurrent(it->view);
                break;
            }
        }
    }
    if (TProgram::application != nullptr) TProgram::application->invalidate();
    return owned;
}

std::unique_ptr<TView> TGroup::remove(TView* view) { return takeOut(view); }

void TGroup::destroy(TView* view) {
    std::unique_ptr<TView> owned = takeOut(view);
    if (owned == nullptr) return;
    // With no application, or when the view is the application itself, nothing can hold it for
    // later, and it is deleted when owned goes out of scope.
    if (TProgram::application != nullptr && TProgram::application != view) {
        TProgram::application->disposeLater(std::move(owned));
    }
}

// Compares addresses and never looks inside the view, so it can also be asked about a pointer
// whose view may be gone.
std::size_t TGroup::indexOf(const TView* view) const {
    for (std::size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].view == view) return i;
    }
    return npos;
}

std::vector<TView*> TGroup::children() const {
    std::vector<TView*> out;
    out.reserve(children_.size());
    for (const Child& c : children_) out.push_back(c.view);
    return out;
}

TView* TGroup::first() const { return children_.empty() ? nullptr : children_.front().view; }
TView* TGroup::last() const { return children_.empty() ? nullptr : children_.back().view; }

void TGroup::moveToFront(TView* view) {
    const std::size_t i = indexOf(view);
    if (i == npos || i + 1 == children_.size()) return;
    // The whole entry moves, so ownership goes along with the position: moving A to the front
    // turns A, B, C into B, C, A.
    Child c = std::move(children_[i]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    children_.push_back(std::move(c));
    drawView();
}

void TGroup::moveToBack(TView* view) {
    const std::size_t i = indexOf(view);
    if (i == npos || i == 0) return;
    Child c = std::move(children_[i]);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    children_.insert(children_.begin(), std::move(c));
    drawView();
}

void TGroup::forEach(const std::function<void(TView&)>& f) {
    // Views that f adds are not visited, and those it removes before their turn are skipped.
    for (TView* v : children()) {
        if (indexOf(v) != npos) f(*v);
    }
}

TView* TGroup::firstThat(const std::function<bool(TView&)>& f) {
    for (TView* v : children()) {
        if (indexOf(v) != npos && f(*v)) return v;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Focus

void TGroup::setCurrent(TView* view) {
    if (current == view) return;
    TView* old = current;
    // Nothing is current while the old view handles its loss, so code it calls does not take it
    // for the current one. The old view loses focus before selection; the new one gains them in
    // the reverse order.
    current = nullptr;
    if (old != nullptr) {
        if (getState(sfFocused)) old->setState(sfFocused, false);
        old->setState(sfSelected, false);
    }
    current = view;
    if (view != nullptr) {
        view->setState(sfSelected, true);
        if (getState(sfFocused)) view->setState(sfFocused, true);
    }
}

void TGroup::selectNext(bool forwards) {
    const std::size_t n = children_.size();
    if (n == 0) return;
    std::size_t start = indexOf(current);
    // With no current child the start is chosen so that the first step lands on index 0 going
    // forwards and on n - 1 going backwards.
    if (start == npos) start = forwards ? n - 1 : 0;
    for (std::size_t step = 1; step <= n; ++step) {
        // Wraps at both ends: with n = 4 and start = 1, going backwards visits 0, 3, 2 and finally
        // 1. The last step is the start itself, so a lone selectable child simply stays current.
        const std::size_t i = forwards ? (start + step) % n : (start + n - step % n) % n;
        TView* v = children_[i].view;
        if (canSelect(*v)) {
            if (v != current) v->select();
            return;
        }
    }
}

bool TGroup::focusNext(bool forwards) {
    // The current child may refuse to let go, for instance over a bad entry. True means that it
    // agreed, even if no other view could take the focus.
    if (current != nullptr && !current->valid(cmReleasedFocus)) return false;
    selectNext(forwards);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The modal loop

std::uint16_t TGroup::execView(TView* view) {
    if (view == nullptr) return cmCancel;
    TView* savedCurrent = current;
    const bool borrowed = view->owner == nullptr;
    // The empty pointer marks the view as the caller's, so unlinking it later cannot delete it.
    if (borrowed) insertChild(Child{view, nullptr});
    const std::uint16_t savedOptions = view->options;
    // Forced for the length of the loop, so that a view without the option can hold the focus too;
    // the saved options come back afterwards.
    view->options |= ofSelectable;
    view->select();
    // Must be set before execute: endModal stores its command in a group with this flag and passes
    // it on from one without.
    view->setState(sfModal, true);
    const std::uint16_t result = view->execute();
    view->setState(sfModal, false);
    view->options = savedOptions;
    if (borrowed && view->owner == this) (void)takeOut(view).release();
    // The earlier current view may have been removed during the loop, so it is looked up before it
    // is used.
    if (savedCurrent != nullptr && indexOf(savedCurrent) != npos) savedCurrent->select();
    return result;
}

std::uint16_t TGroup::execute() {
    do {
        // Zero means "still running", so a command of 0 cannot end the loop. When valid refuses
        // the ending command, the outer loop comes back here and reading goes on.
        endState_ = 0;
        do {
            TEvent e;
            getEvent(e);
            handleEvent(e);
            if (e.what == evCommand && e.message.command == cmKeyBurst && TProgram::application != nullptr)
                TProgram::application->keyBurstNotTaken();
            else if (e.what != evNothing)
                eventError(e);
            // Waiting deletions run in the program's own loop alone, after handleEvent has
            // returned. A nested modal loop leaves them queued, because handlers further up the
            // call stack may still be using those views.
            if (this == TProgram::application) TProgram::application->disposePending();
        } while (endState_ == 0);
    } while (!valid(endState_));
    return endState_;
}

void TGroup::endModal(std::uint16_t command) {
    if (getState(sfModal)) {
        endState_ = command;
    } else {
        TView::endModal(command);
    }
}

void TGroup::eventError(TEvent& event) {
    // An event nobody took climbs from owner to owner and is dropped at a modal group or at one
    // without an owner.
    if (owner != nullptr && !getState(sfModal)) owner->eventError(event);
}

bool TGroup::valid(std::uint16_t command) {
    // Moving the focus concerns the current child alone; other commands need the consent of the
    // children in turn, and the first refusal decides.
    if (command == cmReleasedFocus) return current == nullptr || current->valid(command);
    for (TView* v : children()) {
        if (!v->valid(command)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

void TGroup::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    if (event.what == evNothing) return;
    if ((event.what & (evKeyboard | evCommand)) != 0) {
        // A handler may send this group another event before the first is finished, so the phase
        // is restored, not reset.
        const Phase saved = phase;
        phase = Phase::preProcess;
        for (TView* v : children()) {
            if (event.what == evNothing) break;
            if (v != current && (v->options & ofPreProcess) != 0 && indexOf(v) != npos) deliver(v, event);
        }
        phase = Phase::focused;
        // current is read at this point, so a child that changed it in the first phase redirects
        // the event.
        if (event.what != evNothing) dispatchFocused(event);
        phase = Phase::postProcess;
        for (TView* v : children()) {
            if (event.what == evNothing) break;
            if (v != current && (v->options & ofPostProcess) != 0 && indexOf(v) != npos) deliver(v, event);
        }
        phase = saved;
    } else if ((event.what & evMouse) != 0) {
        const TPoint p = makeLocal(event.mouse.where);
        for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
            TView* v = it->view;
            if (v->getState(sfVisible) && v->getBounds().contains(p)) {
                deliver(v, event);
                // The search ends here even if deliver held the event back, so a disabled view
                // still shields those behind it. Going on would also be wrong because the handler
                // may have changed the list under the iterator.
                break;
            }
        }
    } else if ((event.what & evBroadcast) != 0) {
        for (TView* v : children()) {
            if (event.what == evNothing) break;
            if (indexOf(v) != npos) deliver(v, event);
        }
    }
}

void TGroup::dispatchFocused(TEvent& event) {
    if (current != nullptr) deliver(current, event);
}

// ---------------------------------------------------------------------------------------------
// Drawing, state and geometry

void TGroup::draw() {
    for (TView* v : children()) {
        if (!v->getState(sfVisible)) continue;
        // The shadow follows its view at once, so children further forward paint over it.
        v->draw();
        if (!v->getState(sfShadow)) continue;
        // The cells below and to the right of the view darken; their characters stay.
        TProgram* app = TProgram::application;
        if (app == nullptr) continue;
        TScreenBuffer& buf = app->screenBuffer();
        TRect clip = getClipRect();
        const TPoint g = makeGlobal(TPoint{0, 0});
        clip.move(g.x, g.y);
        // Screen coordinates are cut to the buffer as well as to the group, which keeps the at
        // calls below in range.
        clip.intersect(TRect(0, 0, buf.width(), buf.height()));
        const TRect r(v->makeGlobal(TPoint{0, 0}), v->makeGlobal(v->size));
        // The two strips meet without overlapping: a view from (10,5) to (30,15) darkens (30,6) to
        // (32,16) and (12,15) to (30,16), end coordinates excluded.
        const TRect right(r.b.x, r.a.y + kShadowSize.y, r.b.x + kShadowSize.x, r.b.y + kShadowSize.y);
        const TRect below(r.a.x + kShadowSize.x, r.b.y, r.b.x, r.b.y + kShadowSize.y);
        for (const TRect& s : {right, below}) {
            TRect c = s;
            c.intersect(clip);
            for (int y = c.a.y; y < c.b.y; ++y) {
                for (int x = c.a.x; x < c.b.x; ++x) buf.at(x, y).attr = kShadowAttr;
            }
        }
    }
}

void TGroup::redraw() { drawView(); }

void TGroup::setState(std::uint16_t flag, bool enable) {
    TView::setState(flag, enable);
    if ((flag & (sfActive | sfDragging)) != 0) {
        // The mask keeps other bits of a combined flag from reaching the children. Focus goes to
        // the current child alone, and exposure to visible ones.
        for (TView* v : children()) v->setState(flag & (sfActive | sfDragging), enable);
    }
    if ((flag & sfFocused) != 0 && current != nullptr) current->setState(sfFocused, enable);
    if ((flag & sfExposed) != 0) {
        for (TView* v : children()) {
            if (v->getState(sfVisible)) v->setState(sfExposed, enable);
        }
    }
}

void TGroup::changeBounds(const TRect& bounds) {
    // Measured before the base class gets the new bounds: growing from 40x10 to 50x12 gives
    // (10,2). A plain move gives (0,0), and the children stay as they are, since their positions
    // are relative to the group.
    const TPoint delta{bounds.width() - size.x, bounds.height() - size.y};
    if (delta == TPoint{0, 0}) {
        TView::changeBounds(bounds);
        return;
    }
    TView::changeBounds(bounds);
    for (TView* v : children()) {
        TRect r;
        v->calcBounds(r, delta);
        v->changeBounds(r);
    }
}

void* message(TView* receiver, std::uint16_t what, std::uint16_t command, void* infoPtr) {
    if (receiver == nullptr) return nullptr;
    TEvent e;
    e.what = what;
    e.message.command = command;
    e.message.infoPtr = infoPtr;
    // Calls the view directly, so the mask and disabled tests of deliver do not apply.
    receiver->handleEvent(e);
    // Read after the call, so a handler can leave an answer in infoPtr. A handled event with a
    // null infoPtr looks the same as one nobody took.
    return e.what == evNothing ? e.message.infoPtr : nullptr;
}

}  // namespace tv
