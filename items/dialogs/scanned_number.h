// A scanned item number at the counter: a barcode scanner types the item's digits and Enter in
// one burst (tv::cmKeyBurst). In the dialogs that ask for an item number the digits go into
// that number line wherever the focus is, and the focus moves on to the view after it, so the
// scan's Enter presses no button: the operator checks what came and goes on.
#pragma once

namespace tv {
class TDialog;
class TInputLine;
struct TEvent;
}  // namespace tv

// True when `event` was a scan, now taken (filled in and cleared).
bool TakeScannedNumber(tv::TDialog& dialog, tv::TEvent& event, tv::TInputLine& numberLine);
