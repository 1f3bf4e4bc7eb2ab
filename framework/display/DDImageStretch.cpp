// Stretched and mirrored-stretched blits onto a surface image: the display's own copy for
// untinted opaque surface sources, 16.16 nearest sampling in the surface's layout, and the
// filtered stretch drawn through a temporary image.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/display/BlendMath.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/ImageLimits.h"
#include "framework/display/SurfaceDraw.h"

namespace Lumo {

namespace {

using surface::Channel;
using surface::Clamp255;
using surface::Target;

// The per-pixel rules of the nearest surface stretch; p is the display-format source pixel.
struct NormalRule {
    const Target* t;
    bool skip(std::uint32_t p) const { return (p >> 24) == 0; }
    std::uint32_t operator()(std::uint32_t d, std::uint32_t p) const
    {
        // An opaque pixel leaves i at 1, and the shift then removes the destination entirely. p is
        // added unscaled, so its colour must already be multiplied by its alpha.
        const std::uint32_t i = 256 - (p >> 24);
        auto part = [&](const Channel& ch) { return (((d & ch.mask) * i) >> 8) & ch.mask; };
        const std::uint32_t v = part(t->r) + part(t->g) + part(t->b) + p;
        // p carries its alpha in the top byte; the mask cuts it off for a 16-bit pixel, and a
        // 32-bit pixel keeps it.
        return t->bitCount == 16 ? (v & 0xFFFF) : v;
    }
};

// Tints and blends in one step. The factors tr, tg and tb already contain ta, so alpha is not
// applied to the source again. Source alpha 128 with ta 128 gives 64, and the destination keeps
// 192 of 256.
struct NormalTintedRule {
    const Target* t;
    std::uint32_t ta, tr, tg, tb;
    bool skip(std::uint32_t p) const { return ((p >> 24) * ta) / 255 == 0; }
    std::uint32_t operator()(std::uint32_t d, std::uint32_t p) const
    {
        const std::uint32_t i = 256 - ((p >> 24) * ta) / 255;
        auto part = [&](const Channel& ch, std::uint32_t tc) {
            return ((((d & ch.mask) * i) + ((p & ch.mask) * tc)) >> 8) & ch.mask;
        };
        return part(t->r, tr) + part(t->g, tg) + part(t->b, tb);
    }
};

// Walks the destination D and reads one source pixel for each position in 16.16 steps. R is the
// source part in image coordinates and stride counts pixels. D and readable must not be empty: the
// steps divide by D's sides and the clamps need a valid range.
template <class Pixel, class Values, class Rule>
void NearestRows(const Target& t, const Values& values, std::size_t stride, const Rect& readable, const Rect& D,
                 const DoubleRect& R, bool mirror, const Rule& rule)
{
    // A 32-pixel source over 64 destination pixels gives a step of 32768, half a pixel.
    const auto stepX = static_cast<std::int64_t>(R.width * 65536.0 / D.width);
    const auto stepY = static_cast<std::int64_t>(R.height * 65536.0 / D.height);
    const auto startX = static_cast<std::int64_t>(R.x * 65536.0);
    auto v = static_cast<std::int64_t>(R.y * 65536.0);
    const std::int64_t lastCol = std::int64_t{readable.x} + readable.width - 1;
    const std::int64_t lastRow = std::int64_t{readable.y} + readable.height - 1;
    for (int row = 0; row < D.height; ++row, v += stepY) {
        // Rounding and the fraction in R can carry a position past the edge; the clamp keeps the
        // read inside the readable part.
        const std::int64_t sy = std::clamp<std::int64_t>(v >> 16, readable.y, lastRow);
        const std::size_t base = static_cast<std::size_t>(sy) * stride;
        Pixel* out = t.Row<Pixel>(D.y + row);
        std::int64_t u = startX;
        for (int col = 0; col < D.width; ++col, u += stepX) {
            const std::int64_t sx = std::clamp<std::int64_t>(u >> 16, readable.x, lastCol);
            const std::uint32_t p = values[base + static_cast<std::size_t>(sx)];
            if (rule.skip(p))
                continue;
            // Mirroring reverses the writes, not the reads: with D.x at 10 and a width of 4,
            // columns 0 to 3 land at 13 down to 10.
            Pixel& d = out[mirror ? D.x + D.width - 1 - col : D.x + col];
            d = static_cast<Pixel>(rule(d, p));
        }
    }
}

}  // namespace

// Picks the renderer, the memory image, a temporary image, the display's copy or the sampling
// loop, in that order. True tells the caller to drop the memory copies; false means that nothing
// was drawn or that the path taken looks after them itself.
bool DDImage::StretchOnSurface(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                               const Color& color, int drawMode, bool nearest, bool mirror)
{
    if (source == nullptr)
        return false;
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    auto* srcMemory = dynamic_cast<MemoryImage*>(resolved.image);
    auto* srcDD = dynamic_cast<DDImage*>(resolved.image);
    ScanAlphaClasses();
    if (Check3D()) {
        if (display->d3d != nullptr)
            display->d3d->BlitScaled(resolved.image, destRect, resolved.rect, clip, color, drawMode, nearest, mirror);
        return false;
    }
    // An image with alpha of its own cannot have a surface: it is drawn in memory.
    if (hasTransparency_ || hasTranslucency_ || (display != nullptr && display->is3D)) {
        if (mirror)
            MemoryImage::BlitStretchedMirrored(resolved.image, destRect, resolved.rect, clip, color, drawMode, nearest);
        else
            MemoryImage::BlitStretched(resolved.image, destRect, resolved.rect, clip, color, drawMode, nearest);
        return false;
    }
    const Rect readable = resolved.rect.Intersection(resolved.bounds);
    if (srcMemory == nullptr || readable.width <= 0 || readable.height <= 0 || readable.width >= kMaxStretchSide ||
        readable.height >= kMaxStretchSide)
        return false;
    DoubleRect R;
    Rect D;
    const Rect clipped = clip.Intersection(Rect(0, 0, GetWidth(), GetHeight()));
    // R keeps fractions of a source pixel, while D holds whole destination pixels.
    const bool found = mirror ? ComputeStretchRectsMirrored(readable, clipped, destRect, R, D)
                              : ComputeStretchRects(readable, clipped, destRect, R, D);
    if (!found || D.width <= 0 || D.height <= 0)
        return false;

    // A mirrored stretch does not come here: it is sampled nearest below even when nearest is
    // false.
    if (!nearest && !mirror) {
        // Filtered into a temporary image, then blitted like any image.
        MemoryImage temporary(GetHost());
        if (!temporary.CreateEmpty(D.width, D.height))
            return false;
        // Drawn in white and normal mode because BlitImage applies the colour and draw mode; doing
        // both would tint twice.
        temporary.BlitStretchedSmooth(resolved.image, Rect(0, 0, D.width, D.height), R, Color(255, 255, 255, 255),
                                      kDrawModeNormal);
        BlitImage(&temporary, D.x, D.y, Rect(0, 0, D.width, D.height), color, drawMode);
        return false;  // BlitImage has dropped the memory copies when it drew
    }

    srcMemory->ScanAlphaClasses();
    // The display's copy neither tints nor blends, so it takes untinted, unmirrored sources whose
    // pixels are opaque or keyed out.
    if (!mirror && srcDD != nullptr && IsOpaqueWhite(color) && drawMode == kDrawModeNormal &&
        !srcMemory->HasTranslucency()) {
        // Both edges are cut to whole pixels before subtracting: 1.6 with width 1.8 runs from 1 to
        // 3, a width of 2.
        const Rect from(static_cast<int>(R.x), static_cast<int>(R.y),
                        static_cast<int>(R.x + R.width) - static_cast<int>(R.x),
                        static_cast<int>(R.y + R.height) - static_cast<int>(R.y));
        DDSurface* sourceSurface = srcDD->GetSurface();
        DDSurface* target = sourceSurface != nullptr ? GetSurface() : nullptr;
        if (sourceSurface != nullptr && target != nullptr && from.width > 0 && from.height > 0) {
            // The target cannot be copied to while locked, so a held lock is let go around the
            // copy and taken again, which refreshes lockedDesc for its holder.
            const bool relock = lockCount > 0;
            if (relock)
                target->Unlock();
            const HRESULT hr = target->Blt(&D, sourceSurface, &from,
                                           kBltWait | (srcMemory->HasTransparency() ? kBltKeySource : 0u));
            if (relock && Failed(target->Lock(lockedDesc)))
                return false;
            return Succeeded(hr);
        }
    }
    // The mirrored stretch knows two draw modes; unmirrored, whatever is not normal is drawn as
    // additive.
    if (display == nullptr || (mirror && drawMode != kDrawModeNormal && drawMode != kDrawModeAdditive))
        return false;
    const DDInterface& owner = *display;
    return surface::WithLockedSurface(*this, true, [&](const Target& t) {
        const std::uint32_t* values = srcMemory->GetDisplayFormatBits(owner);
        if (values == nullptr)
            return;
        // With a palette, values holds one converted colour per entry and the indices pick from
        // it; otherwise it holds one per pixel.
        const bool palette = srcMemory->GetColorTable() != nullptr && srcMemory->GetPaletteIndices() != nullptr;
        const std::size_t stride = static_cast<std::size_t>(srcMemory->GetWidth());
        auto run = [&](const auto& rule) {
            surface::ByDepth(t, [&](auto pixel) {
                using Pixel = decltype(pixel);
                if (palette)
                    NearestRows<Pixel>(t, blend::PaletteTexels{values, srcMemory->GetPaletteIndices()}, stride, readable,
                                       D, R, mirror, rule);
                else
                    NearestRows<Pixel>(t, blend::BitsTexels{values}, stride, readable, D, R, mirror, rule);
            });
        };
        const std::uint32_t ta = Clamp255(color.alpha);
        // Folding alpha into the colour here saves the rules a multiplication: red 200 with ta 128
        // gives 100.
        const std::uint32_t tr = Clamp255(color.red) * ta / 255;
        const std::uint32_t tg = Clamp255(color.green) * ta / 255;
        const std::uint32_t tb = Clamp255(color.blue) * ta / 255;
        const bool white = IsOpaqueWhite(color);
        if (drawMode == kDrawModeNormal) {
            if (white)
                run(NormalRule{&t});
            else
                run(NormalTintedRule{&t, ta, tr, tg, tb});
            return;
        }
        if (!surface::TablesFit(&owner, t))
            return;
        run(surface::MakeAdditiveRule(t, owner, color));
    });
}

void DDImage::BlitStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, bool nearest)
{
    // True means the surface itself changed, which leaves the memory copies behind it.
    if (StretchOnSurface(source, destRect, srcRect, clip, color, drawMode, nearest, false))
        DeleteMemoryCopies();
}

void DDImage::BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int drawMode, bool nearest)
{
    if (StretchOnSurface(source, destRect, srcRect, clip, color, drawMode, nearest, true))
        DeleteMemoryCopies();
}

}  // namespace Lumo
