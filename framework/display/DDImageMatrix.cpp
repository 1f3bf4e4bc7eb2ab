// The matrix and triangle blits, the coverage spans and the palette form of a surface
// image. On the 3-D screen the first three go to the renderer; on a surface the matrix and
// triangle blits are rasterised straight into the locked surface in its own pixel format
// and the spans are blended in it; images with alpha of their own draw in memory.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/SurfaceDraw.h"
#include "framework/raster/TriangleTypes.h"

namespace Lumo {

namespace {

using surface::Clamp255;
using surface::Target;

// The rasteriser's format code of a surface, 0 when it has none. A 32-bit surface needs red,
// green and blue in that order from the top: the rasteriser writes them there.
int RasterFormatCode(const Target& t)
{
    if (t.bitCount == 32)
        return t.r.mask == 0xFF0000 && t.g.mask == 0xFF00 && t.b.mask == 0xFF ? kFormatCodeRgb888 : 0;
    if (t.bitCount == 16 && t.g.mask == 0x07E0 && t.r.mask == 0xF800 && t.b.mask == 0x001F)
        return kFormatCodeRgb565;
    if (t.bitCount == 16 && t.g.mask == 0x03E0 && t.r.mask == 0x7C00 && t.b.mask == 0x001F)
        return kFormatCodeRgb555;
    return 0;
}

// The atlas behind a linked image and where the image's texture positions land in it.
struct TextureMapping {
    Image* texture = nullptr;
    float uOffset = 0.0f, vOffset = 0.0f, uScale = 1.0f, vScale = 1.0f;
};

TextureMapping MapTexture(Image* texture)
{
    TextureMapping map;
    map.texture = texture;
    if (texture == nullptr)
        return map;
    if (MemoryImage* atlas = texture->GetAtlasImage()) {
        const Rect& link = texture->GetAtlasRect();
        const auto atlasWidth = static_cast<float>(atlas->GetWidth());
        const auto atlasHeight = static_cast<float>(atlas->GetHeight());
        map.uOffset = static_cast<float>(link.x) / atlasWidth;
        map.vOffset = static_cast<float>(link.y) / atlasHeight;
        map.uScale = static_cast<float>(texture->GetWidth()) / atlasWidth;
        map.vScale = static_cast<float>(texture->GetHeight()) / atlasHeight;
        map.texture = atlas;
    }
    map.texture->SetDrawn(true);
    return map;
}

// Blends a colour already in the surface's layout into every pixel of the spans, each with
// the weight of its coverage byte; pixels outside the surface or the coverage are skipped.
template <class Pixel>
void BlendCoverageSpans(const Target& t, const Span* spans, int count, std::uint32_t packed, std::uint32_t alpha,
                        const std::uint8_t* coverage, int coverX, int coverY, int coverWidth, int coverHeight)
{
    const std::uint32_t masks[3] = {t.r.mask, t.g.mask, t.b.mask};
    for (int n = 0; n < count; ++n) {
        const Span& span = spans[n];
        const std::int64_t cy = std::int64_t{span.y} - coverY;
        if (span.y < 0 || span.y >= t.height || cy < 0 || cy >= coverHeight)
            continue;
        Pixel* row = t.Row<Pixel>(span.y);
        const std::int64_t from = std::max<std::int64_t>({span.x, 0, std::int64_t{coverX}});
        const std::int64_t to = std::min<std::int64_t>(
            {std::int64_t{span.x} + span.width, t.width, std::int64_t{coverX} + coverWidth});
        const std::int64_t rowStart = cy * coverWidth - coverX;
        for (std::int64_t x = from; x < to; ++x) {
            const std::uint32_t cover = coverage[static_cast<std::size_t>(rowStart + x)];
            const std::uint32_t weight = ((cover + 1) * alpha) >> 8;
            const std::uint32_t d = row[x];
            std::uint32_t out = 0;
            for (const std::uint32_t m : masks)
                out |= (((d & m) * (256 - weight) + (packed & m) * weight) >> 8) & m;
            row[x] = static_cast<Pixel>(out);
        }
    }
}

}  // namespace

bool DDImage::DrawsInMemory() const
{
    return hasTransparency_ || hasTranslucency_ || (display != nullptr && display->is3D);
}

template <class Draw>
bool DDImage::RasterOnSurface(const Rect& clip, bool& reached, Draw draw)
{
    int code = 0;
    reached = surface::WithLockedSurface(*this, true, [&](const Target& t) {
        code = RasterFormatCode(t);
        if (code != 0)
            draw(t.bits, static_cast<int>(t.pitch), code, clip.Intersection(Rect(0, 0, t.width, t.height)));
    });
    return reached && code != 0;
}

void DDImage::BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                         const Color& color, int drawMode, const Rect& srcRect, bool bilinear)
{
    if (source == nullptr)
        return;
    Rect rect = srcRect;
    Image* drawn = source;
    if (MemoryImage* atlas = source->GetAtlasImage()) {
        rect.x += source->GetAtlasRect().x;
        rect.y += source->GetAtlasRect().y;
        drawn = atlas;
    }
    drawn->SetDrawn(true);
    if (Check3D()) {
        if (display->d3d != nullptr)
            display->d3d->BlitThroughMatrix(drawn, clip, color, drawMode, rect, matrix, bilinear, x, y, true);
        return;
    }
    ScanAlphaClasses();
    if (DrawsInMemory()) {
        MemoryImage::BlitMatrix(source, x, y, matrix, clip, color, drawMode, srcRect, bilinear);
        return;
    }
    bool reached = false;
    const bool drew = RasterOnSurface(clip, reached, [&](void* bits, int pitch, int code, const Rect& area) {
        BlitMatrixOnBits(source, x, y, matrix, area, color, drawMode, srcRect, bits, pitch, code, bilinear);
    });
    if (drew) {
        DeleteMemoryCopies();
    } else if (reached) {
        // A layout the rasteriser cannot write: drawn in memory and written back.
        MemoryImage::BlitMatrix(source, x, y, matrix, clip, color, drawMode, srcRect, bilinear);
    }
}

void DDImage::BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                            const Color& color, int drawMode, float x, float y, bool bilinear)
{
    const TextureMapping map = MapTexture(texture);
    if (Check3D()) {
        if (display->d3d != nullptr && map.texture != nullptr && triangles != nullptr)
            display->d3d->DrawTrianglesTex(triangles, count, color, drawMode, map.texture, x, y, bilinear, map.uOffset,
                                           map.vOffset, map.uScale, map.vScale);
        return;
    }
    ScanAlphaClasses();
    if (DrawsInMemory()) {
        MemoryImage::BlitTriangles(texture, triangles, count, clip, color, drawMode, x, y, bilinear);
        return;
    }
    bool reached = false;
    const bool drew = RasterOnSurface(clip, reached, [&](void* bits, int pitch, int code, const Rect& area) {
        BlitTrianglesOnBits(map.texture, triangles, count, area, color, drawMode, bits, pitch, code, x, y, bilinear,
                            map.uOffset, map.vOffset, map.uScale, map.vScale);
    });
    if (drew)
        DeleteMemoryCopies();
    else if (reached)
        MemoryImage::BlitTriangles(texture, triangles, count, clip, color, drawMode, x, y, bilinear);
}

void DDImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                    const std::uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                    int coverHeight)
{
    if (spans == nullptr || coverage == nullptr || count <= 0)
        return;
    if (Check3D()) {
        // The spans' box is filled in a temporary image that the renderer then draws. The
        // spans are moved in a copy: the caller's stay as they were.
        std::int64_t left = std::numeric_limits<std::int64_t>::max(), top = left;
        std::int64_t right = std::numeric_limits<std::int64_t>::min(), bottom = right;
        for (int n = 0; n < count; ++n) {
            left = std::min<std::int64_t>(left, spans[n].x);
            right = std::max<std::int64_t>(right, std::int64_t{spans[n].x} + spans[n].width - 1);
            top = std::min<std::int64_t>(top, spans[n].y);
            bottom = std::max<std::int64_t>(bottom, spans[n].y);
        }
        const std::int64_t boxWidth = right - left + 1;
        const std::int64_t boxHeight = bottom - top + 1;
        if (boxWidth <= 0 || boxHeight <= 0 || boxWidth > std::numeric_limits<int>::max())
            return;
        MemoryImage temporary(GetHost());
        if (!temporary.CreateEmpty(static_cast<int>(boxWidth), static_cast<int>(boxHeight)))
            return;
        std::vector<Span> moved(spans, spans + count);
        for (Span& span : moved) {
            span.x = static_cast<std::int32_t>(span.x - left);
            span.y = static_cast<std::int32_t>(span.y - top);
        }
        const std::int64_t movedX = std::int64_t{coverX} - left;
        const std::int64_t movedY = std::int64_t{coverY} - top;
        if (movedX < std::numeric_limits<int>::min() || movedX > std::numeric_limits<int>::max() ||
            movedY < std::numeric_limits<int>::min() || movedY > std::numeric_limits<int>::max())
            return;
        temporary.FillSpansWithCoverage(moved.data(), count, color, drawMode, coverage, static_cast<int>(movedX),
                                        static_cast<int>(movedY), coverWidth, coverHeight);
        BlitImage(&temporary, static_cast<int>(left), static_cast<int>(top),
                  Rect(0, 0, temporary.GetWidth(), temporary.GetHeight()), Color(255, 255, 255, 255), drawMode);
        return;
    }
    ScanAlphaClasses();
    if (hasTranslucency_ || (hasTransparency_ && !keyByFirstPixel) || (display != nullptr && display->is3D)) {
        MemoryImage::FillSpansWithCoverage(spans, count, color, drawMode, coverage, coverX, coverY, coverWidth,
                                           coverHeight);
        return;
    }
    // The draw mode does not change the blend on a surface.
    const bool drew = surface::WithLockedSurface(*this, true, [&](const Target& t) {
            const std::uint32_t packed = ((Clamp255(color.red) * t.r.mask) >> 8 & t.r.mask) |
                                         ((Clamp255(color.green) * t.g.mask) >> 8 & t.g.mask) |
                                         ((Clamp255(color.blue) * t.b.mask) >> 8 & t.b.mask);
            const std::uint32_t alpha = Clamp255(color.alpha);
            surface::ByDepth(t, [&](auto pixel) {
                BlendCoverageSpans<decltype(pixel)>(t, spans, count, packed, alpha, coverage, coverX, coverY,
                                                    coverWidth, coverHeight);
            });
    });
    if (drew)
        DeleteMemoryCopies();
}

bool DDImage::ConvertToPalette()
{
    if (!MemoryImage::ConvertToPalette())
        return false;
    // A surface of the display is kept; it is not this image's to let go.
    if (!foreignSurface)
        ReleaseSurface();
    return true;
}

}  // namespace Lumo
