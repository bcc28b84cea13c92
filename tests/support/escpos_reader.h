// Test support: an ESC/POS stream read back the way a receipt printer reads it, independent of
// the code that wrote it, for the commands KESBO sends. Anything else reads as Unknown.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/barcode_images.h"

namespace testutil {

struct EscPosEvent {
    enum class Kind {
        Reset,        // ESC @
        LeaveKanji,   // FS .
        CodeTable,    // ESC t n
        Justify,      // ESC a n
        Line,         // text up to LF (`text`, without the LF)
        PartialCut,   // GS V 66 n
        FullCut,      // GS V 65 n
        Image,        // GS v 0: `image`, `value` its mode
        Barcode,      // GS k m n d...: `value` m, `text` the data
        BarHeight,    // GS h n
        ModuleWidth,  // GS w n
        Digits,       // GS H n
        Unknown,      // `value` the offset of the byte not understood; reading stops there
    };
    Kind kind;
    int value = 0;
    std::string text;
    Bitmap image;
};

inline std::vector<EscPosEvent> ReadEscPos(std::string_view bytes) {
    using Kind = EscPosEvent::Kind;
    std::vector<EscPosEvent> events;
    std::string line;
    bool lineOpen = false;
    std::size_t at = 0;
    const auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : -1;
    };
    const auto unknown = [&] { events.push_back({Kind::Unknown, static_cast<int>(at), {}, {}}); };
    while (at < bytes.size()) {
        const int b = byte(at);
        if (b == 0x0A) {
            events.push_back({Kind::Line, 0, line, {}});
            line.clear();
            lineOpen = false;
            ++at;
        } else if (b >= 0x20) {
            line += static_cast<char>(b);
            lineOpen = true;
            ++at;
        } else if (b == 0x1B && byte(at + 1) == '@') {
            events.push_back({Kind::Reset, 0, {}, {}});
            at += 2;
        } else if (b == 0x1B && (byte(at + 1) == 't' || byte(at + 1) == 'a') && byte(at + 2) >= 0) {
            events.push_back({byte(at + 1) == 't' ? Kind::CodeTable : Kind::Justify, byte(at + 2), {}, {}});
            at += 3;
        } else if (b == 0x1C && byte(at + 1) == '.') {
            events.push_back({Kind::LeaveKanji, 0, {}, {}});
            at += 2;
        } else if (b == 0x1D && byte(at + 1) == 'V' && (byte(at + 2) == 65 || byte(at + 2) == 66) &&
                   byte(at + 3) >= 0) {
            events.push_back({byte(at + 2) == 66 ? Kind::PartialCut : Kind::FullCut, byte(at + 3), {}, {}});
            at += 4;
        } else if (b == 0x1D && byte(at + 1) == 'v' && byte(at + 2) == '0' && byte(at + 7) >= 0) {
            const int rowBytes = byte(at + 4) + 256 * byte(at + 5);
            const int rows = byte(at + 6) + 256 * byte(at + 7);
            const std::size_t size = static_cast<std::size_t>(rowBytes) * rows;
            if (at + 8 + size > bytes.size()) {
                unknown();
                break;
            }
            EscPosEvent image{Kind::Image, byte(at + 3), {}, {}};
            image.image.width = rowBytes * 8;
            image.image.height = rows;
            for (int y = 0; y < rows; ++y) {
                for (int x = 0; x < rowBytes * 8; ++x) {
                    const int dotsByte = byte(at + 8 + static_cast<std::size_t>(y) * rowBytes + x / 8);
                    image.image.dots.push_back((dotsByte >> (7 - x % 8)) & 1);
                }
            }
            events.push_back(std::move(image));
            at += 8 + size;
        } else if (b == 0x1D && byte(at + 1) == 'k' && byte(at + 2) >= 65 && byte(at + 3) >= 0) {
            const auto length = static_cast<std::size_t>(byte(at + 3));
            if (at + 4 + length > bytes.size()) {
                unknown();
                break;
            }
            events.push_back({Kind::Barcode, byte(at + 2), std::string(bytes.substr(at + 4, length)), {}});
            at += 4 + length;
        } else if (b == 0x1D && (byte(at + 1) == 'h' || byte(at + 1) == 'w' || byte(at + 1) == 'H') &&
                   byte(at + 2) >= 0) {
            const int c = byte(at + 1);
            events.push_back({c == 'h'   ? Kind::BarHeight
                              : c == 'w' ? Kind::ModuleWidth
                                         : Kind::Digits,
                              byte(at + 2),
                              {},
                              {}});
            at += 3;
        } else {
            unknown();
            break;
        }
    }
    if (lineOpen) events.push_back({Kind::Line, -1, line, {}});  // a line never ended: value -1
    return events;
}

// A raster with a white border round it, so that a reader finds the quiet zones.
inline Bitmap WithBorder(const Bitmap& image, int border) {
    Bitmap b;
    b.width = image.width + 2 * border;
    b.height = image.height + 2 * border;
    b.dots.assign(static_cast<std::size_t>(b.width) * b.height, false);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            b.dots[static_cast<std::size_t>(y + border) * b.width + x + border] = image.At(x, y);
    return b;
}

}  // namespace testutil
