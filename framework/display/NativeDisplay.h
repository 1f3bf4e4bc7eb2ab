#pragma once
// Pixel layout of the display: bit count, channel masks, channel widths and shifts.
// The display fills it when it starts; images convert their pixels with it.
#include <cstdint>

namespace Lumo {

struct NativeDisplay {
    NativeDisplay() = default;
    NativeDisplay(const NativeDisplay&) = default;
    NativeDisplay& operator=(const NativeDisplay&) = default;
    virtual ~NativeDisplay() = default;

    // Fills every field from the bit count and the three masks: each width is the number
    // of bits in its mask and each shift the position of the mask's lowest set bit.
    void SetPixelFormat(std::uint32_t bitCount, std::uint32_t redMask, std::uint32_t greenMask,
                        std::uint32_t blueMask);

    std::uint32_t bitsPerPixel = 0;
    std::uint32_t rMask = 0;
    std::uint32_t gMask = 0;
    std::uint32_t bMask = 0;
    std::uint32_t rBits = 0;
    std::uint32_t gBits = 0;
    std::uint32_t bBits = 0;
    std::uint32_t rShift = 0;
    std::uint32_t gShift = 0;
    std::uint32_t bShift = 0;
};

}  // namespace Lumo
