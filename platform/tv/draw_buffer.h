// One row (or a block) of cells a view composes before writing it to the screen.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tv/screen_backend.h"

namespace tv {

class TDrawBuffer {
public:
    explicit TDrawBuffer(int width = 132);

    // Each writer grows the buffer when it reaches past the end, so a wide screen never cuts.
    // `count` cells of character c in attribute attr from cell `indent`; attr 0 keeps the attribute.
    void moveChar(int indent, std::uint8_t c, std::uint8_t attr, int count);
    // The bytes of s from `indent`; attr 0 keeps the attributes. Returns the cells written.
    int moveStr(int indent, std::string_view s, std::uint8_t attr);
    // Text with hot letters between tildes: '~' switches between normal and hot and is not shown.
    // Returns the cells written.
    int moveCStr(int indent, std::string_view s, std::uint8_t normal, std::uint8_t hot);
    void moveBuf(int indent, const TScreenCell* cells, int count);
    void putChar(int indent, std::uint8_t c);
    void putAttribute(int indent, std::uint8_t attr);

    int size() const { return static_cast<int>(cells_.size()); }
    TScreenCell& operator[](int i);
    const TScreenCell& operator[](int i) const;
    const TScreenCell* data() const { return cells_.data(); }

private:
    void ensure(int end);
    std::vector<TScreenCell> cells_;
};

// Length on screen of a text with tildes (the tildes do not count).
int cstrLen(std::string_view s);
// The hot letter of a text with tildes, upper case ('~E~xit' -> 'E'); 0 when there is none.
char hotKeyOf(std::string_view s);
// The text without its tildes.
std::string stripTildes(std::string_view s);

}  // namespace tv
