// AVX2 build of the untinted normal-mode rotated blit, eight destination pixels at a time,
// each lane one pixel. Gives exactly the pixels of the per-pixel rule:
//   weights    b00 = ((0x10000 - fx) * (0x10000 - fy)) >> 16, b01, b10, b11 alike, with the
//              odd fractions fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
//   per texel  w = (alpha * b) >> 16; coverage a = the sum of the four w;
//   colour     C8 = (sum of channel * w) >> 8;
//   composite  a = 0 keeps the pixel, a > 250 stores C8 opaque, else with keep = 256 - a
//              and the destination alpha da: n = 256 - ((keep * (256 - da)) >> 8),
//              channel ((C8 * 256 + keep * ((dc * da) >> 8)) / n) & 0xFF, alpha n - 1.
#include "framework/display/RotatedSpanAvx2.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include "framework/raster/Avx2Lanes.h"

namespace Lumo::kernels {

namespace {

using lanes::Splat;
using lanes::V;

// The four texels under each lane's position, fetched for the lanes in `active` (the
// others read nothing and hold 0).
template <bool kAllLanes>
LUMO_AVX2 inline lanes::Block FetchBlock(const std::uint32_t* texels, std::ptrdiff_t stride, V index, V active)
{
    const auto* top = reinterpret_cast<const int*>(texels);
    const auto* bottom = reinterpret_cast<const int*>(texels + stride);
    if constexpr (kAllLanes) {
        return {_mm256_i32gather_epi32(top, index, 4), _mm256_i32gather_epi32(top + 1, index, 4),
                _mm256_i32gather_epi32(bottom, index, 4), _mm256_i32gather_epi32(bottom + 1, index, 4)};
    } else {
        const V zero = _mm256_setzero_si256();
        return {_mm256_mask_i32gather_epi32(zero, top, index, active, 4),
                _mm256_mask_i32gather_epi32(zero, top + 1, index, active, 4),
                _mm256_mask_i32gather_epi32(zero, bottom, index, active, 4),
                _mm256_mask_i32gather_epi32(zero, bottom + 1, index, active, 4)};
    }
}

// One channel of the composite over a destination that is not opaque, in its place:
// ((C8 * 256 + keep * ((dc * da) >> 8)) / n) & 0xFF.
template <int kShift>
LUMO_AVX2 inline V DividedChannel(V d, V c, V da, V keep, __m256 n)
{
    const V dc = _mm256_and_si256(_mm256_srli_epi32(d, kShift), Splat(0xFF));
    const V c8 = _mm256_and_si256(_mm256_srli_epi32(c, kShift), Splat(0xFF));
    const V numerator =
        _mm256_add_epi32(_mm256_slli_epi32(c8, 8), _mm256_mullo_epi32(keep, _mm256_srli_epi32(_mm256_mullo_epi32(dc, da), 8)));
    const V q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(numerator), n));
    return _mm256_slli_epi32(_mm256_and_si256(q, Splat(0xFF)), kShift);
}

// The composite of colour c (C8 channels, no alpha byte) with coverage a over d.
LUMO_AVX2 inline V Composite(V d, V c, V a, V active)
{
    const V skip = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    const V store = _mm256_cmpgt_epi32(a, Splat(250));
    const V keep = _mm256_sub_epi32(Splat(256), a);
    const V da = _mm256_srli_epi32(d, 24);
    const V blendLanes = _mm256_andnot_si256(_mm256_or_si256(skip, store), active);
    const V translucentUnder = _mm256_andnot_si256(_mm256_cmpeq_epi32(da, Splat(255)), blendLanes);
    V blended;
    if (_mm256_testz_si256(translucentUnder, translucentUnder)) {
        blended = lanes::OverOpaque(d, c, a);
    } else {
        // The numerators stay below 2^17 and n lies in 1 .. 256: a quotient that is not whole
        // is at least 1 / n from the next whole number, far more than a float division's
        // rounding moves it, so truncating the float quotient gives the integer one.
        const V n =
            _mm256_sub_epi32(Splat(256), _mm256_srli_epi32(_mm256_mullo_epi32(keep, _mm256_sub_epi32(Splat(256), da)), 8));
        const __m256 nf = _mm256_cvtepi32_ps(n);
        blended = _mm256_or_si256(
            _mm256_or_si256(DividedChannel<16>(d, c, da, keep, nf), DividedChannel<8>(d, c, da, keep, nf)),
            _mm256_or_si256(DividedChannel<0>(d, c, da, keep, nf), _mm256_slli_epi32(_mm256_sub_epi32(n, Splat(1)), 24)));
    }
    const V stored = _mm256_or_si256(c, Splat(0xFF000000u));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(blended, stored, store), d, skip);
}

// Eight pixels (the lanes of `active`) at source positions us, vs.
LUMO_AVX2 inline void EightPixels(std::uint32_t* dst, const std::uint32_t* texels, std::ptrdiff_t stride, V us, V vs,
                                  V active, bool full)
{
    const V rowStart = _mm256_mullo_epi32(_mm256_srli_epi32(vs, 16), Splat(static_cast<std::uint32_t>(stride)));
    const V index = _mm256_add_epi32(rowStart, _mm256_srli_epi32(us, 16));
    const lanes::Block block = full ? FetchBlock<true>(texels, stride, index, active)
                                    : FetchBlock<false>(texels, stride, index, active);
    const lanes::Sample sample = lanes::Weigh(block, lanes::OddFraction(us), lanes::OddFraction(vs));
    if (full) {
        auto* out = reinterpret_cast<V*>(dst);
        _mm256_storeu_si256(out, Composite(_mm256_loadu_si256(out), sample.colour, sample.coverage, active));
    } else {
        auto* words = reinterpret_cast<int*>(dst);
        const V d = _mm256_maskload_epi32(words, active);
        _mm256_maskstore_epi32(words, active, Composite(d, sample.colour, sample.coverage, active));
    }
}

}  // namespace

LUMO_AVX2 void Avx2RotatedNormalSpan(std::uint32_t* dst, int count, const std::uint32_t* texels, std::ptrdiff_t stride,
                                     std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv)
{
    // Inside the span the positions are those of the per-pixel walk.
    lanes::EachEight(count, static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(du),
                     static_cast<std::uint32_t>(dv), [&](int i, V us, V vs, V active, bool full) LUMO_AVX2 {
                         EightPixels(dst + i, texels, stride, us, vs, active, full);
                     });
}

}  // namespace Lumo::kernels

#endif
