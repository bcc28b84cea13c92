#include "platform/tv/group.h"

namespace tv {

TGroup::TGroup(const TRect& bounds) : TView(bounds) {}
TGroup::~TGroup() = default;
TView* TGroup::insert(std::unique_ptr<TView> view) { return insertChild(Child{view.get(), std::move(view)}); }
TView* TGroup::insertChild(Child child) {
    children_.push_back(std::move(child));
    return children_.back().view;
}
std::unique_ptr<TView> TGroup::remove(TView* view) { return takeOut(view); }
std::unique_ptr<TView> TGroup::takeOut(TView*) { return nullptr; }
void TGroup::destroy(TView* view) { remove(view); }
std::uint16_t TGroup::execView(TView*) { return cmCancel; }
std::uint16_t TGroup::execute() { return cmCancel; }
void TGroup::endModal(std::uint16_t command) { endState_ = command; }
void TGroup::setCurrent(TView* view) { current = view; }
void TGroup::selectNext(bool) {}
bool TGroup::focusNext(bool) { return false; }
void TGroup::forEach(const std::function<void(TView&)>& f) { for (auto* v : children()) f(*v); }
TView* TGroup::firstThat(const std::function<bool(TView&)>& f) {
    for (auto* v : children()) if (f(*v)) return v;
    return nullptr;
}
TView* TGroup::first() const { return children_.empty() ? nullptr : children_.front().view; }
TView* TGroup::last() const { return children_.empty() ? nullptr : children_.back().view; }
std::vector<TView*> TGroup::children() const {
    std::vector<TView*> out;
    for (const auto& c : children_) out.push_back(c.view);
    return out;
}
std::size_t TGroup::indexOf(const TView*) const { return static_cast<std::size_t>(-1); }
void TGroup::moveToFront(TView*) {}
void TGroup::moveToBack(TView*) {}
void TGroup::handleEvent(TEvent& event) { TView::handleEvent(event); }
void TGroup::dispatchFocused(TEvent&) {}
void TGroup::draw() {}
void TGroup::redraw() {}
void TGroup::setState(std::uint16_t flag, bool enable) { TView::setState(flag, enable); }
bool TGroup::valid(std::uint16_t) { return true; }
void TGroup::changeBounds(const TRect& bounds) { TView::changeBounds(bounds); }
void TGroup::eventError(TEvent&) {}
void* message(TView*, std::uint16_t, std::uint16_t, void*) { return nullptr; }

}  // namespace tv
