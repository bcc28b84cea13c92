// Documents for an ESC/POS receipt printer (58 mm or 80 mm roll): each document starts by
// resetting the printer (ESC @), leaving the two-byte character mode of Chinese-market printers
// (FS .) and choosing code page 437 (ESC t 0), so "£" is the byte 0x9C as the text holds it. Its
// lines are laid out to the roll's width, broken at blanks; a rule is dashes across the roll; a
// tear is a partial cut (GS V 66), so the owner's half and the item's half stay joined until
// torn; an item number is Code 128 drawn as an image (GS v 0, modules of two dots, 10 mm high,
// with quiet zones) or, by choice, with the printer's own barcode command (GS k); every document
// ends with a cut (GS V 65).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/print_document.h"
#include "settings/printer_connection.h"

namespace escpos {

struct Paper {
    int columns;  // characters of the standard font (12 x 24 dots) across the roll
    int dots;     // dots across the printable width, at 203 dots per inch
};
inline constexpr Paper k58mm{32, 384};
inline constexpr Paper k80mm{48, 576};

// Two dots (0.25 mm) per module: one-dot modules do not survive printing and scanning.
inline constexpr int kDotsPerModule = 2;
inline constexpr int kBarHeightDots = 80;  // 10 mm

// Reset, leave the two-byte mode, code page 437; a partial and a full cut, each after feeding
// the last line past the cutter.
inline constexpr std::string_view kStart{"\x1B@\x1C.\x1Bt\x00", 7};
inline constexpr std::string_view kPartialCut{"\x1DV\x42\x03", 4};
inline constexpr std::string_view kFullCut{"\x1DV\x41\x03", 4};

// The GS v 0 image of the number's bars, centred on the roll; empty when the number cannot be
// encoded or its bars are wider than the roll.
std::string BarcodeImage(std::string_view digits, Paper paper);
// The printer's own Code 128 (GS k, function 73, code set B), centred, 10 mm high, modules of
// two dots, without the printer's digits under it (the ticket's line above holds the number).
std::string BarcodeCommand(std::string_view digits);

// The document's bytes in pieces of at most `sliceBytes`, each piece a line, a command, or part
// of an image; `margin` blanks go in front of every line.
std::vector<std::string> DocumentPieces(const PrintDocument& document, Paper paper, int margin,
                                        BarcodeMode barcode, std::size_t sliceBytes);

}  // namespace escpos
