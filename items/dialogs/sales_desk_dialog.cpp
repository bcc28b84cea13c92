/*
 * Runs a till window holding one basket. handleEvent takes scans and the window's own keys before
 * tv::TDialog sees them and passes them to AddNumber, select, enterPrice, removeSelected or onPay.
 * Changes to basket_ and selected_ end in showFigures, which rewrites the price, notes, total and
 * change and redraws the list. TBasketView reads the same two members by reference, so it needs
 * only a redraw. The buyer's fields stay in their input lines until basket() copies them. Several
 * methods move the focus before calling showFigures, and that order matters, because a focused
 * price line is not rewritten.
 */
#include "items/dialogs/sales_desk_dialog.h"

#include <algorithm>

#include "items/item_files.h"
#include "platform/tv/commands.h"
#include "platform/tv/input_line.h"
#include "platform/tv/keys.h"
#include "platform/tv/label.h"
#include "platform/tv/static_text.h"

namespace {

// The pound sign in code page 437.
constexpr char kPound = '\x9C';
constexpr int kWidth = 80;
constexpr int kListTop = 4;
// The list fills rows 4 to 12, so row 13 stays blank above the price.
constexpr int kPriceRow = kListTop + kBasketRows + 1;  // 14

// Cuts or pads to exactly `width`, which keeps the columns after it in place.
std::string Fit(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// Pads on the left so amounts line up at their right end: "2.50" in 6 becomes two blanks and
// "2.50".
std::string Right(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    if (out.size() < width) out.insert(0, width - out.size(), ' ');
    return out;
}

// The input line is made first because the label takes a pointer to it. The label ends one column
// short of `left`, leaving a gap.
tv::TInputLine* LabelledLine(tv::TDialog& dialog, int row, int left, int right, std::size_t maxLen,
                             std::string label) {
    auto* line = dialog.make<tv::TInputLine>(tv::TRect(left, row, right, row + 1), maxLen);
    dialog.make<tv::TLabel>(tv::TRect(2, row, left - 1, row + 1), std::move(label), line);
    return line;
}

// Short enough for the end of the row; the price line below says it in full.
std::string StateText(const BasketLine& line) {
    // Recorded wins over a price mark, and a mark wins over a note, so an open question about the
    // price is what shows.
    if (line.recorded) return "paid";
    switch (line.marked) {
        case PriceCheck::BelowLowest: return "below lowest " + line.lowestPrice + "?";
        case PriceCheck::NotPlain: return "not a plain amount?";
        case PriceCheck::Plain: break;
    }
    return line.note.empty() ? "" : "not recorded";
}

}  // namespace

// The columns and their gaps add up to 76, the width of the list. The heading in the dialog's
// constructor uses the same widths plus the gap (6, 25, 8), so change both together.
std::string BasketRowText(const BasketLine& line) {
    return Fit(line.number, 5) + " " + Fit(line.description, 24) + " " + Fit(line.callsign, 7) + " " +
           Right(line.askingPrice, 6) + " " + Right(line.price, 6) + " " + Fit(StateText(line), 23);
}

// Both references are kept, so the basket and the index must outlive the drawing of this view.
TBasketView::TBasketView(const tv::TRect& bounds, const Basket& basket, const std::size_t& selected)
    : TView(bounds), basket_(basket), selected_(selected) {
    // Without this the list could not become `current`, which Del and Enter in handleEvent ask
    // for.
    options |= tv::ofSelectable;
}

tv::TPalette TBasketView::getPalette() const {
    // The order fixes the colour numbers draw uses: 1 normal, 2 focused, 3 selected.
    return tv::TPalette{tv::dpListNormal, tv::dpListFocused, tv::dpListSelected, tv::dpListDivider};
}

void TBasketView::draw() {
    const auto& lines = basket_.Lines();
    // The selected line stays in sight: the rows scroll by whole pages of lines.
    const std::size_t first =
        selected_ >= static_cast<std::size_t>(size.y) ? selected_ - static_cast<std::size_t>(size.y) + 1 : 0;
    for (int row = 0; row < size.y; ++row) {
        const std::size_t index = first + static_cast<std::size_t>(row);
        std::string text = index < lines.size() ? BasketRowText(lines[index]) : "";
        text = Fit(text, static_cast<std::size_t>(size.x));
        // An empty basket has selected_ at 0, so the bounds check keeps its blank first row from
        // being highlighted.
        const bool chosen = index < lines.size() && index == selected_;
        const std::uint8_t colour = chosen ? (getState(tv::sfFocused) ? 2 : 3) : 1;
        writeStr(0, row, text, colour);
    }
}

TSalesDeskDialog::TSalesDeskDialog(const TConfig& config)
    : tv::TDialog(tv::TRect(0, 0, kWidth, 23), std::string(kSalesDeskTitle)), config_(config) {
    numberLine = LabelledLine(*this, 1, 16, 24, kItemNumberLength, "Item ~N~umber");
    notice_ = make<tv::TStaticText>(tv::TRect(26, 1, kWidth - 2, 2), "");
    make<tv::TStaticText>(tv::TRect(2, 3, kWidth - 2, 4),
                          Fit("No.", 6) + Fit("Description", 25) + Fit("Owner", 8) + "Asking To pay");
    list = make<TBasketView>(tv::TRect(2, kListTop, kWidth - 2, kListTop + kBasketRows), basket_, selected_);
    priceLine = LabelledLine(*this, kPriceRow, 16, 24, kPriceLength, "~P~rice to pay");
    priceNote_ = make<tv::TStaticText>(tv::TRect(26, kPriceRow, kWidth - 2, kPriceRow + 1), "");
    total_ = make<tv::TStaticText>(tv::TRect(2, kPriceRow + 1, 40, kPriceRow + 2), "");
    buyerName = LabelledLine(*this, kPriceRow + 2, 16, kWidth - 2, kBuyerNameLength, "~B~uyer");
    buyerTel = LabelledLine(*this, kPriceRow + 3, 16, 48, kBuyerTelLength, "~T~el. No.");
    buyerAddress = LabelledLine(*this, kPriceRow + 4, 16, kWidth - 2, kBuyerAddressLength, "~A~ddress");
    // The T already belongs to "Tel. No.", so this label's hot key is d.
    tenderedLine = LabelledLine(*this, kPriceRow + 5, 16, 26, kPriceLength + 1, "Ten~d~ered");
    change_ = make<tv::TStaticText>(tv::TRect(28, kPriceRow + 5, kWidth - 2, kPriceRow + 6), "");
    make<tv::TStaticText>(tv::TRect(2, 21, kWidth - 2, 22), std::string(kSalesDeskKeys));
    numberLine->select();
    // Comes last because it writes to the texts, input lines and list made above.
    showFigures();
}

// Empties the number line whether the item was added or refused, so the next number starts clean.
AddResult TSalesDeskDialog::AddNumber(std::string_view number) {
    const AddResult added = basket_.Add(config_, number);
    numberLine->setValue("");
    // Comes before showFigures: a scan may arrive while the price line has the focus, and the new
    // item's price would then not be put in it.
    numberLine->select();
    if (added == AddResult::Added) {
        // Relies on Add putting the new line last: the fifth item gets index 4.
        selected_ = basket_.Lines().size() - 1;
        const BasketLine& line = basket_.Lines()[selected_];
        setNotice(line.marked == PriceCheck::Plain
                      ? ""
                      : "Item " + line.number + ": " + PriceCheckText(line.marked, line) +
                            " (Enter on its price keeps it)");
    } else {
        setNotice(AddRefusalText(added, number));
    }
    showFigures();
    // Called after the notice is set and the figures are refreshed, and for an unregistered number
    // only; other refusals just show their text.
    if (added == AddResult::NotRegistered && onUnknownNumber) onUnknownNumber();
    return added;
}

// An index past the end is ignored, so an empty basket keeps selected_ at 0.
void TSalesDeskDialog::select(std::size_t index) {
    if (index >= basket_.Lines().size()) return;
    selected_ = index;
    showFigures();
}

// Gives the window's own basket, not a copy. Call it afresh when paying, since text typed later is
// not in it.
Basket& TSalesDeskDialog::basket() {
    basket_.buyerName = buyerName->value();
    basket_.buyerTel = buyerTel->value();
    basket_.buyerAddress = buyerAddress->value();
    return basket_;
}

std::string TSalesDeskDialog::tendered() const { return tenderedLine->value(); }

std::string TSalesDeskDialog::notice() const { return notice_->getText(); }

void TSalesDeskDialog::setNotice(std::string text) { notice_->setText(std::move(text)); }

void TSalesDeskDialog::afterPay(std::string notice, bool clear) {
    if (clear) {
        basket_.Clear();
        // The old index would point past the emptied basket.
        selected_ = 0;
        for (tv::TInputLine* line : {buyerName, buyerTel, buyerAddress, tenderedLine}) line->setValue("");
    }
    setNotice(std::move(notice));
    if (clear) numberLine->select();  // otherwise the operator goes on where the fault was
    // By now a cleared window has its focus on the number line, so the old price is wiped as well.
    showFigures();
}

// The price line shows the selected line's price; the figures follow every change.
void TSalesDeskDialog::showFigures() {
    const auto& lines = basket_.Lines();
    if (selected_ < lines.size()) {
        const BasketLine& line = lines[selected_];
        // Left alone while it has the focus: this runs after handled keys too, and would put the
        // stored price back over a half-typed one.
        if (current != priceLine) priceLine->setValue(line.price);
        priceNote_->setText(line.recorded ? "Item " + line.number + " is paid"
                            : line.marked != PriceCheck::Plain
                                ? PriceCheckText(line.marked, line) + ": Enter again to keep"
                                : (line.note.empty() ? "Item " + line.number : line.note));
    } else {
        if (current != priceLine) priceLine->setValue("");
        priceNote_->setText("");
    }
    const double total = basket_.Total();
    total_->setText(std::string("Total: ") + kPound + MoneyText(total) + "  (" +
                    std::to_string(lines.size()) + (lines.size() == 1 ? " item)" : " items)"));
    // No result leaves the text blank. A result of -2.5 reads as short by 2.5, with the sign
    // turned; exactly enough money counts as change.
    const auto change = ChangeFor(tenderedLine->value(), total);
    change_->setText(!change       ? ""
                     : *change < 0 ? std::string("Short by ") + kPound + MoneyText(-*change)
                                   : std::string("Change: ") + kPound + MoneyText(*change));
    list->drawView();
}

// Anything but Plain leaves the focus on the price line, so a second Enter can confirm the price.
void TSalesDeskDialog::enterPrice() {
    if (selected_ >= basket_.Lines().size()) return;
    const PriceCheck check = basket_.EnterPrice(selected_, priceLine->value());
    const BasketLine& line = basket_.Lines()[selected_];
    // Written here because showFigures skips the focused price line.
    priceLine->setValue(line.price);
    if (check == PriceCheck::Plain) {
        setNotice("");
        numberLine->select();  // the price is kept: on to the next item
    }
    showFigures();
}

void TSalesDeskDialog::removeSelected() {
    if (!basket_.Remove(selected_)) return;
    // Removing the last of three lines moves the index from 2 to 1. After a removal further up it
    // stays, and so falls on the line that followed.
    if (selected_ > 0 && selected_ >= basket_.Lines().size()) --selected_;
    setNotice("");
    showFigures();
}

void TSalesDeskDialog::handleEvent(tv::TEvent& event) {
    // Checked before the base class, so a scan is taken as an item number whichever field has the
    // focus.
    if (event.what == tv::evCommand && event.message.command == tv::cmKeyBurst) {
        AddNumber(*static_cast<const std::string*>(event.message.infoPtr));
        clearEvent(event);
        return;
    }
    if (event.what == tv::evKeyDown) {
        const tv::TKey key = event.keyDown.keyCode;
        const std::size_t count = basket_.Lines().size();
        bool taken = true;
        if (key == tv::kbF9) {
            // The callback must leave the window alive, as clearEvent is called on it afterwards.
            if (onPay) onPay(*this);
        } else if (key == tv::kbUp && selected_ > 0) {
            select(selected_ - 1);
            // showFigures leaves a focused price line alone, so the newly selected line's price is
            // put in here; otherwise Enter would give it the previous line's price.
            if (current == priceLine) priceLine->setValue(basket_.Lines()[selected_].price);
        } else if (key == tv::kbDown && selected_ + 1 < count) {
            // The test above adds 1 to selected_ instead of taking 1 from count, which would wrap
            // round for an empty basket.
            select(selected_ + 1);
            if (current == priceLine) priceLine->setValue(basket_.Lines()[selected_].price);
        } else if (key == tv::kbDel && current == list) {
            // With an input line focused, Del goes on to the base class.
            removeSelected();
        } else if (key == tv::kbEnter && current == numberLine) {
            AddNumber(numberLine->value());
        } else if (key == tv::kbEnter && (current == priceLine || current == list)) {
            if (current == list)
                priceLine->select();
            else
                enterPrice();
        } else if (key == tv::kbEnter) {
            selectNext(true);  // the buyer's fields and the tendered amount: on to the next
        } else {
            taken = false;
        }
        if (taken) {
            clearEvent(event);
            return;
        }
    }
    tv::TDialog::handleEvent(event);
    // evNothing means the base class used the event, perhaps as typing in the tendered field, so
    // the change is worked out again.
    if (event.what == tv::evNothing) showFigures();
}
