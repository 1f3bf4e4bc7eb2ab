#pragma once

// The software triangle rasteriser: draws a strip of textured, tinted or vertex-coloured
// triangles into a 32-bit or 16-bit pixel buffer, clipped to a rectangle.

#include <cstdint>

#include "framework/raster/TriVertex.h"
#include "framework/raster/TriangleTypes.h"

namespace Lumo {

// The texture of a draw: 32-bit ARGB texels, `width` to a row, and whether some texel
// has alpha 0 (transparent) or alpha 1 to 254 (translucent).
struct RasterTexture {
    const uint32_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool hasTransparentPixels = false;
    bool hasTranslucentPixels = false;
};

// The destination: pixel (0, 0), bytes from one row to the next, and the format code
// (0x8888, 0x888, 0x565 or 0x555).
struct RasterTarget {
    void* pixels = nullptr;
    int32_t pitch = 0;
    int formatCode = kFormatCodeArgb8888;
};

// The clip rectangle in destination pixels; it must lie inside the destination.
struct RasterClip {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The pixels a draw may write (right and bottom exclusive), apart from its clip: a partial redraw
// cuts the triangles by the clip of a whole redraw and writes only the pixels of the part redrawn,
// so each pixel gets exactly the value the whole redraw gives it. Off (`on` false) by default.
struct SpanScissor {
    bool on = false;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The scissor of this thread's draws while it lives; the previous one comes back after it.
class ScopedSpanScissor {
public:
    explicit ScopedSpanScissor(const SpanScissor& scissor);
    ~ScopedSpanScissor();
    ScopedSpanScissor(const ScopedSpanScissor&) = delete;
    ScopedSpanScissor& operator=(const ScopedSpanScissor&) = delete;

private:
    SpanScissor previous_;
};

const SpanScissor& CurrentSpanScissor();

// Vertex x and y beyond this distance from the origin (and NaN or infinite ones) are
// refused: the crossings of the clip would lose too much precision to stay inside it.
constexpr float kMaxRasterCoordinate = 4194304.0f;

// The options a draw settles once for all its triangles.
int TriangleDrawOptions(const RasterTexture* texture, const TriSpanColor& color, bool bilinear, bool vertexColors);

// Draws `count` vertices as a strip: triangle i is (i, i + 1, i + 2) for even i and
// (i, i + 2, i + 1) for odd i. Each triangle is clipped to the clip rectangle, whose
// right and bottom bounds are x + width - 1 and y + height - 1 (so, with the top-left
// fill rule, its last column and row stay untouched), converted to 16.16 fixed point and
// drawn as a fan over the clipped polygon. Only draw mode 0 draws. The colour tints the
// texture (opaque white: no tint); the vertex colours take part when `vertexColors` is set.
void RasterizeTriangleStrip(const TriVertex* vertices, int32_t count, const RasterTexture* texture,
                            const TriSpanColor& color, int drawMode, const RasterClip& clip, const RasterTarget& target,
                            bool bilinear, bool vertexColors);

}  // namespace Lumo
