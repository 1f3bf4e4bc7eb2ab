#pragma once

#include <cstdint>

namespace Lumo {

// A vertex as the drawing variants receive it: everything in 16.16 fixed point.
// The colour channels are filled only for vertex-coloured draws, u and v only for
// textured ones (in texels of the texture).
struct TriFixedVertex {
    int32_t x = 0;
    int32_t y = 0;
    int32_t alpha = 0;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t u = 0;
    int32_t v = 0;
};

// The texels of a textured draw: 32-bit ARGB words, `width` to a row, `size` of them.
struct TriTextureInfo {
    const uint32_t* bits = nullptr;
    int32_t width = 0;
    int32_t size = 0;
};

// The draw colour, each channel 0 to 255.
struct TriSpanColor {
    int32_t alpha = 255;
    int32_t red = 255;
    int32_t green = 255;
    int32_t blue = 255;
};

// Option bits of the variant index.
enum TriDrawOption : int {
    Bilinear = 1,
    Tint = 2,
    VertexColor = 4,
    Blend = 8,
    Textured = 16,
};

// Format group added to the variant index.
enum TriDrawFormat : int {
    Argb8888 = 0,
    Rgb888 = 32,
    Rgb565 = 64,
    Rgb555 = 96,
};

// Destination format codes: the channel widths written as hexadecimal digits.
constexpr int kFormatCodeArgb8888 = 0x8888;
constexpr int kFormatCodeRgb888 = 0x888;
constexpr int kFormatCodeRgb565 = 0x565;
constexpr int kFormatCodeRgb555 = 0x555;

// One drawing variant: draws the triangle of the three records into the destination
// (pixel (0, 0) at `destination`, rows `pitch` bytes apart). The records, the texture
// and the colour are only read.
using TriangleDrawFn = void (*)(const TriFixedVertex* vertices, void* destination, int32_t pitch,
                                const TriTextureInfo* texture, const TriSpanColor* color);

}  // namespace Lumo
