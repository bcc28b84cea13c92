/*
 * Composes rows of character cells for the views, plus helpers for text with tilde-marked hot
 * letters. The writers refuse a negative indent and call ensure() before touching cells, so the
 * buffer grows to fit. The tilde helpers follow the same marking as moveCStr, so a length from
 * cstrLen equals the cells moveCStr writes.
 */
#include "platform/tv/draw_buffer.h"

#include <cctype>

namespace tv {

// At least one cell exists even for a zero or negative width.
TDrawBuffer::TDrawBuffer(int width) : cells_(static_cast<std::size_t>(width > 0 ? width : 1)) {}

// Only grows. Growing may move the cells, so references from operator[] and pointers from data()
// don't outlive a later write past the end.
void TDrawBuffer::ensure(int end) {
    if (end > size()) cells_.resize(static_cast<std::size_t>(end));
}

TScreenCell& TDrawBuffer::operator[](int i) {
    ensure(i + 1);
    return cells_[static_cast<std::size_t>(i)];
}

// Unlike the non-const overload this can't grow, so i must be below size().
const TScreenCell& TDrawBuffer::operator[](int i) const { return cells_[static_cast<std::size_t>(i)]; }

void TDrawBuffer::moveChar(int indent, std::uint8_t c, std::uint8_t attr, int count) {
    if (indent < 0 || count <= 0) return;
    ensure(indent + count);
    for (int i = 0; i < count; ++i) {
        TScreenCell& cell = cells_[static_cast<std::size_t>(indent + i)];
        cell.ch = c;
        if (attr != 0) cell.attr = attr;
    }
}

int TDrawBuffer::moveStr(int indent, std::string_view s, std::uint8_t attr) {
    if (indent < 0) return 0;
    ensure(indent + static_cast<int>(s.size()));
    for (std::size_t i = 0; i < s.size(); ++i) {
        TScreenCell& cell = cells_[static_cast<std::size_t>(indent) + i];
        cell.ch = static_cast<std::uint8_t>(s[i]);
        if (attr != 0) cell.attr = attr;
    }
    return static_cast<int>(s.size());
}

// For "~E~xit" at indent 2, E lands in cell 2 with hot, "xit" in cells 3 to 5 with normal, and 4
// is returned. A tilde without a partner leaves the rest hot. Attribute 0 is stored here as it is,
// unlike in moveStr.
int TDrawBuffer::moveCStr(int indent, std::string_view s, std::uint8_t normal, std::uint8_t hot) {
    if (indent < 0) return 0;
    bool inHot = false;
    int x = indent;
    for (char c : s) {
        if (c == '~') {
            inHot = !inHot;
            continue;
        }
        ensure(x + 1);
        TScreenCell& cell = cells_[static_cast<std::size_t>(x)];
        cell.ch = static_cast<std::uint8_t>(c);
        cell.attr = inHot ? hot : normal;
        ++x;
    }
    return x - indent;
}

void TDrawBuffer::moveBuf(int indent, const TScreenCell* cells, int count) {
    if (indent < 0 || count <= 0) return;
    ensure(indent + count);
    for (int i = 0; i < count; ++i) cells_[static_cast<std::size_t>(indent + i)] = cells[i];
}

void TDrawBuffer::putChar(int indent, std::uint8_t c) {
    if (indent < 0) return;
    (*this)[indent].ch = c;
}

void TDrawBuffer::putAttribute(int indent, std::uint8_t attr) {
    if (indent < 0) return;
    (*this)[indent].attr = attr;
}

int cstrLen(std::string_view s) {
    int n = 0;
    for (char c : s) n += c != '~';
    return n;
}

// Only the first tilde counts: a text ending there, or a second tilde right after it, gives 0.
char hotKeyOf(std::string_view s) {
    const auto p = s.find('~');
    if (p == std::string_view::npos || p + 1 >= s.size() || s[p + 1] == '~') return 0;
    const unsigned char c = static_cast<unsigned char>(s[p + 1]);
    // Only ASCII is upper-cased; bytes from 0x80 up pass unchanged. The unsigned type keeps the
    // toupper argument in its valid range.
    return static_cast<char>(c < 0x80 ? std::toupper(c) : c);
}

std::string stripTildes(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c != '~') out += c;
    }
    return out;
}

}  // namespace tv
