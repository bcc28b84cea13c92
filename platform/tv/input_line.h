// One line of text input up to maxLen characters (code page 437 bytes >= 32; control characters
// are refused). Left/Right/Home/End/Backspace/Delete, Insert toggles overwrite, Ctrl+Left/Right
// move by words, Shift with Left/Right/Home/End selects. Scrolls sideways with arrow marks when
// the text is wider than the view; a click on a mark scrolls, a click in the text places the
// cursor, a drag selects, a double click selects all. All of the text is selected when it gets
// the focus, so typing replaces it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/tv/view.h"

namespace tv {

class TInputLine : public TView {
public:
    TInputLine(const TRect& bounds, std::size_t maxLen);

    void draw() override;
    void handleEvent(TEvent& event) override;
    void setState(std::uint16_t flag, bool enable) override;
    TPalette getPalette() const override;
    bool takesText() const override { return true; }

    std::string value() const { return data_; }
    // Cut to maxLen.
    void setValue(std::string_view text);
    std::size_t maxLen() const { return maxLen_; }
    void selectAll(bool enable);
    bool overwrite() const { return overwrite_; }

    // Editing state, for drawing and tests.
    int curPos() const { return curPos_; }
    int firstPos() const { return firstPos_; }
    int selStart() const { return selStart_; }
    int selEnd() const { return selEnd_; }

protected:
    // What is drawn for the text (the password line draws asterisks); same length as value().
    virtual std::string displayText() const { return data_; }

    std::string data_;
    std::size_t maxLen_;
    int curPos_ = 0;
    int firstPos_ = 0;
    int selStart_ = 0;
    int selEnd_ = 0;
    bool overwrite_ = false;
    int anchor_ = 0;  // the fixed end of a selection made with Shift or the mouse

private:
    int room() const;          // cells that show text (between the two arrow marks)
    void makeCursorVisible();  // scrolls so the cursor stands in the text cells
    void updateCursor();
    void placeCursor(int pos, bool extend);
    void deleteSelection();
    void typeChar(char c);
    bool handleKey(const KeyDownEvent& key);
    void handleMouse(TEvent& event);
    void scrollBy(int delta);
};

}  // namespace tv
