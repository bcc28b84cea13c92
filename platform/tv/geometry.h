// Points and rectangles of the character screen. A rectangle's b corner is exclusive.
#pragma once

namespace tv {

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
    TPoint operator+(TPoint o) const { return {x + o.x, y + o.y}; }
    TPoint operator-(TPoint o) const { return {x - o.x, y - o.y}; }
};

// Since b is exclusive, TRect(2, 0, 5, 1) holds columns 2, 3 and 4, width 3. The corners aren't
// put in order, so width() and height() can be negative; empty() covers that case.
struct TRect {
    TPoint a;  // top-left, inclusive
    TPoint b;  // bottom-right, exclusive

    TRect() = default;
    TRect(int ax, int ay, int bx, int by) : a{ax, ay}, b{bx, by} {}
    TRect(TPoint pa, TPoint pb) : a(pa), b(pb) {}
    friend bool operator==(const TRect&, const TRect&) = default;

    int width() const { return b.x - a.x; }
    int height() const { return b.y - a.y; }
    bool empty() const { return a.x >= b.x || a.y >= b.y; }
    bool contains(TPoint p) const { return p.x >= a.x && p.x < b.x && p.y >= a.y && p.y < b.y; }
    TRect& move(int dx, int dy) {
        a.x += dx;
        a.y += dy;
        b.x += dx;
        b.y += dy;
        return *this;
    }
    // Each side moves, so the width changes by 2 * dx; negative values shrink.
    TRect& grow(int dx, int dy) {
        a.x -= dx;
        a.y -= dy;
        b.x += dx;
        b.y += dy;
        return *this;
    }
    TRect& intersect(const TRect& r);
    TRect& unite(const TRect& r);
};

// Rectangles that don't meet give crossed corners: x 0 to 3 with x 5 to 8 becomes a.x = 5, b.x =
// 3, which empty() reports.
inline TRect& TRect::intersect(const TRect& r) {
    if (r.a.x > a.x) a.x = r.a.x;
    if (r.a.y > a.y) a.y = r.a.y;
    if (r.b.x < b.x) b.x = r.b.x;
    if (r.b.y < b.y) b.y = r.b.y;
    return *this;
}

// Empty rectangles count too: a default one united with (5, 5, 8, 8) gives (0, 0, 8, 8).
inline TRect& TRect::unite(const TRect& r) {
    if (r.a.x < a.x) a.x = r.a.x;
    if (r.a.y < a.y) a.y = r.a.y;
    if (r.b.x > b.x) b.x = r.b.x;
    if (r.b.y > b.y) b.y = r.b.y;
    return *this;
}

}  // namespace tv
