#pragma once
// Turning rows of display pixels into opaque 0xFFRRGGBB pixels, fast enough to run on every
// presented frame. The work that depends on the format (masks, shifts, tables) is done once
// when the converter is made; the per-pixel loops are plain shifts or table look-ups that the
// compiler vectorises. The result equals unpack_pixel() for every pixel of every valid format.
#include <array>
#include <cstdint>

#include "platform/pixel_format.h"

namespace platform {

class PixelConverter {
public:
    // The format must be valid (PixelFormat::valid()).
    explicit PixelConverter(const PixelFormat& format);

    const PixelFormat& format() const { return format_; }

    // Converts `height` rows of `width` pixels. Pitches are in bytes; neither side needs to be
    // aligned. With 4-byte pixels the target may be the source itself at the same pitch: each
    // pixel is read before it is written.
    void to_argb(const std::uint8_t* source, int source_pitch, int width, int height, std::uint32_t* target,
                 int target_pitch) const;

private:
    enum class Kind { Xrgb8888, Xbgr8888, Rgb565, Rgb555, Table16, Table32 };

    PixelFormat format_;
    Kind kind_;
    // For other formats: the ARGB bits each byte value of the pixel (lowest byte first) sets.
    // Widening a channel repeats its bits, so every output bit copies one input bit, and the
    // output is the OR of the contributions of the pixel's bytes.
    std::array<std::array<std::uint32_t, 256>, 4> byte_bits_{};
};

}  // namespace platform
