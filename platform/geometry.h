#pragma once
// Small integer geometry used by windows, surfaces and presentation.
namespace platform {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// x, y is the top-left corner; the rectangle covers [x, x + width) by [y, y + height).
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool empty() const { return width <= 0 || height <= 0; }
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The common part of two rectangles; an empty rectangle (width or height 0) when they do not meet.
// Worked out in 64 bits, so rectangles reaching past the ends of the int range clip too.
inline Rect intersect(const Rect& a, const Rect& b) {
    const long long left = a.x > b.x ? a.x : b.x;
    const long long top = a.y > b.y ? a.y : b.y;
    const long long a_right = static_cast<long long>(a.x) + a.width;
    const long long b_right = static_cast<long long>(b.x) + b.width;
    const long long a_bottom = static_cast<long long>(a.y) + a.height;
    const long long b_bottom = static_cast<long long>(b.y) + b.height;
    const long long right = a_right < b_right ? a_right : b_right;
    const long long bottom = a_bottom < b_bottom ? a_bottom : b_bottom;
    // A width of at most b.width (or a.width) when they meet, so the result fits an int.
    if (right <= left || bottom <= top) return Rect{static_cast<int>(left), static_cast<int>(top), 0, 0};
    return Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top)};
}

}  // namespace platform
