// The rotated, bilinear-filtered blit onto a surface image: the geometry and weights of the
// memory image's rotated blit, the pixels written in the surface's own layout.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/display/BlendMath.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/RotatedBlitCore.h"
#include "framework/display/SurfaceDraw.h"

namespace Lumo {

namespace {

using surface::Channel;
using surface::Clamp255;
using surface::Target;
using rotated::ColorSums;
using rotated::Sample;
using rotated::Sums;

// The red-blue and green lanes of the weighted texels: R8, G8, B8 at 16, 8 and 0.
inline std::uint32_t PackedSource(const Sample& s)
{
    // Red and blue share one sum, sixteen bits apart, and green has its own. The four weights must
    // total at most 256, or blue would run into red.
    std::uint32_t rb = 0;
    std::uint32_t g = 0;
    for (int i = 0; i < 4; ++i) {
        rb += (s.p[i] & 0x00FF00FF) * s.w[i];
        g += (s.p[i] & 0x0000FF00) * s.w[i];
    }
    // The high byte of a sum is the weighted channel: blue 200 under weights totalling 128 sums to
    // 25600, whose high byte is 100.
    return ((rb & 0xFF00FF00) | (g & 0x00FF0000)) >> 8;
}

// Blends the three channels with one multiplication: green moves to the upper half word, which
// leaves gaps for a product with a factor of up to 32.
struct Packed565 {
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        const std::uint32_t c = PackedSource(s);
        const std::uint32_t c2 = ((c & 0xFC00) << 11) + ((c >> 8) & 0xF800) + ((c >> 3) & 0x1F);
        // Coverage 128 gives 16, half of the full share of 32; a finer factor would overrun the
        // gaps.
        const std::uint32_t k = (256 - s.coverage) >> 3;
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
        const std::uint32_t k = (256 - s.coverage) >> 3;
        std::uint32_t D = surface::Spread(d, surface::kSpread555);
        D = ((D * k) >> 5) & surface::kSpread555;
        D += c2;
        return ((D >> 16) | D) & 0xFFFF;
    }
};

// Keeps eight bits a channel. The source is added without another factor, so its weights must
// already carry the coverage; the byte above red comes out as zero.
struct Packed888 {
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        std::uint32_t rb = 0;
        std::uint32_t g = 0;
        for (int i = 0; i < 4; ++i) {
            rb += (s.p[i] & 0x00FF00FF) * s.w[i];
            g += (s.p[i] & 0x0000FF00) * s.w[i];
        }
        const std::uint32_t j = 256 - s.coverage;
        return ((((d & 0x00FF00FF) * j) + (rb & 0xFF00FF00)) >> 8 & 0x00FF00FF) |
               ((((d & 0x0000FF00) * j) + (g & 0x00FF0000)) >> 8 & 0x0000FF00);
    }
};

inline std::uint32_t DestPart(std::uint32_t d, const Channel& ch, std::uint32_t j)
{
    // Red 0xF800 with j at 128 becomes 0x7800: 31 turns into 15 and the second mask drops the
    // half.
    return (((d & ch.mask) * j) >> 8) & ch.mask;
}

inline std::uint32_t Place(std::uint32_t v, int down, std::uint32_t shift)
{
    // A value of 0xFF00 with down 11 and shift 11 gives 31, then 0xF800. A channel wider than the
    // value makes down negative, which has to become a left shift.
    return (down >= 0 ? (v >> down) : (v << -down)) << shift;
}

struct Generic {
    const Target* t;
    std::uint32_t operator()(std::uint32_t d, const Sample& s) const
    {
        const Sums c = ColorSums(s, s.w);
        const std::uint32_t j = 256 - s.coverage;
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
        // TintWeights fills w and gives the coverage that goes with the tint's alpha; the
        // destination share must come from it and not from s.coverage.
        const std::uint32_t a = rotated::TintWeights(s, ca, w);
        const Sums c = ColorSums(s, w);
        const std::uint32_t j = 256 - a;
        const std::uint32_t red = Place(c.r * (cr + 1), 24 - static_cast<int>(t->r.bits), t->r.shift);
        const std::uint32_t green = Place(c.g * (cg + 1), 24 - static_cast<int>(t->g.bits), t->g.shift);
        // Blue sheds its low byte before the tint, so its product is eight bits shorter and the
        // shift starts from 16, not 24.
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
        const Sums c = ColorSums(s, s.w);
        // Red is cut to the channel's width before the factor, green and blue after it: a five-bit
        // red of 31 with factor 255 gives 7905 >> 8, which is 30.
        const std::uint32_t red = (Place(c.r, 16 - static_cast<int>(t->r.bits), 0) * kr) >> 8;
        const std::uint32_t green = Place(c.g * kg, 24 - static_cast<int>(t->g.bits), 0);
        const std::uint32_t blue = Place(c.b * kb, 24 - static_cast<int>(t->b.bits), 0);
        // The tables cap the sums: 20 plus 15 in a five-bit channel reads entry 35, which holds
        // 31.
        const std::uint32_t r = static_cast<std::uint32_t>(rT[((d & t->r.mask) >> t->r.shift) + red]);
        const std::uint32_t g = static_cast<std::uint32_t>(gT[((d & t->g.mask) >> t->g.shift) + green]);
        const std::uint32_t b = static_cast<std::uint32_t>(bT[((d & t->b.mask) >> t->b.shift) + blue]);
        return (r << t->r.shift) | (g << t->g.shift) | (b << t->b.shift);
    }
};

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
            display->d3d->BlitTurned(resolved.image, x, y, clip, color, drawMode, angle, centerX, centerY,
                                     resolved.rect);
        return;
    }
    // The screen image in video memory has this flag set, so a rotated blit leaves it untouched
    // outside 3-D mode.
    if (noSoftwareDraw)
        return;
    if (hasTransparency_ || hasTranslucency_ || (display != nullptr && display->is3D)) {
        MemoryImage::BlitRotated(resolved.image, x, y, resolved.rect, clip, color, drawMode, angle, centerX, centerY);
        return;
    }
    if (!rotated::FiniteCall(angle, x, y, centerX, centerY))
        return;
    rotated::Plan plan;
    // Limiting the clip to the image keeps the written rows and columns inside the surface.
    const Rect area = clip.Intersection(Rect(0, 0, GetWidth(), GetHeight()));
    if (!rotated::MakePlan(resolved, x, y, centerX, centerY, angle, area, plan))
        return;
    plan.source->ScanAlphaClasses();
    const blend::SourceTexels texels = blend::SourceTexels::Of(*plan.source);
    if (!texels.Usable())
        return;
    const DDInterface* owner = display;

    const bool drew = surface::WithLockedSurface(*this, true, [&](const Target& t) {
        // Binds a rule to the surface's pixel type and the source's texel kind, so the choice is
        // made once per blit and not per pixel.
        auto rows = [&](const auto& rule) {
            surface::ByDepth(t, [&](auto pixel) {
                using Pixel = decltype(pixel);
                auto rowAt = [&t](int y) { return t.Row<Pixel>(y); };
                auto write = [&rule](Pixel& d, const Sample& s) { d = static_cast<Pixel>(rule(d, s)); };
                texels.Visit([&](const auto& from) {
                    rotated::RotateRows<Pixel>(t.width, t.height, rowAt, from, plan, angle, write);
                });
            });
        };
        const bool white = IsOpaqueWhite(color);
        if (drawMode != kDrawModeNormal) {
            // The channel sums index the display's tables, so these have to match the surface's
            // layout first.
            if (!surface::TablesFit(owner, t))
                return;
            const std::uint32_t ca = Clamp255(color.alpha);
            // Alpha is folded into the factors: red 128 with alpha 128 gives 64.
            rows(AdditiveRotated{&t, owner->rAddTable.data(), owner->gAddTable.data(), owner->bAddTable.data(),
                                 Clamp255(color.red) * ca / 255, Clamp255(color.green) * ca / 255,
                                 Clamp255(color.blue) * ca / 255});
            return;
        }
        if (!white) {
            rows(GenericTinted{&t, Clamp255(color.red), Clamp255(color.green), Clamp255(color.blue), Clamp255(color.alpha)});
            return;
        }
        // The packed rules have fixed channel positions, so they need the red-green-blue order and
        // a known green mask; other layouts take the positions from the target.
        if (t.bitCount == 16 && RGBOrderedDisplay && t.g.mask == 0x07E0)
            rows(Packed565{});
        else if (t.bitCount == 16 && RGBOrderedDisplay && t.g.mask == 0x03E0)
            rows(Packed555{});
        else if (t.bitCount == 32 && RGBOrderedDisplay)
            rows(Packed888{});
        else
            rows(Generic{&t});
    });
    // The surface now holds the newer pixels, so copies in memory would be out of date.
    if (drew)
        DeleteMemoryCopies();
}

}  // namespace Lumo
