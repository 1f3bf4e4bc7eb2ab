/*
 * Computes one destination pixel from a destination D and a source S, both with alpha in the top
 * byte, and keeps no state between calls. Apart from the opaque-destination rule, the alpha blends
 * first find the resulting alpha, then rescale the source's alpha by it into a weight of at most
 * 255. The additive rule leaves destination alpha alone. Shifts and divisions truncate, so where
 * each one stands is part of the rule.
 */
#pragma once
// Reference pixel rules written straight from the blend formulas, in 64-bit arithmetic,
// one channel group at a time. The blitters must match them bit for bit.
#include <cstdint>

namespace imagetest {

using I64 = std::int64_t;

// Nothing is masked here: a must be 0 to 255 and rest must fit in 24 bits, or they would run into
// each other.
inline std::uint32_t Pack(I64 a, I64 rest) { return static_cast<std::uint32_t>((a << 24) | rest); }

// Fill blend of rectangle fills, coverage spans and anti-aliased lines.
inline std::uint32_t RefFill(std::uint32_t D, std::uint32_t S, I64 a)
{
    const I64 da = D >> 24;
    const I64 out = da + ((255 - da) * a) / 255;
    // Only when da and a are both 0; this also keeps the next division from dividing by zero.
    if (out == 0)
        return 0;
    // With da = 128 and a = 128, out is 128 + 63 = 191 and e is 32640 / 191 = 170, leaving d = 86.
    const I64 e = (a * 255) / out;
    const I64 d = 256 - e;
    const I64 pair = ((d * (D & 0xFF00FF) + e * (S & 0xFF00FF)) >> 8) & 0xFF00FF;
    const I64 green = ((d * (D & 0xFF00) + e * (S & 0xFF00)) >> 8) & 0xFF00;
    return Pack(out, pair | green);
}

// Untinted blend onto a destination with alpha.
inline std::uint32_t RefFull(std::uint32_t D, std::uint32_t S)
{
    const I64 sa = S >> 24, da = D >> 24;
    // Besides keeping D's colour, this guarantees out is at least 1 below.
    if (sa == 0)
        return D;
    const I64 out = (255 - da) * sa / 255 + da;
    const I64 w = sa * 255 / out;
    // Blue loses its fraction in each term before the sum, while red's fractions can still carry:
    // 1 over 1 at w = 128 gives blue 0 but red 1.
    const I64 pair = ((((D & 0x00FF00FF) * (256 - w)) >> 8) + (((S & 0x00FF00FF) * w) >> 8)) & 0x00FF00FF;
    const I64 green = ((((D & 0xFF00) * (256 - w)) >> 8) + (((S & 0xFF00) * w) >> 8)) & 0xFF00;
    return Pack(out, pair | green);
}

// Untinted blend onto an opaque destination (the run-table rule).
inline std::uint32_t RefRun(std::uint32_t D, std::uint32_t S)
{
    const I64 sa = S >> 24;
    // The formula would not copy exactly: white over white would give blue 254.
    if (sa == 255)
        return S;
    if (sa == 0)
        return D;
    const I64 pair = ((((D & 0x00FF00FF) * (256 - sa)) >> 8) + ((S & 0x00FF00FF) * sa) / 256) & 0x00FF00FF;
    const I64 green = ((((D & 0xFF00) * (256 - sa)) >> 8) + (((S & 0xFF00) * sa) >> 8)) & 0xFF00;
    return Pack(255, pair | green);
}

// Tinted blend, grey tint (red = green = blue) or coloured tint.
inline std::uint32_t RefTinted(std::uint32_t D, std::uint32_t S, I64 tr, I64 tg, I64 tb, I64 ta)
{
    const I64 a = ((S >> 24) * ta) / 255;
    if (a == 0)
        return D;
    const I64 da = D >> 24;
    const I64 out = (255 - da) * a / 255 + da;
    const I64 w = a * 255 / out;
    if (tr == tg && tg == tb) {
        // The tint product is truncated before weighting: blue 5, tint 77, w 255 adds 0 here but 1
        // in the coloured branch.
        const I64 pair = ((((D & 0x00FF00FF) * (256 - w)) >> 8) + (((((S & 0x00FF00FF) * tr) >> 8) & 0x00FF00FF) * w >> 8)) &
                         0x00FF00FF;
        const I64 green = ((((D & 0xFF00) * (256 - w)) >> 8) + (((S & 0xFF00) * tr * w) >> 16)) & 0xFF00;
        return Pack(out, pair | green);
    }
    const I64 blue = ((((D & 0xFF) * (256 - w)) >> 8) + (((S & 0xFF) * w * tb) >> 16)) & 0xFF;
    const I64 green = ((((D & 0xFF00) * (256 - w)) >> 8) + (((S & 0xFF00) * w * tg) >> 16)) & 0xFF00;
    const I64 red = ((((D & 0xFF0000) * (256 - w)) >> 8) + (((((S & 0xFF0000) * w) >> 8) * tr) >> 8)) & 0xFF0000;
    return Pack(out, red | green | blue);
}

inline I64 Clamp255(I64 v) { return v > 255 ? 255 : v; }

// Additive rule; `white` means no tint.
inline std::uint32_t RefAdd(std::uint32_t D, std::uint32_t S, bool translucentSource, bool white, I64 cr, I64 cg,
                            I64 cb, I64 ca)
{
    const I64 sa = S >> 24, sr = (S >> 16) & 0xFF, sg = (S >> 8) & 0xFF, sb = S & 0xFF;
    I64 ar, ag, ab;
    if (white) {
        // Without translucentSource the alpha is ignored, so even a pixel of alpha 0 adds its
        // colour.
        ar = translucentSource ? sr * sa / 256 : sr;
        ag = translucentSource ? sg * sa / 256 : sg;
        ab = translucentSource ? sb * sa / 256 : sb;
    } else {
        const I64 tr = ca * cr / 255, tg = ca * cg / 255, tb = ca * cb / 255;
        if (translucentSource) {
            ar = sr * tr * sa / 65536;
            ag = sg * tg * sa / 65536;
            // Blue truncates twice: 3 with tb = 128 and sa = 200 adds 0, where red would add 1.
            ab = ((sb * tb) / 256 * sa) / 256;
        } else {
            ar = sr * tr / 256;
            ag = sg * tg / 256;
            ab = sb * tb / 256;
        }
    }
    const I64 r = Clamp255(((D >> 16) & 0xFF) + ar), g = Clamp255(((D >> 8) & 0xFF) + ag), b = Clamp255((D & 0xFF) + ab);
    return Pack(D >> 24, (r << 16) | (g << 8) | b);
}

}  // namespace imagetest
