#include "platform/tv/headless_screen.h"

namespace tv {

THeadlessScreen::THeadlessScreen(int width, int height) : buffer_(width, height) {}
void THeadlessScreen::pushKey(TKey key, std::uint8_t modifiers) { pushEvent(TEvent::key(key, modifiers)); }
void THeadlessScreen::pushText(std::string_view) {}
void THeadlessScreen::pushMouse(std::uint16_t what, TPoint where, std::uint8_t buttons) {
    pushEvent(TEvent::mouseEvent(what, where, buttons));
}
void THeadlessScreen::pushClick(TPoint) {}
void THeadlessScreen::pushWheel(TPoint, std::int8_t) {}
void THeadlessScreen::pushResize(int, int) {}
void THeadlessScreen::pushEvent(const TEvent& event) {
    Step s;
    s.event = event;
    script_.push_back(std::move(s));
}
void THeadlessScreen::pushCheck(std::function<void(THeadlessScreen&)>) {}
std::string THeadlessScreen::rowText(int) const { return {}; }
std::string THeadlessScreen::text(int, int, int) const { return {}; }
std::uint8_t THeadlessScreen::attrAt(int, int) const { return 0; }
std::uint8_t THeadlessScreen::charAt(int, int) const { return 0; }
bool THeadlessScreen::findText(std::string_view, TPoint*) const { return false; }
std::string THeadlessScreen::dump() const { return {}; }
void THeadlessScreen::flush(const TScreenBuffer& screen, TPoint, bool) { buffer_ = screen; ++flushes_; }
bool THeadlessScreen::waitEvent(TEvent&, int) { throw HeadlessScriptExhausted("script used up"); }
void THeadlessScreen::suspend() {}
void THeadlessScreen::resume() {}

}  // namespace tv
