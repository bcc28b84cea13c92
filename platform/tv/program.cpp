#include "platform/tv/program.h"

#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/menu.h"
#include "platform/tv/status_line.h"

namespace tv {

TProgram* TProgram::application = nullptr;

TProgram::TProgram(TScreenBackend& screen)
    : TGroup(TRect(TPoint{0, 0}, screen.size())), screen_(screen), palette_(defaultAppPalette()) {
    previous_ = application;
    application = this;
}
TProgram::~TProgram() { application = previous_; }
void TProgram::init() { initialised_ = true; }
void TProgram::run() { init(); }
void TProgram::idle() {}
void TProgram::putEvent(const TEvent& event) { pending_.push_back(event); }
void TProgram::getEvent(TEvent& event) { event.what = evNothing; }
void TProgram::handleEvent(TEvent& event) { TGroup::handleEvent(event); }
std::uint16_t TProgram::executeDialog(std::unique_ptr<TDialog>,
                                      const std::function<void(TDialog&, std::uint16_t)>&) {
    return cmCancel;
}
TView* TProgram::validView(TView* view) { return view; }
bool TProgram::checkView(TView* view) { return view != nullptr; }
bool TProgram::lowMemory() const { return false; }
void TProgram::suspend() {}
void TProgram::resume() {}
void TProgram::redraw() {}
void TProgram::bell() { screen_.bell(); }
void TProgram::setAppPalette(const TPalette& palette) { palette_ = palette; }
void TProgram::doneMemory() {}
bool TProgram::commandEnabled(std::uint16_t command) const { return disabled_.count(command) == 0; }
void TProgram::enableCommand(std::uint16_t command) { disabled_.erase(command); }
void TProgram::disableCommand(std::uint16_t command) { disabled_.insert(command); }
void TProgram::disposeLater(std::unique_ptr<TView> view) { graveyard_.push_back(std::move(view)); }
void TProgram::paint() {}
void TProgram::flushScreen() {}
std::unique_ptr<TDeskTop> TProgram::initDeskTop(TRect r) { return std::make_unique<TDeskTop>(r); }
std::unique_ptr<TStatusLine> TProgram::initStatusLine(TRect) { return nullptr; }
std::unique_ptr<TMenuBar> TProgram::initMenuBar(TRect) { return nullptr; }
TRect TProgram::deskTopBounds(TPoint s) const { return TRect(0, 1, s.x, s.y - 1); }
void TProgram::resizeScreen() {}
void TProgram::selectWindowNumber(int) {}
bool TProgram::placeCursor() { return false; }

}  // namespace tv
