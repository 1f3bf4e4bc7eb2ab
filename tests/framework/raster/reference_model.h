/*
 * Draws one triangle pixel by pixel in fixed-point arithmetic. DrawEntry splits a table entry into
 * a format group and option bits, then hands the vertices to Walk, which finds the covered pixels
 * and interpolates 16.16 values over them. Walk calls back for each pixel, and the callback picks
 * ColorPixel or TexturedPixel to mix the values into the destination. Nothing clips, so the
 * triangle must lie inside the caller's buffer. Shifts, thresholds and wrapping casts decide exact
 * results, so a rewrite that is equal only on paper can change pixels.
 */
#pragma once

// A slow, plain reference of the drawing variants, written channel by channel from the
// rules the variants follow, to check the optimised variants pixel for pixel.

#include <algorithm>
#include <cstdint>
#include <functional>

#include "framework/raster/TriangleTypes.h"

namespace Lumo::raster_reference {

// Member order matters: Walk fills this by position from its six interpolated values.
struct Values {
    int32_t u = 0, v = 0, a = 0, r = 0, g = 0, b = 0;
};

// Walk adds to the counter without resetting it, so one object can total several triangles.
struct WalkStats {
    long negativeColorPixels = 0;  // pixels where an interpolated colour channel was below 0
};

// Keeps the low 32 bits and drops the rest, so large values wrap instead of saturating.
inline int32_t Low32(__int128 value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

// (difference * (2^48 / distance)) >> 32 with the product wrapped to 64 bits.
inline int32_t Step(int64_t difference, int64_t distance)
{
    // The distance must not be zero. With a difference of 2.0 (0x20000) over 4.0 (0x40000), the
    // reciprocal is 2^30, the product 2^47 and the result 0x8000, which is 0.5 per unit.
    const int64_t reciprocal = (int64_t{1} << 48) / distance;
    const auto product = static_cast<int64_t>(static_cast<uint64_t>(difference) * static_cast<uint64_t>(reciprocal));
    return Low32(product >> 32);
}

// The x step, whole: (difference * (2^48 / distance)) >> 32 without cutting it to 32 bits.
// A step that does not fit 32 bits belongs to an edge less than two rows tall; its rows
// get their true x.
inline int64_t XStep(int64_t difference, int64_t distance)
{
    return static_cast<int64_t>((static_cast<__int128>(difference) * ((int64_t{1} << 48) / distance)) >> 32);
}

// (a * b) >> 16 for an x step and a distance no longer than its edge: no wrapping.
inline int64_t XOffset(int64_t step, int64_t distance)
{
    return static_cast<int64_t>((static_cast<__int128>(step) * distance) >> 16);
}

// Multiplies as unsigned because signed overflow would be undefined; the shift then works on the
// signed 64-bit result, so negative products keep their sign.
inline int32_t ProductShift16(int64_t a, int64_t b)
{
    return Low32(static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)) >> 16);
}

// Scan conversion: calls pixel(x, y, values) for every covered pixel, top row first.
inline void Walk(const TriFixedVertex input[3], const std::function<void(int, int, const Values&)>& pixel,
                 WalkStats* stats = nullptr)
{
    TriFixedVertex p[3] = {input[0], input[1], input[2]};
    // Three compare-and-swap steps order the vertices by y, so the edge from top to bottom is the
    // long one and mid splits the triangle in two.
    if (p[0].y > p[1].y) std::swap(p[0], p[1]);
    if (p[1].y > p[2].y) std::swap(p[1], p[2]);
    if (p[0].y > p[1].y) std::swap(p[0], p[1]);
    const TriFixedVertex& top = p[0];
    const TriFixedVertex& mid = p[1];
    const TriFixedVertex& bot = p[2];

    // Rounds up to the next whole row: 1.5 gives 2, 1.0 stays 1. Rows run from the top's value up
    // to but excluding the bottom's, so triangles stacked on a shared horizontal edge do not both
    // draw its row. Widening first keeps the addition from overflowing.
    auto row = [](int32_t y) { return static_cast<int32_t>((int64_t{y} + 0xFFFF) >> 16); };
    const int32_t yTop = row(top.y), yBottom = row(bot.y), yMid = row(mid.y);
    // Also guards the divisions by dy below, since equal heights give equal rows.
    if (yTop == yBottom) return;

    // Same order as the members of Values; changing one without the other mixes up the channels.
    int32_t TriFixedVertex::*const fields[6] = {&TriFixedVertex::u,   &TriFixedVertex::v,
                                                &TriFixedVertex::alpha, &TriFixedVertex::red,
                                                &TriFixedVertex::green, &TriFixedVertex::blue};
    const int64_t dy = int64_t{bot.y} - top.y;
    const int64_t dx = XStep(int64_t{bot.x} - top.x, dy);
    int32_t dq[6];
    for (int i = 0; i < 6; ++i) dq[i] = Step(int64_t{bot.*fields[i]} - top.*fields[i], dy);

    // Measures where the long edge passes the middle vertex's height. If mid lies on that edge the
    // triangle has no width, and the return avoids dividing by zero.
    const int64_t midDy = int64_t{mid.y} - top.y;
    const int64_t xLongAtMid = XOffset(dx, midDy) + top.x;
    if (mid.x == xLongAtMid) return;
    // Negative when mid is left of the long edge. The value difference is taken in the same
    // direction, so dqdx is still the change per pixel to the right, and one set serves the whole
    // triangle.
    const int64_t invWidth = (int64_t{1} << 48) / (int64_t{mid.x} - xLongAtMid);
    int32_t dqdx[6];
    for (int i = 0; i < 6; ++i) {
        const int64_t longAtMid =
            int64_t{top.*fields[i]} +
            (static_cast<int64_t>(static_cast<uint64_t>(dq[i]) * static_cast<uint64_t>(midDy)) >> 16);
        dqdx[i] = Low32(static_cast<int64_t>(static_cast<uint64_t>(int64_t{mid.*fields[i]} - longAtMid) *
                                             static_cast<uint64_t>(invWidth)) >>
                        32);
    }
    const bool longLeft = xLongAtMid < mid.x;

    // A half without rows gets step 0, which also avoids dividing by a zero height when the top or
    // bottom edge is flat.
    const int64_t dxUpper = yMid > yTop ? XStep(int64_t{mid.x} - top.x, midDy) : 0;
    const int64_t dxLower = yBottom > yMid ? XStep(int64_t{bot.x} - mid.x, int64_t{bot.y} - mid.y) : 0;

    // Distance from the top vertex down to the first drawn row. A top at 1.25 starts at row 2, so
    // pre is 0.75, and x and all values are moved along the long edge by that much.
    const int64_t pre = (int64_t{yTop} << 16) - top.y;
    int64_t xLong = XOffset(dx, pre) + top.x;
    // Unsigned, so that the repeated additions wrap with defined behaviour.
    uint32_t qLong[6];
    for (int i = 0; i < 6; ++i) {
        qLong[i] = static_cast<uint32_t>(ProductShift16(dq[i], pre)) + static_cast<uint32_t>(top.*fields[i]);
    }

    // xLong and qLong are captured by reference and carry on from the upper half into the lower,
    // so the upper half must run first. The short edge is passed by value, as each half has its
    // own.
    auto rows = [&](int32_t first, int32_t last, int64_t xShort, int64_t dxShort) {
        for (int32_t y = first; y < last; ++y) {
            const int64_t left = longLeft ? xLong : xShort;
            const int64_t right = longLeft ? xShort : xLong;
            // Both ends round up, making the left end inclusive and the right exclusive: 2.25 to
            // 5.0 covers pixels 3 and 4. A count of zero or less draws nothing, but the edges
            // still advance.
            const int64_t xs = (left + 0xFFFF) & ~int64_t{0xFFFF};
            const int64_t xe = (right + 0xFFFF) & ~int64_t{0xFFFF};
            const int64_t count = (xe - xs) >> 16;
            uint32_t q[6];
            for (int i = 0; i < 6; ++i) {
                // Moves the values from the exact long edge to the first whole pixel. The distance
                // is negative when the long edge is on the right.
                q[i] = static_cast<uint32_t>(ProductShift16(dqdx[i], xs - xLong)) + qLong[i];
            }
            for (int64_t k = 0; k < count; ++k) {
                Values values{static_cast<int32_t>(q[0]), static_cast<int32_t>(q[1]), static_cast<int32_t>(q[2]),
                              static_cast<int32_t>(q[3]), static_cast<int32_t>(q[4]), static_cast<int32_t>(q[5])};
                if (stats != nullptr && (values.a < 0 || values.r < 0 || values.g < 0 || values.b < 0)) {
                    ++stats->negativeColorPixels;
                }
                pixel(static_cast<int>((xs >> 16) + k), y, values);
                for (int i = 0; i < 6; ++i) q[i] += static_cast<uint32_t>(dqdx[i]);
            }
            xLong += dx;
            xShort += dxShort;
            for (int i = 0; i < 6; ++i) qLong[i] += static_cast<uint32_t>(dq[i]);
        }
    };
    if (yMid > yTop) {
        rows(yTop, yMid, XOffset(dxUpper, pre) + top.x, dxUpper);
    }
    if (yBottom > yMid) {
        // The short edge restarts at the middle vertex, so it needs its own distance to the first
        // row of the lower half.
        const int64_t pre2 = (int64_t{yMid} << 16) - mid.y;
        rows(yMid, yBottom, XOffset(dxLower, pre2) + mid.x, dxLower);
    }
}

inline uint32_t Channel(uint32_t word, int shift) { return (word >> shift) & 0xFFu; }
// Limits the low end only; callers mask or shift away what lies above a byte.
inline uint32_t Clamp(int32_t value) { return value < 0 ? 0u : static_cast<uint32_t>(value); }

// 16-bit layouts: red at redShift with redBits, green at 5 with greenBits, blue at 0.
struct Layout16 {
    int redShift;
    int greenBits;
};
inline Layout16 LayoutOf(int group) { return group == Rgb565 ? Layout16{11, 6} : Layout16{10, 5}; }

// With 565, channels 255, 128, 0 become 31, 32, 0 and pack to 0xFC00; with the other layout green
// becomes 16 and the result is 0x7E00.
inline uint32_t Pack16(int group, uint32_t r8, uint32_t g8, uint32_t b8)
{
    const Layout16 l = LayoutOf(group);
    return ((r8 >> 3) << l.redShift) | ((g8 >> (8 - l.greenBits)) << 5) | (b8 >> 3);
}

// Adds a scaled destination to 8-bit source channels field by field (16-bit formats).
inline uint32_t Blend16(int group, uint32_t dst, uint32_t r8, uint32_t g8, uint32_t b8, uint32_t a)
{
    const Layout16 l = LayoutOf(group);
    // Destination weight in 32nds, 0 to 31. Fields are added without clamping, which holds as long
    // as the source channels, already scaled by alpha, do not exceed a. For a = 127 the weight is
    // 16, so a full red of 31 contributes 15.
    const uint32_t w = (255 - a) >> 3;
    const uint32_t dr = (dst >> l.redShift) & 31u;
    const uint32_t dg = (dst >> 5) & ((1u << l.greenBits) - 1);
    const uint32_t db = dst & 31u;
    const uint32_t r = (r8 >> 3) + ((dr * w) >> 5);
    const uint32_t g = (g8 >> (8 - l.greenBits)) + ((dg * w) >> 5);
    const uint32_t b = (b8 >> 3) + ((db * w) >> 5);
    return (r << l.redShift) | (g << 5) | b;
}

// Vertex-coloured pixel work on 16.16 channels.
inline void ColorPixel(int group, const Values& q, uint32_t& pixel)
{
    const uint32_t a = Clamp(q.a), r = Clamp(q.r), g = Clamp(q.g), b = Clamp(q.b);
    // Alpha up to 8.0 leaves the pixel alone, and above 240.0 the colour is stored as opaque.
    // Exactly 240.0 still blends here, whereas TexturedPixel stores from 240 on.
    if (a <= 0x80000u) return;
    if (a > 0xF00000u) {
        if (group < Rgb565) {
            pixel = 0xFF000000u | (((r >> 16) & 0xFFu) << 16) | (((g >> 16) & 0xFFu) << 8) | ((b >> 16) & 0xFFu);
        } else {
            pixel = Pack16(group, (r >> 16) & 0xFFu, (g >> 16) & 0xFFu, (b >> 16) & 0xFFu);
        }
        return;
    }
    const uint32_t s = a >> 16;
    const uint32_t r8 = (((r >> 16) & 0xFFu) * s) >> 8;
    const uint32_t g8 = (((g >> 16) & 0xFFu) * s) >> 8;
    const uint32_t b8 = (((b >> 16) & 0xFFu) * s) >> 8;
    if (group == Argb8888) {
        const uint32_t d = pixel >> 24;
        // Combined coverage on a scale of 256: s = 128 over d = 0 gives 128, over d = 255 gives
        // 256. As s is at least 8 here, o is never zero.
        const uint32_t o = 256 - (((256 - s) * (256 - d)) >> 8);
        // The channels keep different amounts of fraction before multiplying, so equal inputs can
        // differ: 1.9375 with s = 200 gives 1 for red and green but 0 for blue. Unifying the
        // shifts would change results.
        const uint32_t src[3] = {(r * s) >> 24, ((g >> 8) * s) >> 16, ((b >> 16) * s) >> 8};
        uint32_t out = (o - 1) << 24;
        for (int c = 0; c < 3; ++c) {
            // Weights the destination by its own alpha; the division by o then turns the mixed sum
            // back into an unmultiplied colour.
            const uint32_t dc = (Channel(pixel, 16 - 8 * c) * d) >> 8;
            out |= ((((256 - s) * dc + 256 * src[c]) / o) & 0xFFu) << (16 - 8 * c);
        }
        pixel = out;
    } else if (group == Rgb888) {
        const uint32_t w = 255 - s;
        pixel = 0xFF000000u | ((r8 + ((Channel(pixel, 16) * w) >> 8)) << 16) |
                ((g8 + ((Channel(pixel, 8) * w) >> 8)) << 8) | (b8 + ((Channel(pixel, 0) * w) >> 8));
    } else {
        pixel = Blend16(group, pixel, r8, g8, b8, s);
    }
}

inline uint32_t Texel(const TriTextureInfo& t, uint32_t index)
{
    // Outside indices read as transparent black. The unsigned compare also catches small negative
    // indices, which wrap to huge values.
    return index < static_cast<uint32_t>(t.size) ? t.bits[index] : 0u;
}

// Textured pixel work for the option bits (Bilinear, Tint, VertexColor, Blend).
inline void TexturedPixel(int group, int options, const Values& q, const TriTextureInfo& tex,
                          const TriSpanColor& span, uint32_t& pixel)
{
    const bool bilinear = options & Bilinear, tint = options & Tint, vc = options & VertexColor,
               blend = options & Blend;
    const uint32_t width = static_cast<uint32_t>(tex.width);
    uint32_t ca, cr, cg, cb;  // working colour, channel by channel
    if (!bilinear) {
        // Only the combined index is checked, not the column: with width 4, u = 4.0 in row 0 reads
        // the first texel of row 1.
        const uint32_t t = Texel(tex, (static_cast<uint32_t>(q.v) >> 16) * width + (static_cast<uint32_t>(q.u) >> 16));
        ca = t >> 24;
        cr = Channel(t, 16);
        cg = Channel(t, 8);
        cb = Channel(t, 0);
    } else {
        // Texel centres lie at .5, so half a texel is subtracted: u = 2.5 samples column 2 almost
        // alone, while u = 0.25 starts at column -1.
        const int32_t su = static_cast<int32_t>(static_cast<uint32_t>(q.u) - 0x8000u);
        const int32_t sv = static_cast<int32_t>(static_cast<uint32_t>(q.v) - 0x8000u);
        const int32_t column = su >> 16;  // floor
        const int32_t rowIndex = sv >> 16;
        // Forces the fraction to an odd value from 1 to 0xFFFF. With a fraction of 0 in both
        // directions, 0x10000 * 0x10000 would overflow 32 bits to zero.
        const uint32_t fu = (static_cast<uint32_t>(su) & 0xFFFEu) + 1;
        const uint32_t fv = (static_cast<uint32_t>(sv) & 0xFFFEu) + 1;
        const uint32_t base = static_cast<uint32_t>(rowIndex) * width + static_cast<uint32_t>(column);
        const uint32_t t[4] = {Texel(tex, base), Texel(tex, base + 1), Texel(tex, base + width),
                               Texel(tex, base + width + 1)};
        const uint32_t area[4] = {((0x10000 - fu) * (0x10000 - fv)) >> 16, ((0x10000 - fv) * fu) >> 16,
                                  ((0x10000 - fu) * fv) >> 16, (fu * fv) >> 16};
        ca = 0;
        uint32_t sr = 0, sg = 0, sb = 0;
        for (int i = 0; i < 4; ++i) {
            // Weighting by texel alpha premultiplies the colours, so transparent texels add no
            // tint. Truncation costs a little: an opaque texel hit at its centre yields alpha 254,
            // not 255.
            const uint32_t w = ((t[i] >> 24) * area[i]) >> 16;
            ca += w;
            sr += Channel(t[i], 16) * w;
            sg += Channel(t[i], 8) * w;
            sb += Channel(t[i], 0) * w;
        }
        cr = sr >> 8;
        cg = sg >> 8;
        cb = sb >> 8;
    }
    uint32_t a = blend ? ca : 255u;
    // Tested before the tint or vertex factor, so a faint texel is skipped whatever the factor is.
    if (blend && a <= 8) return;
    if (tint || vc) {
        uint32_t f[4];
        const uint32_t spanChannels[4] = {static_cast<uint32_t>(span.alpha), static_cast<uint32_t>(span.red),
                                          static_cast<uint32_t>(span.green), static_cast<uint32_t>(span.blue)};
        const uint32_t vertexChannels[4] = {Clamp(q.a), Clamp(q.r), Clamp(q.g), Clamp(q.b)};
        for (int i = 0; i < 4; ++i) {
            // Vertex channels are 16.16 and span channels plain bytes, hence the different shifts.
            // Span 128 with vertex 255.0 gives 127.
            f[i] = tint && vc ? (spanChannels[i] * vertexChannels[i]) >> 24
                              : (vc ? vertexChannels[i] >> 16 : spanChannels[i]);
        }
        a = (a * f[0]) >> 8;
        cr = ((cr * f[1]) >> 8) & 0xFFu;
        cg = ((cg * f[2]) >> 8) & 0xFFu;
        cb = ((cb * f[3]) >> 8) & 0xFFu;
        // Filtered colours already carry the texel alpha, so they need the factor's alpha too to
        // match the new a. Unfiltered ones are multiplied by a further down.
        if (bilinear) {
            cr = (cr * f[0]) >> 8;
            cg = (cg * f[0]) >> 8;
            cb = (cb * f[0]) >> 8;
        }
    }
    // Tint or vertex colour can blend even without the Blend bit: a span alpha of 128 turns 255
    // into 127, which is below 240.
    const bool store = (!tint && !vc && !blend) || a >= 240;
    if (store) {
        pixel = group < Rgb565 ? (0xFF000000u | (cr << 16) | (cg << 8) | cb) : Pack16(group, cr, cg, cb);
        return;
    }
    // Source channels multiplied by the alpha, unless the sample is premultiplied already.
    const uint32_t sr = bilinear ? cr : (cr * a) >> 8;
    const uint32_t sg = bilinear ? cg : (cg * a) >> 8;
    const uint32_t sb = bilinear ? cb : (cb * a) >> 8;
    if (group == Argb8888) {
        const uint32_t da = pixel >> 24;
        const uint32_t oa = 256 - (((256 - a) * (256 - da)) >> 8);
        // Reachable because the factor can bring a down to 0 after the early test: 9 * 20 >> 8 is
        // 0, and over a destination alpha of 0 the division would be by zero.
        if (oa == 0) {
            pixel = 0;
            return;
        }
        const uint32_t src[3] = {sr, sg, sb};
        uint32_t out = (oa - 1) << 24;
        for (int c = 0; c < 3; ++c) {
            const uint32_t dc = (Channel(pixel, 16 - 8 * c) * da) >> 8;
            out |= ((((256 - a) * dc + 256 * src[c]) / oa) & 0xFFu) << (16 - 8 * c);
        }
        pixel = out;
    } else if (group == Rgb888) {
        const uint32_t w = 255 - a;
        pixel = 0xFF000000u | ((sr + ((Channel(pixel, 16) * w) >> 8)) << 16) |
                ((sg + ((Channel(pixel, 8) * w) >> 8)) << 8) | (sb + ((Channel(pixel, 0) * w) >> 8));
    } else {
        pixel = Blend16(group, pixel, sr, sg, sb, a);
    }
}

// Draws one triangle as table entry `entry` would into a buffer of `stride` pixels a
// row, pixels given as 32-bit values (16-bit formats use the low half).
inline void DrawEntry(int entry, const TriFixedVertex vertices[3], uint32_t* pixels, int stride,
                      const TriTextureInfo& texture, const TriSpanColor& span, WalkStats* stats = nullptr)
{
    const int group = entry & 96;
    const int options = entry & 31;
    TriFixedVertex v[3] = {vertices[0], vertices[1], vertices[2]};
    // Without a texture the span colour is multiplied into the vertices once, before
    // interpolation; textured entries combine the two per pixel instead. The work is done on a
    // copy, so the caller's vertices stay unchanged.
    if ((options & (Textured | VertexColor | Tint)) == (VertexColor | Tint)) {
        for (TriFixedVertex& p : v) {
            p.alpha = static_cast<int32_t>((static_cast<uint32_t>(p.alpha) * static_cast<uint32_t>(span.alpha)) >> 8);
            p.red = static_cast<int32_t>((static_cast<uint32_t>(p.red) * static_cast<uint32_t>(span.red)) >> 8);
            p.green = static_cast<int32_t>((static_cast<uint32_t>(p.green) * static_cast<uint32_t>(span.green)) >> 8);
            p.blue = static_cast<int32_t>((static_cast<uint32_t>(p.blue) * static_cast<uint32_t>(span.blue)) >> 8);
        }
    }
    Walk(
        v,
        [&](int x, int y, const Values& q) {
            uint32_t& pixel = pixels[y * stride + x];
            if (options & Textured) {
                TexturedPixel(group, options & 15, q, texture, span, pixel);
            } else if (options & VertexColor) {
                ColorPixel(group, q, pixel);
            } else if (group < Rgb565) {
                const auto fixed = [](int32_t c) { return static_cast<int32_t>(std::clamp(c, 0, 255)) << 16; };
                // Uses the Rgb888 rule even for Argb8888, so written pixels end up with alpha 255.
                // The 16-bit groups have no branch here and leave the buffer unchanged.
                ColorPixel(Rgb888, Values{0, 0, fixed(span.alpha), fixed(span.red), fixed(span.green), fixed(span.blue)},
                           pixel);
            }
        },
        stats);
}

}  // namespace Lumo::raster_reference
