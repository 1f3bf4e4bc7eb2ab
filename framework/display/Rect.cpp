/*
 * Combines rectangles by their edges: right and bottom are position plus size, and the result is
 * turned back into position and size.
 */
#include "framework/display/Rect.h"

#include <algorithm>

namespace Lumo {

// Empty rectangles are not ignored: (0, 0, 0, 0) joined with (10, 10, 5, 5) gives (0, 0, 15, 15).
Rect Rect::Union(const Rect& other) const
{
    const std::int64_t left = std::min(x, other.x);
    const std::int64_t top = std::min(y, other.y);
    const std::int64_t right = std::max(std::int64_t{x} + width, std::int64_t{other.x} + other.width);
    const std::int64_t bottom = std::max(std::int64_t{y} + height, std::int64_t{other.y} + other.height);
    return Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top));
}

Rect Rect::Intersection(const Rect& other) const
{
    // 64-bit edges: rectangles near the int range must not overflow.
    const std::int64_t left = std::max<std::int64_t>(x, other.x);
    const std::int64_t top = std::max<std::int64_t>(y, other.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, std::int64_t{other.x} + other.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{y} + height, std::int64_t{other.y} + other.height);
    // Only a negative extent is rejected: (0, 0, 10, 10) and (10, 0, 5, 5) give (10, 0, 0, 5).
    if (right - left < 0 || bottom - top < 0)
        return Rect();
    // The casts lose nothing: left and top come from the inputs, and neither extent exceeds that
    // of either rectangle.
    return Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top));
}

DoubleRect DoubleRect::Intersection(const DoubleRect& other) const
{
    const double left = std::max(x, other.x);
    const double top = std::max(y, other.y);
    const double right = std::min(x + width, other.x + other.width);
    const double bottom = std::min(y + height, other.y + other.height);
    if (right - left < 0 || bottom - top < 0)
        return DoubleRect();
    return DoubleRect(left, top, right - left, bottom - top);
}

}  // namespace Lumo
