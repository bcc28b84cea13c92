// A framed, numbered, movable window: Alt+number selects it (numbers 1..9), the mouse and the
// keyboard (cmResize) move and resize it, zoom() toggles it to the owner's full size and back.
#pragma once
#include <cstdint>
#include <string>

#include "platform/tv/group.h"

namespace tv {

class TFrame;
class TScrollBar;

// Window flags (TWindow::flags).
enum : std::uint8_t { wfMove = 0x01, wfGrow = 0x02, wfClose = 0x04, wfZoom = 0x08 };
// Window colour sets (TWindow::palette).
enum : std::uint8_t { wpBlueWindow = 0, wpCyanWindow = 1, wpGrayWindow = 2 };
// Scroll bar options of standardScrollBar.
enum : std::uint16_t { sbHorizontal = 0x0000, sbVertical = 0x0001, sbHandleKeyboard = 0x0002 };
// No number shown and no Alt+digit.
inline constexpr int wnNoNumber = 0;

class TWindow : public TGroup {
public:
    TWindow(const TRect& bounds, std::string title, int number);
    ~TWindow() override;

    void handleEvent(TEvent& event) override;
    void setState(std::uint16_t flag, bool enable) override;
    void sizeLimits(TPoint& min, TPoint& max) override;
    TPalette getPalette() const override;

    // Closes the window if valid(cmClose) agrees: it leaves its owner and is deleted.
    virtual void close();
    // Toggles between the owner's whole extent and the bounds it had before.
    virtual void zoom();
    bool zoomed() const;
    // A scroll bar along the right (sbVertical) or bottom edge inside the frame.
    TScrollBar* standardScrollBar(std::uint16_t options);
    virtual const std::string& getTitle() const { return title; }

    std::uint8_t flags = wfMove | wfGrow | wfClose | wfZoom;
    std::string title;
    int number = wnNoNumber;
    std::uint8_t palette = wpBlueWindow;
    TFrame* frame = nullptr;
    TRect zoomRect;  // the bounds to go back to from the zoomed state

protected:
    // Builds the frame. The constructor calls it, so TWindow's own version is the one that runs;
    // a subclass that wants another frame replaces `frame` in its constructor.
    virtual std::unique_ptr<TFrame> initFrame(const TRect& bounds);
};

}  // namespace tv
