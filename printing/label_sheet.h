// Sticky labels for the items, drawn as PDF for an office printer (the Linux build only: it
// draws with cairo). An A4 sheet holds 3 columns of 8 labels of 70 x 37 mm, with no gap
// between them; labels run along the rows, left to right, top to bottom. Each label carries
// the item number large, its Code 128 bars (0.35 mm modules, as on the tickets), the
// description in up to two lines and the asking price. A sheet already part used is used on:
// the first `skip` labels stay blank.
#pragma once
#include <string>
#include <vector>

struct ItemLabel {
    std::string number;       // digits
    std::string description;  // code page 437
    std::string price;        // the asking price as typed
};

inline constexpr int kLabelColumns = 3;
inline constexpr int kLabelRows = 8;
inline constexpr int kLabelsPerSheet = kLabelColumns * kLabelRows;

// The PDF of as many sheets as the labels need after the `skip` blank ones (0 to 23, clamped).
std::string LabelSheetPdf(const std::vector<ItemLabel>& labels, int skip);
