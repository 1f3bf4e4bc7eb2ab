/*
 * Turns rows of pixels into opaque ARGB by a method chosen once, in the constructor, and looked up
 * by to_argb() for each call. Four named layouts are converted with shifts. The other formats use
 * tables built by asking unpack_pixel() about each input bit alone, which ties their results to
 * that function. convert_rows() walks the rows in every case, and the conversion given to it sees
 * just one pixel value at a time.
 */
#include "platform/pixel_convert.h"

#include <cstring>

namespace platform {

namespace {

// Each row is one simple loop over `width` pixels; the pixels are read and written through
// memcpy so that unaligned rows are fine and the loop still vectorises.
template <typename In, typename Convert>
void convert_rows(const std::uint8_t* source, int source_pitch, int width, int height, std::uint32_t* target,
                  int target_pitch, Convert convert) {
    // Pitches count bytes, so rows are stepped through a byte pointer; adding the same pitch to
    // the 32-bit pointer would go four times too far.
    auto* out_row = reinterpret_cast<std::uint8_t*>(target);
    for (int y = 0; y < height; ++y, source += source_pitch, out_row += target_pitch) {
        const std::uint8_t* in = source;
        std::uint8_t* out = out_row;
        for (int x = 0; x < width; ++x) {
            In v;
            std::memcpy(&v, in + static_cast<std::size_t>(x) * sizeof(In), sizeof(In));
            const std::uint32_t argb = convert(v);
            std::memcpy(out + static_cast<std::size_t>(x) * 4, &argb, 4);
        }
    }
}

// A 16-bit pixel with 5-bit blue at the bottom, a green of GreenBits bits above it and 5-bit
// red above that (5-6-5 or 5-5-5), each channel widened by repeating its top bits.
template <int GreenBits>
std::uint32_t widen_16(std::uint16_t pixel) {
    // In 5-6-5, 0x8410 splits into red 16, green 32 and blue 16, which widen to 132, 130 and 132:
    // the result is 0xFF848284.
    const std::uint32_t v = pixel;
    const std::uint32_t r = (v >> (5 + GreenBits)) & 0x1F;
    const std::uint32_t g = (v >> 5) & ((1u << GreenBits) - 1);
    const std::uint32_t b = v & 0x1F;
    // The right shift is 4 for a six-bit green and 2 for a five-bit one, so a full channel reaches
    // 255 in both: 252 | 3 and 248 | 7.
    const std::uint32_t g8 = (g << (8 - GreenBits)) | (g >> (2 * GreenBits - 8));
    return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (g8 << 8) | ((b << 3) | (b >> 2));
}

// The alpha that unpack_pixel() sets is masked off because to_argb() adds it itself. A bit outside
// the three masks contributes 0.
std::uint32_t widened_bits(std::uint32_t bit, const PixelFormat& format) {
    // The ARGB bits that copy input bit `bit`: run unpack_pixel on that bit alone.
    return unpack_pixel(format, bit) & 0x00FFFFFFu;
}

}  // namespace

PixelConverter::PixelConverter(const PixelFormat& format) : format_(format) {
    if (format == PixelFormat::xrgb8888()) {
        kind_ = Kind::Xrgb8888;
    } else if (format == PixelFormat::xbgr8888()) {
        kind_ = Kind::Xbgr8888;
    } else if (format == PixelFormat::rgb565()) {
        kind_ = Kind::Rgb565;
    } else if (format == PixelFormat::rgb555()) {
        kind_ = Kind::Rgb555;
    } else {
        kind_ = format.bytes_per_pixel() == 2 ? Kind::Table16 : Kind::Table32;
        std::array<std::uint32_t, 32> of_bit{};
        // One input bit may set several output bits: with the red mask 0x0F00, bit 8 is the lowest
        // of four and gives 0x110000.
        for (int b = 0; b < format.bits_per_pixel; ++b) of_bit[b] = widened_bits(std::uint32_t{1} << b, format);
        for (int byte = 0; byte < format.bytes_per_pixel(); ++byte) {
            // Each entry is the OR of its set bits' contributions. With that same red mask, value
            // 0x0F in byte 1 joins 0x110000, 0x220000, 0x440000 and 0x880000 into 0xFF0000.
            for (std::uint32_t value = 0; value < 256; ++value) {
                std::uint32_t bits = 0;
                for (int b = 0; b < 8; ++b)
                    if (value & (1u << b)) bits |= of_bit[byte * 8 + b];
                byte_bits_[byte][value] = bits;
            }
        }
    }
}

void PixelConverter::to_argb(const std::uint8_t* source, int source_pitch, int width, int height,
                             std::uint32_t* target, int target_pitch) const {
    if (width <= 0 || height <= 0) return;
    switch (kind_) {
        // The channels already lie in place; the top byte may hold anything, so it is forced to
        // 255.
        case Kind::Xrgb8888:
            convert_rows<std::uint32_t>(source, source_pitch, width, height, target, target_pitch,
                                        [](std::uint32_t v) { return v | 0xFF000000u; });
            break;
        case Kind::Xbgr8888:
            convert_rows<std::uint32_t>(source, source_pitch, width, height, target, target_pitch,
                                        [](std::uint32_t v) {
                                            // Red and blue change places while green stays:
                                            // 0x00332211 becomes 0xFF112233.
                                            return 0xFF000000u | ((v & 0xFFu) << 16) | (v & 0xFF00u) |
                                                   ((v >> 16) & 0xFFu);
                                        });
            break;
        case Kind::Rgb565:
            convert_rows<std::uint16_t>(source, source_pitch, width, height, target, target_pitch, widen_16<6>);
            break;
        case Kind::Rgb555:
            convert_rows<std::uint16_t>(source, source_pitch, width, height, target, target_pitch, widen_16<5>);
            break;
        case Kind::Table16: {
            // For a two-byte format the constructor fills just these two tables; the other two
            // stay zero.
            const auto& low = byte_bits_[0];
            const auto& high = byte_bits_[1];
            convert_rows<std::uint16_t>(source, source_pitch, width, height, target, target_pitch,
                                        [&](std::uint16_t v) { return 0xFF000000u | low[v & 0xFF] | high[v >> 8]; });
            break;
        }
        case Kind::Table32: {
            const auto& t = byte_bits_;
            // The top byte is looked up as well, since a 32-bit format may place a channel there;
            // if no mask reaches it, its table holds zeros.
            convert_rows<std::uint32_t>(source, source_pitch, width, height, target, target_pitch,
                                        [&](std::uint32_t v) {
                                            return 0xFF000000u | t[0][v & 0xFF] | t[1][(v >> 8) & 0xFF] |
                                                   t[2][(v >> 16) & 0xFF] | t[3][v >> 24];
                                        });
            break;
        }
    }
}

}  // namespace platform
