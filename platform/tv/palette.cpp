#include "platform/tv/palette.h"

namespace tv {

TPalette::TPalette(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) data_ += static_cast<char>(b);
}

std::uint8_t TPalette::at(std::size_t index) const {
    if (index == 0 || index > data_.size()) return 0;
    return static_cast<std::uint8_t>(data_[index - 1]);
}

void TPalette::set(std::size_t index, std::uint8_t value) {
    if (index == 0) return;
    if (index > data_.size()) data_.resize(index, '\0');
    data_[index - 1] = static_cast<char>(value);
}

TPalette defaultAppPalette() {
    return TPalette{
        0x71,                                // 1 background outside every view
        0x70, 0x78, 0x74, 0x20, 0x28, 0x24,  // 2-7 menus: normal, disabled, shortcut, selected...
        // 8-15 blue window: frame passive, active, icons, bar page, bar icons, text, selected, -
        0x17, 0x1F, 0x1A, 0x31, 0x31, 0x1E, 0x71, 0x00,
        // 16-23 cyan window
        0x37, 0x3F, 0x3A, 0x13, 0x13, 0x3E, 0x21, 0x00,
        // 24-31 grey window
        0x70, 0x7F, 0x7A, 0x13, 0x13, 0x70, 0x7F, 0x00,
        0x71,  // 32 desktop: blue pattern on grey
        // 33-61 dialogs
        0x7F,                                // frame/background
        0x7A,                                // frame icons
        0x13, 0x13,                          // scroll bar page, icons
        0x70,                                // static text
        0x70, 0x7F, 0x7E,                    // label normal, selected, shortcut
        0x20, 0x2B, 0x2F, 0x78, 0x2E, 0x70,  // button normal, default, selected, disabled, shortcut, shadow
        0x30, 0x3F, 0x3E,                    // cluster normal, selected, shortcut
        0x1F, 0x2F, 0x1A,                    // input normal, selected, arrow
        0x20, 0x72, 0x31, 0x31,              // history button, sides, bar page, bar icons
        0x30, 0x2F, 0x3E, 0x31,              // list normal, focused, selected, divider
        0x13,                                // information pane
        0x00, 0x00,                          // 62-63 spare
    };
}

TPalette windowPalette(std::uint8_t first) {
    TPalette p;
    for (std::uint8_t i = 0; i < 8; ++i) p.set(i + 1u, static_cast<std::uint8_t>(first + i));
    return p;
}

TPalette dialogPalette() {
    // The frame entries come first, as in a window, both showing "Frame/background".
    TPalette p;
    p.set(dpFramePassive, apDialog);
    for (std::uint8_t i = dpFrameActive; i <= dpInfoPane; ++i) {
        p.set(i, static_cast<std::uint8_t>(apDialog + i - 2));
    }
    return p;
}

}  // namespace tv
