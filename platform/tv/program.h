// The running program: the top group over the whole screen, holding the desktop, the status
// line and the menu bar; the event loop, the pending-event queue, the palette, the command set.
//
// Start-up: construct, then init() (run() calls it when you did not). init() calls
// initDeskTop(), initStatusLine() and initMenuBar() in that order, each given the whole screen,
// and inserts what they give, so the menu bar is in front. Override them to build your own.
//
// One turn of getEvent: a queued event (putEvent) is handed out first. Otherwise idle() runs,
// the whole tree is painted again if anything changed, the buffer is flushed once, and the
// program waits up to idleTimeoutMs() for input (-1: without limit). When the time runs out the
// turn repeats (so idle() runs again); so idle() runs once before every wait. While
// idleTimeoutMs() is 0 (work due at once), idle() runs again after each look at the input, for
// a slice of a few milliseconds, before the buffer is flushed: every key is read between two
// idle steps, and a long job is not slowed by a flush per step. A resize is
// handled inside getEvent: the menu bar, desktop and status line follow the new size, dialogs
// keep their places. Keys and clicks on the status line are offered to it first, also while a
// dialog is modal.
#pragma once
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/tv/group.h"
#include "platform/tv/palette.h"
#include "platform/tv/screen_backend.h"

namespace tv {

class TDeskTop;
class TDialog;
class TMenuBar;
class TStatusLine;

class TProgram : public TGroup {
public:
    explicit TProgram(TScreenBackend& screen);
    ~TProgram() override;

    // The running program (the last one constructed and not yet destroyed).
    static TProgram* application;

    void init();
    virtual void run();  // init() if needed, then the modal loop until cmQuit
    virtual void idle();
    virtual int idleTimeoutMs() { return -1; }

    void putEvent(const TEvent& event) override;
    void getEvent(TEvent& event) override;
    void handleEvent(TEvent& event) override;
    bool hasPendingEvents() const { return !pending_.empty(); }

    // A barcode scanner types its digits and Enter faster than any hand. While keyBurstGapMs()
    // is above 0, digits read from the screen that follow each other within that gap and end in
    // an Enter as quick come as one evCommand cmKeyBurst (infoPtr: the digits, valid while the
    // event is handled); a burst no view takes is handed out again as the keys it was made of
    // (execute() calls keyBurstNotTaken). Keys typed at a person's pace come as they are, a
    // digit at most one gap late.
    virtual int keyBurstGapMs() const { return 0; }
    void keyBurstNotTaken();

    // Runs a dialog modally over the desktop. `readBack` sees the dialog and the command that
    // ended it before the dialog is destroyed. A dialog that validView refuses gives cmCancel.
    std::uint16_t executeDialog(std::unique_ptr<TDialog> dialog,
                                const std::function<void(TDialog&, std::uint16_t)>& readBack = {});

    // Checks a view about to be used. Low memory: destroyed, outOfMemory(), nullptr. A view
    // that answers valid(cmValid) with false: destroyed, nullptr. Otherwise the view.
    TView* validView(TView* view);  // view owned by a group (destroyed there) or by nobody (deleted)
    template <class T>
    std::unique_ptr<T> validView(std::unique_ptr<T> view) {
        return checkView(view.get()) ? std::move(view) : nullptr;
    }
    bool checkView(TView* view);  // the test of validView, without destroying
    virtual void outOfMemory() {}
    bool lowMemory() const;

    // The screen: give it up for a child program and take it back.
    void suspend();
    void resume();
    void redraw();  // paint everything again at the next flush
    TScreenBackend& screen() { return screen_; }
    TScreenBuffer& screenBuffer() { return buffer_; }
    void bell();

    // The application palette (positions in palette.h). setAppPalette redraws everything.
    TPalette& appPalette() { return palette_; }
    const TPalette& appPalette() const { return palette_; }
    void setAppPalette(const TPalette& palette);
    TPalette getPalette() const override { return {}; }
    // Drops what views keep drawn; everything is painted again.
    void doneMemory();

    // Commands that are switched off (menu entries and buttons show them disabled).
    bool commandEnabled(std::uint16_t command) const;
    void enableCommand(std::uint16_t command);
    void disableCommand(std::uint16_t command);

    // Destroys a view once the handling of the current event of the program's own loop is over
    // (TGroup::destroy uses it): a view may close itself and still run a dialog afterwards in
    // the same handler. Views destroyed inside a dialog's loop go when that loop has returned.
    void disposeLater(std::unique_ptr<TView> view);
    void disposePending();  // the program's loop calls it after each event

    // Painting (the framework calls these).
    void invalidate() { dirty_ = true; }
    void paint();        // paints the whole tree into the buffer now
    void flushScreen();  // paint() if needed and hand the buffer to the back-end

    TDeskTop* deskTop = nullptr;
    TMenuBar* menuBar = nullptr;
    TStatusLine* statusLine = nullptr;

protected:
    virtual std::unique_ptr<TDeskTop> initDeskTop(TRect r);        // r: the whole screen
    virtual std::unique_ptr<TStatusLine> initStatusLine(TRect r);  // default: none
    virtual std::unique_ptr<TMenuBar> initMenuBar(TRect r);        // default: none
    // Desktop bounds for a screen of the given size: the rows between the menu bar and the
    // status line.
    virtual TRect deskTopBounds(TPoint screenSize) const;

private:
    static constexpr std::chrono::milliseconds kIdleSlice{5};

    bool idleThenWait(TEvent& event);
    void gatherKeyBurst(TEvent& event);
    void resizeScreen();
    void selectWindowNumber(int number);
    bool placeCursor();

    TScreenBackend& screen_;
    TScreenBuffer buffer_;
    TPalette palette_;
    std::deque<TEvent> pending_;
    std::string burstDigits_;
    std::vector<TEvent> burstKeys_;
    std::vector<std::unique_ptr<TView>> graveyard_;
    std::set<std::uint16_t> disabled_;
    bool initialised_ = false;
    bool dirty_ = true;
    bool inStatusLine_ = false;
    TPoint cursorPos_;
    bool cursorVisible_ = false;
    TProgram* previous_ = nullptr;
};

// The class applications derive from. It adds nothing to TProgram; being a class of its own
// lets a subclass name it unqualified (TApplication::handleEvent) as its base.
class TApplication : public TProgram {
public:
    using TProgram::TProgram;
};

}  // namespace tv
