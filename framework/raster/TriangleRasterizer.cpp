/*
 * Draws a triangle strip by taking each triangle through floating-point clipping, conversion to
 * 16.16 and a fan of draws through the variant table. Clip bounds, options and texture description
 * are settled once before the loop, and a triangle that fails a check is skipped while the strip
 * goes on. The per-thread scissor is kept here too: ScopedSpanScissor sets and restores it, and
 * WalkTriangle reads it when writing spans, so it plays no part in the clipping.
 * InitTriangleDrawTable must have run before, or nothing appears.
 */
#include "framework/raster/TriangleRasterizer.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "framework/raster/TriangleClipper.h"
#include "framework/raster/TriangleDrawTable.h"

namespace Lumo {
namespace {

thread_local SpanScissor gSpanScissor;

// This limit guards the clipper's arithmetic only. It is far above the 32768 that 16.16 can hold,
// so ToFixed checks the clipped positions again.
bool IsUsableCoordinate(float value)
{
    return std::fabs(value) <= kMaxRasterCoordinate;  // false for NaN
}

// 16.16 from a value already scaled by 65536, truncated toward zero; false when it does
// not fit (NaN included).
bool ToFixed(double scaled, int32_t& fixed)
{
    // The negated test makes NaN fail, and it must precede the cast, which is undefined for values
    // out of range. 1.5 arrives as 98304 and passes; 32768 arrives as 2^31 and is refused.
    if (!(std::fabs(scaled) < 2147483648.0)) {
        return false;
    }
    fixed = static_cast<int32_t>(scaled);
    return true;
}

struct FixedPolygon {
    std::array<TriFixedVertex, kClipListCapacity> vertices{};
    int count = 0;
};

// Converts the clipped polygon. Positions are scaled in double precision; texture
// coordinates as width x u x 65536 in double precision too, which is exact for every
// float u, so only the final truncation rounds.
bool ConvertPolygon(const ClipVertexList& clipped, int count, const RasterTexture* texture, bool vertexColors,
                    FixedPolygon& polygon)
{
    const double width = texture != nullptr ? texture->width : 0;
    const double height = texture != nullptr ? texture->height : 0;
    for (int k = 0; k < count; ++k) {
        const TriVertex& in = *clipped[static_cast<std::size_t>(k)];
        TriFixedVertex& out = polygon.vertices[static_cast<std::size_t>(k)];
        if (!ToFixed(in.x * 65536.0, out.x) || !ToFixed(in.y * 65536.0, out.y)) {
            return false;
        }
        if (texture != nullptr) {
            // Texture positions become texels: width 64 and u 0.5 give 32 texels, stored as
            // 2097152. A large repeat count can fail here even when the position fits.
            if (!ToFixed(width * in.u * 65536.0, out.u) || !ToFixed(height * in.v * 65536.0, out.v)) {
                return false;
            }
        }
        // Each byte is moved to bits 16 to 23, the whole part of a 16.16 value: alpha 0x80 becomes
        // 0x800000, which is 128.0.
        if (vertexColors) {
            const uint32_t c = in.color;
            out.alpha = static_cast<int32_t>((c >> 8) & 0xFF0000u);
            out.red = static_cast<int32_t>(c & 0xFF0000u);
            out.green = static_cast<int32_t>((c << 8) & 0xFF0000u);
            out.blue = static_cast<int32_t>((c << 16) & 0xFF0000u);
        }
    }
    polygon.count = count;
    return true;
}

TriTextureInfo DescribeTexture(const RasterTexture& texture)
{
    TriTextureInfo info;
    if (texture.bits == nullptr || texture.width <= 0 || texture.height <= 0) {
        return info;  // every texel reads as transparent black
    }
    // Multiplied in 64 bits because 65536 x 32768 is already 2^31, one more than the int32_t field
    // can hold; such sizes are capped.
    const int64_t size = int64_t{texture.width} * texture.height;
    info.bits = texture.bits;
    info.width = texture.width;
    info.size = size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size);
    return info;
}

}  // namespace

int TriangleDrawOptions(const RasterTexture* texture, const TriSpanColor& color, bool bilinear, bool vertexColors)
{
    int options = 0;
    if (texture != nullptr) {
        options |= Textured;
        // Filtering turns Blend on even for a fully opaque texture: opaque, bilinear and untinted
        // gives 16 + 8 + 1 = 25.
        if (texture->hasTranslucentPixels || texture->hasTransparentPixels || bilinear) {
            options |= Blend;
        }
    }
    if (color.alpha != 255 || color.red != 255 || color.green != 255 || color.blue != 255) {
        options |= Tint;
    }
    if (vertexColors) {
        options |= VertexColor;
    }
    if (bilinear) {
        options |= Bilinear;
    }
    return options;
}

// The old scissor is saved before the new one overwrites it, so scopes nest if destroyed in
// reverse order on the same thread. An inner scissor replaces the outer one; the two are not
// intersected.
ScopedSpanScissor::ScopedSpanScissor(const SpanScissor& scissor) : previous_(gSpanScissor) { gSpanScissor = scissor; }

ScopedSpanScissor::~ScopedSpanScissor() { gSpanScissor = previous_; }

const SpanScissor& CurrentSpanScissor() { return gSpanScissor; }

void RasterizeTriangleStrip(const TriVertex* vertices, int32_t count, const RasterTexture* texture,
                            const TriSpanColor& color, int drawMode, const RasterClip& clip, const RasterTarget& target,
                            bool bilinear, bool vertexColors)
{
    if (drawMode != 0 || vertices == nullptr || count < 3 || target.pixels == nullptr ||
        TriangleFormatGroup(target.formatCode) < 0) {
        return;
    }
    const float left = static_cast<float>(clip.x);
    // The sum is taken in 64 bits so that it cannot overflow. x = 10 and width = 100 give 109; a
    // width of 0 puts right below left, and the clip leaves nothing.
    const float right = static_cast<float>(int64_t{clip.x} + clip.width - 1);
    const float top = static_cast<float>(clip.y);
    const float bottom = static_cast<float>(int64_t{clip.y} + clip.height - 1);

    const int options = TriangleDrawOptions(texture, color, bilinear, vertexColors);
    const TriTextureInfo textureInfo = texture != nullptr ? DescribeTexture(*texture) : TriTextureInfo{};

    ClipVertexList clipped{};
    FixedPolygon polygon;
    for (int32_t i = 0; i + 3 <= count; ++i) {
        const TriVertex* triangle[3] = {&vertices[i], &vertices[i + 1], &vertices[i + 2]};
        // Winding alternates along a strip; swapping the last two vertices gives odd triangles the
        // same winding as even ones.
        if (i % 2 != 0) {
            triangle[1] = &vertices[i + 2];
            triangle[2] = &vertices[i + 1];
        }
        bool usable = true;
        for (const TriVertex* vertex : triangle) {
            usable = usable && IsUsableCoordinate(vertex->x) && IsUsableCoordinate(vertex->y);
        }
        if (!usable) {
            continue;
        }
        const int n = ClipPolygonToRect(clipped, triangle, left, right, top, bottom);
        // The whole polygon is converted before any of it is drawn, so a vertex that does not fit
        // drops the triangle entirely instead of leaving part of it.
        if (n < 3 || !ConvertPolygon(clipped, n, texture, vertexColors, polygon)) {
            continue;
        }
        // A fan over the clipped polygon: (p0, p1, p2), (p0, p2, p3), ...
        std::array<TriFixedVertex, 3> fan{};
        fan[0] = polygon.vertices[0];
        // The clipped polygon is convex, so n vertices split into n - 2 triangles round p0: five
        // give three. fan[0] is set once, as the variants only read the records.
        for (int m = 1; m + 1 < n; ++m) {
            fan[1] = polygon.vertices[static_cast<std::size_t>(m)];
            fan[2] = polygon.vertices[static_cast<std::size_t>(m + 1)];
            DispatchTriangleDraw((options & Textured) != 0, (options & Blend) != 0, (options & VertexColor) != 0,
                                 (options & Tint) != 0, fan.data(), target.pixels, target.pitch, &textureInfo, &color,
                                 target.formatCode, (options & Bilinear) != 0);
        }
    }
}

}  // namespace Lumo
