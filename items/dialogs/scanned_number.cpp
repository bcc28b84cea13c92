/*
 * Puts a scan's text in the number line and leaves other events untouched. The number line is
 * selected first, since selectNext moves on from the current view.
 */
#include "items/dialogs/scanned_number.h"

#include <string>

#include "platform/tv/commands.h"
#include "platform/tv/dialog.h"
#include "platform/tv/event.h"
#include "platform/tv/input_line.h"

bool TakeScannedNumber(tv::TDialog& dialog, tv::TEvent& event, tv::TInputLine& numberLine) {
    if (event.what != tv::evCommand || event.message.command != tv::cmKeyBurst) return false;
    numberLine.setValue(*static_cast<const std::string*>(event.message.infoPtr));
    numberLine.select();
    dialog.selectNext(true);
    dialog.clearEvent(event);
    return true;
}
