#pragma once

// Reading the texture: one texel for a nearest sample, a 2 x 2 block weighted by area and
// by the texels' own alpha for a bilinear one. A texel whose index, as an unsigned
// number, is not below the texel count reads as transparent black: a column past the
// right edge reads the next row, and nothing outside the texels is ever read.

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

namespace Lumo::raster {

struct TextureView {
    const uint32_t* bits = nullptr;
    uint32_t width = 0;
    uint32_t size = 0;
};

inline uint32_t FetchTexel(const TextureView& t, uint32_t index) { return index < t.size ? t.bits[index] : 0u; }

// The texel whose cell holds (u, v); a negative coordinate wraps to a huge index.
inline uint32_t SampleNearest(const TextureView& t, uint32_t u, uint32_t v)
{
    return FetchTexel(t, (v >> 16) * t.width + (u >> 16));
}

// Where a bilinear sample reads: the index of its top-left texel and the two fractions,
// odd numbers from 1 to 0xFFFF (so that every weight product fits 32 unsigned bits).
struct BilinearBlock {
    uint32_t index;
    uint32_t fu;
    uint32_t fv;
};

inline BilinearBlock LocateBilinear(const TextureView& t, uint32_t u, uint32_t v)
{
    // Half a texel back, so that texel centres fall on whole numbers; the whole parts
    // are rounded down.
    const uint32_t su = u - 0x8000u;
    const uint32_t sv = v - 0x8000u;
    const auto column = static_cast<uint32_t>(static_cast<int32_t>(su) >> 16);
    const auto row = static_cast<uint32_t>(static_cast<int32_t>(sv) >> 16);
    return {row * t.width + column, (su & 0xFFFEu) + 1, (sv & 0xFFFEu) + 1};
}

// The bilinear sample in plain integer arithmetic: its filtered alpha in the top byte
// and its colour premultiplied by that alpha.
inline uint32_t SampleBilinearPortable(const TextureView& t, uint32_t u, uint32_t v)
{
    const BilinearBlock b = LocateBilinear(t, u, v);
    const uint32_t t00 = FetchTexel(t, b.index);
    const uint32_t t10 = FetchTexel(t, b.index + 1);
    const uint32_t t01 = FetchTexel(t, b.index + t.width);
    const uint32_t t11 = FetchTexel(t, b.index + t.width + 1);

    const uint32_t w00 = ((t00 >> 24) * (((0x10000u - b.fu) * (0x10000u - b.fv)) >> 16)) >> 16;
    const uint32_t w10 = ((t10 >> 24) * (((0x10000u - b.fv) * b.fu) >> 16)) >> 16;
    const uint32_t w01 = ((t01 >> 24) * (((0x10000u - b.fu) * b.fv) >> 16)) >> 16;
    const uint32_t w11 = ((t11 >> 24) * ((b.fu * b.fv) >> 16)) >> 16;

    // Red and blue accumulate in one word: the blue sum stays below 2^16, and the red
    // terms are multiples of 2^16, so neither disturbs the other.
    const uint32_t redBlue =
        ((t00 & 0xFF00FFu) * w00 + (t10 & 0xFF00FFu) * w10 + (t01 & 0xFF00FFu) * w01 + (t11 & 0xFF00FFu) * w11) >> 8;
    const uint32_t green =
        ((t00 & 0xFF00u) * w00 + (t10 & 0xFF00u) * w10 + (t01 & 0xFF00u) * w01 + (t11 & 0xFF00u) * w11) >> 8;
    return ((w00 + w10 + w01 + w11) << 24) | (redBlue & 0xFF00FFu) | (green & 0xFF00u);
}

#if defined(__SSE2__)

// The same sample with the two texel pairs in 16-bit lanes. Every weight and product is
// the one above: an area weight ((0x10000 - f) * (0x10000 - g)) >> 16 and an alpha
// weight (alpha * W) >> 16 are exactly the high halves of 16-bit products, and a
// channel's weighted sum stays below 2^16.
inline __m128i SampleBilinearLane(const TextureView& t, uint32_t u, uint32_t v);

inline uint32_t SampleBilinearVector(const TextureView& t, uint32_t u, uint32_t v)
{
    return static_cast<uint32_t>(_mm_cvtsi128_si32(SampleBilinearLane(t, u, v)));
}

// The sample in the low 32 bits of a vector (the rest is zero).
inline __m128i SampleBilinearLane(const TextureView& t, uint32_t u, uint32_t v)
{
    const BilinearBlock b = LocateBilinear(t, u, v);
    __m128i top;
    __m128i bottom;
    const uint32_t last = b.index + t.width + 1;
    if (b.index < t.size && last < t.size && b.index < last) {
        top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.bits + b.index));
        bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.bits + b.index + t.width));
    } else {
        top = _mm_setr_epi32(static_cast<int>(FetchTexel(t, b.index)), static_cast<int>(FetchTexel(t, b.index + 1)),
                             0, 0);
        bottom = _mm_setr_epi32(static_cast<int>(FetchTexel(t, b.index + t.width)),
                                static_cast<int>(FetchTexel(t, last)), 0, 0);
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i top16 = _mm_unpacklo_epi8(top, zero);        // t00 then t10, b g r a each
    const __m128i bottom16 = _mm_unpacklo_epi8(bottom, zero);  // t01 then t11

    // Area weights, each repeated over the four lanes of its texel.
    const __m128i fu = _mm_set1_epi16(static_cast<short>(b.fu));
    const __m128i restU = _mm_set1_epi16(static_cast<short>(0x10000u - b.fu));
    const __m128i horizontal = _mm_unpacklo_epi64(restU, fu);
    const __m128i areaTop = _mm_mulhi_epu16(horizontal, _mm_set1_epi16(static_cast<short>(0x10000u - b.fv)));
    const __m128i areaBottom = _mm_mulhi_epu16(horizontal, _mm_set1_epi16(static_cast<short>(b.fv)));

    // Alpha weights: each texel's alpha times its area weight.
    const auto alphaOf = [](__m128i texels16) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(texels16, 0xFF), 0xFF);
    };
    const __m128i weightTop = _mm_mulhi_epu16(alphaOf(top16), areaTop);
    const __m128i weightBottom = _mm_mulhi_epu16(alphaOf(bottom16), areaBottom);

    // Channel sums over the four texels, and the sum of the weights.
    __m128i sums = _mm_add_epi16(_mm_mullo_epi16(top16, weightTop), _mm_mullo_epi16(bottom16, weightBottom));
    sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 8));
    __m128i weights = _mm_add_epi16(weightTop, weightBottom);
    weights = _mm_add_epi16(weights, _mm_srli_si128(weights, 8));

    // Blue, green and red from the sums, alpha from the weights, then down to bytes.
    const __m128i alphaLane = _mm_set_epi16(0, 0, 0, 0, -1, 0, 0, 0);
    const __m128i channels = _mm_or_si128(_mm_andnot_si128(alphaLane, _mm_srli_epi16(sums, 8)),
                                          _mm_and_si128(alphaLane, _mm_slli_si128(weights, 6)));
    return _mm_packus_epi16(_mm_and_si128(channels, _mm_set_epi32(0, 0, -1, -1)), zero);
}

inline uint32_t SampleBilinear(const TextureView& t, uint32_t u, uint32_t v) { return SampleBilinearVector(t, u, v); }

#else

inline uint32_t SampleBilinear(const TextureView& t, uint32_t u, uint32_t v) { return SampleBilinearPortable(t, u, v); }

#endif

}  // namespace Lumo::raster
