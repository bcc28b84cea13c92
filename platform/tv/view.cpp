#include "platform/tv/view.h"

#include "platform/tv/group.h"

namespace tv {

TView::TView(const TRect& bounds) : origin(bounds.a), size{bounds.width(), bounds.height()} {}
TView::~TView() = default;
void TView::draw() {}
void TView::drawView() {}
TPalette TView::getPalette() const { return {}; }
std::uint8_t TView::mapColor(std::uint8_t index) const { return index; }
std::uint16_t TView::getColor(std::uint16_t pair) const { return pair; }
void TView::writeBuf(int, int, int, int, const TDrawBuffer&) {}
void TView::writeLine(int, int, int, int, const TDrawBuffer&) {}
void TView::writeStr(int, int, std::string_view, std::uint8_t) {}
void TView::writeChar(int, int, std::uint8_t, std::uint8_t, int) {}
void TView::handleEvent(TEvent&) {}
void TView::clearEvent(TEvent& event) { event.what = evNothing; }
void TView::getEvent(TEvent& event) { event.what = evNothing; }
void TView::putEvent(const TEvent&) {}
bool TView::mouseEvent(TEvent&, std::uint16_t) { return false; }
bool TView::mouseInView(TPoint) const { return false; }
bool TView::focusedTakesText() const { return false; }
bool TView::isHotKey(const TEvent&, char, bool) const { return false; }
void TView::setState(std::uint16_t flag, bool enable) {
    if (enable) state |= flag; else state &= static_cast<std::uint16_t>(~flag);
}
bool TView::valid(std::uint16_t) { return true; }
void TView::endModal(std::uint16_t) {}
std::uint16_t TView::execute() { return cmCancel; }
TRect TView::getBounds() const { return TRect(origin, origin + size); }
TRect TView::getExtent() const { return TRect(0, 0, size.x, size.y); }
TRect TView::getClipRect() const { return getExtent(); }
void TView::changeBounds(const TRect& bounds) { origin = bounds.a; size = {bounds.width(), bounds.height()}; }
void TView::sizeLimits(TPoint& min, TPoint& max) { min = {0, 0}; max = {1000, 1000}; }
void TView::calcBounds(TRect&, TPoint) {}
void TView::locate(TRect bounds) { changeBounds(bounds); }
void TView::moveTo(int, int) {}
void TView::growTo(int, int) {}
TPoint TView::makeGlobal(TPoint local) const { return local; }
TPoint TView::makeLocal(TPoint global) const { return global; }
void TView::dragView(TEvent&, std::uint8_t, TRect, TPoint, TPoint) {}
void TView::select() {}
bool TView::focus() { return true; }
void TView::show() {}
void TView::hide() {}
void TView::setCursor(int x, int y) { cursor = {x, y}; }
void TView::showCursor() {}
void TView::hideCursor() {}
void TView::blockCursor() {}
void TView::normalCursor() {}
bool TView::commandEnabled(std::uint16_t) { return true; }
void TView::enableCommand(std::uint16_t) {}
void TView::disableCommand(std::uint16_t) {}
TView* TView::nextView() const { return nullptr; }
TView* TView::prevView() const { return nullptr; }
void TView::makeFirst() {}

}  // namespace tv
