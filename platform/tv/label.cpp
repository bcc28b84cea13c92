#include "platform/tv/label.h"

#include "platform/tv/draw_buffer.h"
#include "platform/tv/group.h"

namespace tv {

TLabel::TLabel(const TRect& bounds, std::string text, TView* link)
    : TStaticText(bounds, std::move(text)), link_(link) {
    // Both phases: Alt+letter is claimed before the focused view sees it, the plain letter only
    // after the focused view has left it.
    options |= ofPreProcess | ofPostProcess;
    eventMask |= evBroadcast;
}

void TLabel::draw() {
    // Index 1/3 normal and its hot letter, 2/4 while the linked control has the focus.
    light_ = link_ != nullptr && link_->getState(sfFocused);
    const std::uint8_t normal = mapColor(light_ ? 2 : 1);
    const std::uint8_t hot = mapColor(light_ ? 4 : 3);
    TDrawBuffer b(size.x);
    b.moveChar(0, ' ', normal, size.x);
    // One blank in front, so the name stands over the text of the control below it.
    b.moveCStr(1, text_, normal, hot);
    writeLine(0, 0, size.x, 1, b);
    if (size.y > 1) {
        TDrawBuffer blank(size.x);
        blank.moveChar(0, ' ', normal, size.x);
        writeLine(0, 1, size.x, size.y - 1, blank);
    }
}

void TLabel::handleEvent(TEvent& event) {
    TStaticText::handleEvent(event);
    if (event.what == evMouseDown) {
        focusLink(event);
        return;
    }
    if (event.what == evKeyDown) {
        const char c = hotKeyOf(text_);
        if (c == 0) return;
        // The plain letter waits for the post-process phase, so the focused view has it first.
        const bool plain = owner != nullptr && owner->phase == TGroup::Phase::postProcess;
        if (isHotKey(event, c, plain)) focusLink(event);
        return;
    }
    if (event.what == evBroadcast &&
        (event.message.command == cmReceivedFocus || event.message.command == cmReleasedFocus)) {
        const bool lit = link_ != nullptr && link_->getState(sfFocused);
        if (lit != light_) {
            light_ = lit;
            drawView();
        }
    }
}

TPalette TLabel::getPalette() const {
    return TPalette{dpLabelNormal, dpLabelSelected, dpLabelShortcut, dpLabelShortcut};
}

void TLabel::focusLink(TEvent& event) {
    if (link_ != nullptr && !link_->getState(sfDisabled) && (link_->options & ofSelectable) != 0)
        link_->focus();
    clearEvent(event);
}

}  // namespace tv
