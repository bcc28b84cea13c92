// The bottom row: key texts such as "~Alt-X~ Exit" (the part in tildes highlighted). Its keys
// issue their commands before any other view sees them, also while a dialog is modal; a click
// on an item issues its command too. An item with an empty text is a key binding only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tv/view.h"

namespace tv {

struct TStatusItem {
    std::string text;
    TKey key = kbNoKey;
    std::uint16_t command = 0;
};

class TStatusLine : public TView {
public:
    TStatusLine(const TRect& bounds, std::vector<TStatusItem> items);

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    const std::vector<TStatusItem>& items() const { return items_; }
    // The item drawn at column x, or nullptr.
    const TStatusItem* itemAt(int x) const;

private:
    std::vector<TStatusItem> items_;
    const TStatusItem* pressed_ = nullptr;
};

}  // namespace tv
