/*
 * Draws a menu tree as a bar with pull-down boxes and turns keys and mouse events into a command
 * number. The bar owns the tree and the boxes only point into it, so it must stay unchanged while
 * a box is open. Opening a menu starts a session with its own event loop, which adds boxes to the
 * application as submenus open and removes them before the caller gets the result. The bar then
 * posts the chosen command as an event, so it is carried out after the menu has gone.
 */
#include "platform/tv/menu.h"

#include <algorithm>
#include <cctype>

#include "platform/tv/group.h"
#include "platform/tv/program.h"

namespace tv {

// ---------------------------------------------------------------------------------------------
// The tree

TMenuItem TMenuItem::item(std::string text, std::uint16_t command, TKey key, std::string keyText,
                          std::uint16_t helpCtx) {
    TMenuItem m;
    m.text = std::move(text);
    // 0 is also what openMenu returns for "nothing chosen", so an entry with command 0 issues
    // nothing when it is picked from an open menu.
    m.command = command;
    m.key = key;
    m.keyText = std::move(keyText);
    m.helpCtx = helpCtx;
    return m;
}

TMenuItem TMenuItem::submenu(std::string text, std::vector<TMenuItem> items, std::uint16_t helpCtx) {
    TMenuItem m;
    m.text = std::move(text);
    // An empty list leaves an entry that isSubmenu() does not count as a submenu, because only the
    // children decide that.
    m.children = std::move(items);
    m.helpCtx = helpCtx;
    return m;
}

TMenuItem TMenuItem::separator() {
    TMenuItem m;
    m.isSeparator = true;
    return m;
}

const TMenuItem* findMenuKey(const std::vector<TMenuItem>& menus, TKey key) {
    // Entries without a shortcut hold kbNoKey themselves, so searching for it would return the
    // first of them.
    if (key == kbNoKey) return nullptr;
    for (const TMenuItem& m : menus) {
        if (m.isSeparator) continue;
        if (m.isSubmenu()) {
            // A submenu is searched in place, before the entries after it, and its own key is not
            // looked at. The pointer returned leads into the caller's tree.
            if (const TMenuItem* found = findMenuKey(m.children, key)) return found;
        } else if (m.key == key) {
            return &m;
        }
    }
    return nullptr;
}

namespace {

// Colour pairs (shortcut << 8 | text) in the menu entries of the palette.
constexpr std::uint16_t kNormal = 0x0301;
// Text and shortcut share one entry here, so a disabled entry shows no hot letter;
// kSelectedDisabled does the same.
constexpr std::uint16_t kDisabled = 0x0202;
constexpr std::uint16_t kSelected = 0x0604;
constexpr std::uint16_t kSelectedDisabled = 0x0505;
constexpr std::uint8_t kSubmenuMark = 0x10;

// Folds case for ASCII only; bytes from 0x80 up have to match exactly.
std::uint8_t upper(std::uint8_t c) { return c < 0x80 ? static_cast<std::uint8_t>(std::toupper(c)) : c; }

// The entry whose hot letter is c, or -1.
int findHot(const std::vector<TMenuItem>& items, std::uint8_t c) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        const char h = hotKeyOf(items[i].text);
        if (!items[i].isSeparator && h != 0 && upper(static_cast<std::uint8_t>(h)) == upper(c)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int firstEntry(const std::vector<TMenuItem>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].isSeparator) return static_cast<int>(i);
    }
    return -1;
}

// The next entry that is no separator, going `step` (+1 or -1) from `from`, wrapping round.
int stepEntry(const std::vector<TMenuItem>& items, int from, int step) {
    const int n = static_cast<int>(items.size());
    for (int k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, hence the second + n and % n.
        // With 4 entries, going -1 from 0 gives -1, then 3. At k == n the search is back at
        // `from`, so a single usable entry keeps the highlight.
        const int i = ((from + step * k) % n + n) % n;
        if (!items[static_cast<std::size_t>(i)].isSeparator) return i;
    }
    return from;
}

int entryAt(const TMenuView& v, TPoint local) {
    for (int i = 0; i < static_cast<int>(v.items().size()); ++i) {
        // A separator has a rectangle too but counts as no entry, so a click on it gives the same
        // -1 as a click beside the entries.
        if (v.itemRect(i).contains(local)) return v.items()[static_cast<std::size_t>(i)].isSeparator ? -1 : i;
    }
    return -1;
}

std::uint16_t colourFor(const TMenuView& v, int index, bool current) {
    // A disabled entry can still be the current one; it gets its own highlight, so the user sees
    // where the selection stands.
    const bool ok = v.selectable(index);
    if (current) return v.getColor(ok ? kSelected : kSelectedDisabled);
    return v.getColor(ok ? kNormal : kDisabled);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Common part

TMenuView::TMenuView(const TRect& bounds, const std::vector<TMenuItem>* items, TMenuView* parent)
    : TView(bounds), items_(items), parent_(parent) {
    // The bar needs broadcasts to learn of cmCommandSetChanged.
    eventMask |= evBroadcast;
}

TPalette TMenuView::getPalette() const {
    return TPalette{apMenuNormal,   apMenuDisabled,         apMenuShortcut,
                    apMenuSelected, apMenuSelectedDisabled, apMenuShortcutSelected};
}

bool TMenuView::selectable(int index) const {
    if (index < 0 || index >= static_cast<int>(items_->size())) return false;
    const TMenuItem& m = (*items_)[static_cast<std::size_t>(index)];
    if (m.isSeparator) return false;
    return m.isSubmenu() || commandEnabled(m.command);
}

// ---------------------------------------------------------------------------------------------
// The bar

TMenuBar::TMenuBar(const TRect& bounds, std::vector<TMenuItem> menus)
    : TMenuView(bounds, nullptr, nullptr), menus_(std::move(menus)) {
    // The base class is built before menus_ exists, so it is given nullptr and the pointer is set
    // here; items() must not be called earlier.
    items_ = &menus_;
    // The bar is offered keys before and after the focused view: Alt+letter opens a menu in either
    // phase, while shortcuts wait for the second.
    options |= ofPreProcess | ofPostProcess;
    growMode = gfGrowHiX;
}

TMenuBar::~TMenuBar() = default;

TRect TMenuBar::itemRect(int index) const {
    int x = 1;
    for (int i = 0; i < index && i < static_cast<int>(menus_.size()); ++i) {
        // Each title takes a blank on both sides. With two titles of length 4, the second starts
        // at column 1 + 6 = 7 and ends before column 13. draw() adds the same blanks, so clicks
        // match what is shown.
        x += cstrLen(menus_[static_cast<std::size_t>(i)].text) + 2;
    }
    const int w = index < static_cast<int>(menus_.size())
                      ? cstrLen(menus_[static_cast<std::size_t>(index)].text) + 2
                      : 0;
    return TRect(x, 0, x + w, 1);
}

void TMenuBar::draw() {
    TDrawBuffer b(size.x);
    b.moveChar(0, ' ', static_cast<std::uint8_t>(getColor(kNormal) & 0xFF), size.x);
    for (int i = 0; i < static_cast<int>(menus_.size()); ++i) {
        const TRect r = itemRect(i);
        // A title that does not fit completely is left out, and so are those after it.
        if (r.b.x > size.x) break;
        const std::uint16_t c = colourFor(*this, i, i == current_);
        b.moveCStr(r.a.x, " " + menus_[static_cast<std::size_t>(i)].text + " ",
                   static_cast<std::uint8_t>(c & 0xFF), static_cast<std::uint8_t>(c >> 8));
    }
    writeLine(0, 0, size.x, 1, b);
}

void TMenuBar::handleEvent(TEvent& event) {
    TView::handleEvent(event);
    switch (event.what) {
        case evMouseDown: {
            const int t = entryAt(*this, makeLocal(event.mouse.where));
            if (t < 0) break;
            // This returns only when the session is over. The press is passed along so that the
            // session can treat it as its first event, and a drag can go on from it.
            const std::uint16_t cmd = openMenu(t, &event);
            clearEvent(event);
            if (cmd != 0) putEvent(TEvent::command(cmd));
            break;
        }
        case evKeyDown: {
            const TKey k = event.keyDown.keyCode;
            const char a = altCharOf(k);
            // Alt+digit opens no title here; it can still be found as a shortcut further down.
            if (a != 0 && std::isdigit(static_cast<unsigned char>(a)) == 0) {
                const int t = findHot(menus_, static_cast<std::uint8_t>(a));
                if (t >= 0) {
                    clearEvent(event);
                    const std::uint16_t cmd = openMenu(t);
                    if (cmd != 0) putEvent(TEvent::command(cmd));
                    break;
                }
            }
            // A key no view took: the first entry carrying it, anywhere in the tree.
            if (owner != nullptr && owner->phase == TGroup::Phase::postProcess) {
                if (const TMenuItem* m = findMenuKey(menus_, k)) {
                    // The key is used up even when its command is disabled, so it goes no further.
                    clearEvent(event);
                    if (commandEnabled(m->command)) putEvent(TEvent::command(m->command));
                }
            }
            break;
        }
        case evBroadcast:
            if (event.message.command == cmCommandSetChanged) drawView();
            break;
        default: break;
    }
}

std::uint16_t TMenuBar::openMenu(int index, TEvent* startEvent) {
    const bool byMouse = startEvent != nullptr && (startEvent->what & evMouse) != 0;
    // A mouse press skips this shortcut even on a plain command title: the session chooses such a
    // title on release, so the user can still drag away from it.
    if (index >= 0 && index < static_cast<int>(menus_.size()) && !byMouse &&
        !menus_[static_cast<std::size_t>(index)].isSubmenu()) {
        // A command on the bar itself: chosen at once.
        return selectable(index) ? menus_[static_cast<std::size_t>(index)].command : 0;
    }
    return session(index, startEvent);
}

namespace {

// The state of one menu session: the bar, the open boxes (outermost first) and the result.
class MenuSession {
public:
    // Requires TProgram::application to be set; session() checks that before it builds the object.
    MenuSession(TMenuBar& bar, TMenuBox*& open) : bar_(bar), open_(open), app_(*TProgram::application) {}
    // Closes the boxes however the session ends, an exception included, and so resets the bar's
    // open_ to nullptr.
    ~MenuSession() { closeFrom(0); }

    std::uint16_t run(int index, TEvent* start) {
        const bool byMouse = start != nullptr && (start->what & evMouse) != 0;
        setBar(index);
        if (!byMouse && index >= 0) openFor(&bar_, index);
        TEvent e;
        bool pending = byMouse;
        // The press that started the session is handled first, as if it had just been read;
        // mouse() then opens the box under the title. From the keyboard the box is opened directly
        // above.
        if (pending) e = *start;
        while (!done_) {
            // Events are read here until the session ends, so meanwhile the menu alone decides
            // what they do.
            if (!pending) bar_.getEvent(e);
            pending = false;
            if ((e.what & (evMouseDown | evMouseMove | evMouseUp)) != 0) {
                mouse(e);
            } else if (e.what == evKeyDown) {
                key(e);
            } else if (e.what == evCommand) {
                // A command from elsewhere (the status line): the menu gives way to it.
                bar_.putEvent(e);
                done_ = true;
            }
        }
        setBar(-1);
        return result_;
    }

private:
    void setBar(int index) { bar_.setCurrent(index); }

    // Keeps the outermost `level` boxes and removes the rest, innermost first: with three open,
    // closeFrom(1) removes two. The application owns the boxes, and each one is destroyed when
    // `gone` goes out of scope.
    void closeFrom(std::size_t level) {
        while (boxes_.size() > level) {
            TMenuBox* b = boxes_.back();
            boxes_.pop_back();
            std::unique_ptr<TView> gone = app_.remove(b);
        }
        open_ = boxes_.empty() ? nullptr : boxes_.front();
    }

    // Returns false and changes nothing when the entry has no submenu; key() relies on this to
    // tell a command title from a menu.
    bool openFor(TMenuView* parent, int index) {
        if (index < 0 || index >= static_cast<int>(parent->items().size())) return false;
        const TMenuItem& it = parent->items()[static_cast<std::size_t>(index)];
        if (!it.isSubmenu()) return false;
        const TPoint sz = TMenuBox::boxSize(it.children);
        TPoint at;
        if (parent == &bar_) {
            at = bar_.makeGlobal(TPoint{bar_.itemRect(index).a.x, 1});
        } else {
            // A nested box starts on its parent's right frame column, level with the entry it
            // belongs to.
            at = parent->makeGlobal(TPoint{parent->size.x - 1, parent->itemRect(index).a.y});
        }
        // Shifts the box back onto the screen: 20 columns wide and wanted at 70 of 80, it starts
        // at 60. The max comes last, so a box wider than the screen keeps its left edge visible.
        at.x = std::max(0, std::min(at.x, app_.size.x - sz.x));
        at.y = std::max(0, std::min(at.y, app_.size.y - sz.y));
        auto box = std::make_unique<TMenuBox>(TRect(at, at + sz), &it.children, parent);
        box->setCurrent(firstEntry(it.children));
        boxes_.push_back(static_cast<TMenuBox*>(app_.insert(std::move(box))));
        open_ = boxes_.front();
        return true;
    }

    // Chooses entry i of view v: a submenu opens, a command ends the session.
    void choose(TMenuView* v, int i, std::size_t level) {
        if (!v->selectable(i)) return;
        const TMenuItem& it = v->items()[static_cast<std::size_t>(i)];
        if (it.isSubmenu()) {
            closeFrom(level);
            if (v == &bar_) {
                setBar(i);
            } else {
                static_cast<TMenuBox*>(v)->setCurrent(i);
            }
            openFor(v, i);
            return;
        }
        result_ = it.command;
        done_ = true;
    }

    void moveBar(int step) {
        const int n = static_cast<int>(bar_.menus().size());
        if (n == 0) return;
        const bool hadBox = !boxes_.empty();
        closeFrom(0);
        setBar(((bar_.currentIndex() + step) % n + n) % n);
        // A box is reopened only if one was open before. Passing a title without a submenu leaves
        // none, and from then on the arrows move along the bar alone.
        if (hadBox) openFor(&bar_, bar_.currentIndex());
    }

    void mouse(const TEvent& e) {
        const TPoint p = e.mouse.where;
        const bool down = e.what == evMouseDown || (e.what == evMouseMove && e.mouse.buttons != 0);
        if (e.what == evMouseDown) pressed_ = true;
        if (e.what == evMouseMove && e.mouse.buttons != 0) moved_ = true;
        // Goes from the innermost box outwards, because a nested box overlaps its parent and must
        // get the mouse first.
        for (std::size_t k = boxes_.size(); k-- > 0;) {
            TMenuBox* b = boxes_[k];
            if (!b->mouseInView(p)) continue;
            const int i = entryAt(*b, b->makeLocal(p));
            if (e.what == evMouseUp) {
                if (i >= 0) choose(b, i, k + 1);
            } else if (down && i >= 0 && i != b->currentIndex()) {
                closeFrom(k + 1);
                b->setCurrent(i);
                if (b->items()[static_cast<std::size_t>(i)].isSubmenu()) openFor(b, i);
            }
            if (e.what == evMouseUp) pressed_ = moved_ = false;
            return;
        }
        if (bar_.mouseInView(p)) {
            const int t = entryAt(bar_, bar_.makeLocal(p));
            // The empty test lets the first press open its box although run() has already made
            // that title current. Releasing on the same title then leaves the box open.
            if (down && t >= 0 && (t != bar_.currentIndex() || boxes_.empty())) {
                closeFrom(0);
                setBar(t);
                openFor(&bar_, t);
            } else if (e.what == evMouseUp && t >= 0 &&
                       !bar_.menus()[static_cast<std::size_t>(t)].isSubmenu()) {
                choose(&bar_, t, 0);
            }
            if (e.what == evMouseUp) pressed_ = moved_ = false;
            return;
        }
        // Outside every part of the menu: a click, or a drag released there, closes it.
        if (e.what == evMouseDown || (e.what == evMouseUp && moved_)) done_ = true;
        if (e.what == evMouseUp) pressed_ = moved_ = false;
    }

    void key(const TEvent& e) {
        const TKey k = e.keyDown.keyCode;
        TMenuBox* box = boxes_.empty() ? nullptr : boxes_.back();
        switch (k) {
            // Steps back one level; with a single box or none it ends the session with result 0.
            case kbEsc:
                if (boxes_.size() > 1) {
                    closeFrom(boxes_.size() - 1);
                } else {
                    done_ = true;
                }
                return;
            case kbLeft:
                if (boxes_.size() > 1) {
                    closeFrom(boxes_.size() - 1);
                } else {
                    moveBar(-1);
                }
                return;
            case kbRight:
                // On a submenu entry Right goes deeper; on any other it closes all boxes and moves
                // to the next title, even from a nested box.
                if (box != nullptr && box->currentIndex() >= 0 &&
                    box->items()[static_cast<std::size_t>(box->currentIndex())].isSubmenu()) {
                    openFor(box, box->currentIndex());
                } else {
                    moveBar(1);
                }
                return;
            case kbUp:
            case kbDown:
                if (box == nullptr) {
                    if (k == kbDown) openFor(&bar_, bar_.currentIndex());
                } else {
                    box->setCurrent(stepEntry(box->items(), box->currentIndex(), k == kbDown ? 1 : -1));
                }
                return;
            case kbHome:
            case kbEnd:
                if (box != nullptr) {
                    const int n = static_cast<int>(box->items().size());
                    // Starts one step outside the list: Home steps from n - 1 round to 0 and End
                    // from 0 round to n - 1, each going on past separators.
                    box->setCurrent(k == kbHome ? stepEntry(box->items(), n - 1, 1)
                                                : stepEntry(box->items(), 0, -1));
                }
                return;
            case kbEnter:
                if (box == nullptr) {
                    choose(&bar_, bar_.currentIndex(), 0);
                } else {
                    choose(box, box->currentIndex(), boxes_.size());
                }
                return;
            default: break;
        }
        const char alt = altCharOf(k);
        if (alt != 0) {
            const int t = findHot(bar_.menus(), static_cast<std::uint8_t>(alt));
            if (t >= 0) {
                closeFrom(0);
                setBar(t);
                // A title without a submenu opens nothing, so it is chosen as a command instead.
                if (!openFor(&bar_, t)) choose(&bar_, t, 0);
                return;
            }
        }
        const std::uint8_t ch = e.keyDown.charCode();
        // A printable key is only tried as a hot letter, in the innermost box or on the bar if
        // none is open. It stops here even without a match and never reaches the shortcut search.
        if (alt == 0 && ch >= 0x20) {
            TMenuView* v = box != nullptr ? static_cast<TMenuView*>(box) : &bar_;
            const int i = findHot(v->items(), ch);
            if (i >= 0) choose(v, i, boxes_.size());
            return;
        }
        if (const TMenuItem* m = findMenuKey(bar_.menus(), k)) {
            // The shortcut of a disabled command is ignored and the menu stays open.
            if (commandEnabled(m->command)) {
                result_ = m->command;
                done_ = true;
            }
        }
    }

    static bool commandEnabled(std::uint16_t c) { return TView::commandEnabled(c); }

    TMenuBar& bar_;
    // Refers to the bar's own open_, kept at the outermost box so that isOpen() and openBox()
    // answer correctly during the session.
    TMenuBox*& open_;
    TProgram& app_;
    // Outermost first; the application owns the boxes, these pointers do not.
    std::vector<TMenuBox*> boxes_;
    std::uint16_t result_ = 0;
    bool done_ = false;
    bool pressed_ = false;
    bool moved_ = false;
};

}  // namespace

std::uint16_t TMenuBar::session(int index, TEvent* startEvent) {
    if (TProgram::application == nullptr) return 0;
    // The destructor runs after the result is taken and before the caller gets it, so no box is
    // left when the command is posted.
    MenuSession s(*this, open_);
    return s.run(index, startEvent);
}

// ---------------------------------------------------------------------------------------------
// The boxes

TMenuBox::TMenuBox(const TRect& bounds, const std::vector<TMenuItem>* items, TMenuView* parent)
    : TMenuView(bounds, items, parent) {
    state |= sfShadow;
}

TPoint TMenuBox::boxSize(const std::vector<TMenuItem>& items) {
    int w = 10;
    for (const TMenuItem& m : items) {
        if (m.isSeparator) continue;
        // The 4 covers a frame column and a blank on each side; key text adds its length and a gap
        // of 2. A text of 4 with key text "F3" needs 4 + 4 + 2 + 2 = 12 columns.
        int need = cstrLen(m.text) + 4;
        if (!m.keyText.empty()) need += static_cast<int>(m.keyText.size()) + 2;
        if (m.isSubmenu()) need += 2;
        w = std::max(w, need);
    }
    return TPoint{w, static_cast<int>(items.size()) + 2};
}

// Row 0 and the outer columns belong to the frame, so entry 0 is on row 1.
TRect TMenuBox::itemRect(int index) const { return TRect(1, index + 1, size.x - 1, index + 2); }

void TMenuBox::draw() {
    const std::uint8_t frame = static_cast<std::uint8_t>(getColor(kNormal) & 0xFF);
    TDrawBuffer b(size.x);
    b.moveChar(0, 0xC4, frame, size.x);
    b.putChar(0, 0xDA);
    b.putChar(size.x - 1, 0xBF);
    writeLine(0, 0, size.x, 1, b);
    for (int i = 0; i < static_cast<int>(items_->size()); ++i) {
        const TMenuItem& m = (*items_)[static_cast<std::size_t>(i)];
        if (m.isSeparator) {
            b.moveChar(0, 0xC4, frame, size.x);
            b.putChar(0, 0xC3);
            b.putChar(size.x - 1, 0xB4);
        } else {
            const std::uint16_t c = colourFor(*this, i, i == current_);
            const auto lo = static_cast<std::uint8_t>(c & 0xFF);
            b.moveChar(0, ' ', lo, size.x);
            // The fill above covers the whole row, so the frame columns are redrawn in their own
            // colour; otherwise the highlight would run through the frame.
            b.moveChar(0, 0xB3, frame, 1);
            b.moveChar(size.x - 1, 0xB3, frame, 1);
            b.moveCStr(2, m.text, lo, static_cast<std::uint8_t>(c >> 8));
            if (m.isSubmenu()) {
                b.putChar(size.x - 3, kSubmenuMark);
            } else if (!m.keyText.empty()) {
                // Ends one blank before the frame: in a box 20 wide, "F10" takes columns 15 to 17,
                // and a submenu mark would stand in column 17.
                b.moveStr(size.x - 2 - static_cast<int>(m.keyText.size()), m.keyText, lo);
            }
        }
        writeLine(0, i + 1, size.x, 1, b);
    }
    b.moveChar(0, 0xC4, frame, size.x);
    b.putChar(0, 0xC0);
    b.putChar(size.x - 1, 0xD9);
    writeLine(0, size.y - 1, size.x, 1, b);
}

}  // namespace tv
