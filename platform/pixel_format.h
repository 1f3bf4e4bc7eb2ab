#pragma once
// Pixel formats of display surfaces: 16 or 32 bits per pixel with red, green and blue masks.
#include <cstdint>
#include <cstring>

namespace platform {

struct PixelFormat {
    int bits_per_pixel = 32;
    std::uint32_t red_mask = 0x00FF0000;
    std::uint32_t green_mask = 0x0000FF00;
    std::uint32_t blue_mask = 0x000000FF;

    static constexpr PixelFormat rgb565() { return {16, 0xF800, 0x07E0, 0x001F}; }
    static constexpr PixelFormat rgb555() { return {16, 0x7C00, 0x03E0, 0x001F}; }
    static constexpr PixelFormat xrgb8888() { return {32, 0x00FF0000, 0x0000FF00, 0x000000FF}; }
    // The blue-first 32-bit order: red in the low byte, blue in the third.
    static constexpr PixelFormat xbgr8888() { return {32, 0x000000FF, 0x0000FF00, 0x00FF0000}; }

    int bytes_per_pixel() const { return bits_per_pixel / 8; }
    // The bits that carry colour.
    std::uint32_t color_mask() const { return red_mask | green_mask | blue_mask; }
    // 16 or 32 bits, three non-empty, contiguous, non-overlapping masks inside the pixel.
    bool valid() const;

    friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

// Position of the lowest set bit and the number of bits of a contiguous channel mask.
int mask_shift(std::uint32_t mask);
int mask_bits(std::uint32_t mask);

// 0xAARRGGBB (alpha ignored) to a pixel of the format: each channel keeps its top bits.
std::uint32_t pack_pixel(const PixelFormat& format, std::uint32_t argb);
// A pixel to opaque 0xFFRRGGBB; narrow channels are widened by repeating their top bits, so
// a full channel becomes 255 (a 5-bit 31 becomes 255, 16 becomes 132).
std::uint32_t unpack_pixel(const PixelFormat& format, std::uint32_t pixel);

// One pixel of `bytes` bytes (2 or 4) at p, in the machine's byte order; p need not be
// aligned.
inline std::uint32_t read_pixel(const std::uint8_t* p, int bytes) {
    if (bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void write_pixel(std::uint8_t* p, int bytes, std::uint32_t value) {
    if (bytes == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &value, 4);
    }
}

}  // namespace platform
