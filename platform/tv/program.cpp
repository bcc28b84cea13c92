/*
 * Runs the top group of the view tree between a screen back-end and the modal loop. getEvent hands
 * out queued events before it reads the screen, offers keys and status line clicks to the status
 * line, and returns what is left for handleEvent. Drawing goes the other way: a change only sets
 * dirty_, and flushScreen paints the whole tree into buffer_ before a wait for input. The event
 * queue, the key burst and the views waiting for disposal are kept here, so their contents outlast
 * the handler that made them.
 */
#include "platform/tv/program.h"

#include <chrono>

#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/memory.h"
#include "platform/tv/menu.h"
#include "platform/tv/status_line.h"

namespace tv {

TProgram* TProgram::application = nullptr;

TProgram::TProgram(TScreenBackend& screen)
    : TGroup(TRect(TPoint{0, 0}, screen.size())), screen_(screen), palette_(defaultAppPalette()) {
    // Programs form a chain through previous_, and the destructor puts the earlier one back.
    // Nested programs must therefore be destroyed in reverse order of construction.
    previous_ = application;
    application = this;
    // The flags are assigned directly, as the top group has no owner to pass them down.
    state = sfVisible | sfSelected | sfFocused | sfActive | sfModal | sfExposed;
    buffer_.resize(size.x, size.y);
}

TProgram::~TProgram() {
    // The views go first, while they can still reach the program.
    while (TView* v = last()) {
        // The view is unlinked first and destroyed after, so the group no longer lists it while
        // its destructor runs.
        std::unique_ptr<TView> owned = remove(v);
        owned.reset();
    }
    // Cleared after the loop, since a view that goes may still hand others to disposeLater.
    graveyard_.clear();
    application = previous_;
}

void TProgram::init() {
    if (initialised_) return;
    // Set before the init functions run, so an override that comes back here, say through
    // executeDialog, returns at once instead of inserting everything twice.
    initialised_ = true;
    const TRect whole(TPoint{0, 0}, size);
    // The group owns the inserted view; the member is only a typed pointer to it.
    if (auto d = initDeskTop(whole)) deskTop = static_cast<TDeskTop*>(insert(std::move(d)));
    if (auto s = initStatusLine(whole)) statusLine = static_cast<TStatusLine*>(insert(std::move(s)));
    if (auto m = initMenuBar(whole)) menuBar = static_cast<TMenuBar*>(insert(std::move(m)));
    if (deskTop != nullptr) deskTop->select();
}

std::unique_ptr<TDeskTop> TProgram::initDeskTop(TRect) {
    return std::make_unique<TDeskTop>(deskTopBounds(size));
}
std::unique_ptr<TStatusLine> TProgram::initStatusLine(TRect) { return nullptr; }
std::unique_ptr<TMenuBar> TProgram::initMenuBar(TRect) { return nullptr; }
// The bottom edge is exclusive: an 80 by 25 screen gives (0, 1, 80, 24), that is rows 1 to 23.
// Both outer rows stay free even when there is no menu bar or status line.
TRect TProgram::deskTopBounds(TPoint s) const { return TRect(0, 1, s.x, s.y - 1); }

void TProgram::run() {
    init();
    execute();
}

void TProgram::idle() {}

// ---------------------------------------------------------------------------------------------
// Events

void TProgram::putEvent(const TEvent& event) { pending_.push_back(event); }

void TProgram::getEvent(TEvent& event) {
    for (;;) {
        if (!pending_.empty()) {
            event = pending_.front();
            pending_.pop_front();
        } else if (!idleThenWait(event)) {
            // False means a timeout, a handled resize or an event queued by idle(), so the queue
            // is looked at again.
            continue;
        } else {
            // Only events fresh from the screen come here. Keys replayed from pending_ skip it and
            // so cannot form the same burst again.
            gatherKeyBurst(event);
        }
        // Any event may change what is shown, so the tree is painted again before the next wait
        // even if no view asks for it.
        dirty_ = true;
        // The status line's keys work everywhere, also while a dialog is modal.
        const bool forStatus = statusLine != nullptr && !inStatusLine_ && statusLine->getState(sfVisible) &&
                               (event.what == evKeyDown ||
                                (event.what == evMouseDown && statusLine->mouseInView(event.mouse.where)));
        if (forStatus) {
            // The status line may read events itself while it handles this one; the flag keeps
            // that inner getEvent from offering them to it again.
            inStatusLine_ = true;
            statusLine->handleEvent(event);
            inStatusLine_ = false;
            // A cleared event is used up. One that the status line turned into something else goes
            // on to the caller.
            if (event.what == evNothing) continue;
        }
        return;
    }
}

namespace {
bool IsPlainDigit(const TEvent& event) {
    return event.what == evKeyDown && event.keyDown.modifiers == 0 && event.keyDown.keyCode >= '0' &&
           event.keyDown.keyCode <= '9';
}
// Compares the keys' own time stamps; a negative stamp never counts as quick. The limit is
// inclusive: with a gap of 30, keys at 1000 and 1030 are quick, at 1000 and 1031 not.
bool QuickAfter(const TEvent& next, const TEvent& previous, int gapMs) {
    if (next.what != evKeyDown || next.keyDown.atMs < 0 || previous.keyDown.atMs < 0) return false;
    const std::int64_t gap = next.keyDown.atMs - previous.keyDown.atMs;
    return gap >= 0 && gap <= gapMs;
}
}  // namespace

// `event` was just read from the screen. A digit waits up to one gap for the next key: digits
// that keep coming that quick and an Enter as quick make a burst; anything else ends the look,
// and the keys read meanwhile are handed out in order, the first one now.
void TProgram::gatherKeyBurst(TEvent& event) {
    const int gap = keyBurstGapMs();
    if (gap <= 0 || !IsPlainDigit(event)) return;
    std::vector<TEvent> keys{event};
    for (;;) {
        TEvent next;
        if (!screen_.waitEvent(next, gap)) break;
        // The resize is dealt with here and not queued; the digits read so far are then handed out
        // as plain keys.
        if (next.what == evResize) {
            resizeScreen();
            break;
        }
        const bool quick = QuickAfter(next, keys.back(), gap);
        // Stored before the tests, so the key that ends the look is handed out too.
        keys.push_back(next);
        if (quick && IsPlainDigit(next)) continue;
        if (quick && next.keyDown.keyCode == kbEnter && next.keyDown.modifiers == 0) {
            burstDigits_.clear();
            // The Enter at the end is left out: 4, 0, Enter gives "40". One digit with a quick
            // Enter is already a burst.
            for (std::size_t i = 0; i + 1 < keys.size(); ++i)
                burstDigits_ += static_cast<char>(keys[i].keyDown.keyCode);
            burstKeys_ = std::move(keys);
            // The event points into burstDigits_, a member because the text must outlive this
            // call; the next burst overwrites it.
            event = TEvent::command(cmKeyBurst, &burstDigits_);
            return;
        }
        break;
    }
    event = keys.front();
    for (std::size_t i = 1; i < keys.size(); ++i) pending_.push_back(keys[i]);
}

void TProgram::keyBurstNotTaken() {
    // Pushing to the front from last to first keeps the typed order, 4, 0, Enter, ahead of
    // anything queued meanwhile. Clearing burstKeys_ makes a second call harmless.
    for (auto key = burstKeys_.rbegin(); key != burstKeys_.rend(); ++key) pending_.push_front(*key);
    burstKeys_.clear();
}

// A turn without a pending event. While the application has work due at once (idleTimeoutMs()
// 0, a print job), its idle step runs again and again for a slice of a few milliseconds with a
// look at the input after each step: a key is read at once, and the work is not slowed by a
// flush per step. The flush comes once, after the first step; again at the end of the slice
// only when an idle step changed the screen.
bool TProgram::idleThenWait(TEvent& event) {
    const auto sliceEnd = std::chrono::steady_clock::now() + kIdleSlice;
    for (bool first = true;; first = false) {
        idle();
        if (!pending_.empty()) return false;
        // Asked after idle(), which may have finished or started work. A timeout other than 0 ends
        // the slice, so changes are flushed before a wait that may be long.
        const int timeout = idleTimeoutMs();
        const bool sliceOver = timeout != 0 || std::chrono::steady_clock::now() >= sliceEnd;
        if (first || (sliceOver && dirty_)) flushScreen();
        if (screen_.waitEvent(event, timeout)) {
            if (event.what != evResize) return true;
            resizeScreen();
            return false;
        }
        if (sliceOver) return false;
    }
}

void TProgram::handleEvent(TEvent& event) {
    if (event.what == evKeyDown) {
        const char c = altCharOf(event.keyDown.keyCode);
        // Alt+1 to Alt+9 are taken before any view sees them, and cleared even when no window has
        // that number.
        if (c >= '1' && c <= '9') {
            selectWindowNumber(c - '0');
            clearEvent(event);
            return;
        }
    }
    TGroup::handleEvent(event);
    // The views had their turn above, so only commands they left uncleared reach the switch.
    if (event.what != evCommand) return;
    switch (event.message.command) {
        case cmQuit:
            endModal(cmQuit);
            clearEvent(event);
            break;
        case cmTile:
            if (deskTop != nullptr) deskTop->tile(deskTop->getExtent());
            clearEvent(event);
            break;
        case cmCascade:
            if (deskTop != nullptr) deskTop->cascade(deskTop->getExtent());
            clearEvent(event);
            break;
        default: break;
    }
}

void TProgram::selectWindowNumber(int number) {
    if (deskTop == nullptr) return;
    // The broadcast carries the address of this local, so a receiver must not keep the pointer.
    int n = number;
    message(deskTop, evBroadcast, cmSelectWindowNum, &n);
}

// ---------------------------------------------------------------------------------------------
// Dialogs and validity

std::uint16_t TProgram::executeDialog(std::unique_ptr<TDialog> dialog,
                                      const std::function<void(TDialog&, std::uint16_t)>& readBack) {
    // Creates the desktop when a dialog is run before run().
    init();
    if (dialog == nullptr || validView(static_cast<TView*>(dialog.get())) == nullptr) {
        // validView deleted an unowned view: do not delete it twice.
        (void)dialog.release();
        return cmCancel;
    }
    // Only a raw pointer is passed; `dialog` keeps ownership, so readBack can still read the
    // controls after the modal loop.
    const std::uint16_t result =
        deskTop != nullptr ? deskTop->execView(dialog.get()) : execView(dialog.get());
    if (readBack) readBack(*dialog, result);
    return result;
}

bool TProgram::checkView(TView* view) {
    if (view == nullptr) return false;
    if (lowMemory()) return false;
    return view->valid(cmValid);
}

TView* TProgram::validView(TView* view) {
    if (view == nullptr) return nullptr;
    // Read once, because destroying the view may free memory: the refusal and the outOfMemory()
    // call must rest on the same answer.
    const bool low = lowMemory();
    if (!low && view->valid(cmValid)) return view;
    if (view->owner != nullptr) {
        view->owner->destroy(view);
    } else {
        delete view;
    }
    if (low) outOfMemory();
    return nullptr;
}

bool TProgram::lowMemory() const { return LowMemory(); }

// ---------------------------------------------------------------------------------------------
// Screen

void TProgram::suspend() { screen_.suspend(); }

void TProgram::resume() {
    screen_.resume();
    redraw();
}

void TProgram::redraw() { dirty_ = true; }

void TProgram::bell() { screen_.bell(); }

void TProgram::setAppPalette(const TPalette& palette) {
    palette_ = palette;
    redraw();
}

void TProgram::doneMemory() { redraw(); }

void TProgram::resizeScreen() {
    const TPoint s = screen_.size();
    buffer_.resize(s.x, s.y);
    // The qualified call bypasses any override of changeBounds; the three fixed views are placed
    // by hand below. At 100 by 30 the menu bar gets row 0, the desktop rows 1 to 28 and the status
    // line row 29.
    TView::changeBounds(TRect(TPoint{0, 0}, s));
    if (menuBar != nullptr) menuBar->changeBounds(TRect(0, 0, s.x, 1));
    if (statusLine != nullptr) statusLine->changeBounds(TRect(0, s.y - 1, s.x, s.y));
    if (deskTop != nullptr) deskTop->changeBounds(deskTopBounds(s));
    redraw();
}

void TProgram::paint() {
    const TPoint s = screen_.size();
    if (buffer_.width() != s.x || buffer_.height() != s.y) buffer_.resize(s.x, s.y);
    TScreenCell blank;
    blank.attr = palette_.at(apBackground);
    for (int y = 0; y < buffer_.height(); ++y) {
        for (int x = 0; x < buffer_.width(); ++x) buffer_.at(x, y) = blank;
    }
    draw();
    // Comes after draw(), since views such as TRadioButtons set their cursor while drawing.
    cursorVisible_ = placeCursor();
    // Cleared last, so a view that calls invalidate() while drawing does not cause another paint.
    dirty_ = false;
}

void TProgram::flushScreen() {
    if (dirty_) paint();
    screen_.flush(buffer_, cursorPos_, cursorVisible_);
}

// Follows `current` down to the innermost visible view and shows the cursor only if that view has
// the focus, wants a cursor and has its cell uncovered. On false cursorPos_ keeps its old value.
bool TProgram::placeCursor() {
    TView* v = this;
    for (;;) {
        auto* g = dynamic_cast<TGroup*>(v);
        if (g == nullptr || g->current == nullptr || !g->current->getState(sfVisible)) break;
        v = g->current;
    }
    if (v == this || !v->getState(sfFocused) || !v->getState(sfCursorVis)) return false;
    if (!v->getExtent().contains(v->cursor)) return false;
    const TPoint g = v->makeGlobal(v->cursor);
    // Hidden by an owner's edge or by a view in front at any level.
    for (TView* c = v; c->owner != nullptr; c = c->owner) {
        TGroup* o = c->owner;
        if (!o->getExtent().contains(o->makeLocal(g))) return false;
        const auto kids = o->children();
        bool above = false;
        // Views after `c` in the list count as in front of it. The test is repeated at each owner,
        // so a window over the whole dialog hides the cursor too.
        for (TView* k : kids) {
            if (k == c) {
                above = true;
                continue;
            }
            if (above && k->getState(sfVisible) && k->getBounds().contains(o->makeLocal(g))) return false;
        }
    }
    if (g.x < 0 || g.y < 0 || g.x >= buffer_.width() || g.y >= buffer_.height()) return false;
    cursorPos_ = g;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Commands

bool TProgram::commandEnabled(std::uint16_t command) const { return disabled_.count(command) == 0; }

void TProgram::enableCommand(std::uint16_t command) {
    // Nothing is broadcast when the command was already enabled. The set changes first, so a
    // receiver that asks commandEnabled() gets the new answer.
    if (disabled_.erase(command) == 0) return;
    message(this, evBroadcast, cmCommandSetChanged, nullptr);
    redraw();
}

void TProgram::disableCommand(std::uint16_t command) {
    if (!disabled_.insert(command).second) return;
    message(this, evBroadcast, cmCommandSetChanged, nullptr);
    redraw();
}

// Takes ownership until disposePending() or the destructor; null is ignored.
void TProgram::disposeLater(std::unique_ptr<TView> view) {
    if (view != nullptr) graveyard_.push_back(std::move(view));
}

void TProgram::disposePending() { graveyard_.clear(); }

}  // namespace tv
