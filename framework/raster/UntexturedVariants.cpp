// Untextured drawing variants: constant-colour fills and vertex-coloured (Gouraud)
// triangles, with and without the draw colour applied.

#include <array>

#include "framework/raster/PixelFormats.h"
#include "framework/raster/TriangleVariants.h"
#include "framework/raster/TriangleWalker.h"

namespace Lumo::raster {
namespace {

// Gouraud pixel work: above 240.0 the colour is stored opaque, above 8.0 it is blended
// with weight alpha >> 16, otherwise the pixel is left alone.
template <class Format>
struct GouraudKernel {
    using Pixel = typename Format::Pixel;
    static constexpr const auto& kFields = kColorFields;

    void Span(Pixel* pixel, int32_t count, const std::array<int32_t, 4>& start,
              const std::array<int32_t, 4>& step) const
    {
        uint32_t a = static_cast<uint32_t>(start[0]);
        uint32_t r = static_cast<uint32_t>(start[1]);
        uint32_t g = static_cast<uint32_t>(start[2]);
        uint32_t b = static_cast<uint32_t>(start[3]);
        const uint32_t da = static_cast<uint32_t>(step[0]);
        const uint32_t dr = static_cast<uint32_t>(step[1]);
        const uint32_t dg = static_cast<uint32_t>(step[2]);
        const uint32_t db = static_cast<uint32_t>(step[3]);
        for (; count > 0; --count, ++pixel, a += da, r += dr, g += dg, b += db) {
            const uint32_t alpha = ClampChannel(a);
            if (alpha > 0xF00000u) {
                Format::StoreColor(*pixel, ClampChannel(r), ClampChannel(g), ClampChannel(b));
            } else if (alpha > 0x80000u) {
                Format::BlendColor(*pixel, alpha >> 16, ClampChannel(r), ClampChannel(g), ClampChannel(b));
            }
        }
    }
};

template <class Format>
void DrawGouraud(const TriFixedVertex* vertices, void* destination, int32_t pitch, const TriTextureInfo*,
                 const TriSpanColor*)
{
    WalkTriangle(vertices, destination, pitch, GouraudKernel<Format>{});
}

// The draw colour scales the vertex colours of private copies of the records, so every
// triangle of a fan starts again from the caller's colours.
template <class Format>
void DrawTintedGouraud(const TriFixedVertex* vertices, void* destination, int32_t pitch, const TriTextureInfo*,
                       const TriSpanColor* color)
{
    std::array<TriFixedVertex, 3> tinted{vertices[0], vertices[1], vertices[2]};
    const auto scale = [](int32_t channel, int32_t factor) {
        return static_cast<int32_t>((static_cast<uint32_t>(channel) * static_cast<uint32_t>(factor)) >> 8);
    };
    for (TriFixedVertex& vertex : tinted) {
        vertex.alpha = scale(vertex.alpha, color->alpha);
        vertex.red = scale(vertex.red, color->red);
        vertex.green = scale(vertex.green, color->green);
        vertex.blue = scale(vertex.blue, color->blue);
    }
    WalkTriangle(tinted.data(), destination, pitch, GouraudKernel<Format>{});
}

// A constant-colour fill with the Gouraud thresholds. One variant serves both 32-bit
// groups, so it blends as an 8-8-8 destination does: the destination's top byte is
// never read and every written pixel is opaque.
struct PlainKernel32 {
    using Pixel = uint32_t;
    static constexpr const auto& kFields = kNoFields;

    uint32_t alpha = 0;
    uint32_t red = 0;
    uint32_t green = 0;
    uint32_t blue = 0;

    void Span(Pixel* pixel, int32_t count, const std::array<int32_t, 0>&, const std::array<int32_t, 0>&) const
    {
        if (alpha > 0xF00000u) {
            uint32_t opaque = 0;
            FormatRgb888::StoreColor(opaque, red, green, blue);
            for (; count > 0; --count, ++pixel) {
                *pixel = opaque;
            }
        } else if (alpha > 0x80000u) {
            for (; count > 0; --count, ++pixel) {
                FormatRgb888::BlendColor(*pixel, alpha >> 16, red, green, blue);
            }
        }
    }
};

uint32_t ChannelToFixed(int32_t channel)
{
    const int32_t clamped = channel < 0 ? 0 : (channel > 255 ? 255 : channel);
    return static_cast<uint32_t>(clamped) << 16;
}

}  // namespace

void DrawPlainTriangle32(const TriFixedVertex* vertices, void* destination, int32_t pitch, const TriTextureInfo*,
                         const TriSpanColor* color)
{
    const PlainKernel32 kernel{ChannelToFixed(color->alpha), ChannelToFixed(color->red),
                               ChannelToFixed(color->green), ChannelToFixed(color->blue)};
    WalkTriangle(vertices, destination, pitch, kernel);
}

// One variant serves both 16-bit groups, and the two groups pack red and green in
// different bits: no colour can be written that means the same in both, so an
// untextured triangle without vertex colours leaves a 16-bit destination as it is.
void DrawPlainTriangle16(const TriFixedVertex*, void*, int32_t, const TriTextureInfo*, const TriSpanColor*) {}

TriangleDrawFn GouraudVariant(TriDrawFormat format)
{
    switch (format) {
    case Rgb888: return &DrawGouraud<FormatRgb888>;
    case Rgb565: return &DrawGouraud<FormatRgb565>;
    case Rgb555: return &DrawGouraud<FormatRgb555>;
    case Argb8888: break;
    }
    return &DrawGouraud<FormatArgb8888>;
}

TriangleDrawFn TintedGouraudVariant(TriDrawFormat format)
{
    switch (format) {
    case Rgb888: return &DrawTintedGouraud<FormatRgb888>;
    case Rgb565: return &DrawTintedGouraud<FormatRgb565>;
    case Rgb555: return &DrawTintedGouraud<FormatRgb555>;
    case Argb8888: break;
    }
    return &DrawTintedGouraud<FormatArgb8888>;
}

}  // namespace Lumo::raster
