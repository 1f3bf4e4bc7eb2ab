#pragma once
// Pixel helpers of the surface drawing routines (internal to the display library): the
// locked surface as rows of 16- or 32-bit pixels, the channel layout, and the "spread" form
// of 16-bit pixels that lets one multiplication scale all three channels.
#include <cstddef>
#include <cstdint>

#include "framework/display/SurfaceDesc.h"

namespace Lumo::surface {

inline constexpr std::uint32_t kSpread565 = 0x07E0F81F;
inline constexpr std::uint32_t kSpread555 = 0x03E07C1F;

inline std::uint32_t Spread(std::uint32_t p, std::uint32_t mask) { return (p | (p << 16)) & mask; }
inline std::uint32_t Fold(std::uint32_t v) { return ((v >> 16) | v) & 0xFFFF; }

// Lowest set bit and number of bits of a channel mask.
struct Channel {
    std::uint32_t mask = 0;
    std::uint32_t shift = 0;
    std::uint32_t bits = 0;
};
inline Channel ChannelOf(std::uint32_t mask)
{
    Channel c;
    c.mask = mask;
    if (mask == 0)
        return c;
    while (((mask >> c.shift) & 1u) == 0)
        ++c.shift;
    while (c.shift + c.bits < 32 && ((mask >> (c.shift + c.bits)) & 1u) != 0)
        ++c.bits;
    return c;
}

// The locked surface: first pixel, pitch in bytes, size and layout.
struct Target {
    std::uint8_t* bits = nullptr;
    std::ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    std::uint32_t bitCount = 0;
    Channel r, g, b;

    static Target FromDesc(const SurfaceDesc& desc)
    {
        Target t;
        t.bits = desc.bits;
        t.pitch = desc.pitch;
        t.width = desc.width;
        t.height = desc.height;
        t.bitCount = desc.pixelFormat.bitCount;
        t.r = ChannelOf(desc.pixelFormat.rMask);
        t.g = ChannelOf(desc.pixelFormat.gMask);
        t.b = ChannelOf(desc.pixelFormat.bMask);
        return t;
    }
    bool Drawable() const { return bits != nullptr && (bitCount == 16 || bitCount == 32); }
    template <class Pixel>
    Pixel* Row(int y) const
    {
        return reinterpret_cast<Pixel*>(bits + static_cast<std::ptrdiff_t>(y) * pitch);
    }
    // The 16-bit spread mask by the green mask (0 for a layout without one).
    std::uint32_t SpreadMask() const
    {
        if (g.mask == 0x07E0)
            return kSpread565;
        if (g.mask == 0x03E0)
            return kSpread555;
        return 0;
    }
};

// Calls body with a zero pixel of the surface's size (std::uint16_t or std::uint32_t), so
// one generic body serves both depths.
template <class Body>
void ByDepth(const Target& t, Body&& body)
{
    if (t.bitCount == 16)
        body(std::uint16_t{});
    else
        body(std::uint32_t{});
}

// A colour channel (Color keeps ints) in 0..255.
inline std::uint32_t Clamp255(int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

}  // namespace Lumo::surface
