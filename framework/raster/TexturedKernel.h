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
#include <type_traits>
#include <utility>

#include "framework/raster/BilinearSpans.h"
#include "framework/raster/FourPixelComposite.h"
#include "framework/raster/PixelFormats.h"
#include "framework/raster/TextureSampling.h"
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

template <class Format, int kOptions>
struct TexturedKernel {
    static constexpr bool kBilinear = (kOptions & Bilinear) != 0;
    static constexpr bool kTint = (kOptions & Tint) != 0;
    static constexpr bool kVertexColor = (kOptions & VertexColor) != 0;
    static constexpr bool kBlend = (kOptions & Blend) != 0;
    static constexpr bool kModulated = kTint || kVertexColor;
    static constexpr bool kAlwaysStore = !kModulated && !kBlend;
    // Unmodulated blending into 32-bit pixels also runs four pixels at a time.
    static constexpr bool kDestinationAlpha = std::is_same_v<Format, FormatArgb8888>;
    static constexpr bool kFourAtATime =
        (kDestinationAlpha || std::is_same_v<Format, FormatRgb888>) && kBlend && !kModulated;

    // Unmodulated bilinear drawing into 32-bit pixels has whole-span builds.
    static constexpr bool kWholeSpans =
        kBilinear && !kModulated && (kDestinationAlpha || std::is_same_v<Format, FormatRgb888>);
    static constexpr BilinearSpanKind kSpanKind =
        !kBlend ? BilinearSpanKind::kStore
                : (kDestinationAlpha ? BilinearSpanKind::kBlendArgb : BilinearSpanKind::kBlendRgb);

    using Pixel = typename Format::Pixel;
    static constexpr const auto& kFields = TexturedFields<kVertexColor>::kList;
    using Values = std::array<int32_t, kFields.size()>;

    TextureView texture;
    uint32_t tintAlpha = 0;
    uint32_t tintRed = 0;
    uint32_t tintGreen = 0;
    uint32_t tintBlue = 0;

    TexturedKernel(const TriTextureInfo& info, const TriSpanColor& color)
        : texture{info.bits, static_cast<uint32_t>(info.width), static_cast<uint32_t>(info.size)},
          tintAlpha(static_cast<uint32_t>(color.alpha)),
          tintRed(static_cast<uint32_t>(color.red)),
          tintGreen(static_cast<uint32_t>(color.green)),
          tintBlue(static_cast<uint32_t>(color.blue))
    {
    }

    // Stages 1 and 2: the working colour, with the sample's alpha in its top byte.
    // A nearest sample is the texel, unpremultiplied; a bilinear one is premultiplied.
    uint32_t Sample(uint32_t u, uint32_t v) const
    {
        return kBilinear ? SampleBilinear(texture, u, v) : SampleNearest(texture, u, v);
    }

#if defined(HARVORA_RASTER_FOUR_PIXELS)
    // The sample in the low 32 bits of a vector.
    __m128i SampleLane(uint32_t u, uint32_t v) const
    {
        if constexpr (kBilinear) {
            return SampleBilinearLane(texture, u, v);
        } else {
            return _mm_cvtsi32_si128(static_cast<int>(SampleNearest(texture, u, v)));
        }
    }
#endif

    // Stages 1 to 6 for one pixel; qa to qb are the interpolated vertex colour.
    void Shade(Pixel& pixel, uint32_t u, uint32_t v, uint32_t qa, uint32_t qr, uint32_t qg, uint32_t qb) const
    {
        ShadeSample(pixel, Sample(u, v), qa, qr, qg, qb);
    }

    // Stages 3 to 6 for one pixel whose sample is c.
    void ShadeSample(Pixel& pixel, uint32_t c, [[maybe_unused]] uint32_t qa, [[maybe_unused]] uint32_t qr,
                     [[maybe_unused]] uint32_t qg, [[maybe_unused]] uint32_t qb) const
    {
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
        // A private copy keeps the texture description in registers: stores to the
        // destination could otherwise alias it and force a reload every pixel.
        const TexturedKernel kernel = *this;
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
                kernel.Shade(*pixel, u, v, qa, qr, qg, qb);
                u += du;
                v += dv;
                qa += dqa;
                qr += dqr;
                qg += dqg;
                qb += dqb;
            }
        } else {
            if constexpr (kWholeSpans) {
                if (BilinearSpansEnabled()) {
                    DrawBilinearSpan(kSpanKind, pixel, count, u, v, du, dv, kernel.texture);
                    return;
                }
            }
#if defined(HARVORA_RASTER_FOUR_PIXELS)
            if constexpr (kFourAtATime) {
                for (; count >= 4; count -= 4, pixel += 4) {
                    // The four samples stay in vector registers: gathering them through
                    // memory would make the vector load wait for four fresh word stores.
                    const __m128i s0 = kernel.SampleLane(u, v);
                    const __m128i s1 = kernel.SampleLane(u + du, v + dv);
                    const __m128i s2 = kernel.SampleLane(u + 2 * du, v + 2 * dv);
                    const __m128i s3 = kernel.SampleLane(u + 3 * du, v + 3 * dv);
                    u += 4 * du;
                    v += 4 * dv;
                    const __m128i colors =
                        _mm_unpacklo_epi64(_mm_unpacklo_epi32(s0, s1), _mm_unpacklo_epi32(s2, s3));
                    const __m128i destination = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixel));
                    const FourPixelClasses classes = ClassifyFour<kDestinationAlpha>(colors, destination);
                    if (classes.blendOverOpaqueOnly) {
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel),
                                         CompositeFour<kBilinear, kDestinationAlpha>(colors, destination, classes));
                    } else {
                        alignas(16) uint32_t samples[4];
                        _mm_store_si128(reinterpret_cast<__m128i*>(samples), colors);
                        for (int k = 0; k < 4; ++k) {
                            kernel.ShadeSample(pixel[k], samples[k], 0, 0, 0, 0);
                        }
                    }
                }
            }
#endif
            for (; count > 0; --count, ++pixel) {
                kernel.Shade(*pixel, u, v, 0, 0, 0, 0);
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
