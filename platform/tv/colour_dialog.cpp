#include "platform/tv/colour_dialog.h"

namespace tv {

TColorDialog::TColorDialog(std::string title, std::vector<TColorGroup> groups)
    : TDialog(TRect(0, 0, 61, 18), std::move(title)), groups_(std::move(groups)) {
    options |= ofCentered;
}
void TColorDialog::handleEvent(TEvent& event) { TDialog::handleEvent(event); }
void TColorDialog::setPalette(const TPalette& palette) { pal_ = palette; }

}  // namespace tv
