#include "platform/tv/menu.h"

namespace tv {

TMenuItem TMenuItem::item(std::string text, std::uint16_t command, TKey key, std::string keyText,
                          std::uint16_t helpCtx) {
    TMenuItem m;
    m.text = std::move(text);
    m.command = command;
    m.key = key;
    m.keyText = std::move(keyText);
    m.helpCtx = helpCtx;
    return m;
}
TMenuItem TMenuItem::submenu(std::string text, std::vector<TMenuItem> items, std::uint16_t helpCtx) {
    TMenuItem m;
    m.text = std::move(text);
    m.children = std::move(items);
    m.helpCtx = helpCtx;
    return m;
}
TMenuItem TMenuItem::separator() {
    TMenuItem m;
    m.isSeparator = true;
    return m;
}
const TMenuItem* findMenuKey(const std::vector<TMenuItem>&, TKey) { return nullptr; }
TMenuView::TMenuView(const TRect& bounds, const std::vector<TMenuItem>* items, TMenuView* parent)
    : TView(bounds), items_(items), parent_(parent) {}
TPalette TMenuView::getPalette() const { return TPalette{2, 3, 4, 5, 6, 7}; }
bool TMenuView::selectable(int) const { return true; }
TMenuBar::TMenuBar(const TRect& bounds, std::vector<TMenuItem> menus)
    : TMenuView(bounds, nullptr, nullptr), menus_(std::move(menus)) {
    items_ = &menus_;
}
TMenuBar::~TMenuBar() = default;
void TMenuBar::draw() {}
void TMenuBar::handleEvent(TEvent& event) { TView::handleEvent(event); }
TRect TMenuBar::itemRect(int) const { return {}; }
std::uint16_t TMenuBar::openMenu(int index, TEvent* startEvent) { return session(index, startEvent); }
std::uint16_t TMenuBar::session(int, TEvent*) { return 0; }
TMenuBox::TMenuBox(const TRect& bounds, const std::vector<TMenuItem>* items, TMenuView* parent)
    : TMenuView(bounds, items, parent) {}
void TMenuBox::draw() {}
TRect TMenuBox::itemRect(int) const { return {}; }
TPoint TMenuBox::boxSize(const std::vector<TMenuItem>&) { return {}; }

}  // namespace tv
