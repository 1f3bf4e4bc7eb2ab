/*
 * Holds the table and geometry behind the software blits. A source is first resolved to the image
 * that owns its pixels, giving a rectangle and readable bounds; the clipping step then trims these
 * against the destination. The alpha table is built on demand and shared by the blends, and the
 * row test tells a caller when a simpler blend will do.
 */
#include "framework/display/BlendMath.h"

#include <algorithm>

#include "framework/display/MemoryImage.h"

namespace Lumo::blend {

const OverTable& Over()
{
    // Built once, on the first call; the language makes that initialisation thread-safe.
    static const OverTable table = [] {
        OverTable t{};
        for (std::uint32_t da = 0; da < 256; ++da) {
            for (std::uint32_t a = 0; a < 256; ++a) {
                const std::uint32_t out = da + ((255 - da) * a) / 255;
                t.out[OverIndex(da, a)] = static_cast<std::uint8_t>(out);
                // out is never below a, so the quotient fits a byte. For da = 128 and a = 128, out
                // is 128 + 63 = 191 and the weight 32640 / 191 = 170.
                t.weight[OverIndex(da, a)] = static_cast<std::uint8_t>(out == 0 ? 0 : (a * 255) / out);
            }
        }
        return t;
    }();
    return table;
}

ResolvedSource ResolveSource(Image* source, const Rect& srcRect)
{
    ResolvedSource resolved;
    if (source == nullptr)
        return resolved;
    if (MemoryImage* atlas = source->GetAtlasImage()) {
        const Rect& link = source->GetAtlasRect();
        resolved.image = atlas;
        resolved.rect = Rect(srcRect.x + link.x, srcRect.y + link.y, srcRect.width, srcRect.height);
        // Bounds stop at the link, so a srcRect reaching past it cannot pull in neighbouring atlas
        // pixels.
        resolved.bounds = link.Intersection(Rect(0, 0, atlas->GetWidth(), atlas->GetHeight()));
    } else {
        resolved.image = source;
        resolved.rect = srcRect;
        resolved.bounds = Rect(0, 0, source->GetWidth(), source->GetHeight());
    }
    resolved.image->SetDrawn(true);
    return resolved;
}

bool ClipPlainBlit(int destWidth, int destHeight, int x, int y, const Rect& srcRect, const Rect& bounds,
                   bool mirror, PlainClip& out)
{
    // 64-bit sums keep a position plus a width from overflowing int.
    std::int64_t sx = srcRect.x, sy = srcRect.y, w = srcRect.width, h = srcRect.height;
    std::int64_t dx = x, dy = y;
    if (w <= 0 || h <= 0)
        return false;

    // Source side: keep to the readable part of the source.
    const std::int64_t cutLeft = std::max<std::int64_t>(0, std::int64_t{bounds.x} - sx);
    const std::int64_t cutRight = std::max<std::int64_t>(0, (sx + w) - (std::int64_t{bounds.x} + bounds.width));
    const std::int64_t cutTop = std::max<std::int64_t>(0, std::int64_t{bounds.y} - sy);
    const std::int64_t cutBottom = std::max<std::int64_t>(0, (sy + h) - (std::int64_t{bounds.y} + bounds.height));
    sx += cutLeft;
    w -= cutLeft + cutRight;
    dx += mirror ? cutRight : cutLeft;
    sy += cutTop;
    h -= cutTop + cutBottom;
    dy += cutTop;
    if (w <= 0 || h <= 0)
        return false;

    // Destination side.
    const std::int64_t left = std::max<std::int64_t>(0, -dx);
    const std::int64_t right = std::max<std::int64_t>(0, dx + w - destWidth);
    const std::int64_t top = std::max<std::int64_t>(0, -dy);
    const std::int64_t bottom = std::max<std::int64_t>(0, dy + h - destHeight);
    dx += left;
    w -= left + right;
    // With x = -3 and width 10, a straight blit advances sx by 3; a mirrored one keeps sx and
    // loses the last three source columns.
    sx += mirror ? right : left;
    dy += top;
    h -= top + bottom;
    sy += top;
    if (w <= 0 || h <= 0)
        return false;

    out.dx = static_cast<int>(dx);
    out.dy = static_cast<int>(dy);
    out.sx = static_cast<int>(sx);
    out.sy = static_cast<int>(sy);
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return true;
}

bool RowIsOpaque(const std::uint32_t* row, int count)
{
    // One alpha below 255 clears a bit of the top byte for good. An empty row counts as opaque.
    std::uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i)
        all &= row[i];
    return (all >> 24) == 0xFF;
}

}  // namespace Lumo::blend
