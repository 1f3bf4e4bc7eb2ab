#pragma once
// One pixel a lane, eight lanes an AVX2 register: what the bilinear spans of the rasteriser
// and of the rotated blit share, namely the weights and sums of a 2 x 2 texel block and the
// composite over opaque pixels; the attribute that builds a function for AVX2, and the
// processor check that must pass before such a function runs. The lane code exists on
// x86-64 with GCC or clang (HARVORA_AVX2_LANES).
#include <cstdint>

namespace Lumo {

// Whether this build has AVX2 code and the processor runs it.
bool ProcessorHasAvx2();

}  // namespace Lumo

#if defined(__x86_64__) && defined(__GNUC__)
#define HARVORA_AVX2_LANES 1
#define LUMO_AVX2 __attribute__((target("avx2")))

#include <immintrin.h>

namespace Lumo::lanes {

using V = __m256i;

LUMO_AVX2 inline V Splat(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// Walks a span of `count` pixels eight at a time: calls eight(i, u, v, active, full) for
// pixels i .. i + 7 with each lane's 16.16 source position (u0 + k du, v0 + k dv, as
// wrapping unsigned sums) in u and v; `active` marks the lanes inside the span, all of them
// (full) but in a last, partial call.
template <class Eight>
LUMO_AVX2 inline void EachEight(int count, std::uint32_t u0, std::uint32_t v0, std::uint32_t du, std::uint32_t dv,
                                Eight eight)
{
    const V lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    V u = _mm256_add_epi32(Splat(u0), _mm256_mullo_epi32(lane, Splat(du)));
    V v = _mm256_add_epi32(Splat(v0), _mm256_mullo_epi32(lane, Splat(dv)));
    const V stepU = Splat(du * 8u);
    const V stepV = Splat(dv * 8u);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        eight(i, u, v, Splat(0xFFFFFFFFu), true);
        u = _mm256_add_epi32(u, stepU);
        v = _mm256_add_epi32(v, stepV);
    }
    if (i < count)
        eight(i, u, v, _mm256_cmpgt_epi32(Splat(static_cast<std::uint32_t>(count - i)), lane), false);
}

// The odd fraction (position & 0xFFFE) + 1 of each lane.
LUMO_AVX2 inline V OddFraction(V position) { return _mm256_add_epi32(_mm256_and_si256(position, Splat(0xFFFE)), Splat(1)); }

// The texels of eight 2 x 2 blocks: top left, top right, bottom left, bottom right.
struct Block {
    V p00, p01, p10, p11;
};

// Eight bilinear samples: the colour, premultiplied by alpha and coverage, as 8-bit
// channels in their places (no alpha byte), and the coverage.
struct Sample {
    V colour;
    V coverage;
};

// One texel's share: w = (alpha * area) >> 16 (returned), its red and blue times w added to
// the [blue, red] sums, its green times w to the green sums.
LUMO_AVX2 inline V AddTexel(V p, V area, V& pairSums, V& greenSums)
{
    const V w = _mm256_mulhi_epu16(_mm256_srli_epi32(p, 24), area);
    const V pairWeight = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    pairSums = _mm256_add_epi16(pairSums, _mm256_mullo_epi16(_mm256_and_si256(p, Splat(0x00FF00FF)), pairWeight));
    greenSums = _mm256_add_epi16(greenSums, _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(p, 8), Splat(0xFF)), w));
    return w;
}

// The bilinear sample of each lane's block with the odd 16-bit fractions fx and fy (1 to
// 0xFFFF): area weights ((0x10000 - fx) * (0x10000 - fy)) >> 16 and so on, texel weights
// (alpha * area) >> 16, coverage their sum, channel C8 = (sum of channel * weight) >> 8.
// Every fraction and complement fits 16 bits, so each 16.16 product is the high half of a
// 16-bit lane product; a channel times a weight is at most 255 * 254 and the four such
// products of a channel add up to at most 255 * 255, so they sum in 16-bit lanes.
LUMO_AVX2 inline Sample Weigh(const Block& b, V fx, V fy)
{
    const V restX = _mm256_sub_epi32(Splat(0x10000), fx);
    const V restY = _mm256_sub_epi32(Splat(0x10000), fy);
    V pairSums = _mm256_setzero_si256();
    V greenSums = _mm256_setzero_si256();
    V coverage = AddTexel(b.p00, _mm256_mulhi_epu16(restX, restY), pairSums, greenSums);
    coverage = _mm256_add_epi32(coverage, AddTexel(b.p01, _mm256_mulhi_epu16(restY, fx), pairSums, greenSums));
    coverage = _mm256_add_epi32(coverage, AddTexel(b.p10, _mm256_mulhi_epu16(restX, fy), pairSums, greenSums));
    coverage = _mm256_add_epi32(coverage, AddTexel(b.p11, _mm256_mulhi_epu16(fx, fy), pairSums, greenSums));
    // The [blue, red] sums shifted down by 8 land on blue and red; the green sum's high
    // byte already sits where green goes.
    const V colour = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(pairSums, 8), Splat(0x00FF00FF)),
                                     _mm256_and_si256(greenSums, Splat(0xFF00)));
    return {colour, coverage};
}

// The composite of a premultiplied colour with coverage a over opaque pixels d: each
// channel C8 + (((256 - a) * (dc - (dc > 0))) >> 8), where dc - (dc > 0) is (dc * 255) >> 8,
// the destination weighted by its alpha; the result is opaque. Valid for a up to 255;
// no lane product exceeds 256 * 254.
LUMO_AVX2 inline V OverOpaque(V d, V colour, V a)
{
    const V keep = _mm256_sub_epi32(Splat(256), a);
    const V keepPair = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
    const V dPair = _mm256_subs_epu16(_mm256_and_si256(d, Splat(0x00FF00FF)), Splat(0x00010001));
    const V dGreen = _mm256_subs_epu16(_mm256_and_si256(_mm256_srli_epi32(d, 8), Splat(0xFF)), Splat(1));
    const V pair = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(keepPair, dPair), 8),
                                    _mm256_and_si256(colour, Splat(0x00FF00FF)));
    const V green = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(keep, dGreen), 8),
                                     _mm256_srli_epi32(_mm256_and_si256(colour, Splat(0xFF00)), 8));
    return _mm256_or_si256(_mm256_or_si256(pair, _mm256_slli_epi32(green, 8)), Splat(0xFF000000u));
}

}  // namespace Lumo::lanes

#endif
