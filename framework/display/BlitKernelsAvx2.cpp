// AVX2 builds of the blit loops. Compiled for every x86-64 target with the instruction set
// enabled per function, and only called when the processor has it (BlitKernels.cpp).
//
// The pixel rules are worked in 16-bit lanes without widening pixels: a 32-bit pixel
// B, G, R, A splits into the lane pairs [B, R] (pixel & 0x00FF00FF) and [G, A]
// (pixel >> 8 per lane), and every product of two bytes, or of a byte and 256 minus a
// byte, fits a lane. The comments at each rule show why the lanes give exactly the scalar
// formulas' results.
#include "framework/display/BlitKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)

#include <cpuid.h>
#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "framework/display/BlendMath.h"
#include "framework/display/RotatedSpanAvx2.h"
#include "framework/raster/Avx2Lanes.h"

namespace Lumo::kernels {

namespace {

// Lane operations on eight pixels.
struct V8 {
    using T = __m256i;
    LUMO_AVX2 static T Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
    LUMO_AVX2 static void Store(std::uint32_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<T*>(p), v); }
    LUMO_AVX2 static T Set(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    LUMO_AVX2 static T Zero() { return _mm256_setzero_si256(); }
    LUMO_AVX2 static T And(T a, T b) { return _mm256_and_si256(a, b); }
    LUMO_AVX2 static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    LUMO_AVX2 static T Add16(T a, T b) { return _mm256_add_epi16(a, b); }
    LUMO_AVX2 static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
    LUMO_AVX2 static T Sub32(T a, T b) { return _mm256_sub_epi32(a, b); }
    LUMO_AVX2 static T Mul32(T a, T b) { return _mm256_mullo_epi32(a, b); }
    LUMO_AVX2 static T Max32(T a, T b) { return _mm256_max_epi32(a, b); }
    LUMO_AVX2 static T ShiftRight32(T a, int n) { return _mm256_srli_epi32(a, n); }
    LUMO_AVX2 static T ShiftLeft32(T a, int n) { return _mm256_slli_epi32(a, n); }
    // n / d truncated, for 0 <= n < 2^24 and d > 0 (see the full-blend rule).
    LUMO_AVX2 static T Divide32(T n, T d)
    {
        return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
    }
    LUMO_AVX2 static T Sub16(T a, T b) { return _mm256_sub_epi16(a, b); }
    LUMO_AVX2 static T MulLow16(T a, T b) { return _mm256_mullo_epi16(a, b); }
    LUMO_AVX2 static T MulHigh16(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    LUMO_AVX2 static T ShiftRight16(T a, int n) { return _mm256_srli_epi16(a, n); }
    LUMO_AVX2 static T ShiftLeft16(T a, int n) { return _mm256_slli_epi16(a, n); }
    LUMO_AVX2 static T AddSaturate8(T a, T b) { return _mm256_adds_epu8(a, b); }
    LUMO_AVX2 static T SubSaturate8(T a, T b) { return _mm256_subs_epu8(a, b); }
    LUMO_AVX2 static T Min8(T a, T b) { return _mm256_min_epu8(a, b); }
    LUMO_AVX2 static T Sub8(T a, T b) { return _mm256_sub_epi8(a, b); }
    LUMO_AVX2 static T Equal32(T a, T b) { return _mm256_cmpeq_epi32(a, b); }
    LUMO_AVX2 static T Select(T no, T yes, T mask) { return _mm256_blendv_epi8(no, yes, mask); }
    // Whether every lane of a comparison's result is set.
    LUMO_AVX2 static bool All(T mask) { return _mm256_movemask_epi8(mask) == -1; }
    // Whether v has every bit of `bits` set, or none, in every lane: one test instruction
    // where a comparison and its mask take three.
    LUMO_AVX2 static bool AllSet(T v, T bits) { return _mm256_testc_si256(v, bits) != 0; }
    LUMO_AVX2 static bool NoneSet(T v, T bits) { return _mm256_testz_si256(v, bits) != 0; }
    LUMO_AVX2 static T Reverse(T v)
    {
        return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
    }
    // Each pixel's alpha copied into both 16-bit lanes of the pixel.
    LUMO_AVX2 static T AlphaPairs(T v)
    {
        const T control = _mm256_setr_epi8(3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15, -128,
                                           3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15, -128);
        return _mm256_shuffle_epi8(v, control);
    }
    // Each pixel's alpha in the high byte of both its 16-bit lanes.
    LUMO_AVX2 static T AlphaHighBytes(T v)
    {
        const T control = _mm256_setr_epi8(-128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15,
                                           -128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15);
        return _mm256_shuffle_epi8(v, control);
    }
    // Each pixel's low byte copied into both 16-bit lanes of the pixel, the high bytes 0.
    LUMO_AVX2 static T LowBytePairs(T v)
    {
        const T control = _mm256_setr_epi8(0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12, -128,
                                           0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12, -128);
        return _mm256_shuffle_epi8(v, control);
    }
    // A byte shuffle within each group of four pixels, and its control: the same sixteen
    // byte choices (-128 gives 0) for every group.
    LUMO_AVX2 static T Shuffle8(T v, T control) { return _mm256_shuffle_epi8(v, control); }
    LUMO_AVX2 static T Bytes(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8, char b9,
                             char b10, char b11, char b12, char b13, char b14, char b15)
    {
        return _mm256_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15, b0, b1, b2, b3,
                                b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
    }
};

// The same on four pixels; V2 and V1 move only two or one of them to and from memory.
struct V4 {
    using T = __m128i;
    LUMO_AVX2 static T Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
    LUMO_AVX2 static void Store(std::uint32_t* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }
    LUMO_AVX2 static T Set(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    LUMO_AVX2 static T Zero() { return _mm_setzero_si128(); }
    LUMO_AVX2 static T And(T a, T b) { return _mm_and_si128(a, b); }
    LUMO_AVX2 static T Or(T a, T b) { return _mm_or_si128(a, b); }
    LUMO_AVX2 static T Add16(T a, T b) { return _mm_add_epi16(a, b); }
    LUMO_AVX2 static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
    LUMO_AVX2 static T Sub32(T a, T b) { return _mm_sub_epi32(a, b); }
    LUMO_AVX2 static T Mul32(T a, T b) { return _mm_mullo_epi32(a, b); }
    LUMO_AVX2 static T Max32(T a, T b) { return _mm_max_epi32(a, b); }
    LUMO_AVX2 static T ShiftRight32(T a, int n) { return _mm_srli_epi32(a, n); }
    LUMO_AVX2 static T ShiftLeft32(T a, int n) { return _mm_slli_epi32(a, n); }
    LUMO_AVX2 static T Divide32(T n, T d)
    {
        return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(d)));
    }
    LUMO_AVX2 static T Sub16(T a, T b) { return _mm_sub_epi16(a, b); }
    LUMO_AVX2 static T MulLow16(T a, T b) { return _mm_mullo_epi16(a, b); }
    LUMO_AVX2 static T MulHigh16(T a, T b) { return _mm_mulhi_epu16(a, b); }
    LUMO_AVX2 static T ShiftRight16(T a, int n) { return _mm_srli_epi16(a, n); }
    LUMO_AVX2 static T ShiftLeft16(T a, int n) { return _mm_slli_epi16(a, n); }
    LUMO_AVX2 static T AddSaturate8(T a, T b) { return _mm_adds_epu8(a, b); }
    LUMO_AVX2 static T SubSaturate8(T a, T b) { return _mm_subs_epu8(a, b); }
    LUMO_AVX2 static T Min8(T a, T b) { return _mm_min_epu8(a, b); }
    LUMO_AVX2 static T Sub8(T a, T b) { return _mm_sub_epi8(a, b); }
    LUMO_AVX2 static T Equal32(T a, T b) { return _mm_cmpeq_epi32(a, b); }
    LUMO_AVX2 static T Select(T no, T yes, T mask) { return _mm_blendv_epi8(no, yes, mask); }
    // V2 and V1 load zeros into the lanes they do not move, which count as transparent
    // source and destination pixels here.
    LUMO_AVX2 static bool All(T mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    LUMO_AVX2 static bool AllSet(T v, T bits) { return _mm_testc_si128(v, bits) != 0; }
    LUMO_AVX2 static bool NoneSet(T v, T bits) { return _mm_testz_si128(v, bits) != 0; }
    LUMO_AVX2 static T Reverse(T v) { return _mm_shuffle_epi32(v, 0x1B); }
    LUMO_AVX2 static T AlphaPairs(T v)
    {
        const T control = _mm_setr_epi8(3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15, -128);
        return _mm_shuffle_epi8(v, control);
    }
    LUMO_AVX2 static T AlphaHighBytes(T v)
    {
        const T control = _mm_setr_epi8(-128, 3, -128, 3, -128, 7, -128, 7, -128, 11, -128, 11, -128, 15, -128, 15);
        return _mm_shuffle_epi8(v, control);
    }
    LUMO_AVX2 static T LowBytePairs(T v)
    {
        const T control = _mm_setr_epi8(0, -128, 0, -128, 4, -128, 4, -128, 8, -128, 8, -128, 12, -128, 12, -128);
        return _mm_shuffle_epi8(v, control);
    }
    LUMO_AVX2 static T Shuffle8(T v, T control) { return _mm_shuffle_epi8(v, control); }
    LUMO_AVX2 static T Bytes(char b0, char b1, char b2, char b3, char b4, char b5, char b6, char b7, char b8, char b9,
                             char b10, char b11, char b12, char b13, char b14, char b15)
    {
        return _mm_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
    }
};
struct V2 : V4 {
    LUMO_AVX2 static T Load(const std::uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const T*>(p)); }
    LUMO_AVX2 static void Store(std::uint32_t* p, T v) { _mm_storel_epi64(reinterpret_cast<T*>(p), v); }
    LUMO_AVX2 static T Reverse(T v) { return _mm_shuffle_epi32(v, 0xE1); }
};
struct V1 : V4 {
    LUMO_AVX2 static T Load(const std::uint32_t* p) { return _mm_cvtsi32_si128(static_cast<int>(*p)); }
    LUMO_AVX2 static void Store(std::uint32_t* p, T v) { *p = static_cast<std::uint32_t>(_mm_cvtsi128_si32(v)); }
    LUMO_AVX2 static T Reverse(T v) { return v; }
};

// Opaque source pixels replace the destination.
struct CopyRule {
    template <class V>
    LUMO_AVX2 typename V::T Apply(typename V::T, typename V::T s) const
    {
        return s;
    }
};

// The colour of the run-table rule and of the full blend, with weight a (each pixel's a
// in both 16-bit lanes of the pixel, at most 255) and ia = 256 - a:
//   pair  = (((D & 0xFF00FF) * ia) >> 8) + ((S & 0xFF00FF) * a) / 256, masked 0xFF00FF
//   green = (((D & 0xFF00) * ia) >> 8) + (((S & 0xFF00) * a) >> 8), masked 0xFF00
// In the pair, blue's products sit in the low 16 bits and each is cut to its top byte
// before the sum, while red's products sit higher and their low bytes carry into red
// (blue's sum stays below 256, so nothing carries out of it): blue = (Db*ia >> 8) +
// (Sb*a >> 8), red = (Dr*ia + Sr*a) >> 8; green's products are exact, so green =
// (Dg*ia + Sg*a) >> 8. In lanes: green and red move into the two 16-bit lanes of their
// pixel, where one product each with ia and a, a sum (at most 255 * 256) and a shift give
// them, and a last shuffle puts them back in place; blue moves into the high byte of the
// low lane, where the high half of its product with ia is Db*ia >> 8, and likewise with a.
// The alpha byte of the result is 0.
template <class V>
LUMO_AVX2 inline typename V::T MixColour(typename V::T d, typename V::T s, typename V::T a)
{
    using T = typename V::T;
    const T ia = V::Sub16(V::Set(0x01000100), a);
    const T greenRed = V::Bytes(1, -128, 2, -128, 5, -128, 6, -128, 9, -128, 10, -128, 13, -128, 14, -128);
    const T blueHigh = V::Bytes(-128, 0, -128, -128, -128, 4, -128, -128, -128, 8, -128, -128, -128, 12, -128, -128);
    const T backInPlace = V::Bytes(-128, 0, 2, -128, -128, 4, 6, -128, -128, 8, 10, -128, -128, 12, 14, -128);
    const T gr = V::ShiftRight16(
        V::Add16(V::MulLow16(V::Shuffle8(d, greenRed), ia), V::MulLow16(V::Shuffle8(s, greenRed), a)), 8);
    const T blue = V::Add16(V::MulHigh16(V::Shuffle8(d, blueHigh), ia), V::MulHigh16(V::Shuffle8(s, blueHigh), a));
    return V::Or(blue, V::Shuffle8(gr, backInPlace));
}

// The run-table rule: weight = source alpha, opaque result.
struct BlendRule {
    template <class V>
    LUMO_AVX2 typename V::T Apply(typename V::T d, typename V::T s) const
    {
        return V::Or(MixColour<V>(d, s, V::AlphaPairs(s)), V::Set(0xFF000000));
    }
};

// The run-table blend of opaque source pixels (weight 255, out alpha 255), which is the
// full blend's too whatever the destination's alpha. Per channel it is (D + 255 * S) >> 8
// for red and green and (255 * S) >> 8 for blue, that is S less one where S exceeds D (or
// 0 for blue): a byte subtraction, no product.
template <class V>
LUMO_AVX2 inline typename V::T OpaqueOver(typename V::T d, typename V::T s)
{
    using T = typename V::T;
    const T under = V::And(d, V::Set(0x00FFFF00));
    const T borrow = V::Min8(V::SubSaturate8(s, under), V::Set(0x01010101));
    return V::Or(V::Sub8(s, borrow), V::Set(0xFF000000));
}

// The full blend: out = Da + ((255 - Da) * Sa) / 255, weight = (Sa * 255) / out, the
// colour mixed with that weight and the alpha out; a transparent source pixel leaves the
// destination. (255 - Da) * Sa is below 2^16, where x / 255 = (x * 0x8081) >> 23.
// The weight's quotient is an exactly rounded float division of integers below 2^16 by
// 1..255: a quotient that is not whole lies at least 1/255 from the next whole number,
// far more than the rounding moves it, so truncating gives the integer quotient. Both
// were checked against the integer formulas for every (Da, Sa).
// Blocks whose source pixels are all transparent stay as they are, blocks of opaque source
// pixels take the opaque form above; over a block of opaque destination pixels out is 255
// and the weight Sa, which is the run-table blend (with Sa = 0 it gives the destination
// back), so no division is needed there.
// The shortcuts pay where blocks of one kind follow each other (sprites); in the few
// blocks of a narrow area (a glyph's rows) they are mostly taken by surprise, and the
// general form alone, which gives the same pixels, is faster.
template <bool kShortcuts>
struct FullRuleWith {
    template <class V>
    LUMO_AVX2 typename V::T Apply(typename V::T d, typename V::T s) const
    {
        using T = typename V::T;
        if (kShortcuts) {
            const T alphaByte = V::Set(0xFF000000);
            if (V::AllSet(s, alphaByte))
                return OpaqueOver<V>(d, s);
            if (V::NoneSet(s, alphaByte))
                return d;
            if (V::AllSet(d, alphaByte))
                return BlendRule{}.Apply<V>(d, s);
        }
        const T sa = V::ShiftRight32(s, 24);
        const T da = V::ShiftRight32(d, 24);
        const T x = V::MulLow16(V::Sub32(V::Set(255), da), sa);
        const T out = V::Add32(da, V::ShiftRight32(V::MulHigh16(x, V::Set(0x8081)), 7));
        // out is 0 only where both alphas are; dividing by at least 1 gives those pixels
        // weight 0, which keeps the destination's colour, and out keeps its alpha.
        const T weight = V::Divide32(V::MulLow16(sa, V::Set(255)), V::Max32(out, V::Set(1)));
        const T weights = V::LowBytePairs(weight);
        return V::Or(MixColour<V>(d, s, weights), V::ShiftLeft32(out, 24));
    }
};

// The out alpha and weight of the full blend for a source alpha a (in the low byte of each
// pixel, 0..255) over the destination d, as FullRuleWith works them out; over a block of opaque
// destination pixels out is 255 and the weight a, without the division.
template <bool kShortcuts, class V>
LUMO_AVX2 inline void OutAndWeight(typename V::T d, typename V::T a, typename V::T& out, typename V::T& weight)
{
    using T = typename V::T;
    const T alphaByte = V::Set(0xFF000000);
    if (kShortcuts && V::AllSet(d, alphaByte)) {
        out = V::Set(255);
        weight = a;
        return;
    }
    const T da = V::ShiftRight32(d, 24);
    const T x = V::MulLow16(V::Sub32(V::Set(255), da), a);
    out = V::Add32(da, V::ShiftRight32(V::MulHigh16(x, V::Set(0x8081)), 7));
    weight = V::Divide32(V::MulLow16(a, V::Set(255)), V::Max32(out, V::Set(1)));
}

// The grey-tinted blend (blend::GreyTint): a = (Sa * ta) / 255 (below 2^16, so the
// multiply-shift of FullRuleWith divides exactly), out and weight w of the full blend for a,
// and the source colour first scaled by the grey g. Worked out in the scalar rule's 32-bit
// words, its pair gives blue = (Db * iw >> 8) + ((Sb * g >> 8) * w >> 8) and red =
// (Dr * iw + (Sr * g >> 8) * w) >> 8 (blue's sum stays below 256, so nothing carries into
// red), which is MixColour's pair with the scaled source; green is (Dg * iw + (Sg * g * w
// >> 8)) >> 8, the last product taken as the high half of Sg * g times w * 256. With a = 0
// the weight is 0 and every channel comes back unchanged, as the scalar rule returns d.
// Narrow areas go without the shortcuts, as with FullRuleWith.
template <bool kShortcuts>
struct GreyRule {
    std::uint32_t grey, tintAlpha;
    template <class V>
    LUMO_AVX2 typename V::T Apply(typename V::T d, typename V::T s) const
    {
        using T = typename V::T;
        const T sa = V::ShiftRight32(s, 24);
        const T a = V::ShiftRight32(V::MulHigh16(V::MulLow16(sa, V::Set(tintAlpha)), V::Set(0x8081)), 7);
        if (kShortcuts && V::NoneSet(a, a))
            return d;
        T out, weight;
        OutAndWeight<kShortcuts, V>(d, a, out, weight);
        const T w = V::LowBytePairs(weight);
        const T iw = V::Sub16(V::Set(0x01000100), w);
        const T low = V::Set(0x00FF00FF);
        const T keep = V::Set(0xFFFFFF00);
        const T g = V::Set(grey | (grey << 16));
        const T scaledPair = V::ShiftRight16(V::MulLow16(V::And(s, low), g), 8);
        const T pairD = V::And(V::MulLow16(V::And(d, low), iw), keep);
        const T pairS = V::And(V::MulLow16(scaledPair, w), keep);
        const T pair = V::ShiftRight16(V::Add16(pairD, pairS), 8);
        const T scaledGreen = V::MulHigh16(V::MulLow16(V::ShiftRight16(s, 8), g), V::ShiftLeft16(w, 8));
        const T green = V::And(V::Add16(V::MulLow16(V::ShiftRight16(d, 8), iw), scaledGreen), V::Set(0x0000FF00));
        return V::Or(V::Or(pair, green), V::ShiftLeft32(out, 24));
    }
};

// The colour-tinted blend (blend::ColorTint): a, out and the weight w as in GreyRule, then
// per channel in 32-bit lanes, as the scalar rule's 32-bit words give them (no product
// there passes 2^32): red = (Dr * iw * 256 + Sr * w * r) >> 16, green = (Dg * iw +
// (Sg * w * g >> 8)) >> 8, blue = (Db * iw >> 8) + (Sb * w * b >> 16). Each colour times
// w times a tint channel is below 2^24; the products of two bytes, or of a byte and iw,
// fit the low 16 bits of their lanes.
template <bool kShortcuts>
struct ColourRule {
    BlendTint tint;
    template <class V>
    LUMO_AVX2 typename V::T Apply(typename V::T d, typename V::T s) const
    {
        using T = typename V::T;
        const T sa = V::ShiftRight32(s, 24);
        const T a = V::ShiftRight32(V::MulHigh16(V::MulLow16(sa, V::Set(tint.a)), V::Set(0x8081)), 7);
        if (kShortcuts && V::NoneSet(a, a))
            return d;
        T out, w;
        OutAndWeight<kShortcuts, V>(d, a, out, w);
        const T iw = V::Sub32(V::Set(256), w);
        const T byte = V::Set(0xFF);
        const T dr = V::And(V::ShiftRight32(d, 16), byte);
        const T dg = V::And(V::ShiftRight32(d, 8), byte);
        const T db = V::And(d, byte);
        const T sr = V::And(V::ShiftRight32(s, 16), byte);
        const T sg = V::And(V::ShiftRight32(s, 8), byte);
        const T sb = V::And(s, byte);
        const T red = V::ShiftRight32(
            V::Add32(V::ShiftLeft32(V::MulLow16(dr, iw), 8), V::Mul32(sr, V::MulLow16(w, V::Set(tint.r)))), 16);
        const T green = V::ShiftRight32(
            V::Add32(V::MulLow16(dg, iw), V::ShiftRight32(V::Mul32(sg, V::MulLow16(w, V::Set(tint.g))), 8)), 8);
        const T blue = V::Add32(V::ShiftRight32(V::MulLow16(db, iw), 8),
                                V::ShiftRight32(V::Mul32(sb, V::MulLow16(w, V::Set(tint.b))), 16));
        return V::Or(V::Or(V::ShiftLeft32(out, 24), V::ShiftLeft32(red, 16)), V::Or(V::ShiftLeft32(green, 8), blue));
    }
};

// Display-format source over a 32-bit surface: S + D scaled per lane by 256 - Sa (an
// opaque source pixel gives S itself), a transparent source pixel leaves D. Each lane
// product of a destination byte and 256 - Sa is at most 255 * 256; red's and blue's
// products, cut to their top bytes, are the scalar pair's bytes, green's high byte is green.
struct PremultipliedRule {
    template <class V>
    LUMO_AVX2 typename V::T Apply(typename V::T d, typename V::T s) const
    {
        using T = typename V::T;
        const T sa = V::ShiftRight32(s, 24);
        const T keep = V::Sub16(V::Set(0x01000100), V::Or(sa, V::ShiftLeft32(sa, 16)));
        const T pair = V::ShiftRight16(V::MulLow16(V::And(d, V::Set(0x00FF00FF)), keep), 8);
        const T green = V::And(V::MulLow16(V::ShiftRight16(d, 8), keep), V::Set(0x0000FF00));
        const T blended = V::Add32(V::Add32(pair, s), green);
        return V::Select(blended, d, V::Equal32(sa, V::Zero()));
    }
};

// The whole run-table rule per pixel: opaque source pixels are copied, transparent ones
// leave the destination, the others blend.
struct MixedRule {
    template <class V>
    LUMO_AVX2 typename V::T Apply(typename V::T d, typename V::T s) const
    {
        using T = typename V::T;
        const T blended = BlendRule{}.Apply<V>(d, s);
        const T alpha = V::And(s, V::Set(0xFF000000));
        const T opaque = V::Equal32(alpha, V::Set(0xFF000000));
        const T clear = V::Equal32(alpha, V::Zero());
        return V::Select(V::Select(blended, s, opaque), d, clear);
    }
};

// Additive rules: the colour channels gain `added` with unsigned saturation (the clamp
// table's min(d + added, 255)); `added` has a zero alpha byte, so the alpha is kept.
struct AddPlainRule {
    template <class V>
    LUMO_AVX2 typename V::T Added(typename V::T s) const
    {
        return V::And(s, V::Set(0x00FFFFFF));
    }
};

// added = (Sc * Sa) / 256 per channel. With the alpha in the high byte of each lane, the
// high half of a lane product is (x * Sa * 256) >> 16 = (x * Sa) >> 8: for [B, R] with x
// the channel, that is the channel's result in its place; for green, taken in its own
// place (x = Sg * 256), it is Sg * Sa, whose top byte already sits where green goes.
struct AddAlphaRule {
    template <class V>
    LUMO_AVX2 typename V::T Added(typename V::T s) const
    {
        using T = typename V::T;
        const T a = V::AlphaHighBytes(s);
        const T pair = V::MulHigh16(V::And(s, V::Set(0x00FF00FF)), a);
        const T green = V::And(V::MulHigh16(V::And(s, V::Set(0x0000FF00)), a), V::Set(0x0000FF00));
        return V::Or(pair, green);
    }
};

// added = (Sc * tc) / 256, the same way with the tint factors in the high bytes of the
// lanes: [tb, tr] and [tg, 0].
struct AddTintedRule {
    std::uint32_t pairTint, greenTint;
    template <class V>
    LUMO_AVX2 typename V::T Added(typename V::T s) const
    {
        using T = typename V::T;
        const T pair = V::MulHigh16(V::And(s, V::Set(0x00FF00FF)), V::Set(pairTint << 8));
        const T green = V::And(V::MulHigh16(V::And(s, V::Set(0x0000FF00)), V::Set(greenTint << 8)), V::Set(0x0000FF00));
        return V::Or(pair, green);
    }
};

// added: red (Sr * tr * Sa) / 65536, green likewise, blue ((Sb * tb) / 256 * Sa) / 256.
// Sc * tc fits a lane, and the high half of its product with Sa is the first two. For
// blue, clearing the low byte of Sb * tb leaves ((Sb * tb) / 256) * 256, whose high-half
// product with Sa is the third.
struct AddTintedAlphaRule {
    std::uint32_t pairTint, greenTint;
    template <class V>
    LUMO_AVX2 typename V::T Added(typename V::T s) const
    {
        using T = typename V::T;
        const T a = V::AlphaPairs(s);
        const T tintedPair = V::And(V::MulLow16(V::And(s, V::Set(0x00FF00FF)), V::Set(pairTint)), V::Set(0xFFFFFF00));
        const T pair = V::MulHigh16(tintedPair, a);
        const T tintedGreen = V::MulLow16(V::ShiftRight16(s, 8), V::Set(greenTint));
        const T green = V::ShiftLeft16(V::MulHigh16(tintedGreen, a), 8);
        return V::Or(pair, green);
    }
};

// Lanes [0, n) of eight, for the masked loads and stores of spans narrower than a block.
LUMO_AVX2 inline __m256i FirstLanes(int n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
LUMO_AVX2 inline __m256i MaskedLoad(const std::uint32_t* p, __m256i lanes)
{
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), lanes);
}
LUMO_AVX2 inline void MaskedStore(std::uint32_t* p, __m256i lanes, __m256i v)
{
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), lanes, v);
}

// Applies `rule` to n pixels. Every rule depends only on the pixel pair, so a last,
// overlapping block may redo pixels as long as it starts from the destination as it was:
// it is loaded before the blocks before it are stored. Fewer than eight pixels (the rows of
// narrow glyphs) are one block with the lanes past n neither read nor written; they load as
// zeros, transparent source over transparent destination, which every rule's shortcuts
// treat as they treat the lanes of V2 and V1.
template <class Rule>
LUMO_AVX2 inline void Span(std::uint32_t* d, const std::uint32_t* s, int n, const Rule& rule)
{
    if (n >= 8) {
        const __m256i lastD = V8::Load(d + n - 8);
        const __m256i lastS = V8::Load(s + n - 8);
        int i = 0;
        for (; i < n - 16; i += 16) {
            const __m256i r0 = rule.template Apply<V8>(V8::Load(d + i), V8::Load(s + i));
            const __m256i r1 = rule.template Apply<V8>(V8::Load(d + i + 8), V8::Load(s + i + 8));
            V8::Store(d + i, r0);
            V8::Store(d + i + 8, r1);
        }
        for (; i < n - 8; i += 8)
            V8::Store(d + i, rule.template Apply<V8>(V8::Load(d + i), V8::Load(s + i)));
        V8::Store(d + n - 8, rule.template Apply<V8>(lastD, lastS));
    } else if (n > 0) {
        const __m256i lanes = FirstLanes(n);
        MaskedStore(d, lanes, rule.template Apply<V8>(MaskedLoad(d, lanes), MaskedLoad(s, lanes)));
    }
}

// Mirrored span: d[j] gets the rule applied with s[n - 1 - j]. Block by block as in Span:
// destination block [i, i + 8) takes source [n - 8 - i, n - i) reversed. A narrow span's
// source lanes are reversed within [0, n); the lanes past n carry copies of its pixels,
// which are never stored and can only keep a shortcut from applying.
template <class Rule>
LUMO_AVX2 inline void MirrorSpan(std::uint32_t* d, const std::uint32_t* s, int n, const Rule& rule)
{
    if (n >= 8) {
        const __m256i lastD = V8::Load(d + n - 8);
        const __m256i lastS = V8::Reverse(V8::Load(s));
        for (int i = 0; i < n - 8; i += 8)
            V8::Store(d + i, rule.template Apply<V8>(V8::Load(d + i), V8::Reverse(V8::Load(s + n - 8 - i))));
        V8::Store(d + n - 8, rule.template Apply<V8>(lastD, lastS));
    } else if (n > 0) {
        const __m256i lanes = FirstLanes(n);
        const __m256i reversed = _mm256_sub_epi32(_mm256_set1_epi32(n - 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i source = _mm256_permutevar8x32_epi32(MaskedLoad(s, lanes), reversed);
        MaskedStore(d, lanes, rule.template Apply<V8>(MaskedLoad(d, lanes), source));
    }
}

// Two groups of four pixels as one block: `low` in lanes 0-3, `high` in lanes 4-7.
LUMO_AVX2 inline __m256i LoadHalves(const std::uint32_t* low, const std::uint32_t* high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(V4::Load(low)), V4::Load(high), 1);
}
LUMO_AVX2 inline void StoreHalves(std::uint32_t* low, std::uint32_t* high, __m256i v)
{
    V4::Store(low, _mm256_castsi256_si128(v));
    V4::Store(high, _mm256_extracti128_si256(v, 1));
}

// The first lanes of `low` and of `high` (as `lanes` marks them, the others zero) as one block.
LUMO_AVX2 inline __m256i MaskedHalves(const std::uint32_t* low, const std::uint32_t* high, __m128i lanes)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_maskload_epi32(reinterpret_cast<const int*>(low), lanes)),
                                   _mm_maskload_epi32(reinterpret_cast<const int*>(high), lanes), 1);
}

// Rows narrower than sixteen pixels (a glyph's rows) under a rule that works each lane on
// its own (no shortcuts), with as few blocks as the lanes allow, where Span would take a
// whole block for a row of up to four pixels and two for a row of nine: a block holds two
// rows of up to four pixels (masked), or a row of five to seven as its first four and its
// last four (the pixels both halves hold are worked out twice from the same pixels and
// stored twice alike), or the last four of two rows of nine to twelve beside their first
// eight. Every block is loaded before the blocks of the same rows are stored.
template <class Rule>
LUMO_AVX2 inline void NarrowRows(const BlitArea& area, const Rule& rule)
{
    const int n = area.width;
    if (n == 8 || n > 12) {
        for (int y = 0; y < area.height; ++y)
            Span(area.dst + y * area.dstPitch, area.src + y * area.srcPitch, n, rule);
        return;
    }
    int y = 0;
    if (n <= 4) {
        const __m128i lanes = _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
        for (; y + 2 <= area.height; y += 2) {
            std::uint32_t* d0 = area.dst + y * area.dstPitch;
            std::uint32_t* d1 = d0 + area.dstPitch;
            const std::uint32_t* s0 = area.src + y * area.srcPitch;
            const __m256i r =
                rule.template Apply<V8>(MaskedHalves(d0, d1, lanes), MaskedHalves(s0, s0 + area.srcPitch, lanes));
            _mm_maskstore_epi32(reinterpret_cast<int*>(d0), lanes, _mm256_castsi256_si128(r));
            _mm_maskstore_epi32(reinterpret_cast<int*>(d1), lanes, _mm256_extracti128_si256(r, 1));
        }
    } else if (n < 8) {
        for (; y < area.height; ++y) {
            std::uint32_t* d = area.dst + y * area.dstPitch;
            const std::uint32_t* s = area.src + y * area.srcPitch;
            StoreHalves(d, d + n - 4, rule.template Apply<V8>(LoadHalves(d, d + n - 4), LoadHalves(s, s + n - 4)));
        }
    } else {
        for (; y + 2 <= area.height; y += 2) {
            std::uint32_t* d0 = area.dst + y * area.dstPitch;
            std::uint32_t* d1 = d0 + area.dstPitch;
            const std::uint32_t* s0 = area.src + y * area.srcPitch;
            const std::uint32_t* s1 = s0 + area.srcPitch;
            const __m256i tails =
                rule.template Apply<V8>(LoadHalves(d0 + n - 4, d1 + n - 4), LoadHalves(s0 + n - 4, s1 + n - 4));
            const __m256i first0 = rule.template Apply<V8>(V8::Load(d0), V8::Load(s0));
            const __m256i first1 = rule.template Apply<V8>(V8::Load(d1), V8::Load(s1));
            V8::Store(d0, first0);
            V8::Store(d1, first1);
            StoreHalves(d0 + n - 4, d1 + n - 4, tails);
        }
    }
    for (; y < area.height; ++y)
        Span(area.dst + y * area.dstPitch, area.src + y * area.srcPitch, n, rule);
}

// An additive rule as a rule on pixel pairs.
template <class Rule>
struct Additive {
    const Rule& rule;
    template <class V>
    LUMO_AVX2 typename V::T Apply(typename V::T d, typename V::T s) const
    {
        return V::AddSaturate8(d, rule.template Added<V>(s));
    }
};

template <class Rule>
LUMO_AVX2 inline void EachRow(const BlitArea& area, const Rule& rule)
{
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = area.dst + y * area.dstPitch;
        const std::uint32_t* src = area.src + y * area.srcPitch;
        if (area.mirror)
            MirrorSpan(row, src, area.width, rule);
        else
            Span(row, src, area.width, rule);
    }
}

// Areas narrower than kNarrowArea under a rule without shortcuts.
template <class Rule>
LUMO_AVX2 inline void EachNarrowRow(const BlitArea& area, const Rule& rule)
{
    if (area.mirror)
        EachRow(area, rule);
    else
        NarrowRows(area, rule);
}

template <class Rule>
LUMO_AVX2 inline void EachAddRow(const BlitArea& area, const Rule& rule)
{
    EachRow(area, Additive<Rule>{rule});
}

// Runs of one alpha class at least this long are handled as a whole: copied, skipped, or
// blended. Shorter runs are gathered into one stretch and blended pixel by pixel with
// the copy and skip folded in, which beats stepping through them one by one.
constexpr int kWholeRun = 4;

LUMO_AVX2 inline int RunAt(const std::uint8_t* runs, int at, int width)
{
    return std::max(1, std::min<int>(runs[at], width - at));
}

// Source pixels [at, at + n) of a row under one rule: a straight blit draws them at
// [at, at + n) of the destination row, a mirrored one reversed at [width - at - n,
// width - at).
template <bool kMirror, class Rule>
LUMO_AVX2 inline void RunSpan(std::uint32_t* row, int width, const std::uint32_t* src, int at, int n, const Rule& rule)
{
    if (kMirror)
        MirrorSpan(row + (width - at - n), src + at, n, rule);
    else
        Span(row + at, src + at, n, rule);
}

// The rules a run-driven blit applies: to long runs of opaque and of translucent source
// pixels, and to stretches of short runs; long transparent runs are left alone.
struct OpaqueDestinationRules {
    CopyRule opaque;
    BlendRule translucent;
    MixedRule mixed;
};
struct PremultipliedRules {
    CopyRule opaque;
    PremultipliedRule translucent;
    PremultipliedRule mixed;
};

template <bool kMirror, class Rules>
LUMO_AVX2 void RunDriven(const BlitArea& area, const std::uint8_t* runs, const Rules& rules)
{
    const int width = area.width;
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = area.dst + y * area.dstPitch;
        const std::uint32_t* src = area.src + y * area.srcPitch;
        const std::uint8_t* rowRuns = runs + y * area.srcPitch;
        int i = 0;
        while (i < width) {
            const int n = RunAt(rowRuns, i, width);
            if (n >= kWholeRun) {
                const std::uint32_t alpha = src[i] >> 24;
                if (alpha == 255)
                    RunSpan<kMirror>(row, width, src, i, n, rules.opaque);
                else if (alpha != 0)
                    RunSpan<kMirror>(row, width, src, i, n, rules.translucent);
                i += n;
                continue;
            }
            int j = i + n;
            while (j < width) {
                const int m = RunAt(rowRuns, j, width);
                if (m >= kWholeRun)
                    break;
                j += m;
            }
            RunSpan<kMirror>(row, width, src, i, j - i, rules.mixed);
            i = j;
        }
    }
}

template <class Rules>
LUMO_AVX2 void RunDriven(const BlitArea& area, const std::uint8_t* runs, const Rules& rules)
{
    if (area.mirror)
        RunDriven<true>(area, runs, rules);
    else
        RunDriven<false>(area, runs, rules);
}

LUMO_AVX2 void Avx2OverOpaqueRuns(const BlitArea& area, const std::uint8_t* runs)
{
    RunDriven(area, runs, OpaqueDestinationRules{});
}

LUMO_AVX2 void Avx2OverPremultipliedRuns(const BlitArea& area, const std::uint8_t* runs)
{
    RunDriven(area, runs, PremultipliedRules{});
}

// Whether the processor has the fast string stores (ERMS), which fill long spans faster
// than vector stores without leaving them out of the cache.
bool HasFastStringStores()
{
    static const bool fast = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & (1u << 9)) != 0;
    }();
    return fast;
}

// Spans at least this long (64 KiB) go to the string stores when they are fast.
constexpr int kStringFillPixels = 16384;

// Vector stores land on whole 32-byte blocks: an unaligned first and last block, aligned
// ones between them, so no store straddles two cache lines. Every store is a vector, string
// or byte-copy store, so the words may lie in memory of another pixel type.
LUMO_AVX2 void FillSpan(std::uint32_t* d, int n, std::uint32_t value, bool stringStores)
{
    if (stringStores && n >= kStringFillPixels) {
        std::size_t count = static_cast<std::size_t>(n);
        asm volatile("rep stosl" : "+D"(d), "+c"(count) : "a"(value) : "memory");
        return;
    }
    if (n < 8) {
        for (int i = 0; i < n; ++i)
            std::memcpy(d + i, &value, sizeof value);
        return;
    }
    const __m256i v = V8::Set(value);
    std::uint32_t* const end = d + n;
    V8::Store(d, v);
    auto* p = reinterpret_cast<std::uint32_t*>((reinterpret_cast<std::uintptr_t>(d) + 32) & ~std::uintptr_t{31});
    for (; p + 32 <= end; p += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + 8), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + 16), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(p + 24), v);
    }
    for (; p + 8 <= end; p += 8)
        _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
    V8::Store(end - 8, v);
}

// Rows that follow each other without a gap are filled as one span.
template <class Pixel, class Span>
LUMO_AVX2 inline void FillRows(Pixel* dst, std::ptrdiff_t pitch, int width, int height, const Span& span)
{
    if (pitch == width && static_cast<std::int64_t>(width) * height <= std::numeric_limits<int>::max()) {
        span(dst, width * height);
        return;
    }
    for (int y = 0; y < height; ++y)
        span(dst + y * pitch, width);
}

LUMO_AVX2 void Avx2Fill(std::uint32_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint32_t value)
{
    const bool stringStores = HasFastStringStores();
    FillRows(dst, pitch, width, height, [&](std::uint32_t* d, int n) { FillSpan(d, n, value, stringStores); });
}

// 16-bit pixels in pairs: a lone pixel before a 4-byte boundary and one after the last
// pair are stored as 16-bit values, the pairs between as doubled words.
LUMO_AVX2 void Avx2Fill16(std::uint16_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint16_t value)
{
    const bool stringStores = HasFastStringStores();
    const std::uint32_t pair = value | (std::uint32_t{value} << 16);
    FillRows(dst, pitch, width, height, [&](std::uint16_t* d, int n) {
        if (n < 32) {
            for (int i = 0; i < n; ++i)
                d[i] = value;
            return;
        }
        if ((reinterpret_cast<std::uintptr_t>(d) & 2) != 0) {
            *d++ = value;
            --n;
        }
        FillSpan(reinterpret_cast<std::uint32_t*>(d), n / 2, pair, stringStores);
        if ((n & 1) != 0)
            d[n - 1] = value;
    });
}

LUMO_AVX2 void Avx2AddBytes(std::uint32_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint32_t add,
                            std::uint32_t keep)
{
    const __m256i addAll = _mm256_set1_epi32(static_cast<int>(add));
    const __m256i keepAll = _mm256_set1_epi32(static_cast<int>(keep));
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = dst + y * pitch;
        int i = 0;
        for (; i + 8 <= width; i += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(row + i);
            _mm256_storeu_si256(at, _mm256_and_si256(_mm256_adds_epu8(_mm256_loadu_si256(at), addAll), keepAll));
        }
        for (; i < width; ++i)
            row[i] = blend::AddBytesSaturated(row[i], add) & keep;
    }
}

// Below this width an area is drawn without the full blend's shortcuts (see FullRuleWith).
constexpr int kNarrowArea = 16;

LUMO_AVX2 void Avx2OverFull(const BlitArea& area)
{
    if (area.width < kNarrowArea)
        EachNarrowRow(area, FullRuleWith<false>{});
    else
        EachRow(area, FullRuleWith<true>{});
}

LUMO_AVX2 void Avx2OverGrey(const BlitArea& area, std::uint32_t grey, std::uint32_t tintAlpha)
{
    if (area.width < kNarrowArea)
        EachNarrowRow(area, GreyRule<false>{grey, tintAlpha});
    else
        EachRow(area, GreyRule<true>{grey, tintAlpha});
}

LUMO_AVX2 void Avx2OverColour(const BlitArea& area, const BlendTint& tint)
{
    if (area.width < kNarrowArea)
        EachNarrowRow(area, ColourRule<false>{tint});
    else
        EachRow(area, ColourRule<true>{tint});
}

LUMO_AVX2 void Avx2AddPlain(const BlitArea& area) { EachAddRow(area, AddPlainRule{}); }
LUMO_AVX2 void Avx2AddAlpha(const BlitArea& area) { EachAddRow(area, AddAlphaRule{}); }

std::uint32_t PairTint(const AddTint& t) { return (t.r << 16) | t.b; }

LUMO_AVX2 void Avx2AddTinted(const BlitArea& area, const AddTint& tint)
{
    EachAddRow(area, AddTintedRule{PairTint(tint), tint.g});
}
LUMO_AVX2 void Avx2AddTintedAlpha(const BlitArea& area, const AddTint& tint)
{
    EachAddRow(area, AddTintedAlphaRule{PairTint(tint), tint.g});
}

const BlitKernelSet kAvx2{"avx2",
                          Avx2Fill,
                          Avx2Fill16,
                          Avx2OverOpaqueRuns,
                          Avx2OverPremultipliedRuns,
                          Avx2OverFull,
                          Avx2OverGrey,
                          Avx2OverColour,
                          Avx2AddPlain,
                          Avx2AddAlpha,
                          Avx2AddTinted,
                          Avx2AddTintedAlpha,
                          Avx2AddBytes,
                          Avx2RotatedNormalSpan};

}  // namespace

const BlitKernelSet* Avx2Kernels() { return &kAvx2; }

}  // namespace Lumo::kernels

#else

namespace Lumo::kernels {

const BlitKernelSet* Avx2Kernels() { return nullptr; }

}  // namespace Lumo::kernels

#endif
