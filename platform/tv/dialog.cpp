#include "platform/tv/dialog.h"

namespace tv {

TDialog::TDialog(const TRect& bounds, std::string title_) : TWindow(bounds, std::move(title_), wnNoNumber) {}
void TDialog::handleEvent(TEvent& event) { TWindow::handleEvent(event); }
TPalette TDialog::getPalette() const { return dialogPalette(); }
bool TDialog::valid(std::uint16_t command) { return TWindow::valid(command); }
void TDialog::close() { endModal(cmCancel); }

}  // namespace tv
