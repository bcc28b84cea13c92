/*
 * Adds modal behaviour on top of TWindow. Events pass through TWindow first, and only what it
 * leaves is turned into an end of the modal loop, a close or a cmDefault broadcast. The sfModal
 * state decides between ending the loop and really closing.
 */
#include "platform/tv/dialog.h"

namespace tv {

TDialog::TDialog(const TRect& bounds, std::string title_) : TWindow(bounds, std::move(title_), wnNoNumber) {
    growMode = 0;  // dialogs keep their place when the screen changes size
    // Replaces the window's flags: without wfZoom and wfGrow, TFrame draws no zoom icon or resize
    // corner and ignores the mouse there.
    flags = wfMove | wfClose;
    palette = wpGrayWindow;
    // Keeps tile() and cascade() from moving the dialog.
    options &= static_cast<std::uint16_t>(~ofTileable);
}

TPalette TDialog::getPalette() const { return dialogPalette(); }

void TDialog::handleEvent(TEvent& event) {
    TWindow::handleEvent(event);
    switch (event.what) {
        case evKeyDown:
            if (event.keyDown.keyCode == kbEsc) {
                // Cleared before close(), so nothing of the dialog is used after that call.
                clearEvent(event);
                if (getState(sfModal)) {
                    endModal(cmCancel);
                } else {
                    close();
                }
            } else if (event.keyDown.keyCode == kbEnter) {
                // No view took Enter (a focused button would have): the default button answers.
                clearEvent(event);
                message(this, evBroadcast, cmDefault, nullptr);
            }
            break;
        case evCommand:
            switch (event.message.command) {
                case cmOK:
                case cmCancel:
                case cmYes:
                case cmNo:
                    // Without sfModal the command stays uncleared and travels on.
                    if (getState(sfModal)) {
                        endModal(event.message.command);
                        clearEvent(event);
                    }
                    break;
                default: break;
            }
            break;
        default: break;
    }
}

// Cancelling skips the check in TWindow, so bad input can't keep a dialog open.
bool TDialog::valid(std::uint16_t command) { return command == cmCancel || TWindow::valid(command); }

void TDialog::close() {
    if (getState(sfModal)) {
        endModal(cmCancel);
    } else {
        TWindow::close();
    }
}

}  // namespace tv
