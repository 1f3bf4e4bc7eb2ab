#pragma once
// Integer and double rectangles and the integer point of polygon fills.
#include <cstdint>

namespace Lumo {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Rect {
    Rect() = default;
    Rect(int rx, int ry, int w, int h) : x(rx), y(ry), width(w), height(h) {}

    // Overlap of two rectangles. A negative overlap gives (0, 0, 0, 0); touching rectangles
    // give a rectangle of width or height 0 at the touching edge.
    Rect Intersection(const Rect& other) const;
    // The smallest rectangle holding both.
    Rect Union(const Rect& other) const;

    bool operator==(const Rect& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }

    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct DoubleRect {
    DoubleRect() = default;
    DoubleRect(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) {}

    // As Rect::Intersection; a width or height of exactly 0 is kept.
    DoubleRect Intersection(const DoubleRect& other) const;

    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

}  // namespace Lumo
