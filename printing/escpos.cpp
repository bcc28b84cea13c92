/*
 * Translates a print document into the byte strings an ESC/POS printer takes. DocumentPieces walks
 * the elements in order after the start sequence; text is blanked of control bytes, wrapped and
 * indented, and barcodes come from one of two builders. Lines and barcodes are then sliced to the
 * size the caller allows. A barcode that cannot be made is an empty string, which adds no piece.
 */
#include "printing/escpos.h"

#include <algorithm>

#include "common/code128.h"

namespace escpos {
namespace {

// Control bytes in a line would be commands to the printer: each prints as a blank.
std::string Printable(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = ' ';
    }
    return line;
}

// The last slice may be shorter, and empty input adds nothing. sliceBytes must be above zero, as
// it is the loop's step.
void AddSliced(std::vector<std::string>& pieces, std::string_view bytes, std::size_t sliceBytes) {
    for (std::size_t at = 0; at < bytes.size(); at += sliceBytes)
        pieces.emplace_back(bytes.substr(at, sliceBytes));
}

}  // namespace

std::string BarcodeImage(std::string_view digits, Paper paper) {
    const std::vector<bool> modules = code128::Modules(digits);
    if (modules.empty()) return {};
    const int widthDots = (static_cast<int>(modules.size()) + 2 * code128::kQuietModules) * kDotsPerModule;
    if (widthDots > paper.dots) return {};
    const int rowBytes = paper.dots / 8;
    // Half the spare width, then the quiet zone, which is left blank; only the bars are drawn.
    const int left = (paper.dots - widthDots) / 2 + code128::kQuietModules * kDotsPerModule;
    // One row of dots is enough, since the bars are the same at every height; it is repeated
    // below.
    std::string row(static_cast<std::size_t>(rowBytes), '\0');
    for (std::size_t m = 0; m < modules.size(); ++m) {
        if (!modules[m]) continue;
        for (int d = 0; d < kDotsPerModule; ++d) {
            const int x = left + static_cast<int>(m) * kDotsPerModule + d;
            // The leftmost dot is the highest bit. With left at 30, module 3 covers dots 36 and
            // 37, which are bits 0x08 and 0x04 of byte 4.
            row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        }
    }
    std::string image = "\x1Dv0";
    image += '\0';  // normal size
    // Width in bytes, then height in dots, each low byte first: the 384-dot roll gives 48, 0, 80,
    // 0.
    image += static_cast<char>(rowBytes & 0xFF);
    image += static_cast<char>(rowBytes >> 8);
    image += static_cast<char>(kBarHeightDots & 0xFF);
    image += static_cast<char>(kBarHeightDots >> 8);
    for (int y = 0; y < kBarHeightDots; ++y) image += row;
    return image;
}

std::string BarcodeCommand(std::string_view digits) {
    if (!code128::Encodable(digits)) return {};
    std::string command = "\x1B\x61\x01";  // centred
    command += "\x1Dh" + std::string(1, static_cast<char>(kBarHeightDots));
    command += "\x1Dw" + std::string(1, static_cast<char>(kDotsPerModule));
    // The length is given because the literal holds a zero byte, where the string would otherwise
    // end.
    command += std::string("\x1DH\x00", 3);  // no digits under the bars
    const std::string data = "{B" + std::string(digits);
    // The length byte counts the "{B" prefix too, so "12345" is sent with 7.
    command += "\x1Dk\x49" + std::string(1, static_cast<char>(data.size())) + data;
    command += std::string("\x1B\x61\x00", 3);  // left again
    return command;
}

std::vector<std::string> DocumentPieces(const PrintDocument& document, Paper paper, int margin,
                                        BarcodeMode barcode, std::size_t sliceBytes) {
    // A margin that leaves less than a few characters of width is kept down to that.
    margin = std::clamp(margin, 0, paper.columns - 8);
    const std::string indent(static_cast<std::size_t>(margin), ' ');
    const auto width = static_cast<std::size_t>(paper.columns - margin);
    std::vector<std::string> pieces;
    pieces.emplace_back(kStart);
    for (const PrintElement& element : document.Elements()) {
        switch (element.kind) {
            case PrintElement::Kind::Line:
                // Control bytes are blanked before wrapping, so the only line feeds sent are the
                // ones added here. The width already excludes the indent, so indent and text
                // together fit the roll.
                for (const std::string& line : WrappedLines(Printable(element.text), width))
                    AddSliced(pieces, indent + line + "\n", sliceBytes);
                break;
            case PrintElement::Kind::Rule: pieces.push_back(indent + std::string(width, '-') + "\n"); break;
            case PrintElement::Kind::Tear: pieces.emplace_back(kPartialCut); break;
            case PrintElement::Kind::Barcode:
                AddSliced(pieces,
                          barcode == BarcodeMode::Image ? BarcodeImage(element.text, paper)
                                                        : BarcodeCommand(element.text),
                          sliceBytes);
                break;
            case PrintElement::Kind::End: pieces.emplace_back(kFullCut); break;
        }
    }
    return pieces;
}

}  // namespace escpos
