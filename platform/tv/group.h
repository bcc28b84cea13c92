// A view made of views. The group owns its children; their order is both the Tab order
// (insertion order, cyclic) and the drawing order (the last is in front). Selecting a view with
// ofTopSelect moves it to the end, so windows come to the front while controls keep their order.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/tv/view.h"

namespace tv {

class TGroup : public TView {
public:
    explicit TGroup(const TRect& bounds);
    ~TGroup() override;

    // Takes ownership and puts the view in front. A selectable view becomes the current one, so
    // after building a dialog the focus is on the last selectable view inserted.
    TView* insert(std::unique_ptr<TView> view);
    template <class T, class... A>
    T* make(A&&... args) {
        return static_cast<T*>(insert(std::make_unique<T>(std::forward<A>(args)...)));
    }
    // Takes the view out and gives it back; the next selectable view becomes current.
    std::unique_ptr<TView> remove(TView* view);
    // Takes the view out and deletes it. The deletion waits until the program's own loop has
    // finished the event being handled, so a view may destroy itself (or its window) from
    // inside its own handleEvent and go on running.
    void destroy(TView* view);

    // Runs `view` modally inside this group and returns the command that ended it. A view
    // without an owner is put in for the time of the loop and taken out again afterwards: the
    // caller keeps it and reads its values after the loop.
    std::uint16_t execView(TView* view);
    // The modal loop of this group: reads events and handles them until endModal.
    std::uint16_t execute() override;
    void endModal(std::uint16_t command) override;
    std::uint16_t endState() const { return endState_; }

    // Focus.
    TView* current = nullptr;
    void setCurrent(TView* view);
    void selectNext(bool forwards);
    bool focusNext(bool forwards);

    // Children in order, back to front. The callbacks run on a copy of the list, so a child
    // may be removed while they run.
    void forEach(const std::function<void(TView&)>& f);
    TView* firstThat(const std::function<bool(TView&)>& f);
    TView* first() const;  // the back-most child
    TView* last() const;   // the front-most child
    std::vector<TView*> children() const;
    std::size_t indexOf(const TView* view) const;  // npos when it is not a child
    void moveToFront(TView* view);
    void moveToBack(TView* view);

    // Events. Mouse events go to the front-most visible child under the pointer; keyboard and
    // command events in three phases: children with ofPreProcess, the current child, then
    // children with ofPostProcess (in insertion order, the first to take it wins; the current
    // child is not asked again in the outer phases); broadcasts to every child until one
    // clears it. Disabled children get no mouse, keyboard or command events.
    void handleEvent(TEvent& event) override;
    void draw() override;  // the children back to front, with their shadows
    void redraw();         // drawView of the whole group
    void setState(std::uint16_t flag, bool enable) override;
    bool valid(std::uint16_t command) override;
    void changeBounds(const TRect& bounds) override;
    void eventError(TEvent& event);

    // The phase an event is in while the group dispatches it (children may ask).
    enum class Phase { focused, preProcess, postProcess };
    Phase phase = Phase::focused;

private:
    friend class TView;
    void forget(TView* view);  // a child being deleted by someone else leaves the list
    struct Child {
        TView* view;
        std::unique_ptr<TView> owned;  // empty while a caller's view runs in execView
    };
    TView* insertChild(Child child);
    std::unique_ptr<TView> takeOut(TView* view);
    void dispatchFocused(TEvent& event);
    std::vector<Child> children_;
    std::uint16_t endState_ = 0;
};

// Sends an event straight to a view (and its children); returns infoPtr of the event if it
// was handled (cleared), nullptr otherwise. For broadcasts such as cmScrollBarChanged.
void* message(TView* receiver, std::uint16_t what, std::uint16_t command, void* infoPtr);

}  // namespace tv
