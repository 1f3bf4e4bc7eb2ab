#pragma once

// The textured pixel pipeline, one instance per option set and destination format:
//   1. texel address (nearest, or the 2 x 2 block of a bilinear sample);
//   2. texel value and source alpha; with Blend, an alpha of 8 or less skips the pixel;
//   3. vertex-colour factors, 4. draw-colour factors, applied once;
//   5. blend with the destination while the alpha is below 240;
//   6. otherwise the opaque store.
// Options are template parameters, so no pixel loop tests one.

#include <array>
#include <cstdint>
#include <utility>

#include "framework/raster/PixelFormats.h"
#include "framework/raster/TriangleTypes.h"
#include "framework/raster/TriangleWalker.h"

namespace Lumo::raster {

template <bool kVertexColor>
struct TexturedFields {
    static constexpr const auto& kList = kTextureFields;
};
template <>
struct TexturedFields<true> {
    static constexpr const auto& kList = kTextureColorFields;
};

// A texel whose index, as an unsigned number, is not below the texel count reads as
// transparent black: a column past the right edge reads the next row, nothing outside
// the texels is ever read.
inline uint32_t FetchTexel(const uint32_t* bits, uint32_t size, uint32_t index)
{
    return index < size ? bits[index] : 0u;
}

template <class Format, int kOptions>
struct TexturedKernel {
    static constexpr bool kBilinear = (kOptions & Bilinear) != 0;
    static constexpr bool kTint = (kOptions & Tint) != 0;
    static constexpr bool kVertexColor = (kOptions & VertexColor) != 0;
    static constexpr bool kBlend = (kOptions & Blend) != 0;
    static constexpr bool kModulated = kTint || kVertexColor;
    static constexpr bool kAlwaysStore = !kModulated && !kBlend;

    using Pixel = typename Format::Pixel;
    static constexpr const auto& kFields = TexturedFields<kVertexColor>::kList;
    using Values = std::array<int32_t, kFields.size()>;

    const uint32_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t size = 0;
    uint32_t tintAlpha = 0;
    uint32_t tintRed = 0;
    uint32_t tintGreen = 0;
    uint32_t tintBlue = 0;

    TexturedKernel(const TriTextureInfo& texture, const TriSpanColor& color)
        : bits(texture.bits),
          width(static_cast<uint32_t>(texture.width)),
          size(static_cast<uint32_t>(texture.size)),
          tintAlpha(static_cast<uint32_t>(color.alpha)),
          tintRed(static_cast<uint32_t>(color.red)),
          tintGreen(static_cast<uint32_t>(color.green)),
          tintBlue(static_cast<uint32_t>(color.blue))
    {
    }

    // Stages 1 and 2 of a nearest sample: c is the texel, unpremultiplied.
    uint32_t SampleNearest(uint32_t u, uint32_t v) const { return FetchTexel(bits, size, (v >> 16) * width + (u >> 16)); }

    // Stages 1 and 2 of a bilinear sample: the four texels weighted by area and by their
    // own alpha; the result carries the filtered alpha in its top byte and its colour
    // premultiplied by it.
    uint32_t SampleBilinear(uint32_t u, uint32_t v) const
    {
        const uint32_t su = u - 0x8000u;
        const uint32_t sv = v - 0x8000u;
        const uint32_t column = static_cast<uint32_t>(static_cast<int32_t>(su) >> 16);
        const uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(sv) >> 16);
        const uint32_t index = row * width + column;
        const uint32_t fu = (su & 0xFFFEu) + 1;
        const uint32_t fv = (sv & 0xFFFEu) + 1;

        const uint32_t t00 = FetchTexel(bits, size, index);
        const uint32_t t10 = FetchTexel(bits, size, index + 1);
        const uint32_t t01 = FetchTexel(bits, size, index + width);
        const uint32_t t11 = FetchTexel(bits, size, index + width + 1);

        const uint32_t w00 = ((t00 >> 24) * (((0x10000u - fu) * (0x10000u - fv)) >> 16)) >> 16;
        const uint32_t w10 = ((t10 >> 24) * (((0x10000u - fv) * fu) >> 16)) >> 16;
        const uint32_t w01 = ((t01 >> 24) * (((0x10000u - fu) * fv) >> 16)) >> 16;
        const uint32_t w11 = ((t11 >> 24) * ((fu * fv) >> 16)) >> 16;

        // Red and blue accumulate in one word: the blue sum stays below 2^16, and the red
        // terms are multiples of 2^16, so neither disturbs the other.
        const uint32_t redBlue = ((t00 & 0xFF00FFu) * w00 + (t10 & 0xFF00FFu) * w10 + (t01 & 0xFF00FFu) * w01 +
                                  (t11 & 0xFF00FFu) * w11) >>
                                 8;
        const uint32_t green =
            ((t00 & 0xFF00u) * w00 + (t10 & 0xFF00u) * w10 + (t01 & 0xFF00u) * w01 + (t11 & 0xFF00u) * w11) >> 8;
        return ((w00 + w10 + w01 + w11) << 24) | (redBlue & 0xFF00FFu) | (green & 0xFF00u);
    }

    // Stages 2 to 6 for one pixel; qa to qb are the interpolated vertex colour.
    void Shade(Pixel& pixel, uint32_t u, uint32_t v, [[maybe_unused]] uint32_t qa, [[maybe_unused]] uint32_t qr,
               [[maybe_unused]] uint32_t qg, [[maybe_unused]] uint32_t qb) const
    {
        uint32_t c = kBilinear ? SampleBilinear(u, v) : SampleNearest(u, v);
        if constexpr (kAlwaysStore) {
            Format::StoreTexel(pixel, c);
            return;
        }
        uint32_t a = kBlend ? c >> 24 : 255u;
        if (kBlend && a <= 8) {
            return;
        }
        if constexpr (kModulated) {
            uint32_t fa;
            uint32_t fr;
            uint32_t fg;
            uint32_t fb;
            if constexpr (kVertexColor && kTint) {
                fa = (tintAlpha * ClampChannel(qa)) >> 24;
                fr = (tintRed * ClampChannel(qr)) >> 24;
                fg = (tintGreen * ClampChannel(qg)) >> 24;
                fb = (tintBlue * ClampChannel(qb)) >> 24;
            } else if constexpr (kVertexColor) {
                fa = ClampChannel(qa) >> 16;
                fr = ClampChannel(qr) >> 16;
                fg = ClampChannel(qg) >> 16;
                fb = ClampChannel(qb) >> 16;
            } else {
                fa = tintAlpha;
                fr = tintRed;
                fg = tintGreen;
                fb = tintBlue;
            }
            a = (a * fa) >> 8;
            c = ((((c & 0xFF0000u) * fr) >> 8) & 0xFF0000u) | ((((c & 0xFF00u) * fg) >> 8) & 0xFF00u) |
                ((((c & 0xFFu) * fb) >> 8) & 0xFFu);
            if constexpr (kBilinear) {
                // Keeps the colour premultiplied by the alpha the factors brought in.
                c = ((((c & 0xFF0000u) * fa) >> 8) & 0xFF0000u) | ((((c & 0xFF00u) * fa) >> 8) & 0xFF00u) |
                    ((((c & 0xFFu) * fa) >> 8) & 0xFFu);
            }
        }
        if (a >= 240) {
            Format::StoreTexel(pixel, c);
        } else {
            Format::template BlendTexel<kBilinear>(pixel, c, a);
        }
    }

    void Span(Pixel* pixel, int32_t count, const Values& start, const Values& step) const
    {
        uint32_t u = static_cast<uint32_t>(start[0]);
        uint32_t v = static_cast<uint32_t>(start[1]);
        const uint32_t du = static_cast<uint32_t>(step[0]);
        const uint32_t dv = static_cast<uint32_t>(step[1]);
        if constexpr (kVertexColor) {
            uint32_t qa = static_cast<uint32_t>(start[2]);
            uint32_t qr = static_cast<uint32_t>(start[3]);
            uint32_t qg = static_cast<uint32_t>(start[4]);
            uint32_t qb = static_cast<uint32_t>(start[5]);
            const uint32_t dqa = static_cast<uint32_t>(step[2]);
            const uint32_t dqr = static_cast<uint32_t>(step[3]);
            const uint32_t dqg = static_cast<uint32_t>(step[4]);
            const uint32_t dqb = static_cast<uint32_t>(step[5]);
            for (; count > 0; --count, ++pixel) {
                Shade(*pixel, u, v, qa, qr, qg, qb);
                u += du;
                v += dv;
                qa += dqa;
                qr += dqr;
                qg += dqg;
                qb += dqb;
            }
        } else {
            for (; count > 0; --count, ++pixel) {
                Shade(*pixel, u, v, 0, 0, 0, 0);
                u += du;
                v += dv;
            }
        }
    }
};

template <class Format, int kOptions>
void DrawTexturedTriangle(const TriFixedVertex* vertices, void* destination, int32_t pitch,
                          const TriTextureInfo* texture, const TriSpanColor* color)
{
    WalkTriangle(vertices, destination, pitch, TexturedKernel<Format, kOptions>(*texture, *color));
}

template <class Format, int kOptions, int kFirst>
constexpr TriangleDrawFn TexturedVariantFrom()
{
    if constexpr (kOptions >= kFirst) {
        return &DrawTexturedTriangle<Format, kOptions>;
    } else {
        return nullptr;
    }
}

// The variants of a format, indexed by Bilinear | Tint | VertexColor | Blend; the entries
// below kFirst stay empty.
template <class Format, int kFirst = 0>
std::array<TriangleDrawFn, 16> MakeTexturedVariants()
{
    return [&]<int... kOptions>(std::integer_sequence<int, kOptions...>) {
        return std::array<TriangleDrawFn, 16>{TexturedVariantFrom<Format, kOptions, kFirst>()...};
    }(std::make_integer_sequence<int, 16>{});
}

}  // namespace Lumo::raster
