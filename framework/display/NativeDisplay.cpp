/*
 * Turns the display's three channel masks into the widths and shifts stored beside them.
 */
#include "framework/display/NativeDisplay.h"

#include <bit>

namespace Lumo {

namespace {
// For an empty mask countr_zero would give 32, an undefined shift for a 32-bit value.
std::uint32_t LowestBit(std::uint32_t mask) { return mask == 0 ? 0 : static_cast<std::uint32_t>(std::countr_zero(mask)); }
}  // namespace

void NativeDisplay::SetPixelFormat(std::uint32_t bitCount, std::uint32_t redMask, std::uint32_t greenMask,
                                   std::uint32_t blueMask)
{
    bitsPerPixel = bitCount;
    rMask = redMask;
    gMask = greenMask;
    bMask = blueMask;
    // Counts set bits, so the width spans the channel only if its mask is contiguous: 0xF800 gives
    // width 5, shift 11.
    rBits = static_cast<std::uint32_t>(std::popcount(redMask));
    gBits = static_cast<std::uint32_t>(std::popcount(greenMask));
    bBits = static_cast<std::uint32_t>(std::popcount(blueMask));
    rShift = LowestBit(redMask);
    gShift = LowestBit(greenMask);
    bShift = LowestBit(blueMask);
}

}  // namespace Lumo
