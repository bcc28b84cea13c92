/*
 * Lays out the statement dialogs and turns the statement's buttons into the result of its modal
 * run. TTextPane shows fixed lines of text and follows the scroll bar that PaneBar makes beside
 * it. TOwnerPickDialog and TOwnerStatementDialog both use that pair, while the other two dialogs
 * only ask a question or for a password. The caller runs a dialog, then reads the command that
 * ended it and any typed text.
 */
#include "items/dialogs/statement_dialogs.h"

#include "platform/tv/button.h"
#include "platform/tv/draw_buffer.h"
#include "platform/tv/input_line.h"
#include "platform/tv/label.h"
#include "platform/tv/password_line.h"
#include "platform/tv/scroll_bar.h"
#include "platform/tv/static_text.h"
#include "settings/dialogs/password_line.h"

namespace {

// The owner's field on the register holds a name of up to this many characters.
constexpr std::size_t kOwnerTextLength = 128;

// The bar takes the single column just right of the pane, so the dialog must leave that column
// free.
tv::TScrollBar* PaneBar(tv::TDialog& dialog, const tv::TRect& pane) {
    return dialog.make<tv::TScrollBar>(tv::TRect(pane.b.x, pane.a.y, pane.b.x + 1, pane.b.y));
}

}  // namespace

TTextPane::TTextPane(const tv::TRect& bounds, tv::TScrollBar* vScrollBar, std::vector<std::string> lines)
    : TScroller(bounds, nullptr, vScrollBar), lines_(std::move(lines)) {
    options |= tv::ofSelectable;
    // The width limit equals the pane's own width, so text scrolls up and down only and a longer
    // line is cut at the edge.
    setLimit(size.x, static_cast<int>(lines_.size()));
}

void TTextPane::draw() {
    const std::uint16_t colour = getColor(1);
    tv::TDrawBuffer line(size.x);
    for (int y = 0; y < size.y; ++y) {
        line.moveChar(0, ' ', colour, size.x);
        // delta.y is the first line in view. Rows past the last line keep the blanks written
        // above.
        const std::size_t row = static_cast<std::size_t>(delta.y + y);
        if (row < lines_.size()) line.moveStr(0, lines_[row], colour);
        writeLine(0, y, size.x, 1, line);
    }
}

// The list is there to read; the answer comes from the owner line alone, which starts with the
// focus.
TOwnerPickDialog::TOwnerPickDialog(std::vector<std::string> ownerRows)
    : tv::TDialog(tv::TRect(5, 1, 75, 22), " Owner Statement ") {
    ownerLine = make<tv::TInputLine>(tv::TRect(3, 3, 45, 4), kOwnerTextLength);
    make<tv::TLabel>(tv::TRect(2, 2, 40, 3), "~O~wner (callsign or name)", ownerLine);
    const tv::TRect pane(3, 6, 66, 17);
    // Asks whether ownerRows is empty before the list below moves the rows away.
    make<tv::TStaticText>(tv::TRect(3, 5, 66, 6),
                          ownerRows.empty() ? "No owner is on the register yet" : "Owners on the register:");
    list = make<TTextPane>(pane, PaneBar(*this, pane), std::move(ownerRows));
    okButton = make<tv::TButton>(tv::TRect(20, 18, 32, 20), " ~O~K ", tv::cmOK, tv::bfDefault);
    make<tv::TButton>(tv::TRect(36, 18, 50, 20), " Cancel ", tv::cmCancel, tv::bfNormal);
    ownerLine->focus();
}

std::string TOwnerPickDialog::owner() const { return ownerLine->value(); }

TOwnerStatementDialog::TOwnerStatementDialog(std::vector<std::string> lines, const StatementButtons& buttons)
    : tv::TDialog(tv::TRect(1, 0, 79, 23), " Owner Statement ") {
    const tv::TRect bounds(2, 1, 75, 18);
    pane = make<TTextPane>(bounds, PaneBar(*this, bounds), std::move(lines));
    // Buttons are set from the left with one column between them, so a missing one leaves no hole:
    // Paid starts at column 25 after Hand Back, or at 2 without it.
    int x = 2;
    const auto add = [&](const char* text, std::uint16_t command, int width) {
        auto* button = make<tv::TButton>(tv::TRect(x, 19, x + width, 21), text, command, tv::bfNormal);
        x += width + 1;
        return button;
    };
    if (buttons.handBack) handBackButton = add(" ~H~and Back Unsold ", cmStatementHandBack, 22);
    paidButton =
        buttons.paid ? add(" ~U~ndo Paid ", cmStatementUndoPaid, 14) : add(" ~P~aid ", cmStatementPaid, 10);
    if (buttons.print) printButton = add(" P~r~int ", cmStatementPrint, 11);
    closeButton = add(" ~C~lose ", tv::cmCancel, 11);
    closeButton->focus();
}

// The base class goes first, so that a key or click can become a button's command. The four
// commands end only a modal run; otherwise they pass on unhandled.
void TOwnerStatementDialog::handleEvent(tv::TEvent& event) {
    tv::TDialog::handleEvent(event);
    if (event.what != tv::evCommand || !getState(tv::sfModal)) return;
    switch (event.message.command) {
        case cmStatementHandBack:
        case cmStatementPaid:
        case cmStatementPrint:
        case cmStatementUndoPaid:
            endModal(event.message.command);
            clearEvent(event);
            break;
        default: break;
    }
}

// No is both the default and the focused button, so a stray Enter hands nothing back.
THandBackDialog::THandBackDialog(const std::string& text)
    : tv::TDialog(tv::TRect(12, 5, 68, 17), " Hand Back Unsold ") {
    make<tv::TStaticText>(tv::TRect(3, 2, 53, 8), text);
    make<tv::TButton>(tv::TRect(14, 9, 24, 11), " ~Y~es ", tv::cmYes, tv::bfNormal);
    noButton = make<tv::TButton>(tv::TRect(30, 9, 40, 11), " ~N~o ", tv::cmNo, tv::bfDefault);
    noButton->focus();
}

TUndoPaidDialog::TUndoPaidDialog() : tv::TDialog(tv::TRect(12, 3, 52, 14), " Undo Paid ") {
    // The cast is unchecked, so PasswordLine has to supply a tv::TPasswordLine.
    passwordLine = static_cast<tv::TPasswordLine*>(insert(PasswordLine(tv::TRect(3, 4, 37, 5))));
    make<tv::TLabel>(tv::TRect(2, 3, 24, 4), "~P~assword", passwordLine);
    okButton = make<tv::TButton>(tv::TRect(10, 8, 30, 10), " ~O~K ", tv::cmOK, tv::bfDefault);
}
