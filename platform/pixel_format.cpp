/*
 * Converts between 8-bit colour channels and pixels whose layout is given by three bit masks.
 * Packing and unpacking derive each channel's position and width from its mask on every call. Both
 * rely on a format that passes valid(): an empty mask would keep the loop in widen() from ending,
 * and one wider than 8 bits would make the shifts by 8 - bits negative.
 */
#include "platform/pixel_format.h"

#include <bit>
#include <initializer_list>

namespace platform {

int mask_shift(std::uint32_t mask) { return mask == 0 ? 0 : std::countr_zero(mask); }

int mask_bits(std::uint32_t mask) { return mask == 0 ? 0 : std::popcount(mask); }

namespace {

bool contiguous(std::uint32_t mask) {
    if (mask == 0) return false;
    const std::uint32_t shifted = mask >> mask_shift(mask);
    // Adding one to an unbroken run of ones clears it: 0x3F & 0x40 is 0, whereas the broken 0x5 &
    // 0x6 leaves 4.
    return (shifted & (shifted + 1)) == 0;
}

std::uint32_t widen(std::uint32_t value, int bits) {
    // Repeat the channel's bits downwards until 8 bits are filled.
    std::uint32_t out = value << (8 - bits);
    // For three bits 101 the value grows from 10100000 to 10110100 and then to 10110110.
    for (int filled = bits; filled < 8; filled += bits) out |= out >> bits;
    return out & 0xFF;
}

std::uint32_t pack_channel(std::uint32_t byte, std::uint32_t mask) {
    const int bits = mask_bits(mask);
    // Low bits are cut off, not rounded: in five bits both 132 and 135 become 16.
    return ((byte >> (8 - bits)) << mask_shift(mask)) & mask;
}

std::uint32_t unpack_channel(std::uint32_t pixel, std::uint32_t mask) {
    const int bits = mask_bits(mask);
    return widen((pixel & mask) >> mask_shift(mask), bits);
}

}  // namespace

bool PixelFormat::valid() const {
    if (bits_per_pixel != 16 && bits_per_pixel != 32) return false;
    // Computed in 64 bits because shifting a 32-bit one by 32 is undefined.
    const std::uint64_t limit = (std::uint64_t{1} << bits_per_pixel) - 1;
    for (const std::uint32_t m : {red_mask, green_mask, blue_mask}) {
        if (!contiguous(m) || m > limit || mask_bits(m) > 8) return false;
    }
    return (red_mask & green_mask) == 0 && (red_mask & blue_mask) == 0 && (green_mask & blue_mask) == 0;
}

std::uint32_t pack_pixel(const PixelFormat& format, std::uint32_t argb) {
    return pack_channel((argb >> 16) & 0xFF, format.red_mask) | pack_channel((argb >> 8) & 0xFF, format.green_mask) |
           pack_channel(argb & 0xFF, format.blue_mask);
}

std::uint32_t unpack_pixel(const PixelFormat& format, std::uint32_t pixel) {
    return 0xFF000000u | (unpack_channel(pixel, format.red_mask) << 16) |
           (unpack_channel(pixel, format.green_mask) << 8) | unpack_channel(pixel, format.blue_mask);
}

}  // namespace platform
