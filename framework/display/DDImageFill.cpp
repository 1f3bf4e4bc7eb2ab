// Rectangle fills, straight lines and anti-aliased lines drawn straight into a surface
// image's locked surface, with normal (alpha) and additive blending, 16 and 32 bits.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/base/NumberUtils.h"
#include "framework/display/BlendMath.h"
#include "framework/display/BlitKernels.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/SurfaceDraw.h"
#include "framework/display/TargetClones.h"

namespace Lumo {

namespace {

using surface::ByDepth;
using surface::Channel;
using surface::Clamp255;
using surface::TablesFit;
using surface::Target;

// --- Colour conversions ---------------------------------------------------------------------

std::uint32_t RoundedUp(const Channel& ch, std::uint32_t c) { return ((ch.mask * c + ch.mask) >> 8) & ch.mask; }
// The three conversion rules scale c by 1/256 in the channel's own bit position and differ only in
// the term added first. For mask 0xFF and c = 255, RoundedUp gives 255, while HalfRounded and
// Truncated give 254. The products fit 32 bits as long as the mask lies in the low 24 bits.
std::uint32_t HalfRounded(const Channel& ch, std::uint32_t c) { return ((ch.mask * c + (ch.mask >> 1)) >> 8) & ch.mask; }
std::uint32_t Truncated(const Channel& ch, std::uint32_t c) { return ((ch.mask * c) >> 8) & ch.mask; }

std::uint32_t Convert(const Target& t, const Color& color, std::uint32_t (*rule)(const Channel&, std::uint32_t))
{
    return rule(t.r, Clamp255(color.red)) | rule(t.g, Clamp255(color.green)) | rule(t.b, Clamp255(color.blue));
}

// The three channel layouts of 32-bit surfaces whose channels are whole bytes of the low
// 24 bits, in any order: the red-blue lanes trick is exact for them.
bool ByteLanes(const Target& t)
{
    // Green has to be the middle byte, which leaves red and blue in bytes 0 and 2, in either
    // order, with a free byte between them to take the carry of a product.
    return t.bitCount == 32 && (t.r.mask | t.g.mask | t.b.mask) == 0xFFFFFF && t.r.bits == 8 && t.g.bits == 8 &&
           t.b.bits == 8 && t.g.mask == 0xFF00;
}

// --- Row kernels of the fills ----------------------------------------------------------------

// S + the destination scaled by w = 256 - a, per byte lane (k = 0).
LUMO_TARGET_CLONES void BlendRowLanes(std::uint32_t* row, int count, std::uint32_t s, std::uint32_t w)
{
    for (int i = 0; i < count; ++i)
        row[i] = blend::OverScaled(row[i], s, w);
}

// S + the destination scaled per channel with the rounding term k.
template <class Pixel>
void BlendRowChannels(Pixel* row, int count, std::uint32_t s, std::uint32_t w, const Target& t, bool roundUp)
{
    const std::uint32_t mr = t.r.mask, mg = t.g.mask, mb = t.b.mask;
    // The rounding term is the whole mask. With a 5-bit channel at 31 and w = 255, (31 * 255 + 31)
    // >> 8 is 31; without the term it would drop to 30, so faint fills would darken full channels.
    const std::uint32_t kr = roundUp ? mr : 0, kg = roundUp ? mg : 0, kb = roundUp ? mb : 0;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t d = row[i];
        // The channels are joined by addition, so each sum must stay within its mask. It does for
        // the 5 and 6-bit channels with rounding and the 8-bit ones without, because s was built
        // with the matching alpha. Bits outside the three masks come out as 0.
        row[i] = static_cast<Pixel>(s + ((((d & mr) * w + kr) >> 8) & mr) + ((((d & mg) * w + kg) >> 8) & mg) +
                                    ((((d & mb) * w + kb) >> 8) & mb));
    }
}

// The same arithmetic as BlendRowChannels with roundUp set, with the 565 masks written as
// constants. A change of rounding in one has to be made in the other, or 565 surfaces will differ
// from other 16-bit layouts.
LUMO_TARGET_CLONES void BlendRow565(std::uint16_t* row, int count, std::uint32_t s, std::uint32_t w)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t d = row[i];
        row[i] = static_cast<std::uint16_t>(s + ((((d & 0xF800) * w + 0xF800) >> 8) & 0xF800) +
                                            ((((d & 0x07E0) * w + 0x07E0) >> 8) & 0x07E0) +
                                            ((((d & 0x001F) * w + 0x001F) >> 8) & 0x001F));
    }
}

// Additive source of one channel and the saturating add of a whole pixel.
struct Additive {
    // Keeps pointers into the display's add tables and a reference to the target, so an instance
    // must not outlive either. Both callers build it inside the lock callback, after TablesFit has
    // passed.
    Additive(const Target& t, const DDInterface& d, const Color& color)
        : target(t), rTable(d.rAddTable.data()), gTable(d.gAddTable.data()), bTable(d.bAddTable.data())
    {
        const std::uint32_t a = Clamp255(color.alpha);
        rs = Source(Clamp255(color.red), a, t.r);
        gs = Source(Clamp255(color.green), a, t.g);
        bs = Source(Clamp255(color.blue), a, t.b);
    }
    static std::uint32_t Source(std::uint32_t c, std::uint32_t a, const Channel& ch)
    {
        // The product is brought down to the channel's depth, so it can be added to a raw channel
        // value: c = 200, a = 128 and 5 bits give 100 >> 3 = 12. Depths of 0 or above 8 give 0,
        // since 8 - bits would not be a usable shift for the latter.
        return ch.bits == 0 || ch.bits > 8 ? 0 : ((c * a) / 255) >> (8 - ch.bits);
    }
    std::uint32_t operator()(std::uint32_t d) const
    {
        // Source plus destination is used directly as the table index, without a range check. For
        // a 5-bit channel it reaches 31 + 31 = 62, so the tables must cover twice the channel's
        // range, and saturation comes from their contents.
        return (static_cast<std::uint32_t>(rTable[rs + ((d & target.r.mask) >> target.r.shift)]) << target.r.shift) |
               (static_cast<std::uint32_t>(gTable[gs + ((d & target.g.mask) >> target.g.shift)]) << target.g.shift) |
               (static_cast<std::uint32_t>(bTable[bs + ((d & target.b.mask) >> target.b.shift)]) << target.b.shift);
    }
    const Target& target;
    const int* rTable;
    const int* gTable;
    const int* bTable;
    std::uint32_t rs = 0, gs = 0, bs = 0;
};

// --- Pixel writers of the lines ----------------------------------------------------------------

template <class Pixel, class Op>
struct Plotter {
    const Target& t;
    Op op;
    void operator()(std::int64_t x, std::int64_t y) const
    {
        // Clipping is done per pixel, because the walks may start or end outside the surface. The
        // test must come before the row pointer is formed; it also makes the narrowing of y to int
        // lossless.
        if (x < 0 || y < 0 || x >= t.width || y >= t.height)
            return;
        Pixel* p = t.Row<Pixel>(static_cast<int>(y)) + x;
        *p = static_cast<Pixel>(op(static_cast<std::uint32_t>(*p)));
    }
};

// One direction of the error-term walk: a along the major axis, b along the minor one;
// plot(a, b) draws one pixel. The walk starts at the end with the smaller a and stops when
// a step of b leaves the line's bounding box. The major start after the first pixel is
// TruncateToInt64(a1) + 1, or TruncateToInt64(a1 + 1) when `startRoundsAfterAdding` (the two differ below 0).
template <class Plot>
void WalkMajor(double a1, double b1, double a2, double b2, bool fractionalStart, bool startRoundsAfterAdding,
               const Plot& plot)
{
    // The box is taken from the untruncated ends. Swapping the ends below does not change it.
    const double minA = std::min(a1, a2), maxA = std::max(a1, a2);
    const double minB = std::min(b1, b2), maxB = std::max(b1, b2);
    double da = a2 - a1;
    double db = b2 - b1;
    if (da < 0) {
        std::swap(a1, a2);
        std::swap(b1, b2);
        da = -da;
        db = -db;
    }
    int step = 1;
    if (db < 0) {
        db = -db;
        step = -1;
    }
    std::int64_t a = TruncateToInt64(a1);
    std::int64_t b = TruncateToInt64(b1);
    // The sign of error decides whether b steps along with a. From (0, 0) to (10, 3) it starts at
    // 6 - 10 = -4, with straight = 6 and diagonal = -14, so b steps at a = 2, 6 and 9. With
    // fractionalStart the fraction of b1, times 2 * db, is added, which moves the first step
    // earlier for positive fractions.
    std::int64_t error = fractionalStart
                             ? TruncateToInt64(static_cast<double>(TruncateToInt64(2 * db)) * (b1 - static_cast<double>(TruncateToInt64(b1))) +
                                     static_cast<double>(TruncateToInt64(2 * db - da)))
                             : TruncateToInt64(2 * db - da);
    const std::int64_t diagonal = TruncateToInt64(2 * (db - da));
    const std::int64_t straight = TruncateToInt64(2 * db);
    plot(a, b);
    // For a1 = -0.5 the first form continues at 1 and the second at 0. After the swap above a2 is
    // the larger end, so the loop bound holds for both directions.
    for (a = startRoundsAfterAdding ? TruncateToInt64(a1 + 1) : TruncateToInt64(a1) + 1; static_cast<double>(a) <= a2; ++a) {
        if (error > 0) {
            error += diagonal;
            b += step;
            // The truncated error terms can ask for one step of b too many, so the box is tested
            // after the step and before the pixel is drawn.
            if (static_cast<double>(a) < minA || static_cast<double>(b) < minB || static_cast<double>(a) > maxA ||
                static_cast<double>(b) > maxB)
                break;
        } else {
            error += straight;
        }
        plot(a, b);
    }
}

// The error-term walk of a straight line; `plot` draws one pixel.
template <class Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool fractionalStart, const Plot& plot)
{
    // The strict comparison sends exact diagonals and zero-length lines to the y-major walk. That
    // walk passes (y, x), and its lambda swaps them back for plot. A zero-length line draws just
    // its first pixel.
    if (std::fabs(x2 - x1) > std::fabs(y2 - y1))
        WalkMajor(x1, y1, x2, y2, fractionalStart, false, [&](std::int64_t x, std::int64_t y) { plot(x, y); });
    else
        WalkMajor(y1, x1, y2, x2, fractionalStart, true, [&](std::int64_t y, std::int64_t x) { plot(x, y); });
}

// Pixel operation of a normal straight line.
struct LineNormal {
    bool opaque = true;
    std::uint32_t value = 0;  // the half-rounded colour, or S when translucent
    std::uint32_t w = 0;
    Channel r, g, b;
    std::uint32_t operator()(std::uint32_t d) const
    {
        if (opaque)
            return value;
        return value + Part(d, r) + Part(d, g) + Part(d, b);
    }
    std::uint32_t Part(std::uint32_t d, const Channel& ch) const
    {
        // Half the mask is added before the shift, as in MakeLineNormal's source term. The two
        // parts together cannot exceed the mask for channels of up to 8 bits, so plain addition
        // does not carry into a neighbour.
        return (((ch.mask >> 1) + (d & ch.mask) * w) >> 8) & ch.mask;
    }
};

LineNormal MakeLineNormal(const Target& t, const Color& color)
{
    LineNormal op;
    op.r = t.r;
    op.g = t.g;
    op.b = t.b;
    const std::uint32_t a = Clamp255(color.alpha);
    if (a == 255) {
        op.value = Convert(t, color, HalfRounded);
        return op;
    }
    op.opaque = false;
    op.w = 256 - a;
    // Alpha is applied to the colour first and the channel mask second. For c = 255, a = 128 and
    // mask 0xFF the inner step gives 128 and the result is 127; over a destination of 255 the
    // pixel ends at 127 + 127 = 254.
    auto source = [a](const Channel& ch, std::uint32_t c) {
        return (((ch.mask >> 1) + ch.mask * ((c * a + 128) >> 8)) >> 8) & ch.mask;
    };
    op.value = source(t.r, Clamp255(color.red)) + source(t.g, Clamp255(color.green)) + source(t.b, Clamp255(color.blue));
    return op;
}

template <class Op>
void DrawWalk(const Target& t, double x1, double y1, double x2, double y2, bool fractionalStart, const Op& op)
{
    // Only the type of the `pixel` argument is used, to pick the Plotter's pixel width. The
    // operation is held by reference and must live until the walk returns.
    ByDepth(t, [&](auto pixel) {
        WalkLine(x1, y1, x2, y2, fractionalStart, Plotter<decltype(pixel), const Op&>{t, op});
    });
}

// Blends colour c into pixel d with weight w (0..255).
struct SmoothBlend {
    const Target& t;
    std::uint32_t c;
    std::uint32_t spreadMask;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t w) const
    {
        // The weights add up to 256, so w = 0 leaves the destination channels unchanged, while w =
        // 255 still keeps 1/256 of them.
        const std::uint32_t iw = 256 - w;
        if (t.bitCount == 32) {
            // Red and blue share one multiplication: a lane reaches at most 0xFF * 256 = 0xFF00,
            // which stays below the next lane. The top byte of the result is 0.
            return (((c & 0xFF00FF) * w + (d & 0xFF00FF) * iw) >> 8 & 0xFF00FF) |
                   (((c & 0xFF00) * w + (d & 0xFF00) * iw) >> 8 & 0xFF00);
        }
        if (spreadMask != 0) {
            const std::uint32_t sc = surface::Spread(c, spreadMask);
            const std::uint32_t sd = surface::Spread(d, spreadMask);
            // Weights are cut to 32 steps here so that the products fit the gaps of the spread
            // pixel. Both are rounded down: w = 96 gives 12 and 20, but w = 100 gives 12 and 19,
            // which sum to 31. The upper half is then folded back to 16 bits.
            const std::uint32_t a = ((sc * (w >> 3)) >> 5) & spreadMask;
            const std::uint32_t b = ((sd * (iw >> 3)) >> 5) & spreadMask;
            return (((a >> 16) | a) + ((b >> 16) | b)) & 0xFFFF;
        }
        auto part = [&](const Channel& ch) { return (((c & ch.mask) * w + (d & ch.mask) * iw) >> 8) & ch.mask; };
        return part(t.r) | part(t.g) | part(t.b);
    }
};

template <class Pixel>
void SmoothLine(const Target& t, double x1, double y1, double x2, double y2, const Color& color)
{
    const SmoothBlend blend{t, Convert(t, color, Truncated), t.bitCount == 16 ? t.SpreadMask() : 0};
    const std::uint32_t alpha = Clamp255(color.alpha);
    auto plot = [&](std::int64_t x, std::int64_t y, std::uint32_t weight) {
        if (x < 0 || y < 0 || x >= t.width || y >= t.height)
            return;
        // Scaling by alpha + 1 lets a full weight reach alpha itself: 255 * 129 >> 8 is 128 for
        // alpha 128. Alpha 0 makes every weight 0.
        const std::uint32_t w = alpha == 255 ? weight : (weight * (alpha + 1)) >> 8;
        Pixel* p = t.Row<Pixel>(static_cast<int>(y)) + x;
        *p = static_cast<Pixel>(blend(*p, w));
    };

    std::int64_t x1i = TruncateToInt64(x1), y1i = TruncateToInt64(y1), x2i = TruncateToInt64(x2), y2i = TruncateToInt64(y2);
    // Ends are ordered by row, so y only ever steps by +1 and dir alone carries the direction of
    // x. The doubles are swapped too, because the start fraction and the slope are taken from
    // them.
    if (y1i > y2i) {
        std::swap(x1i, x2i);
        std::swap(y1i, y2i);
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    std::int64_t dxi = x2i - x1i;
    const std::int64_t dyi = y2i - y1i;
    double dxd = x2 - x1;
    const double dyd = y2 - y1;
    std::int64_t dir = 1;
    if (dxi < 0) {
        dxi = -dxi;
        dxd = -dxd;
        dir = -1;
    }
    // acc is a 16-bit fraction whose top byte is the share of the neighbouring pixel. It starts
    // from the product of both start fractions: (10.5, 20.5) gives 0.25 * 65536 = 16384, hence a
    // first weight of 255 - 64 = 191. If either coordinate is whole, it starts at 0.
    std::uint32_t acc = static_cast<std::uint32_t>(
        TruncateToInt64(std::fabs(x1 - static_cast<double>(x1i)) * std::fabs(y1 - static_cast<double>(y1i)) * 65536.0));
    const bool xMajor = dxi >= dyi;
    // When both ends lie in one pixel row (column) the minor delta may run backwards; the
    // walk only ever steps forwards, so such a line keeps to its row instead of wrapping the
    // accumulator into a step. Steps too large for the accumulator are capped.
    const double ratio = (xMajor ? dyd / dxd : dxd / dyd) * 65536.0;
    // A line of zero length gives 0 / 0, and the comparison is false for that NaN, so the step
    // becomes 0.
    const auto step = ratio > 0 ? static_cast<std::uint32_t>(std::min(ratio, 4294967295.0)) : 0u;
    plot(x1i, y1i, 255 - ((acc >> 8) & 255));
    std::int64_t x = x1i;
    std::int64_t y = y1i;
    // Both end pixels are drawn outside the loop, hence one step fewer than the major distance.
    // For a line inside one pixel this is -1 and the loop does not run.
    const std::int64_t steps = (xMajor ? dxi : dyi) - 1;
    for (std::int64_t i = 0; i < steps; ++i) {
        acc += step;
        // A carry moves the line one pixel along the minor axis. For 10 across and 3 down from
        // whole coordinates the step is 19660: the first pixel splits 179 to 76, and the fourth
        // addition reaches 78640, which leaves 13104 and moves y down.
        if (acc >= 0x10000) {
            acc &= 0xFFFF;
            if (xMajor)
                y += 1;
            else
                x += dir;
        }
        if (xMajor)
            x += dir;
        else
            y += 1;
        const std::uint32_t w = (acc >> 8) & 255;
        plot(x, y, 255 - w);
        if (xMajor) {
            if (y + 1 < t.height)
                plot(x, y + 1, w);
        } else if (x + dir >= 0 && x + dir < t.width) {
            plot(x + dir, y, w);
        }
    }
    plot(x2i, y2i, 255 - ((acc >> 8) & 255));
}

// Lines longer than this are not walked (no surface is that large).
bool LineFits(double x1, double y1, double x2, double y2)
{
    // The limit also bounds the work: SmoothLine has no early exit and steps through pixels
    // outside the surface too. NaN and infinite ends are rejected before any conversion to
    // integers.
    constexpr double kLimit = 1 << 20;
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) && std::fabs(x1) < kLimit &&
           std::fabs(y1) < kLimit && std::fabs(x2) < kLimit && std::fabs(y2) < kLimit;
}

}  // namespace

// --- Fills ---------------------------------------------------------------------------------------

bool DDImage::FillRectNormal(const Rect& rect, const Color& color)
{
    return surface::WithLockedSurface(*this, true, [&](const Target& t) {
        const Rect r = rect.Intersection(Rect(0, 0, t.width, t.height));
        // An empty intersection ends the callback before any row pointer is formed. The callback
        // returns nothing, so the caller is not told of it.
        if (r.width <= 0 || r.height <= 0)
            return;
        const std::uint32_t a = Clamp255(color.alpha);
        if (a == 255) {
            // The depths use different rules on purpose of matching results: opaque white becomes
            // 0xFFFF on a 565 surface, but 0xFEFEFE with byte channels.
            const std::uint32_t value = t.bitCount == 16 ? Convert(t, color, RoundedUp) : Convert(t, color, Truncated);
            const kernels::BlitKernelSet& k = kernels::Kernels();
            const std::ptrdiff_t bytes = t.bitCount / 8;
            if (t.bitCount == 16) {
                k.fill16(t.Row<std::uint16_t>(r.y) + r.x, t.pitch / bytes, r.width, r.height,
                         static_cast<std::uint16_t>(value));
            } else {
                k.fill(t.Row<std::uint32_t>(r.y) + r.x, t.pitch / bytes, r.width, r.height, value);
            }
            return;
        }
        // The two constants differ only when the low byte of c * a is exactly 128: c = 128 and a =
        // 1 give 1 with 128, but 0 with 127.
        const std::uint32_t round = t.bitCount == 16 ? 128 : 127;
        auto source = [&](const Channel& ch, std::uint32_t c) {
            return ((ch.mask + ch.mask * ((c * a + round) >> 8)) >> 8) & ch.mask;
        };
        const std::uint32_t s = source(t.r, Clamp255(color.red)) + source(t.g, Clamp255(color.green)) +
                                source(t.b, Clamp255(color.blue));
        // Here a is at most 254, so w runs from 2 to 256. With a = 0 the source is 0 and the
        // channels keep their values.
        const std::uint32_t w = 256 - a;
        const bool is565 = t.bitCount == 16 && t.r.mask == 0xF800 && t.g.mask == 0x07E0 && t.b.mask == 0x001F;
        for (int y = r.y; y < r.y + r.height; ++y) {
            if (t.bitCount == 32 && ByteLanes(t))
                BlendRowLanes(t.Row<std::uint32_t>(y) + r.x, r.width, s, w);
            else if (t.bitCount == 32)
                BlendRowChannels(t.Row<std::uint32_t>(y) + r.x, r.width, s, w, t, false);
            else if (is565)
                BlendRow565(t.Row<std::uint16_t>(y) + r.x, r.width, s, w);
            else
                BlendRowChannels(t.Row<std::uint16_t>(y) + r.x, r.width, s, w, t, true);
        }
    });
}

bool DDImage::FillRectAdditive(const Rect& rect, const Color& color)
{
    return surface::WithLockedSurface(*this, true, [&](const Target& t) {
        // This has to precede Additive, which reads the tables without checking indices. If it
        // fails, the surface is left as it was.
        if (!TablesFit(display, t))
            return;
        const Rect r = rect.Intersection(Rect(0, 0, t.width, t.height));
        const Additive add(t, *display, color);
        if (ByteLanes(t)) {
            // Tables that fit 8-bit channels clamp at 255: a saturating add of each byte.
            if (r.width > 0 && r.height > 0)
                kernels::Kernels().addBytes(t.Row<std::uint32_t>(r.y) + r.x, t.pitch / 4, r.width, r.height,
                                            (add.rs << t.r.shift) | (add.gs << t.g.shift) | (add.bs << t.b.shift),
                                            t.r.mask | t.g.mask | t.b.mask);
            return;
        }
        ByDepth(t, [&](auto pixel) {
            using Pixel = decltype(pixel);
            // No separate test for an empty rectangle is needed on this path, since both loops
            // then run zero times.
            for (int y = r.y; y < r.y + r.height; ++y) {
                Pixel* row = t.Row<Pixel>(y) + r.x;
                for (int i = 0; i < r.width; ++i)
                    row[i] = static_cast<Pixel>(add(row[i]));
            }
        });
    });
}

// --- Lines ---------------------------------------------------------------------------------------

bool DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    return surface::WithLockedSurface(*this, true, [&](const Target& t) {
        if (LineFits(x1, y1, x2, y2))
            DrawWalk(t, x1, y1, x2, y2, true, MakeLineNormal(t, color));
    });
}

bool DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    return surface::WithLockedSurface(*this, true, [&](const Target& t) {
        if (!LineFits(x1, y1, x2, y2) || !TablesFit(display, t))
            return;
        const Additive add(t, *display, color);
        // The 32-bit additive walk starts its error without the fractional term.
        DrawWalk(t, x1, y1, x2, y2, t.bitCount == 16, add);
    });
}

bool DDImage::DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    return surface::WithLockedSurface(*this, false, [&](const Target& t) {
        if (!LineFits(x1, y1, x2, y2))
            return;
        // SmoothLine does its own clipping and blending, so it needs only the pixel type from
        // ByDepth and does not go through DrawWalk.
        ByDepth(t, [&](auto pixel) { SmoothLine<decltype(pixel)>(t, x1, y1, x2, y2, color); });
    });
}

bool DDImage::DrawLineSmoothAdditive(double, double, double, double, const Color&) { return false; }

}  // namespace Lumo
