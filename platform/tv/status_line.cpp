/*
 * Draws a row of command hints and turns their keys and clicks into commands. draw and itemAt walk
 * the items with the same itemWidth, so a column maps to the item painted there. A key rewrites
 * the event in place, while a click is tracked through pressed_ until the button loop ends and
 * then queues its command. pressed_ points into items_, so that vector must not change during a
 * press.
 */
#include "platform/tv/status_line.h"

namespace tv {

namespace {
// Colours of the status line (indices into the menu entries of the application palette).
constexpr std::uint16_t kNormal = 0x0301;  // text, shortcut
constexpr std::uint16_t kDisabled = 0x0202;
constexpr std::uint16_t kSelected = 0x0604;  // pressed item: text, shortcut

// One blank is added on each side: "~Alt-X~ Exit" shows 10 characters and takes 12 columns.
int itemWidth(const TStatusItem& item) { return cstrLen(item.text) + 2; }
}  // namespace

TStatusLine::TStatusLine(const TRect& bounds, std::vector<TStatusItem> items)
    : TView(bounds), items_(std::move(items)) {
    options |= ofPreProcess;
    growMode = gfGrowLoY | gfGrowHiX | gfGrowHiY;
    eventMask |= evBroadcast;
}

TPalette TStatusLine::getPalette() const {
    return TPalette{apMenuNormal,   apMenuDisabled,         apMenuShortcut,
                    apMenuSelected, apMenuSelectedDisabled, apMenuShortcutSelected};
}

void TStatusLine::draw() {
    TDrawBuffer b(size.x);
    const std::uint16_t normal = getColor(kNormal);
    b.moveChar(0, ' ', static_cast<std::uint8_t>(normal & 0xFF), size.x);
    int x = 0;
    for (const TStatusItem& item : items_) {
        if (item.text.empty()) continue;
        const int w = itemWidth(item);
        // The first item that does not fit ends the row, even if a later one is shorter.
        if (x + w > size.x) break;
        std::uint16_t c = normal;
        // Tested before pressed_, so a disabled item never looks pressed.
        if (!commandEnabled(item.command)) {
            c = getColor(kDisabled);
        } else if (&item == pressed_) {
            c = getColor(kSelected);
        }
        b.moveCStr(x, " " + item.text + " ", static_cast<std::uint8_t>(c & 0xFF),
                   static_cast<std::uint8_t>(c >> 8));
        x += w;
    }
    writeLine(0, 0, size.x, 1, b);
}

const TStatusItem* TStatusLine::itemAt(int x) const {
    int left = 0;
    for (const TStatusItem& item : items_) {
        if (item.text.empty()) continue;
        const int w = itemWidth(item);
        if (x >= left && x < left + w) return &item;
        left += w;
    }
    return nullptr;
}

void TStatusLine::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
        case evKeyDown:
            for (const TStatusItem& item : items_) {
                if (item.key != kbNoKey && item.key == event.keyDown.keyCode) {
                    if (commandEnabled(item.command)) {
                        // The event goes on as a command instead of a key. The first item with the
                        // key decides; if its command is disabled, the key is swallowed and
                        // reaches no other view.
                        event = TEvent::command(item.command);
                    } else {
                        clearEvent(event);
                    }
                    return;
                }
            }
            break;
        case evMouseDown: {
            TEvent e = event;
            pressed_ = itemAt(makeLocal(e.mouse.where).x);
            drawView();
            while (mouseEvent(e, evMouseMove)) {
                const TStatusItem* now =
                    mouseInView(e.mouse.where) ? itemAt(makeLocal(e.mouse.where).x) : nullptr;
                if (now != pressed_) {
                    pressed_ = now;
                    drawView();
                }
            }
            // The last pointer position decides, so sliding off the line before letting go cancels
            // the click.
            const TStatusItem* chosen =
                mouseInView(e.mouse.where) ? itemAt(makeLocal(e.mouse.where).x) : nullptr;
            pressed_ = nullptr;
            drawView();
            if (chosen != nullptr && chosen->command != 0 && commandEnabled(chosen->command)) {
                putEvent(TEvent::command(chosen->command));
            }
            clearEvent(event);
            break;
        }
        case evBroadcast:
            // draw reads the enabled state afresh, so a redraw is enough to update the colours.
            if (event.message.command == cmCommandSetChanged) drawView();
            break;
        default: break;
    }
}

}  // namespace tv
