#pragma once
// The framework's colour value: four channels of 0..255 and the packed 0xAARRGGBB form
// used by image bits and vertices.
#include <cstdint>

namespace Lumo {

class Color {
public:
    // Opaque black.
    Color() = default;
    Color(int r, int g, int b) : red(r), green(g), blue(b), alpha(255) {}
    Color(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}
    // From a packed 0xAARRGGBB value; Color(0) is transparent black.
    explicit Color(std::uint32_t argb)
        : red(static_cast<int>((argb >> 16) & 0xFF)), green(static_cast<int>((argb >> 8) & 0xFF)),
          blue(static_cast<int>(argb & 0xFF)), alpha(static_cast<int>(argb >> 24)) {}
    explicit Color(int argb) : Color(static_cast<std::uint32_t>(argb)) {}

    // Red, green and blue of `other` with alpha 255.
    static Color OpaqueCopy(const Color& other) { return Color(other.red, other.green, other.blue, 255); }

    // alpha << 24 | red << 16 | green << 8 | blue. Channels are not masked: a value outside
    // 0..255 spills into its neighbour's bits, as callers of the packed form expect.
    std::uint32_t ToInt() const
    {
        return (static_cast<std::uint32_t>(alpha) << 24) | (static_cast<std::uint32_t>(red) << 16) |
               (static_cast<std::uint32_t>(green) << 8) | static_cast<std::uint32_t>(blue);
    }

    bool operator==(const Color& o) const
    {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }

    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    std::int32_t alpha = 255;
};

// Opaque white: the tint that leaves a drawn image unchanged.
inline bool IsOpaqueWhite(const Color& c)
{
    return c.red == 255 && c.green == 255 && c.blue == 255 && c.alpha == 255;
}

}  // namespace Lumo
