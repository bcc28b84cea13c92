// " Sales Desk ": the window the operator keeps open while the queue of buyers comes, one basket
// after another. A scanned number (from any field) or one typed in the number line and Enter
// adds a line; a refusal shows on the number's line. The window only keeps the basket and shows
// it: what the refusal sounds like and what Pay does are the command's (onUnknownNumber, onPay).
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "items/sales_desk.h"
#include "platform/tv/dialog.h"
#include "settings/config.h"

namespace tv {
class TInputLine;
class TStaticText;
}  // namespace tv

class TBasketView;

inline constexpr std::string_view kSalesDeskTitle = " Sales Desk ";
// The window's own bottom line, naming its keys.
inline constexpr std::string_view kSalesDeskKeys =
    "Enter Add/Keep  \x18\x19 Line  Del Remove  F9 Pay  Tab Next field  Esc Close";
// Basket lines shown at once; more scroll.
inline constexpr int kBasketRows = 9;

class TSalesDeskDialog : public tv::TDialog {
public:
    // `config` (the program's settings) must outlive the window: each number is looked up in
    // the item directory it names at that moment.
    explicit TSalesDeskDialog(const TConfig& config);

    void handleEvent(tv::TEvent& event) override;

    // Looks the number up and adds its line, or shows the refusal; as a scan or a typed number
    // and Enter do.
    AddResult AddNumber(std::string_view number);
    // The line the price line works on (the last added, or the one moved to).
    std::size_t selected() const { return selected_; }
    void select(std::size_t index);
    // The buyer's fields go into the basket; then the basket as it stands.
    Basket& basket();
    std::string tendered() const;
    // After a Pay: the text on the notice line ("Paid ..." or why not), and everything drawn
    // afresh. `clear` starts the next buyer's basket at the number line.
    void afterPay(std::string notice, bool clear);
    std::string notice() const;

    std::function<void()> onUnknownNumber;  // the two tones
    std::function<void(TSalesDeskDialog&)> onPay;

    tv::TInputLine* numberLine = nullptr;
    TBasketView* list = nullptr;
    tv::TInputLine* priceLine = nullptr;
    tv::TInputLine* buyerName = nullptr;
    tv::TInputLine* buyerTel = nullptr;
    tv::TInputLine* buyerAddress = nullptr;
    tv::TInputLine* tenderedLine = nullptr;

private:
    void enterPrice();
    void removeSelected();
    void showFigures();
    void setNotice(std::string text);

    const TConfig& config_;
    Basket basket_;
    std::size_t selected_ = 0;
    tv::TStaticText* notice_ = nullptr;
    tv::TStaticText* priceNote_ = nullptr;
    tv::TStaticText* total_ = nullptr;
    tv::TStaticText* change_ = nullptr;
};

// The basket's lines: number, description, owner's callsign, asking price, price to pay and
// the line's state (a marked price, recorded, or why Pay left it).
class TBasketView : public tv::TView {
public:
    TBasketView(const tv::TRect& bounds, const Basket& basket, const std::size_t& selected);
    void draw() override;
    tv::TPalette getPalette() const override;

private:
    const Basket& basket_;
    const std::size_t& selected_;
};

// One line as the view shows it, without colours.
std::string BasketRowText(const BasketLine& line);
