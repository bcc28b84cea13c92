// Test support for printed barcodes: a bitmap of dots written as a PBM, and zbarimg reading a
// batch of images, so that a test checks what a scanner reads rather than what the code meant.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/tmux_session.h"

namespace testutil {

// Black and white dots, row by row, true for black.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<bool> dots;

    bool At(int x, int y) const { return dots[static_cast<std::size_t>(y) * width + x]; }
};

// Code 128 modules (true for a bar) drawn `dotsPerModule` wide and `height` high, with a white
// border of `quietModules` on each side and a few rows above and below.
inline Bitmap ModulesBitmap(const std::vector<bool>& modules, int dotsPerModule, int height,
                            int quietModules = 10) {
    Bitmap b;
    const int margin = 4;
    b.width = (static_cast<int>(modules.size()) + 2 * quietModules) * dotsPerModule;
    b.height = height + 2 * margin;
    b.dots.assign(static_cast<std::size_t>(b.width) * b.height, false);
    for (int y = margin; y < margin + height; ++y) {
        for (std::size_t m = 0; m < modules.size(); ++m) {
            if (!modules[m]) continue;
            for (int d = 0; d < dotsPerModule; ++d) {
                const int x = (quietModules + static_cast<int>(m)) * dotsPerModule + d;
                b.dots[static_cast<std::size_t>(y) * b.width + x] = true;
            }
        }
    }
    return b;
}

// Writes the bitmap as a plain PBM (1 is black); false when the file cannot be written.
inline bool WritePbm(const std::string& path, const Bitmap& b) {
    std::ofstream out(path, std::ios::binary);
    out << "P1\n" << b.width << ' ' << b.height << '\n';
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) out << (b.At(x, y) ? '1' : '0');
        out << '\n';
    }
    return static_cast<bool>(out);
}

// What zbarimg reads in each image, by path: every symbol it found, joined by '\n' if more
// than one; an image where it found nothing is missing from the map. One zbarimg for the batch.
inline std::map<std::string, std::string> ZbarRead(const std::vector<std::string>& images) {
    std::vector<std::string> argv = {"zbarimg", "--xml", "-q"};
    argv.insert(argv.end(), images.begin(), images.end());
    std::string xml;
    e2e::RunProgram(argv, &xml);
    std::map<std::string, std::string> found;
    std::string source;
    std::size_t at = 0;
    const std::string sourceTag = "<source href='";
    const std::string dataTag = "<data><![CDATA[";
    for (;;) {
        const std::size_t nextSource = xml.find(sourceTag, at);
        const std::size_t nextData = xml.find(dataTag, at);
        if (nextData == std::string::npos) break;
        if (nextSource != std::string::npos && nextSource < nextData) {
            const std::size_t from = nextSource + sourceTag.size();
            source = xml.substr(from, xml.find('\'', from) - from);
            at = from;
            continue;
        }
        const std::size_t from = nextData + dataTag.size();
        const std::string data = xml.substr(from, xml.find("]]>", from) - from);
        std::string& entry = found[source];
        entry += (entry.empty() ? "" : "\n") + data;
        at = from;
    }
    return found;
}

// A P4 (binary) PBM as pdftoppm -mono writes it.
inline Bitmap ReadPbm(const std::string& bytes) {
    Bitmap b;
    std::istringstream in(bytes);
    std::string magic;
    in >> magic >> b.width >> b.height;
    in.get();
    const int rowBytes = (b.width + 7) / 8;
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const auto byte =
                static_cast<unsigned char>(bytes[start + static_cast<std::size_t>(y) * rowBytes + x / 8]);
            b.dots.push_back((byte >> (7 - x % 8)) & 1);
        }
    return b;
}

// The rows of `image` from `top` up to `bottom`.
inline Bitmap Rows(const Bitmap& image, int top, int bottom) {
    Bitmap part;
    part.width = image.width;
    part.height = bottom - top;
    part.dots.assign(image.dots.begin() + static_cast<std::ptrdiff_t>(top) * image.width,
                     image.dots.begin() + static_cast<std::ptrdiff_t>(bottom) * image.width);
    return part;
}

// The dashed cut line: the row whose black dots come in the most runs, from edge to edge of the
// sheet (the text and the bars keep to the margins).
inline int DashedRow(const Bitmap& image) {
    int best = -1, bestRuns = 0;
    for (int y = 0; y < image.height; ++y) {
        int runs = 0;
        for (int x = 1; x < image.width; ++x) runs += image.At(x, y) && !image.At(x - 1, y);
        int first = 0, last = image.width - 1;
        while (first < image.width && !image.At(first, y)) ++first;
        while (last > 0 && !image.At(last, y)) --last;
        if (runs > bestRuns && first < image.width / 20 && last > image.width - image.width / 20) {
            best = y;
            bestRuns = runs;
        }
    }
    return best;
}

}  // namespace testutil
