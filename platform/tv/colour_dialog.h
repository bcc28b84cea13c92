// The colour dialog: pick an item of a group, then its foreground (16 colours) and background
// (8 colours), watching a sample. It works on a copy of the palette: the caller applies
// palette() after cmOK (and Cancel leaves every colour as it was).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tv/dialog.h"
#include "platform/tv/palette.h"

namespace tv {

struct TColorItem {
    std::string name;
    std::uint8_t index = 0;  // position in the application palette
};

struct TColorGroup {
    std::string name;
    std::vector<TColorItem> items;
};

class TColorList;
class TColorSelector;
class TColorSample;

class TColorDialog : public TDialog {
public:
    TColorDialog(std::string title, std::vector<TColorGroup> groups);

    void handleEvent(TEvent& event) override;
    void setPalette(const TPalette& palette);
    TPalette palette() const { return pal_; }
    const std::vector<TColorGroup>& groups() const { return groups_; }
    // The group and item being edited (-1 when there are none).
    int groupIndex() const { return group_; }
    int itemIndex() const { return item_; }

protected:
    std::vector<TColorGroup> groups_;
    TPalette pal_;

private:
    void showGroup(int group);
    void showItem(int item);
    // The palette position of the item being edited; 0 when there is none.
    std::uint8_t currentEntry() const;
    void setColour(int foreground, int background);  // -1 keeps that half

    int group_ = -1;
    int item_ = -1;
    TColorList* groupList_ = nullptr;
    TColorList* itemList_ = nullptr;
    TColorSelector* foreground_ = nullptr;
    TColorSelector* background_ = nullptr;
    TColorSample* sample_ = nullptr;
};

}  // namespace tv
