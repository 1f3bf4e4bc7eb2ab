// The rotated, bilinear-filtered blit of MemoryImage (also the float-position plain blit).
#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "framework/display/BlendMath.h"
#include "framework/display/ClampTable.h"
#include "framework/display/MemoryImage.h"

namespace Lumo {

namespace {

using blend::BitsTexels;
using blend::PaletteTexels;

// Sources at least this wide or high would overflow the 16.16 positions.
constexpr int kMaxRotatedSide = 32768;

// The four texels under a 16.16 position and their bilinear weights, with colour sums
// premultiplied by alpha and coverage.
struct Sample {
    std::uint32_t p[4];
    std::uint32_t w[4];
    std::uint32_t coverage;
};

template <class Texels>
inline Sample Fetch(const Texels& texels, std::size_t origin, std::size_t stride, std::int32_t u, std::int32_t v)
{
    const std::size_t at = origin + static_cast<std::size_t>(v >> 16) * stride + static_cast<std::size_t>(u >> 16);
    Sample s;
    s.p[0] = texels[at];
    s.p[1] = texels[at + 1];
    s.p[2] = texels[at + stride];
    s.p[3] = texels[at + stride + 1];
    const std::uint32_t fx = (static_cast<std::uint32_t>(u) & 0xFFFE) + 1;
    const std::uint32_t fy = (static_cast<std::uint32_t>(v) & 0xFFFE) + 1;
    const std::uint32_t b[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, ((0x10000 - fy) * fx) >> 16,
                                ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
    s.coverage = 0;
    for (int i = 0; i < 4; ++i) {
        s.w[i] = ((s.p[i] >> 24) * b[i]) >> 16;
        s.coverage += s.w[i];
    }
    return s;
}

struct Sums {
    std::uint32_t r = 0, g = 0, b = 0;
};

inline Sums ColorSums(const Sample& s, const std::uint32_t (&w)[4])
{
    Sums sums;
    for (int i = 0; i < 4; ++i) {
        sums.r += ((s.p[i] >> 16) & 0xFF) * w[i];
        sums.g += ((s.p[i] >> 8) & 0xFF) * w[i];
        sums.b += (s.p[i] & 0xFF) * w[i];
    }
    return sums;
}

// Normal-mode composite of an 8-bit premultiplied colour with coverage a over d.
inline std::uint32_t CompositeNormal(std::uint32_t d, std::uint32_t a, std::uint32_t r8, std::uint32_t g8,
                                     std::uint32_t b8)
{
    if (a > 250)
        return 0xFF000000u | (r8 << 16) | (g8 << 8) | b8;
    const std::uint32_t da = d >> 24;
    const std::uint32_t keep = 256 - a;
    const std::uint32_t n = 256 - ((keep * (256 - da)) >> 8);
    const std::uint32_t dr = ((((d >> 16) & 0xFF) * da) >> 8);
    const std::uint32_t dg = ((((d >> 8) & 0xFF) * da) >> 8);
    const std::uint32_t db = (((d & 0xFF) * da) >> 8);
    const std::uint32_t r = ((r8 * 256 + keep * dr) / n) & 0xFF;
    const std::uint32_t g = ((g8 * 256 + keep * dg) / n) & 0xFF;
    const std::uint32_t b = ((b8 * 256 + keep * db) / n) & 0xFF;
    return ((n - 1) << 24) | (r << 16) | (g << 8) | b;
}

struct NormalPlain {
    template <class Texels>
    void operator()(std::uint32_t& d, const Texels& t, std::size_t o, std::size_t st, std::int32_t u, std::int32_t v) const
    {
        const Sample s = Fetch(t, o, st, u, v);
        if (s.coverage == 0)
            return;
        const Sums c = ColorSums(s, s.w);
        d = CompositeNormal(d, s.coverage, c.r >> 8, c.g >> 8, c.b >> 8);
    }
};

struct NormalTinted {
    std::uint32_t cr, cg, cb, ca;
    template <class Texels>
    void operator()(std::uint32_t& d, const Texels& t, std::size_t o, std::size_t st, std::int32_t u, std::int32_t v) const
    {
        const Sample s = Fetch(t, o, st, u, v);
        std::uint32_t w[4];
        std::uint32_t a = 0;
        for (int i = 0; i < 4; ++i) {
            w[i] = (s.w[i] * ca) >> 8;
            a += w[i];
        }
        if (a == 0)
            return;
        const Sums c = ColorSums(s, w);
        const std::uint32_t r8 = (c.r * (cr + 1)) >> 16;
        const std::uint32_t g8 = ((c.g >> 8) * (cg + 1)) >> 8;
        const std::uint32_t b8 = ((c.b >> 8) * (cb + 1)) >> 8;
        d = CompositeNormal(d, a, r8, g8, b8);
    }
};

inline std::uint32_t AddSaturated(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (d & 0xFF000000u) | (std::uint32_t{kClampTable[((d >> 16) & 0xFF) + r]} << 16) |
           (std::uint32_t{kClampTable[((d >> 8) & 0xFF) + g]} << 8) | kClampTable[(d & 0xFF) + b];
}

struct AdditivePlain {
    template <class Texels>
    void operator()(std::uint32_t& d, const Texels& t, std::size_t o, std::size_t st, std::int32_t u, std::int32_t v) const
    {
        const Sample s = Fetch(t, o, st, u, v);
        if (s.coverage == 0)
            return;
        const Sums c = ColorSums(s, s.w);
        d = AddSaturated(d, c.r >> 8, c.g >> 8, c.b >> 8);
    }
};

struct AdditiveTinted {
    std::uint32_t kr, kg, kb;
    template <class Texels>
    void operator()(std::uint32_t& d, const Texels& t, std::size_t o, std::size_t st, std::int32_t u, std::int32_t v) const
    {
        const Sample s = Fetch(t, o, st, u, v);
        if (s.coverage == 0)
            return;
        const Sums c = ColorSums(s, s.w);
        d = AddSaturated(d, ((c.r >> 8) * kr) >> 8, (c.g * kg) >> 16, (c.b * kb) >> 16);
    }
};

// One row's first and last column after the span limits; false when the row is skipped.
// Divisions are signed and truncate toward zero; 64-bit so far-off rows cannot overflow.
bool NarrowSpan(std::int64_t rowPos, std::int64_t step, std::int64_t size, std::int64_t backLimit,
                std::int64_t& first, std::int64_t& last)
{
    const std::int64_t full = size * 65536;
    if (step < 0) {
        if (rowPos < 0)
            return false;
        first = std::max(first, (full - 0x27FFF - rowPos) / step);
        last = std::min(last, (backLimit - rowPos) / step);
    } else if (step == 0) {
        if (rowPos < 0 || rowPos >= (size - 1) * 65536)
            return false;
    } else {
        if ((rowPos >> 16) >= size - 1)
            return false;
        first = std::max(first, (0x10000 - rowPos) / step);
        last = std::min(last, (full - 0x17FFF - rowPos) / step);
    }
    return true;
}

template <class Texels, class Pixel>
void RotateRows(std::uint32_t* dst, int dstWidth, const Texels& texels, std::size_t origin, std::size_t stride, int srcW,
                int srcH, const DoubleRect& box, float x, float y, float cx, float cy, double angle, Pixel pixel)
{
    const double cosD = std::cos(angle);
    const double sinD = std::sin(angle);
    const auto cosFix = static_cast<std::int32_t>(cosD * 65536.0);
    const auto sinFix = static_cast<std::int32_t>(sinD * 65536.0);
    const auto boxX = static_cast<std::int64_t>(box.x);
    const auto boxY = static_cast<std::int64_t>(box.y);
    const auto lastInit = static_cast<std::int64_t>(box.width - 1);
    const float dx0 = static_cast<float>(boxX) - cx - x;
    constexpr double kLimit = 2147483647.0;

    for (std::int64_t r = 0; static_cast<double>(r) < box.height; ++r) {
        const float dy = static_cast<float>(boxY + r) - cy - y;
        const double uD = (static_cast<double>(dx0) * cosD - static_cast<double>(dy) * sinD + cx) * 65536.0;
        const double vD = (static_cast<double>(dy) * cosD + static_cast<double>(dx0) * sinD + cy) * 65536.0;
        if (!(std::fabs(uD) < kLimit) || !(std::fabs(vD) < kLimit))
            continue;
        const auto uRow = static_cast<std::int32_t>(uD);
        const auto vRow = static_cast<std::int32_t>(vD);
        std::int64_t first = 0;
        std::int64_t last = lastInit;
        if (!NarrowSpan(uRow, cosFix, srcW, 0x7FFF, first, last))
            continue;
        if (!NarrowSpan(vRow, sinFix, srcH, 0, first, last))
            continue;
        if (first > last)
            continue;
        auto u = static_cast<std::int32_t>(uRow + first * cosFix);
        auto v = static_cast<std::int32_t>(vRow + first * sinFix);
        std::uint32_t* row = dst + static_cast<std::size_t>(boxY + r) * static_cast<std::size_t>(dstWidth) +
                             static_cast<std::size_t>(boxX);
        for (std::int64_t k = first; k <= last; ++k) {
            assert(u >= 0 && (u >> 16) < srcW - 1 && v >= 0 && (v >> 16) < srcH - 1);
            pixel(row[k], texels, origin, stride, u, v);
            u += cosFix;
            v += sinFix;
        }
    }
}

}  // namespace

bool MemoryImage::ClipRotatedRect(const float& x, const float& y, const Rect& srcRect, const Rect& clip, double angle,
                                  DoubleRect& box, float centerX, float centerY)
{
    const float theta = static_cast<float>(angle);
    const float c = std::cos(theta);
    const float s = std::sin(theta);
    const float w = static_cast<float>(srcRect.width);
    const float h = static_cast<float>(srcRect.height);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float u = corner[0] - centerX;
        const float v = corner[1] - centerY;
        const float px = u * c + centerX + v * s + x;
        const float py = v * c + centerY - u * s + y;
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    const DoubleRect clipped = DoubleRect(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY)
                                   .Intersection(DoubleRect(clip.x, clip.y, clip.width, clip.height));
    if (!(clipped.width > 0 && clipped.height > 0))
        return false;
    box = clipped;
    return true;
}

void MemoryImage::BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    if (resolved.image == nullptr || !std::isfinite(angle) || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(centerX) || !std::isfinite(centerY))
        return;

    // Keep to the readable part of the source; the part that remains stays where it was.
    Rect r = resolved.rect;
    const Rect& bounds = resolved.bounds;
    if (r.x < bounds.x) {
        const int cut = bounds.x - r.x;
        r.x += cut;
        r.width -= cut;
        x += static_cast<float>(cut);
        centerX -= static_cast<float>(cut);
    }
    if (r.y < bounds.y) {
        const int cut = bounds.y - r.y;
        r.y += cut;
        r.height -= cut;
        y += static_cast<float>(cut);
        centerY -= static_cast<float>(cut);
    }
    r.width = static_cast<int>(std::min<std::int64_t>(r.width, std::int64_t{bounds.x} + bounds.width - r.x));
    r.height = static_cast<int>(std::min<std::int64_t>(r.height, std::int64_t{bounds.y} + bounds.height - r.y));
    if (r.width <= 0 || r.height <= 0 || r.width >= kMaxRotatedSide || r.height >= kMaxRotatedSide)
        return;

    const Rect clipped = clip.Intersection(Rect(0, 0, GetWidth(), GetHeight()));
    DoubleRect box;
    if (!ClipRotatedRect(x, y, r, clipped, angle, box, centerX, centerY))
        return;
    auto* src = dynamic_cast<MemoryImage*>(resolved.image);
    if (src == nullptr)
        return;
    std::uint32_t* dst = GetBits();
    if (dst == nullptr)
        return;

    const auto stride = static_cast<std::size_t>(src->GetWidth());
    const std::size_t origin = static_cast<std::size_t>(r.y) * stride + static_cast<std::size_t>(r.x);
    const bool white = IsOpaqueWhite(color);
    const std::uint32_t cr = blend::Channel(color.red), cg = blend::Channel(color.green);
    const std::uint32_t cb = blend::Channel(color.blue), ca = blend::Channel(color.alpha);
    auto run = [&](const auto& texels) {
        auto rows = [&](auto pixel) {
            RotateRows(dst, GetWidth(), texels, origin, stride, r.width, r.height, box, x, y, centerX, centerY, angle,
                       pixel);
        };
        if (drawMode == kDrawModeNormal) {
            if (white)
                rows(NormalPlain{});
            else
                rows(NormalTinted{cr, cg, cb, ca});
        } else if (white) {
            rows(AdditivePlain{});
        } else {
            rows(AdditiveTinted{cr * ca / 255, cg * ca / 255, cb * ca / 255});
        }
    };
    if (src->GetColorTable() != nullptr && src->GetPaletteIndices() != nullptr) {
        run(PaletteTexels{src->GetColorTable(), src->GetPaletteIndices()});
    } else {
        const std::uint32_t* bits = src->GetBits();
        if (bits == nullptr)
            return;
        run(BitsTexels{bits});
    }
    MarkBitsChanged();
}

}  // namespace Lumo
