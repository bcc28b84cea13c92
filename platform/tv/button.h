// A push button with a shadow. The hot letter between tildes presses it: Alt+letter always, the
// plain letter when the focused view takes no text. Enter or Space when it has the focus, or a
// click, press it too; a default button (bfDefault) answers Enter anywhere in its dialog unless
// another button has the focus. press() puts its command as an event (or broadcasts it to the
// owner with bfBroadcast), so cmOK and the like end the dialog's modal loop.
#pragma once
#include <cstdint>
#include <string>

#include "platform/tv/view.h"

namespace tv {

enum : std::uint16_t { bfNormal = 0x00, bfDefault = 0x01, bfLeftJust = 0x02, bfBroadcast = 0x04 };

class TButton : public TView {
public:
    TButton(const TRect& bounds, std::string title, std::uint16_t command, std::uint16_t flags);

    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(std::uint16_t flag, bool enable) override;
    TPalette getPalette() const override;
    virtual void press();

    const std::string& title() const { return title_; }
    std::uint16_t command() const { return command_; }
    std::uint16_t flags() const { return flags_; }
    bool isDefault() const { return (flags_ & bfDefault) != 0; }

protected:
    std::string title_;
    std::uint16_t command_;
    std::uint16_t flags_;
    bool amDefault_ = false;  // answers Enter right now
    bool down_ = false;       // held down by the mouse: drawn pressed onto its shadow

private:
    void drawFace(bool down);
    void handleMouse(TEvent& event);
    void handleKey(TEvent& event);
    void handleBroadcast(TEvent& event);
};

}  // namespace tv
