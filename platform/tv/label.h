// The name in front of a control. Its hot letter (in tildes) focuses the linked control: Alt+
// letter always, the plain letter when the focused view takes no text; so does a click on it.
// It is highlighted while the linked control has the focus. Without tildes it has no hot key.
#pragma once
#include <string>

#include "platform/tv/static_text.h"

namespace tv {

class TLabel : public TStaticText {
public:
    TLabel(const TRect& bounds, std::string text, TView* link);

    void draw() override;
    void handleEvent(TEvent& event) override;
    TPalette getPalette() const override;
    TView* link() const { return link_; }
    bool light() const { return light_; }

protected:
    void focusLink(TEvent& event);
    TView* link_;
    bool light_ = false;
};

}  // namespace tv
