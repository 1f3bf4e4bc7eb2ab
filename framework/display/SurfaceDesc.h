#pragma once
// The description of a display surface as the display and the surface images exchange it:
// which fields are set, size, capabilities and, once locked, the first pixel, the pitch and
// the pixel format. The flag values are fixed: they appear in logged descriptions.
#include <cstdint>

namespace Lumo {

// Fields of a SurfaceDesc that are set.
enum SurfaceDescField : std::uint32_t {
    kDescCaps = 0x1,
    kDescHeight = 0x2,
    kDescWidth = 0x4,
    kDescPitch = 0x8,
    kDescBackBufferCount = 0x20,
    kDescPixelFormat = 0x1000,
};

// Capabilities of a surface.
enum SurfaceCaps : std::uint32_t {
    kCapsBackBuffer = 0x4,
    kCapsComplex = 0x8,
    kCapsFlip = 0x10,
    kCapsOffscreenPlain = 0x40,
    kCapsPrimary = 0x200,
    kCapsSystemMemory = 0x800,
    kCapsVideoMemory = 0x4000,
    // An off-screen surface for the frames of the cooperative window: where the window system
    // can show its pixels where they lie, they lie in memory it shares, and presenting the
    // surface in that window copies nothing.
    kCapsShownInWindow = 0x10000000,
};

// Flags of DDSurface::Blt.
enum BltFlags : std::uint32_t {
    kBltKeySource = 0x8000,
    kBltWait = 0x1000000,
};

struct SurfacePixelFormat {
    std::uint32_t bitCount = 0;
    std::uint32_t rMask = 0;
    std::uint32_t gMask = 0;
    std::uint32_t bMask = 0;
    std::uint32_t alphaMask = 0;
};

struct SurfaceDesc {
    std::uint32_t flags = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // Bytes from one row to the next (set by a lock).
    std::int32_t pitch = 0;
    std::uint32_t backBufferCount = 0;
    // First pixel of the top row (set by a lock, valid until the unlock).
    std::uint8_t* bits = nullptr;
    SurfacePixelFormat pixelFormat;
    std::uint32_t caps = 0;
};

}  // namespace Lumo
