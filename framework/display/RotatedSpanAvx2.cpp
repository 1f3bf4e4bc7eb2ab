// AVX2 build of the untinted normal-mode rotated blit, eight destination pixels at a time,
// each lane one pixel. Gives exactly the pixels of the per-pixel rule:
//   weights    b00 = ((0x10000 - fx) * (0x10000 - fy)) >> 16, b01, b10, b11 alike, with the
//              odd fractions fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
//   per texel  w = (alpha * b) >> 16; coverage a = the sum of the four w;
//   colour     C8 = (sum of channel * w) >> 8;
//   composite  a = 0 keeps the pixel, a > 250 stores C8 opaque, else with keep = 256 - a
//              and the destination alpha da: n = 256 - ((keep * (256 - da)) >> 8),
//              channel ((C8 * 256 + keep * ((dc * da) >> 8)) / n) & 0xFF, alpha n - 1.
// Every fraction and its complement lies in 1 .. 0xFFFF, so each 16.16 product is the high
// half of a 16-bit lane product; a channel times a weight is at most 255 * 254 and the four
// such products of a channel add up to at most 255 * 254, so they sum in 16-bit lanes.
#include "framework/display/RotatedSpanAvx2.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <immintrin.h>

#include "framework/display/TargetClones.h"

namespace Lumo::kernels {

namespace {

using V = __m256i;

LUMO_AVX2 inline V Set(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// The four texels under each lane's position, fetched for the lanes in `active` (the
// others read nothing and hold 0).
struct Block {
    V p00, p01, p10, p11;
};

template <bool kAllLanes>
LUMO_AVX2 inline Block FetchBlock(const std::uint32_t* texels, std::ptrdiff_t stride, V index, V active)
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

// One texel's share: its weight w = (alpha * b) >> 16 (returned), its red and blue times w
// added to the [blue, red] lane sums and its green times w to the green sums.
LUMO_AVX2 inline V AddTexel(V p, V b, V& pairSums, V& greenSums)
{
    const V w = _mm256_mulhi_epu16(_mm256_srli_epi32(p, 24), b);
    const V pairWeight = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    pairSums = _mm256_add_epi16(pairSums, _mm256_mullo_epi16(_mm256_and_si256(p, Set(0x00FF00FF)), pairWeight));
    greenSums = _mm256_add_epi16(greenSums, _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(p, 8), Set(0xFF)), w));
    return w;
}

// One channel of the composite over a destination that is not opaque, in its place:
// ((C8 * 256 + keep * ((dc * da) >> 8)) / n) & 0xFF.
template <int kShift>
LUMO_AVX2 inline V DividedChannel(V d, V c, V da, V keep, __m256 n)
{
    const V dc = _mm256_and_si256(_mm256_srli_epi32(d, kShift), Set(0xFF));
    const V c8 = _mm256_and_si256(_mm256_srli_epi32(c, kShift), Set(0xFF));
    const V numerator =
        _mm256_add_epi32(_mm256_slli_epi32(c8, 8), _mm256_mullo_epi32(keep, _mm256_srli_epi32(_mm256_mullo_epi32(dc, da), 8)));
    const V q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(numerator), n));
    return _mm256_slli_epi32(_mm256_and_si256(q, Set(0xFF)), kShift);
}

// The composite of colour c (C8 channels, no alpha byte) with coverage a over d.
LUMO_AVX2 inline V Composite(V d, V c, V a, V active)
{
    const V skip = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    const V store = _mm256_cmpgt_epi32(a, Set(250));
    const V keep = _mm256_sub_epi32(Set(256), a);
    const V da = _mm256_srli_epi32(d, 24);
    const V blendLanes = _mm256_andnot_si256(_mm256_or_si256(skip, store), active);
    const V translucentUnder = _mm256_andnot_si256(_mm256_cmpeq_epi32(da, Set(255)), blendLanes);
    V blended;
    if (_mm256_testz_si256(translucentUnder, translucentUnder)) {
        // Over opaque pixels n is 256 and (dc * 255) >> 8 is dc less one unless 0: the
        // division is a shift, channel = C8 + ((keep * (dc - (dc > 0))) >> 8).
        const V keepPair = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
        const V dPair = _mm256_subs_epu16(_mm256_and_si256(d, Set(0x00FF00FF)), Set(0x00010001));
        const V dGreen = _mm256_subs_epu16(_mm256_and_si256(_mm256_srli_epi32(d, 8), Set(0xFF)), Set(1));
        const V pair = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(keepPair, dPair), 8),
                                        _mm256_and_si256(c, Set(0x00FF00FF)));
        const V green = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(keep, dGreen), 8),
                                         _mm256_srli_epi32(_mm256_and_si256(c, Set(0xFF00)), 8));
        blended = _mm256_or_si256(_mm256_or_si256(pair, _mm256_slli_epi32(green, 8)), Set(0xFF000000u));
    } else {
        // The numerators stay below 2^17 and n lies in 1 .. 256: a quotient that is not whole
        // is at least 1 / n from the next whole number, far more than a float division's
        // rounding moves it, so truncating the float quotient gives the integer one.
        const V n = _mm256_sub_epi32(Set(256), _mm256_srli_epi32(_mm256_mullo_epi32(keep, _mm256_sub_epi32(Set(256), da)), 8));
        const __m256 nf = _mm256_cvtepi32_ps(n);
        blended = _mm256_or_si256(
            _mm256_or_si256(DividedChannel<16>(d, c, da, keep, nf), DividedChannel<8>(d, c, da, keep, nf)),
            _mm256_or_si256(DividedChannel<0>(d, c, da, keep, nf), _mm256_slli_epi32(_mm256_sub_epi32(n, Set(1)), 24)));
    }
    const V stored = _mm256_or_si256(c, Set(0xFF000000u));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(blended, stored, store), d, skip);
}

// Eight pixels (or the first lanes of `active`) at positions us, vs.
template <bool kAllLanes>
LUMO_AVX2 inline void EightPixels(std::uint32_t* dst, const std::uint32_t* texels, std::ptrdiff_t stride, V us, V vs,
                                  V active)
{
    const V index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vs, 16), Set(static_cast<std::uint32_t>(stride))),
                                     _mm256_srli_epi32(us, 16));
    const Block block = FetchBlock<kAllLanes>(texels, stride, index, active);
    const V fx = _mm256_add_epi32(_mm256_and_si256(us, Set(0xFFFE)), Set(1));
    const V fy = _mm256_add_epi32(_mm256_and_si256(vs, Set(0xFFFE)), Set(1));
    const V restX = _mm256_sub_epi32(Set(0x10000), fx);
    const V restY = _mm256_sub_epi32(Set(0x10000), fy);
    V pairSums = _mm256_setzero_si256();
    V greenSums = _mm256_setzero_si256();
    V a = AddTexel(block.p00, _mm256_mulhi_epu16(restX, restY), pairSums, greenSums);
    a = _mm256_add_epi32(a, AddTexel(block.p01, _mm256_mulhi_epu16(restY, fx), pairSums, greenSums));
    a = _mm256_add_epi32(a, AddTexel(block.p10, _mm256_mulhi_epu16(restX, fy), pairSums, greenSums));
    a = _mm256_add_epi32(a, AddTexel(block.p11, _mm256_mulhi_epu16(fx, fy), pairSums, greenSums));
    // [blue, red] sums >> 8 land on blue and red; the green sum's top byte is green's place.
    const V colour = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(pairSums, 8), Set(0x00FF00FF)),
                                     _mm256_and_si256(greenSums, Set(0xFF00)));
    auto* out = reinterpret_cast<V*>(dst);
    if constexpr (kAllLanes) {
        _mm256_storeu_si256(out, Composite(_mm256_loadu_si256(out), colour, a, Set(0xFFFFFFFFu)));
    } else {
        auto* lanes = reinterpret_cast<int*>(dst);
        const V d = _mm256_maskload_epi32(lanes, active);
        _mm256_maskstore_epi32(lanes, active, Composite(d, colour, a, active));
    }
}

}  // namespace

LUMO_AVX2 void Avx2RotatedNormalSpan(std::uint32_t* dst, int count, const std::uint32_t* texels, std::ptrdiff_t stride,
                                     std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv)
{
    // Positions wrap as unsigned 32-bit sums; inside the span they are those of the
    // per-pixel walk, and lanes past its end are never read.
    const V lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    V us = _mm256_add_epi32(Set(static_cast<std::uint32_t>(u)), _mm256_mullo_epi32(lane, Set(static_cast<std::uint32_t>(du))));
    V vs = _mm256_add_epi32(Set(static_cast<std::uint32_t>(v)), _mm256_mullo_epi32(lane, Set(static_cast<std::uint32_t>(dv))));
    const V stepU = Set(static_cast<std::uint32_t>(du) * 8u);
    const V stepV = Set(static_cast<std::uint32_t>(dv) * 8u);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        EightPixels<true>(dst + i, texels, stride, us, vs, Set(0xFFFFFFFFu));
        us = _mm256_add_epi32(us, stepU);
        vs = _mm256_add_epi32(vs, stepV);
    }
    if (i < count) {
        const V active = _mm256_cmpgt_epi32(Set(static_cast<std::uint32_t>(count - i)), lane);
        EightPixels<false>(dst + i, texels, stride, us, vs, active);
    }
}

}  // namespace Lumo::kernels

#endif
