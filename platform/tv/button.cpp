#include "platform/tv/button.h"

#include "platform/tv/draw_buffer.h"
#include "platform/tv/group.h"

namespace tv {

namespace {

constexpr std::uint8_t kShadowRight = 0xDC;   // lower half block beside the first face row
constexpr std::uint8_t kShadowSide = 0xDB;    // full block beside further face rows
constexpr std::uint8_t kShadowBottom = 0xDF;  // upper half block under the face

// Space comes as the BIOS code or as the bare character.
bool isSpace(TKey key) { return key == kbSpace || key == ' '; }

}  // namespace

TButton::TButton(const TRect& bounds, std::string title, std::uint16_t command, std::uint16_t flags)
    : TView(bounds), title_(std::move(title)), command_(command), flags_(flags) {
    // Pre-process for Alt+letter, post-process for the plain letter and for Enter as the
    // default button.
    options |= ofSelectable | ofFirstClick | ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
    amDefault_ = isDefault();
    if (!commandEnabled(command_)) state |= sfDisabled;
}

void TButton::draw() { drawFace(down_); }

void TButton::drawFace(bool down) {
    const bool disabled = getState(sfDisabled);
    std::uint8_t face = mapColor(1);
    if (disabled) {
        face = mapColor(4);
    } else if (getState(sfFocused)) {
        face = mapColor(3);
    } else if (amDefault_) {
        face = mapColor(2);
    }
    const std::uint8_t hot = disabled ? face : mapColor(5);
    const std::uint8_t shadow = mapColor(6);

    // The face is one column narrower and one row lower than the view; the shadow takes the
    // rest. Held down, the face moves onto its shadow.
    const bool hasShadow = size.x > 1 && size.y > 1;
    const int faceW = hasShadow ? size.x - 1 : size.x;
    const int faceH = hasShadow ? size.y - 1 : size.y;
    const int shift = (down && hasShadow) ? 1 : 0;
    const int titleRow = (faceH - 1) / 2;
    const int titleLen = cstrLen(title_);
    const int titleX = (flags_ & bfLeftJust) != 0 ? 1 : (faceW - titleLen) / 2;

    for (int y = 0; y < faceH; ++y) {
        TDrawBuffer b(size.x);
        b.moveChar(0, ' ', shadow, size.x);
        b.moveChar(shift, ' ', face, faceW);
        if (y == titleRow) {
            TDrawBuffer t(faceW);
            t.moveChar(0, ' ', face, faceW);
            t.moveCStr(titleX < 0 ? 0 : titleX, title_, face, hot);
            b.moveBuf(shift, t.data(), faceW);
        }
        if (hasShadow && shift == 0) b.moveChar(faceW, y == 0 ? kShadowRight : kShadowSide, shadow, 1);
        writeLine(0, y, size.x, 1, b);
    }
    if (hasShadow) {
        TDrawBuffer b(size.x);
        b.moveChar(0, ' ', shadow, size.x);
        if (shift == 0) b.moveChar(1, kShadowBottom, shadow, size.x - 1);
        writeLine(0, size.y - 1, size.x, 1, b);
    }
}

void TButton::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
        case evMouseDown: handleMouse(event); break;
        case evKeyDown: handleKey(event); break;
        case evBroadcast: handleBroadcast(event); break;
        default: break;
    }
}

void TButton::handleMouse(TEvent& event) {
    if (getState(sfDisabled)) {
        clearEvent(event);
        return;
    }
    // Pressed only when the button is released over it; moving off shows it up again.
    down_ = true;
    drawView();
    while (mouseEvent(event, evMouseMove | evMouseAuto)) {
        const bool inside = mouseInView(event.mouse.where);
        if (inside != down_) {
            down_ = inside;
            drawView();
        }
    }
    const bool released = mouseInView(event.mouse.where);
    down_ = false;
    drawView();
    if (released) press();
    clearEvent(event);
}

void TButton::handleKey(TEvent& event) {
    if (getState(sfDisabled)) return;
    const TGroup::Phase phase = owner != nullptr ? owner->phase : TGroup::Phase::focused;
    const char c = hotKeyOf(title_);
    const TKey key = event.keyDown.keyCode;
    if (c != 0 && isHotKey(event, c, phase != TGroup::Phase::preProcess)) {
        press();
        clearEvent(event);
    } else if (phase == TGroup::Phase::focused && getState(sfFocused) && (key == kbEnter || isSpace(key))) {
        press();
        clearEvent(event);
    } else if (phase == TGroup::Phase::postProcess && amDefault_ && key == kbEnter) {
        // Enter that the focused view left: the button that answers Enter right now.
        press();
        clearEvent(event);
    }
}

void TButton::handleBroadcast(TEvent& event) {
    switch (event.message.command) {
        case cmDefault:
            if (amDefault_ && !getState(sfDisabled)) {
                press();
                clearEvent(event);
            }
            break;
        case cmGrabDefault:
        case cmReleaseDefault:
            // Another button took the focus (and with it Enter), or gave it back.
            if (isDefault() && event.message.infoPtr != this) {
                amDefault_ = event.message.command == cmReleaseDefault;
                drawView();
            }
            break;
        case cmCommandSetChanged:
            if (getState(sfDisabled) == commandEnabled(command_)) {
                setState(sfDisabled, !commandEnabled(command_));
                drawView();
            }
            break;
        default: break;
    }
}

void TButton::setState(std::uint16_t flag, bool enable) {
    TView::setState(flag, enable);
    if ((flag & sfFocused) != 0 && !isDefault()) {
        // A focused button answers Enter in place of the default one.
        amDefault_ = enable;
        if (owner != nullptr) message(owner, evBroadcast, enable ? cmGrabDefault : cmReleaseDefault, this);
    }
    if ((flag & (sfSelected | sfActive | sfFocused | sfDisabled)) != 0) drawView();
}

TPalette TButton::getPalette() const {
    return TPalette{dpButtonNormal,   dpButtonDefault,  dpButtonSelected,
                    dpButtonDisabled, dpButtonShortcut, dpButtonShadow};
}

void TButton::press() {
    if ((flags_ & bfBroadcast) != 0) {
        if (owner != nullptr) message(owner, evBroadcast, command_, this);
    } else {
        putEvent(TEvent::command(command_, this));
    }
}

}  // namespace tv
