// The base of everything on the screen: a rectangle that draws itself and answers events.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/tv/commands.h"
#include "platform/tv/draw_buffer.h"
#include "platform/tv/event.h"
#include "platform/tv/geometry.h"
#include "platform/tv/palette.h"

namespace tv {

class TGroup;

// State flags (TView::state).
enum : std::uint16_t {
    sfVisible = 0x0001,
    sfCursorVis = 0x0002,
    sfCursorIns = 0x0004,  // block cursor (insert/overwrite shown by shape where the screen can)
    sfShadow = 0x0008,
    sfActive = 0x0010,    // the window (or a view inside it) is the active one
    sfSelected = 0x0020,  // the current view of its owner
    sfFocused = 0x0040,   // selected, and every owner up to the program is focused too
    sfDragging = 0x0080,
    sfDisabled = 0x0100,
    sfModal = 0x0200,
    sfDefault = 0x0400,  // a button that answers Enter right now
    sfExposed = 0x0800,  // inserted into the program's tree and visible
};

// Option flags (TView::options).
enum : std::uint16_t {
    ofSelectable = 0x0001,
    ofTopSelect = 0x0002,   // selecting it brings it to the front of its owner
    ofFirstClick = 0x0004,  // the click that selects it is also handled by it
    ofFramed = 0x0008,
    ofPreProcess = 0x0010,   // sees keyboard and command events before the focused view
    ofPostProcess = 0x0020,  // ... and those the focused view left
    ofBuffered = 0x0040,     // accepted for compatibility; drawing is always buffered
    ofTileable = 0x0080,
    ofCenterX = 0x0100,
    ofCenterY = 0x0200,
    ofCentered = 0x0300,
    ofValidate = 0x0400,
};

// How a view follows a change of its owner's size (TView::growMode).
enum : std::uint8_t {
    gfGrowLoX = 0x01,
    gfGrowLoY = 0x02,
    gfGrowHiX = 0x04,
    gfGrowHiY = 0x08,
    gfGrowAll = 0x0F,
    gfGrowRel = 0x10,  // keep its size and place in proportion to the owner
};

// Drag modes (TView::dragMode and dragView).
enum : std::uint8_t {
    dmDragMove = 0x01,
    dmDragGrow = 0x02,
    dmLimitLoX = 0x10,
    dmLimitLoY = 0x20,
    dmLimitHiX = 0x40,
    dmLimitHiY = 0x80,
    dmLimitAll = 0xF0,
};

class TView {
public:
    explicit TView(const TRect& bounds);
    virtual ~TView();
    TView(const TView&) = delete;
    TView& operator=(const TView&) = delete;

    // Drawing. draw() paints the whole view with the write helpers; the default fills it with
    // blanks in colour 1. drawView() asks for the view to be shown again: the screen is painted
    // from the program down, back to front, once per turn before the program waits for input.
    virtual void draw();
    void drawView();
    // Colours: the view's palette maps its indices into its owner's (an empty palette passes
    // the index through). mapColor follows the chain up to the application palette.
    virtual TPalette getPalette() const;
    std::uint8_t mapColor(std::uint8_t index) const;
    // Two indices packed as (high << 8) | low give two attributes packed the same way.
    std::uint16_t getColor(std::uint16_t pair) const;

    // Writing, in view coordinates, clipped to the view and its owners. Attributes are final
    // (already mapped) in writeBuf/writeLine; the Str/Char writers take colour indices.
    void writeBuf(int x, int y, int w, int h, const TDrawBuffer& b);   // b holds w*h cells, row by row
    void writeLine(int x, int y, int w, int h, const TDrawBuffer& b);  // b's first w cells on each row
    void writeStr(int x, int y, std::string_view s, std::uint8_t colorIndex);
    void writeChar(int x, int y, std::uint8_t c, std::uint8_t colorIndex, int count);

    // Events.
    virtual void handleEvent(TEvent& event);
    void clearEvent(TEvent& event);
    // Reads the next event through the program (pending events first, then the screen).
    virtual void getEvent(TEvent& event);
    // Queues an event for the program; it is handed out before new input.
    virtual void putEvent(const TEvent& event);
    // Reads events until one in mask arrives; returns false at evMouseUp. For drag loops.
    bool mouseEvent(TEvent& event, std::uint16_t mask);
    bool mouseInView(TPoint screenPoint) const;
    // True when the view types text, so plain letters must reach it and not hot keys.
    virtual bool takesText() const { return false; }
    // True when the focused view of the program (the end of the chain of current views from
    // the top) takes text. Hot-letter views ask this before taking a plain letter.
    bool focusedTakesText() const;
    // A key is a hot key for letter c: Alt+c always; c itself (either case) when `plainAllowed`
    // and the focused view takes no text.
    bool isHotKey(const TEvent& event, char c, bool plainAllowed = true) const;

    // State.
    virtual void setState(std::uint16_t flag, bool enable);
    bool getState(std::uint16_t mask) const { return (state & mask) == mask; }
    virtual bool valid(std::uint16_t command);
    virtual void endModal(std::uint16_t command);
    // The modal loop of the view (groups have one; a plain view returns cmCancel at once).
    virtual std::uint16_t execute();

    // Geometry. Coordinates are relative to the owner's top-left corner.
    TRect getBounds() const;
    TRect getExtent() const;    // (0,0) - size
    TRect getClipRect() const;  // the part of the extent inside every owner
    virtual void changeBounds(const TRect& bounds);
    virtual void sizeLimits(TPoint& min, TPoint& max);
    // Owner-relative rectangle that follows a change of the owner's size by `delta`.
    virtual void calcBounds(TRect& bounds, TPoint delta);
    void locate(TRect bounds);  // limits by sizeLimits, then changeBounds and redraw
    void moveTo(int x, int y);
    void growTo(int x, int y);
    TPoint makeGlobal(TPoint local) const;
    TPoint makeLocal(TPoint global) const;
    // Moves or resizes by mouse (the event that started it) or by keys (arrows move,
    // Shift+arrows resize, Enter ends, Esc restores). `limits` in owner coordinates.
    void dragView(TEvent& event, std::uint8_t mode, TRect limits, TPoint minSize, TPoint maxSize);

    // Focus and visibility.
    void select();
    bool focus();
    void show();
    void hide();
    void setCursor(int x, int y);
    void showCursor();
    void hideCursor();
    void blockCursor();
    void normalCursor();

    // Commands that can be switched off (menus and buttons draw them disabled).
    static bool commandEnabled(std::uint16_t command);
    static void enableCommand(std::uint16_t command);
    static void disableCommand(std::uint16_t command);

    // Order in the owner: the next view (cyclic) and whether this one is the top.
    TView* nextView() const;
    TView* prevView() const;
    void makeFirst();  // brings it to the front of its owner

    TGroup* owner = nullptr;
    TPoint origin;
    TPoint size;
    TPoint cursor;
    std::uint16_t options = 0;
    std::uint16_t state = sfVisible;
    std::uint8_t growMode = 0;
    std::uint8_t dragMode = dmLimitLoY;
    // Events the view wants from its owner; mouse moves and releases are read by drag loops.
    std::uint16_t eventMask = evMouseDown | evKeyDown | evCommand | evBroadcast | evMouseWheel;
    std::uint16_t helpCtx = 0;
};

}  // namespace tv
