// The rotated, bilinear-filtered blit onto a surface image: the geometry and weights of the
// memory image's rotated blit, the pixels written in the surface's own layout.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/display/BlendMath.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/SurfaceDraw.h"

namespace Lumo {

namespace {

using surface::Channel;
using surface::Clamp255;
using surface::Target;

// Sources at least this wide or high would overflow the 16.16 positions.
constexpr int kMaxRotatedSide = 32768;

// The four texels under a 16.16 position with their alpha-and-coverage weights.
struct Sample {
    std::uint32_t p[4];
    std::uint32_t w[4];
    std::uint32_t a;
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
    s.a = 0;
    for (int i = 0; i < 4; ++i) {
        s.w[i] = ((s.p[i] >> 24) * b[i]) >> 16;
        s.a += s.w[i];
    }
    return s;
}

struct Sums {
    std::uint32_t r = 0, g = 0, b = 0;
};

inline Sums ChannelSums(const Sample& s, const std::uint32_t (&w)[4])
{
    Sums sums;
    for (int i = 0; i < 4; ++i) {
        sums.r += ((s.p[i] >> 16) & 0xFF) * w[i];
        sums.g += ((s.p[i] >> 8) & 0xFF) * w[i];
        sums.b += (s.p[i] & 0xFF) * w[i];
    }
    return sums;
}

// The red-blue and green lanes of the weighted texels: R8, G8, B8 at 16, 8 and 0.
inline std::uint32_t PackedSource(const Sample& s)
{
    std::uint32_t rb = 0;
    std::uint32_t g = 0;
    for (int i = 0; i < 4; ++i) {
        rb += (s.p[i] & 0x00FF00FF) * s.w[i];
        g += (s.p[i] & 0x0000FF00) * s.w[i];
    }
    return ((rb & 0xFF00FF00) | (g & 0x00FF0000)) >> 8;
}

struct Packed565 {
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        const std::uint32_t c = PackedSource(s);
        const std::uint32_t c2 = ((c & 0xFC00) << 11) + ((c >> 8) & 0xF800) + ((c >> 3) & 0x1F);
        const std::uint32_t k = (256 - s.a) >> 3;
        std::uint32_t D = surface::Spread(d, surface::kSpread565);
        D = ((D * k) >> 5) & surface::kSpread565;
        D += c2;
        return ((D >> 16) | D) & 0xFFFF;
    }
};

struct Packed555 {
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        const std::uint32_t c = PackedSource(s);
        const std::uint32_t c2 = ((c & 0xF800) << 10) + ((c >> 9) & 0x7C00) + ((c >> 3) & 0x1F);
        const std::uint32_t k = (256 - s.a) >> 3;
        std::uint32_t D = surface::Spread(d, surface::kSpread555);
        D = ((D * k) >> 5) & surface::kSpread555;
        D += c2;
        return ((D >> 16) | D) & 0xFFFF;
    }
};

struct Packed888 {
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        std::uint32_t rb = 0;
        std::uint32_t g = 0;
        for (int i = 0; i < 4; ++i) {
            rb += (s.p[i] & 0x00FF00FF) * s.w[i];
            g += (s.p[i] & 0x0000FF00) * s.w[i];
        }
        const std::uint32_t j = 256 - s.a;
        return ((((d & 0x00FF00FF) * j) + (rb & 0xFF00FF00)) >> 8 & 0x00FF00FF) |
               ((((d & 0x0000FF00) * j) + (g & 0x00FF0000)) >> 8 & 0x0000FF00);
    }
};

inline std::uint32_t DestPart(std::uint32_t d, const Channel& ch, std::uint32_t j)
{
    return (((d & ch.mask) * j) >> 8) & ch.mask;
}

inline std::uint32_t Place(std::uint32_t v, int down, std::uint32_t shift)
{
    return (down >= 0 ? (v >> down) : (v << -down)) << shift;
}

struct Generic {
    const Target* t;
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        const Sums c = ChannelSums(s, s.w);
        const std::uint32_t j = 256 - s.a;
        return (DestPart(d, t->r, j) + Place(c.r, 16 - static_cast<int>(t->r.bits), t->r.shift)) |
               (DestPart(d, t->g, j) + Place(c.g, 16 - static_cast<int>(t->g.bits), t->g.shift)) |
               (DestPart(d, t->b, j) + Place(c.b, 16 - static_cast<int>(t->b.bits), t->b.shift));
    }
};

struct GenericTinted {
    const Target* t;
    std::uint32_t cr, cg, cb, ca;
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        std::uint32_t w[4];
        std::uint32_t a = 0;
        for (int i = 0; i < 4; ++i) {
            w[i] = (s.w[i] * ca) >> 8;
            a += w[i];
        }
        const Sums c = ChannelSums(s, w);
        const std::uint32_t j = 256 - a;
        const std::uint32_t red = Place(c.r * (cr + 1), 24 - static_cast<int>(t->r.bits), t->r.shift);
        const std::uint32_t green = Place(c.g * (cg + 1), 24 - static_cast<int>(t->g.bits), t->g.shift);
        const std::uint32_t blue = Place((c.b >> 8) * (cb + 1), 16 - static_cast<int>(t->b.bits), t->b.shift);
        return (DestPart(d, t->r, j) + red) | (DestPart(d, t->g, j) + green) | (DestPart(d, t->b, j) + blue);
    }
};

struct AdditiveRotated {
    const Target* t;
    const int* rT;
    const int* gT;
    const int* bT;
    std::uint32_t kr, kg, kb;
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        const Sums c = ChannelSums(s, s.w);
        const std::uint32_t red = (Place(c.r, 16 - static_cast<int>(t->r.bits), 0) * kr) >> 8;
        const std::uint32_t green = Place(c.g * kg, 24 - static_cast<int>(t->g.bits), 0);
        const std::uint32_t blue = Place(c.b * kb, 24 - static_cast<int>(t->b.bits), 0);
        const std::uint32_t r = static_cast<std::uint32_t>(rT[((d & t->r.mask) >> t->r.shift) + red]);
        const std::uint32_t g = static_cast<std::uint32_t>(gT[((d & t->g.mask) >> t->g.shift) + green]);
        const std::uint32_t b = static_cast<std::uint32_t>(bT[((d & t->b.mask) >> t->b.shift) + blue]);
        return (r << t->r.shift) | (g << t->g.shift) | (b << t->b.shift);
    }
};

// One row's first and last column after the span limits; false when the row is skipped.
bool NarrowSpan(std::int64_t rowPos, std::int64_t step, std::int64_t size, std::int64_t backLimit, std::int64_t& first,
                std::int64_t& last)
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

template <class Pixel, class Texels, class Rule>
void RotateRows(const Target& t, const Texels& texels, std::size_t origin, std::size_t stride, int srcW, int srcH,
                const DoubleRect& box, float x, float y, float cx, float cy, double angle, const Rule& rule)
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
        if (!NarrowSpan(uRow, cosFix, srcW, 0x7FFF, first, last) || !NarrowSpan(vRow, sinFix, srcH, 0, first, last) ||
            first > last)
            continue;
        const std::int64_t rowY = boxY + r;
        if (rowY < 0 || rowY >= t.height)
            continue;
        // The box lies inside the clip, which lies inside the surface.
        first = std::max<std::int64_t>(first, -boxX);
        last = std::min<std::int64_t>(last, t.width - 1 - boxX);
        auto u = static_cast<std::int32_t>(uRow + first * cosFix);
        auto v = static_cast<std::int32_t>(vRow + first * sinFix);
        Pixel* row = t.Row<Pixel>(static_cast<int>(rowY)) + boxX;
        for (std::int64_t k = first; k <= last; ++k) {
            row[k] = static_cast<Pixel>(rule(row[k], Fetch(texels, origin, stride, u, v)));
            u += cosFix;
            v += sinFix;
        }
    }
}

}  // namespace

void DDImage::BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                          int drawMode, double angle, float centerX, float centerY)
{
    if (source == nullptr)
        return;
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    ScanAlphaClasses();
    if (Check3D()) {
        if (display->d3d != nullptr)
            display->d3d->BltRotated(resolved.image, x, y, clip, color, drawMode, angle, centerX, centerY,
                                     resolved.rect);
        return;
    }
    if (noSoftwareDraw)
        return;
    if (hasTransparency_ || hasTranslucency_ || (display != nullptr && display->is3D)) {
        MemoryImage::BlitRotated(resolved.image, x, y, resolved.rect, clip, color, drawMode, angle, centerX, centerY);
        return;
    }
    if (!std::isfinite(angle) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(centerX) ||
        !std::isfinite(centerY))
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

    DoubleRect box;
    if (!ClipRotatedRect(x, y, r, clip.Intersection(Rect(0, 0, GetWidth(), GetHeight())), angle, box, centerX, centerY))
        return;
    auto* src = dynamic_cast<MemoryImage*>(resolved.image);
    if (src == nullptr)
        return;
    src->ScanAlphaClasses();
    const bool palette = src->GetColorTable() != nullptr && src->GetPaletteIndices() != nullptr;
    const std::uint32_t* bits = palette ? nullptr : src->GetBits();
    if (!palette && bits == nullptr)
        return;
    const auto stride = static_cast<std::size_t>(src->GetWidth());
    const std::size_t origin = static_cast<std::size_t>(r.y) * stride + static_cast<std::size_t>(r.x);
    const DDInterface* owner = display;

    const bool drew = surface::WithLockedSurface(*this, true, [&](const Target& t) {
        auto rows = [&](const auto& rule) {
            auto withTexels = [&](auto pixel) {
                using Pixel = decltype(pixel);
                if (palette)
                    RotateRows<Pixel>(t, blend::PaletteTexels{src->GetColorTable(), src->GetPaletteIndices()}, origin,
                                      stride, r.width, r.height, box, x, y, centerX, centerY, angle, rule);
                else
                    RotateRows<Pixel>(t, blend::BitsTexels{bits}, origin, stride, r.width, r.height, box, x, y,
                                      centerX, centerY, angle, rule);
            };
            if (t.bitCount == 16)
                withTexels(std::uint16_t{});
            else
                withTexels(std::uint32_t{});
        };
        const bool white = IsOpaqueWhite(color);
        if (drawMode != kDrawModeNormal) {
            if (owner == nullptr || owner->rAddTable.size() != static_cast<std::size_t>(2 * ((1u << t.r.bits) - 1) + 1) ||
                owner->gAddTable.size() != static_cast<std::size_t>(2 * ((1u << t.g.bits) - 1) + 1) ||
                owner->bAddTable.size() != static_cast<std::size_t>(2 * ((1u << t.b.bits) - 1) + 1))
                return;
            const std::uint32_t ca = Clamp255(color.alpha);
            rows(AdditiveRotated{&t, owner->rAddTable.data(), owner->gAddTable.data(), owner->bAddTable.data(),
                                 Clamp255(color.red) * ca / 255, Clamp255(color.green) * ca / 255,
                                 Clamp255(color.blue) * ca / 255});
            return;
        }
        if (!white) {
            rows(GenericTinted{&t, Clamp255(color.red), Clamp255(color.green), Clamp255(color.blue), Clamp255(color.alpha)});
            return;
        }
        if (t.bitCount == 16 && RGBOrderedDisplay && t.g.mask == 0x07E0)
            rows(Packed565{});
        else if (t.bitCount == 16 && RGBOrderedDisplay && t.g.mask == 0x03E0)
            rows(Packed555{});
        else if (t.bitCount == 32 && RGBOrderedDisplay)
            rows(Packed888{});
        else
            rows(Generic{&t});
    });
    if (drew)
        DeleteMemoryCopies();
}

}  // namespace Lumo
