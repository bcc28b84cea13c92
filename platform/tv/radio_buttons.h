// A column of mutually exclusive choices drawn " ( ) " and " (\x07) ". Up/Down (Left/Right) move
// and select, Space selects, a click selects; the hot letter of an item selects it (Alt+letter
// always, the plain letter when the focused view takes no text). When several items share a
// letter the first wins. Between views the keys go in insertion order (pre-process, focused,
// post-process phases), so the first view that claims a letter gets it: a label inserted before
// the radio buttons with the same letter takes Alt+letter and focuses its own control, even
// while the radio buttons have the focus; the plain letter typed while they have the focus is
// theirs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tv/view.h"

namespace tv {

class TRadioButtons : public TView {
public:
    TRadioButtons(const TRect& bounds, std::vector<std::string> items);

    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(std::uint16_t flag, bool enable) override;
    TPalette getPalette() const override;

    std::uint16_t value() const { return value_; }
    void setValue(std::uint16_t value);
    const std::vector<std::string>& items() const { return items_; }
    int focusedItem() const { return sel_; }

protected:
    std::vector<std::string> items_;
    std::uint16_t value_ = 0;
    int sel_ = 0;  // the item with the cursor

private:
    // Items fill the rows top to bottom, then the next column to the right.
    int column(int item) const;      // first cell of the item's column
    int itemAt(TPoint local) const;  // -1 when no item is there
    int hotItem(const TEvent& event, bool plainAllowed) const;
    void choose(int item);  // cursor and value to the item
};

}  // namespace tv
