#include "platform/tv/static_text.h"

#include "platform/tv/draw_buffer.h"

namespace tv {

namespace {

constexpr char kLineBreak = 13;
constexpr char kCentre = 3;

// Splits one paragraph (no line breaks inside) into rows of at most `width` characters, breaking
// after the last blank that fits; a word longer than the row is cut where the row ends. The
// blanks at a break are dropped, so the next row starts with its word; leading blanks of the
// paragraph itself are kept (dialogs indent their lines with them).
void wrapParagraph(std::string_view para, int width, bool centre, std::vector<std::string>& rows) {
    const std::size_t w = static_cast<std::size_t>(width);
    auto emit = [&](std::string_view row) {
        std::string out;
        if (centre && !row.empty() && row.size() < w) out.assign((w - row.size()) / 2, ' ');
        out += row;
        rows.push_back(std::move(out));
    };
    if (para.empty()) {
        emit({});
        return;
    }
    std::size_t p = 0;
    while (p < para.size()) {
        const std::size_t rest = para.size() - p;
        if (rest <= w) {
            emit(para.substr(p));
            break;
        }
        // A blank right after the last character that fits is a clean break as well.
        std::size_t k = para.rfind(' ', p + w);
        std::size_t end = (k == std::string_view::npos || k <= p) ? p : k;
        while (end > p && para[end - 1] == ' ') --end;
        if (end == p) {
            emit(para.substr(p, w));
            p += w;
        } else {
            emit(para.substr(p, end - p));
            p = k;
        }
        while (p < para.size() && para[p] == ' ') ++p;
    }
}

std::string cut(std::string text) {
    if (text.size() > TStaticText::maxTextLength) text.resize(TStaticText::maxTextLength);
    return text;
}

}  // namespace

TStaticText::TStaticText(const TRect& bounds, std::string text)
    : TView(bounds), text_(cut(std::move(text))) {}

std::vector<std::string> TStaticText::layout(std::string_view text, int width) {
    std::vector<std::string> rows;
    if (width <= 0) return rows;
    if (text.size() > maxTextLength) text = text.substr(0, maxTextLength);
    std::size_t i = 0;
    while (i < text.size()) {
        bool centre = false;
        if (text[i] == kCentre) {
            centre = true;
            ++i;
        }
        std::size_t end = text.find(kLineBreak, i);
        if (end == std::string_view::npos) end = text.size();
        wrapParagraph(text.substr(i, end - i), width, centre, rows);
        i = end + 1;  // past the break; a break at the very end adds no empty row
    }
    return rows;
}

void TStaticText::draw() {
    const std::uint8_t attr = mapColor(1);
    const std::vector<std::string> rows = layout(getText(), size.x);
    for (int y = 0; y < size.y; ++y) {
        TDrawBuffer b(size.x);
        b.moveChar(0, ' ', attr, size.x);
        if (static_cast<std::size_t>(y) < rows.size()) b.moveStr(0, rows[static_cast<std::size_t>(y)], attr);
        writeLine(0, y, size.x, 1, b);
    }
}

TPalette TStaticText::getPalette() const { return TPalette{dpStaticText}; }

void TStaticText::setText(std::string text) {
    text_ = cut(std::move(text));
    drawView();
}

}  // namespace tv
