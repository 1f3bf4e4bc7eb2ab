#pragma once

// Four textured pixels at a time for the unmodulated blending variants (nearest and
// bilinear) over 32-bit destinations: the same arithmetic as the one-pixel blends, in
// 16-bit lanes. Over 8-8-8-8 pixels only the blend over an opaque destination pixel is
// done here; the caller leaves lanes over other destination pixels to the one-pixel path.

#if defined(__SSE2__)
#include <emmintrin.h>
#define HARVORA_RASTER_FOUR_PIXELS 1
#endif

#include <cstdint>

namespace Lumo::raster {

#if defined(HARVORA_RASTER_FOUR_PIXELS)

// Which of four working colours (source alpha in the top byte) are skipped (alpha 8 or
// less), stored (240 or more) or blended, and whether every blended one lies over an
// opaque destination pixel.
struct FourPixelClasses {
    __m128i skip;
    __m128i store;
    bool blendOverOpaqueOnly;
};

template <bool kDestinationAlpha>
inline FourPixelClasses ClassifyFour(__m128i colors, __m128i destination)
{
    const __m128i alpha = _mm_srli_epi32(colors, 24);
    const __m128i skip = _mm_cmplt_epi32(alpha, _mm_set1_epi32(9));
    const __m128i store = _mm_cmpgt_epi32(alpha, _mm_set1_epi32(239));
    const __m128i blend = _mm_andnot_si128(_mm_or_si128(skip, store), _mm_set1_epi32(-1));
    if constexpr (!kDestinationAlpha) {
        return {skip, store, true};
    }
    const __m128i opaque = _mm_cmpeq_epi32(_mm_srli_epi32(destination, 24), _mm_set1_epi32(255));
    return {skip, store, _mm_movemask_epi8(_mm_andnot_si128(opaque, blend)) == 0};
}

// Two pixels in 16-bit lanes (blue, green, red, alpha each), s being the source channel
// times a (or the premultiplied channel itself):
//   with destination alpha (opaque destination): ((256 - a) * (d - (d > 0)) + 256 * s) >> 8,
//     where d - (d > 0) is the destination channel weighted by alpha 255;
//   without: s + ((d * (255 - a)) >> 8).
template <bool kPremultiplied, bool kDestinationAlpha>
inline __m128i CompositeTwo(__m128i color16, __m128i destination16)
{
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(color16, 0xFF), 0xFF);
    __m128i source = color16;
    if constexpr (!kPremultiplied) {
        source = _mm_srli_epi16(_mm_mullo_epi16(color16, alpha), 8);
    }
    if constexpr (kDestinationAlpha) {
        const __m128i weighted = _mm_subs_epu16(destination16, _mm_set1_epi16(1));
        const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(256), alpha);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(inverse, weighted), _mm_slli_epi16(source, 8));
        return _mm_srli_epi16(sum, 8);
    } else {
        const __m128i inverse = _mm_sub_epi16(_mm_set1_epi16(255), alpha);
        return _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(destination16, inverse), 8));
    }
}

// The four results: skipped pixels keep the destination, stored ones get the colour with
// alpha 255, blended ones the composite (with destination alpha: valid where the
// destination is opaque).
template <bool kPremultiplied, bool kDestinationAlpha>
inline __m128i CompositeFour(__m128i colors, __m128i destination, const FourPixelClasses& classes)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = CompositeTwo<kPremultiplied, kDestinationAlpha>(_mm_unpacklo_epi8(colors, zero),
                                                                         _mm_unpacklo_epi8(destination, zero));
    const __m128i high = CompositeTwo<kPremultiplied, kDestinationAlpha>(_mm_unpackhi_epi8(colors, zero),
                                                                          _mm_unpackhi_epi8(destination, zero));
    const __m128i opaqueAlpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i blended = _mm_or_si128(_mm_packus_epi16(low, high), opaqueAlpha);
    const __m128i stored = _mm_or_si128(colors, opaqueAlpha);
    const __m128i kept = _mm_and_si128(classes.skip, destination);
    const __m128i written = _mm_or_si128(_mm_and_si128(classes.store, stored),
                                         _mm_andnot_si128(_mm_or_si128(classes.skip, classes.store), blended));
    return _mm_or_si128(kept, written);
}

#endif

}  // namespace Lumo::raster
