// Palettes: byte strings indexed from 1. A view's palette maps its colour indices into its
// owner's palette; the chain ends in the application palette, whose bytes are attributes.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tv {

class TPalette {
public:
    TPalette() = default;
    explicit TPalette(std::string_view bytes) : data_(bytes) {}
    TPalette(std::initializer_list<std::uint8_t> bytes);

    std::size_t size() const { return data_.size(); }
    bool empty() const { return data_.empty(); }
    // 1-based; an index outside the palette reads 0 (the caller shows its error colour).
    std::uint8_t at(std::size_t index) const;
    // 1-based; grows the palette when index is past the end.
    void set(std::size_t index, std::uint8_t value);
    std::uint8_t operator[](std::size_t index) const { return at(index); }
    const std::string& bytes() const { return data_; }
    friend bool operator==(const TPalette&, const TPalette&) = default;

private:
    std::string data_;
};

// Positions in the application palette.
enum : std::uint8_t {
    apBackground = 1,  // cells of the program not covered by any view
    apMenuNormal = 2,
    apMenuDisabled = 3,
    apMenuShortcut = 4,
    apMenuSelected = 5,
    apMenuSelectedDisabled = 6,
    apMenuShortcutSelected = 7,
    apBlueWindow = 8,  // 8 entries each, laid out as the window entries below
    apCyanWindow = 16,
    apGrayWindow = 24,
    apDeskTop = 32,
    apDialog = 33,  // 29 entries: the dialog entries below, 1 less (apDialog + dpXxx - 2)
    apDialogLast = 61,
    apSize = 63,
};

// Entries of a window's palette (blue, cyan and grey windows; a dialog keeps the same first
// five so that frames and scroll bars work in both).
enum : std::uint8_t {
    wpFramePassive = 1,
    wpFrameActive = 2,
    wpFrameIcon = 3,
    wpScrollBarPage = 4,
    wpScrollBarIcons = 5,
    wpScrollerNormal = 6,
    wpScrollerSelected = 7,
    wpReserved = 8,
};

// Entries of a dialog's palette. Controls in a dialog map their own indices into these.
enum : std::uint8_t {
    dpFramePassive = 1,  // both frame entries show "Frame/background"
    dpFrameActive = 2,
    dpFrameIcon = 3,
    dpScrollBarPage = 4,
    dpScrollBarIcons = 5,
    dpStaticText = 6,
    dpLabelNormal = 7,
    dpLabelSelected = 8,
    dpLabelShortcut = 9,
    dpButtonNormal = 10,
    dpButtonDefault = 11,
    dpButtonSelected = 12,
    dpButtonDisabled = 13,
    dpButtonShortcut = 14,
    dpButtonShadow = 15,
    dpClusterNormal = 16,
    dpClusterSelected = 17,
    dpClusterShortcut = 18,
    dpInputNormal = 19,
    dpInputSelected = 20,
    dpInputArrow = 21,
    dpHistoryButton = 22,
    dpHistorySides = 23,
    dpHistoryBarPage = 24,
    dpHistoryBarIcons = 25,
    dpListNormal = 26,
    dpListFocused = 27,
    dpListSelected = 28,
    dpListDivider = 29,
    dpInfoPane = 30,
};

// The colours every program starts with: the well-known blue desktop and grey menus and dialogs.
TPalette defaultAppPalette();
// A window palette of 8 entries starting at apBlueWindow, apCyanWindow or apGrayWindow.
TPalette windowPalette(std::uint8_t firstAppEntry);
// The dialog palette (30 entries into the application palette's dialog part).
TPalette dialogPalette();

// The attribute shown for a colour index that no palette maps (a fault in the program's tables).
inline constexpr std::uint8_t kErrorAttr = 0xCF;

}  // namespace tv
