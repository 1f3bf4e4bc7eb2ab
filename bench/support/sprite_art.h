#pragma once
// Sprite art the drawing benchmarks share.
#include <cmath>
#include <cstdint>
#include <vector>

namespace benchsupport {

// An opaque disc with a wide translucent rim in a transparent square of size x size pixels.
inline std::vector<std::uint32_t> SpritePixels(int size)
{
    std::vector<std::uint32_t> p(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    const double c = (size - 1) / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - c, y - c) / (size / 2.0);
            const std::uint32_t a = d < 0.5 ? 255 : (d < 1.0 ? static_cast<std::uint32_t>((1.0 - d) * 2 * 255) : 0);
            p[static_cast<std::size_t>(y * size + x)] =
                (a << 24) | (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 4) << 8) | 0x60;
        }
    return p;
}

}  // namespace benchsupport
