#include "platform/tv/window.h"

#include "platform/tv/frame.h"
#include "platform/tv/scroll_bar.h"

namespace tv {

TWindow::TWindow(const TRect& bounds, std::string title_, int number_)
    : TGroup(bounds), title(std::move(title_)), number(number_) {}
TWindow::~TWindow() = default;
void TWindow::handleEvent(TEvent& event) { TGroup::handleEvent(event); }
void TWindow::setState(std::uint16_t flag, bool enable) { TGroup::setState(flag, enable); }
void TWindow::sizeLimits(TPoint& min, TPoint& max) { TGroup::sizeLimits(min, max); }
TPalette TWindow::getPalette() const { return windowPalette(apBlueWindow); }
void TWindow::close() {}
void TWindow::zoom() {}
bool TWindow::zoomed() const { return false; }
TScrollBar* TWindow::standardScrollBar(std::uint16_t) { return nullptr; }
std::unique_ptr<TFrame> TWindow::initFrame(const TRect& bounds) { return std::make_unique<TFrame>(bounds); }

}  // namespace tv
