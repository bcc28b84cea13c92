// The menu bar and its pull-down boxes, built from a tree of TMenuItem.
//
// Keys: Alt+hot letter of a title opens that menu; inside an open box the hot letter alone
// chooses, Up/Down move, Left/Right go to the neighbouring menu, Enter chooses, Esc closes.
// Any other key that no view took is looked up through the whole tree, depth first in order:
// the first entry carrying that key code issues its command. Mouse: a click or drag on a title
// opens it, releasing on an entry chooses it, releasing elsewhere closes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tv/view.h"

namespace tv {

struct TMenuItem {
    std::string text;  // with the hot letter in tildes
    std::uint16_t command = 0;
    TKey key = kbNoKey;
    std::string keyText;              // shown right-aligned
    std::vector<TMenuItem> children;  // a submenu when not empty
    bool isSeparator = false;
    std::uint16_t helpCtx = 0;

    bool isSubmenu() const { return !children.empty(); }

    static TMenuItem item(std::string text, std::uint16_t command, TKey key = kbNoKey,
                          std::string keyText = {}, std::uint16_t helpCtx = 0);
    static TMenuItem submenu(std::string text, std::vector<TMenuItem> items, std::uint16_t helpCtx = 0);
    static TMenuItem separator();
};

// The first entry (depth first, in order) with that key code; nullptr when none.
const TMenuItem* findMenuKey(const std::vector<TMenuItem>& menus, TKey key);

class TMenuBox;

// Shared by the bar and the boxes: the list of entries and the current one.
class TMenuView : public TView {
public:
    TMenuView(const TRect& bounds, const std::vector<TMenuItem>* items, TMenuView* parent);

    TPalette getPalette() const override;
    const std::vector<TMenuItem>& items() const { return *items_; }
    int currentIndex() const { return current_; }
    // Highlights entry i (-1: none).
    void setCurrent(int index) {
        current_ = index;
        drawView();
    }
    // Where the entry i is drawn, in this view's coordinates.
    virtual TRect itemRect(int index) const = 0;
    // Entry i can be chosen: no separator, and its command enabled (submenus always).
    bool selectable(int index) const;

protected:
    friend class TMenuBar;
    const std::vector<TMenuItem>* items_;
    TMenuView* parent_;
    int current_ = -1;
};

class TMenuBar : public TMenuView {
public:
    TMenuBar(const TRect& bounds, std::vector<TMenuItem> menus);
    ~TMenuBar() override;

    void draw() override;
    void handleEvent(TEvent& event) override;
    TRect itemRect(int index) const override;
    const std::vector<TMenuItem>& menus() const { return menus_; }

    // Opens the menu `index` (or none: -1 keeps the bar active) and runs the menu session;
    // returns the command chosen, 0 when it was closed.
    std::uint16_t openMenu(int index, TEvent* startEvent = nullptr);
    bool isOpen() const { return open_ != nullptr; }
    TMenuBox* openBox() const { return open_; }

private:
    std::uint16_t session(int index, TEvent* startEvent);
    std::vector<TMenuItem> menus_;
    TMenuBox* open_ = nullptr;
};

class TMenuBox : public TMenuView {
public:
    TMenuBox(const TRect& bounds, const std::vector<TMenuItem>* items, TMenuView* parent);

    void draw() override;
    TRect itemRect(int index) const override;
    // The size a box needs for these entries (frame included).
    static TPoint boxSize(const std::vector<TMenuItem>& items);
};

}  // namespace tv
