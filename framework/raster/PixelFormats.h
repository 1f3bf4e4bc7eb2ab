#pragma once

// How a colour becomes a destination pixel, per destination format: the opaque store and
// the blend of the textured variants (working colour c as an 8-8-8-8 word, working alpha
// a from 0 to 239 in a blend) and of the vertex-coloured variants (16.16 channels).
// All arithmetic is unsigned 32-bit, shifts logical.

#include <array>
#include <cstdint>

namespace Lumo::raster {

// floor(n / d) for d from 1 to 256 and n below 2^24, as (n * reciprocal[d]) >> 32 with
// reciprocal[d] = floor(2^32 / d) + 1: the error of the reciprocal, times n, stays below
// 2^32 / d, so the quotient is exact.
inline constexpr auto kCoverageReciprocals = [] {
    std::array<uint64_t, 257> table{};
    for (uint64_t d = 1; d <= 256; ++d) {
        table[d] = ((uint64_t{1} << 32) / d) + 1;
    }
    return table;
}();

inline uint32_t DivideByCoverage(uint32_t n, uint64_t reciprocal)
{
    return static_cast<uint32_t>((n * reciprocal) >> 32);
}

// One channel of a composite over a destination with its own alpha, in steps of 1/256:
// ((256 - a) * destination + 256 * source) / coverage, keeping eight bits. The packed
// forms of the formulas carry the red sum in the top 16 bits of a 32-bit word, so only
// its low 16 bits survive there.
inline uint32_t CompositeChannel(uint32_t na, uint32_t destination, uint32_t source, uint64_t reciprocal,
                                 uint32_t sumMask)
{
    return DivideByCoverage((na * destination + (source << 8)) & sumMask, reciprocal) & 0xFFu;
}

// 32-bit destination with its own alpha: the blends composite over the destination's
// alpha and divide by the combined coverage.
struct FormatArgb8888 {
    using Pixel = uint32_t;

    static void StoreTexel(Pixel& pixel, uint32_t c) { pixel = c | 0xFF000000u; }

    // The destination's channels weighted by its own alpha, then the composite with the
    // source channels (already multiplied by the source alpha, red and blue paired as
    // 0x00RR00BB) at weight a.
    static void Composite(Pixel& pixel, uint32_t a, uint32_t sourceRedBlue, uint32_t sourceGreen)
    {
        const uint32_t d = pixel;
        const uint32_t da = d >> 24;
        const uint32_t na = 256 - a;
        if (da == 255 && a != 0) {
            // Over an opaque pixel the coverage is 256: the division is a shift, and red
            // and blue share their multiplications (each sum stays below 2^16). A channel
            // weighted by alpha 255, (x * 255) >> 8, is x - 1 for every x but 0.
            const uint32_t rb = d & 0xFF00FFu;
            const uint32_t drb = rb - (((rb + 0xFF00FFu) >> 8) & 0x10001u);
            const uint32_t g0 = (d >> 8) & 0xFFu;
            const uint32_t dg = g0 - ((g0 + 0xFFu) >> 8);
            const uint32_t outRedBlue = ((na * drb + (sourceRedBlue << 8)) >> 8) & 0xFF00FFu;
            const uint32_t outGreen = ((na * dg + (sourceGreen << 8)) >> 8) & 0xFFu;
            pixel = 0xFF000000u | outRedBlue | (outGreen << 8);
            return;
        }
        const uint32_t oa = 256 - ((na * (256 - da)) >> 8);
        if (oa == 0) {
            pixel = 0;
            return;
        }
        const uint64_t reciprocal = kCoverageReciprocals[oa];
        const uint32_t dr = (((d >> 16) & 0xFFu) * da) >> 8;
        const uint32_t dg = (((d >> 8) & 0xFFu) * da) >> 8;
        const uint32_t db = ((d & 0xFFu) * da) >> 8;
        pixel = ((oa - 1) << 24) | (CompositeChannel(na, dr, sourceRedBlue >> 16, reciprocal, 0xFFFFu) << 16) |
                (CompositeChannel(na, dg, sourceGreen, reciprocal, 0xFFFFFFFFu) << 8) |
                CompositeChannel(na, db, sourceRedBlue & 0xFFu, reciprocal, 0xFFFFFFFFu);
    }

    template <bool kPremultiplied>
    static void BlendTexel(Pixel& pixel, uint32_t c, uint32_t a)
    {
        if constexpr (kPremultiplied) {
            Composite(pixel, a, c & 0xFF00FFu, (c >> 8) & 0xFFu);
        } else {
            Composite(pixel, a, (((c & 0xFF00FFu) * a) >> 8) & 0xFF00FFu, (((c >> 8) & 0xFFu) * a) >> 8);
        }
    }

    static void StoreColor(Pixel& pixel, uint32_t r, uint32_t g, uint32_t b)
    {
        pixel = 0xFF000000u | (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | ((b >> 16) & 0xFFu);
    }

    // s is the blend weight 8 to 240; the red keeps the fraction bits of r, the green
    // eight of them and the blue none.
    static void BlendColor(Pixel& pixel, uint32_t s, uint32_t r, uint32_t g, uint32_t b)
    {
        Composite(pixel, s, (((r * s) >> 24) << 16) | ((((b >> 16) * s) >> 8) & 0xFFu),
                  (((g >> 8) * s) >> 16) & 0xFFu);
    }
};

// 32-bit destination whose top byte carries nothing: never read, always written as 0xFF.
// The blends weight the destination by 255 - a and add without a division.
struct FormatRgb888 {
    using Pixel = uint32_t;

    static void StoreTexel(Pixel& pixel, uint32_t c) { pixel = c | 0xFF000000u; }

    template <bool kPremultiplied>
    static void BlendTexel(Pixel& pixel, uint32_t c, uint32_t a)
    {
        uint32_t s;
        if constexpr (kPremultiplied) {
            s = c;
        } else {
            s = ((((c & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) | ((((c & 0xFF00u) * a) >> 8) & 0xFF00u);
        }
        const uint32_t d = pixel;
        const uint32_t w = 255 - a;
        const uint32_t t = ((((d & 0xFF00FFu) * w) >> 8) & 0xFF00FFu) | ((((d & 0xFF00u) * w) >> 8) & 0xFF00u);
        pixel = (s + t) | 0xFF000000u;
    }

    static void StoreColor(Pixel& pixel, uint32_t r, uint32_t g, uint32_t b)
    {
        FormatArgb8888::StoreColor(pixel, r, g, b);
    }

    static void BlendColor(Pixel& pixel, uint32_t s, uint32_t r, uint32_t g, uint32_t b)
    {
        const uint32_t rb = ((((r & 0xFF0000u) | (b >> 16)) * s) >> 8) & 0xFF00FFu;
        const uint32_t gg = (((g & 0xFF0000u) * s) >> 16) & 0xFF00u;
        const uint32_t w = 255 - s;
        const uint32_t dst = pixel;
        const uint32_t drb = (((dst & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
        const uint32_t dg = (((dst & 0xFF00u) * w) >> 8) & 0xFF00u;
        pixel = ((rb | gg) + (drb | dg)) | 0xFF000000u;
    }
};

// 16-bit destinations. 5-6-5 and 5-5-5 differ only in where red and green sit: the
// shift that brings the top bits of an 8-8-8 red or green to their field, and the masks.
// Blue is always bits 4 to 0. The destination weight has five bits; red and blue scale
// together in one multiplication, green in a second.
template <uint32_t kRedShift, uint32_t kRedMask, uint32_t kGreenShift, uint32_t kGreenMask>
struct Format16 {
    using Pixel = uint16_t;
    static constexpr uint32_t kRedBlueMask = kRedMask | 0x1Fu;

    static uint32_t Pack(uint32_t rb, uint32_t g)
    {
        return ((rb >> kRedShift) & kRedMask) | ((rb >> 3) & 0x1Fu) | ((g >> kGreenShift) & kGreenMask);
    }

    static uint32_t ScaleDestination(uint32_t d, uint32_t w)
    {
        return ((((d & kRedBlueMask) * w) >> 5) & kRedBlueMask) | ((((d & kGreenMask) * w) >> 5) & kGreenMask);
    }

    static void StoreTexel(Pixel& pixel, uint32_t c) { pixel = static_cast<Pixel>(Pack(c, c)); }

    template <bool kPremultiplied>
    static void BlendTexel(Pixel& pixel, uint32_t c, uint32_t a)
    {
        uint32_t rb;
        uint32_t g;
        if constexpr (kPremultiplied) {
            rb = c & 0xFF00FFu;
            g = c & 0xFF00u;
        } else {
            rb = (((c & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
            g = (((c & 0xFF00u) * a) >> 8) & 0xFF00u;
        }
        pixel = static_cast<Pixel>(Pack(rb, g) + ScaleDestination(pixel, (255 - a) >> 3));
    }

    static void StoreColor(Pixel& pixel, uint32_t r, uint32_t g, uint32_t b)
    {
        pixel = static_cast<Pixel>(((r >> kRedShift) & kRedMask) | ((g >> (kGreenShift + 8)) & kGreenMask) |
                                   ((b >> 19) & 0x1Fu));
    }

    static void BlendColor(Pixel& pixel, uint32_t s, uint32_t r, uint32_t g, uint32_t b)
    {
        const uint32_t rb = ((((r & 0xFF0000u) | (b >> 16)) * s) >> 8) & 0xFF00FFu;
        const uint32_t gg = (((g & 0xFF0000u) * s) >> 16) & 0xFF00u;
        pixel = static_cast<Pixel>(Pack(rb, gg) + ScaleDestination(pixel, (255 - s) >> 3));
    }
};

using FormatRgb565 = Format16<8, 0xF800u, 5, 0x07E0u>;
using FormatRgb555 = Format16<9, 0x7C00u, 6, 0x03E0u>;

// An interpolated colour channel can fall a few 1/65536 below 0 at the edges of a
// triangle whose vertices have that channel 0; it counts as 0, not as a huge value.
constexpr uint32_t ClampChannel(uint32_t value)
{
    return static_cast<int32_t>(value) < 0 ? 0u : value;
}

}  // namespace Lumo::raster
