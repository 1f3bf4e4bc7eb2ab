// The renderer's drawing operations: every primitive becomes pre-transformed vertices in
// the call's colour and draw mode; images are drawn piece by piece from their textures.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/display/D3DInterface.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/PolygonClipper.h"
#include "framework/display/TexturePieces.h"
#include "framework/raster/TriVertex.h"

namespace Lumo {

namespace {

using platform::Primitive;
using platform::RenderState;
using platform::StageState;

// Vertex arrays reach the device as raw memory with a fixed stride, so the two structs must keep
// one size.
static_assert(sizeof(ScreenVertex) == sizeof(platform::DeviceVertex));

constexpr int kTriangleBatch = 100;

ScreenVertex Vertex(float x, float y, std::uint32_t color, float u = 0, float v = 0)
{
    ScreenVertex s;
    s.x = x;
    s.y = y;
    s.diffuse = color;
    s.u = u;
    s.v = v;
    return s;
}

// NaN compares false with everything, so Outside would take such a vertex for an inside one;
// matrix blits therefore test with this first.
bool Finite(const ScreenVertex& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

MemoryImage* TextureSource(Image* image) { return dynamic_cast<MemoryImage*>(image); }

// One span of a source rect that lies in one texture piece: its place relative to the
// rect's top-left corner, its size and its texture positions.
struct PieceSpan {
    platform::DeviceTexture* texture;
    float localX, localY, width, height;
    float uLeft, vTop, uRight, vBottom;
};

// Walks `srcRect` (cut to the image) row by row and piece by piece.
template <class Fn>
void ForEachPiece(const TexturePieces& pieces, const Rect& srcRect, Fn fn)
{
    // The rect is cut to the image, but spans stay relative to its uncut corner: with srcRect.x at
    // -10 the first span has localX 10 and keeps its place on screen.
    const int left = std::max(srcRect.x, 0);
    const int top = std::max(srcRect.y, 0);
    // The sum is taken in 64 bits because x + width may exceed an int, as 2000000000 + 2000000000
    // does; the cut to the image width brings it back into range.
    const int right = static_cast<int>(std::min<long long>(static_cast<long long>(srcRect.x) + srcRect.width, pieces.width));
    const int bottom =
        static_cast<int>(std::min<long long>(static_cast<long long>(srcRect.y) + srcRect.height, pieces.height));
    if (left >= right || top >= bottom)
        return;
    for (int sy = top; sy < bottom;) {
        int h = bottom - sy;
        for (int sx = left; sx < right;) {
            int w = right - sx;
            // w and h go in as the size still to cover and come back as the size found in this
            // piece, so h must start afresh for each column.
            h = bottom - sy;
            PieceSpan span{};
            span.texture = pieces.FindPieceTexture(sx, sy, w, h, span.uLeft, span.vTop, span.uRight, span.vBottom);
            span.localX = static_cast<float>(sx - srcRect.x);
            span.localY = static_cast<float>(sy - srcRect.y);
            span.width = static_cast<float>(w);
            span.height = static_cast<float>(h);
            fn(span);
            sx += w;
        }
        // The walk moves down by the height of the row's last piece, so the pieces of one row must
        // all yield the same height.
        sy += h;
    }
}

// Left and top edges belong to the clip rect, right and bottom do not: with x 0 and width 100, a
// vertex at 100 is outside.
bool Outside(const ScreenVertex& v, const Rect& clip)
{
    return v.x < static_cast<float>(clip.x) || v.y < static_cast<float>(clip.y) ||
           v.x >= static_cast<float>(clip.x) + static_cast<float>(clip.width) ||
           v.y >= static_cast<float>(clip.y) + static_cast<float>(clip.height);
}

}  // namespace

// --- Shared steps -----------------------------------------------------------------------------

void D3DInterface::DrawChecked(Primitive type, int count, const ScreenVertex* vertices, const char* what)
{
    // The count is in primitives, not vertices: a 4-vertex strip has 2. A failure is reported but
    // does not change what the drawing method returns.
    CheckD3DResult(device_->draw_primitive(type, count, vertices, platform::kScreenVertexStride), what);
}

void D3DInterface::SetNoTexture()
{
    CheckD3DResult(device_->set_texture(0, nullptr), "SetTexture NULL");
    device_->set_vertex_format(platform::kScreenVertexFormat);
}

void D3DInterface::SetAddressMode(std::uint32_t mode)
{
    device_->set_stage_state(0, StageState::AddressU, mode);
    device_->set_stage_state(0, StageState::AddressV, mode);
}

// Clips against the four edges in turn, with a and b swapping roles as input and output. A quad
// with one corner cut off leaves 5 vertices, drawn as a fan of 3 triangles. The caller sets
// texture and blend mode beforehand.
void D3DInterface::DrawPolyClipped(const Rect& clip, const VertexArray& polygon)
{
    VertexArray a;
    VertexArray b;
    ClipPolygonMin(kClipAxisX, static_cast<float>(clip.x), polygon, a);
    ClipPolygonMin(kClipAxisY, static_cast<float>(clip.y), a, b);
    a.clear();
    ClipPolygonMax(kClipAxisX, static_cast<float>(clip.x) + static_cast<float>(clip.width), b, a);
    b.clear();
    ClipPolygonMax(kClipAxisY, static_cast<float>(clip.y) + static_cast<float>(clip.height), a, b);
    if (b.count() <= 2)
        return;
    device_->set_render_state(RenderState::CullMode, platform::kCullNone);
    device_->set_vertex_format(platform::kScreenVertexFormat);
    DrawChecked(Primitive::TriangleFan, b.count() - 2, b.data(), "DrawPrimitive (Tri) 1");
    device_->set_render_state(RenderState::CullMode, platform::kCullNone);
}

// --- Untextured primitives -------------------------------------------------------------------

bool D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    // Must come before any state change: it confirms that device_ exists, and on the first draw of
    // a frame it sets default states that would otherwise overwrite the ones chosen below.
    if (!BeginFrameDraw())
        return false;
    SetBlendMode(drawMode);
    const std::uint32_t c = color.ToInt();
    // In Direct3D 9 pixel centres lie at whole coordinates, so the edges move half a pixel to fall
    // between them: x 10 with width 4 spans 9.5 to 13.5 and covers pixels 10 to 13.
    const float left = static_cast<float>(rect.x) - 0.5f;
    const float top = static_cast<float>(rect.y) - 0.5f;
    const float right = left + static_cast<float>(rect.width);
    const float bottom = top + static_cast<float>(rect.height);
    const ScreenVertex quad[4] = {Vertex(left, top, c), Vertex(right, top, c), Vertex(left, bottom, c),
                                  Vertex(right, bottom, c)};
    SetNoTexture();
    DrawChecked(Primitive::TriangleStrip, 2, quad, "DrawPrimitive (Rect)");
    return true;
}

bool D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!BeginFrameDraw())
        return false;
    const std::uint32_t c = color.ToInt();
    const ScreenVertex line[2] = {Vertex(static_cast<float>(x1), static_cast<float>(y1), c),
                                  Vertex(static_cast<float>(x2), static_cast<float>(y2), c)};
    // Tested after the narrowing to float, since a double can be finite and still have no finite
    // float.
    if (!Finite(line[0]) || !Finite(line[1]))
        return false;
    SetBlendMode(drawMode);
    SetNoTexture();
    DrawChecked(Primitive::LineStrip, 1, line, "DrawPrimitive (Line)");
    return true;
}

// Draws a fan around the first point, which covers the shape only if it is convex. tx and ty move
// the points but not the clip rect. Returns true even when clipping leaves nothing.
bool D3DInterface::FillConvexPolygon(const Point* points, int count, const Rect* clip, const Color& color,
                                     int drawMode, int tx, int ty)
{
    if (points == nullptr || count < 3 || !BeginFrameDraw())
        return false;
    SetBlendMode(drawMode);
    SetNoTexture();
    const std::uint32_t c = color.ToInt();
    VertexArray polygon;
    for (int i = 0; i < count; ++i)
        polygon.push_back(Vertex(static_cast<float>(tx + points[i].x), static_cast<float>(ty + points[i].y), c));
    if (clip != nullptr) {
        DrawPolyClipped(*clip, polygon);
        return true;
    }
    device_->set_render_state(RenderState::CullMode, platform::kCullNone);
    DrawChecked(Primitive::TriangleFan, count - 2, polygon.data(), "DrawPrimitive (Tri) 1");
    device_->set_render_state(RenderState::CullMode, platform::kCullNone);
    return true;
}

// --- Image blits ------------------------------------------------------------------------------

bool D3DInterface::BlitPlain(Image* source, float x, float y, const Rect& srcRect, const Color& color,
                             int drawMode, bool linear)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !BeginFrameDraw())
        return false;
    MemoryImage* image = TextureSource(source);
    if (!PrepareImageTextures(image))
        return false;
    SetBlendMode(drawMode);
    SetLinearFilter(device_.get(), linear);
    const std::uint32_t c = color.ToInt();
    ForEachPiece(*image->GetTextureData(), srcRect, [&](const PieceSpan& s) {
        const float left = x + s.localX - 0.5f;
        const float top = y + s.localY - 0.5f;
        const ScreenVertex quad[4] = {Vertex(left, top, c, s.uLeft, s.vTop),
                                      Vertex(left + s.width, top, c, s.uRight, s.vTop),
                                      Vertex(left, top + s.height, c, s.uLeft, s.vBottom),
                                      Vertex(left + s.width, top + s.height, c, s.uRight, s.vBottom)};
        CheckD3DResult(device_->set_texture(0, s.texture), "SetTexture gTexture");
        device_->set_vertex_format(platform::kScreenVertexFormat);
        DrawChecked(Primitive::TriangleStrip, 2, quad, "DrawPrimitive (Tri) 1");
    });
    return true;
}

// Mirrors left to right within the same area: in a rect 10 wide, local x 0 goes to -10, then 10,
// then x + 10, while local x 10 ends at x. Nothing is clipped.
bool D3DInterface::BlitFlipped(Image* source, float x, float y, const Rect& srcRect, const Color& color,
                               int drawMode, bool linear)
{
    Matrix3 matrix;
    matrix.Translate(-static_cast<float>(srcRect.width), 0);
    matrix.Scale(-1, 1);
    matrix.Translate(x, y);
    return BlitThroughMatrixClip(source, nullptr, color, drawMode, srcRect, matrix, linear, 0, 0, false);
}

bool D3DInterface::BlitClippedFloat(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int drawMode)
{
    Matrix3 matrix;
    matrix.Translate(x, y);
    return BlitThroughMatrix(source, clip, color, drawMode, srcRect, matrix, true, 0, 0, false);
}

bool D3DInterface::BlitScaled(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode, bool nearest, bool mirror)
{
    // The scale factors divide by these sizes, so an empty or negative source rect is refused
    // first.
    if (srcRect.width <= 0 || srcRect.height <= 0)
        return false;
    const float sx = static_cast<float>(destRect.width) / static_cast<float>(srcRect.width);
    const float sy = static_cast<float>(destRect.height) / static_cast<float>(srcRect.height);
    Matrix3 matrix;
    // The steps apply in call order. For a source 10 wide drawn 20 wide and mirrored, local x 0
    // goes to -10 and then 20. The move comes before the scaling because it is in source pixels.
    if (mirror) {
        matrix.Translate(-static_cast<float>(srcRect.width), 0);
        matrix.Scale(-sx, sy);
    } else {
        matrix.Scale(sx, sy);
    }
    matrix.Translate(static_cast<float>(destRect.x), static_cast<float>(destRect.y));
    return BlitThroughMatrix(source, clip, color, drawMode, srcRect, matrix, !nearest, 0, 0, false);
}

// The centre is relative to the source rect's corner. It is moved to the origin, the image is
// turned, and it is moved back, so that point lands at (x + centerX, y + centerY) whatever the
// angle.
bool D3DInterface::BlitTurned(Image* source, float x, float y, const Rect& clip, const Color& color, int drawMode,
                              double angle, float centerX, float centerY, const Rect& srcRect)
{
    Matrix3 matrix;
    matrix.Translate(-centerX, -centerY);
    matrix.Rotate(static_cast<float>(angle));
    matrix.Translate(x + centerX, y + centerY);
    return BlitThroughMatrix(source, clip, color, drawMode, srcRect, matrix, true, 0, 0, false);
}

bool D3DInterface::BlitThroughMatrix(Image* source, const Rect& clip, const Color& color, int drawMode,
                                     const Rect& srcRect, const Matrix3& matrix, bool bilinear, float x, float y,
                                     bool center)
{
    return BlitThroughMatrixClip(source, &clip, color, drawMode, srcRect, matrix, bilinear, x, y, center);
}

// Corners go through the matrix in local coordinates, and x and y are added afterwards. A null
// clip means no clipping. Returns false if any piece gave a position that is not finite, even
// though other pieces may have been drawn.
bool D3DInterface::BlitThroughMatrixClip(Image* source, const Rect* clip, const Color& color, int drawMode,
                                         const Rect& srcRect, const Matrix3& matrix, bool bilinear, float x, float y,
                                         bool center)
{
    if (!BeginFrameDraw())
        return false;
    MemoryImage* image = TextureSource(source);
    if (!PrepareImageTextures(image))
        return false;
    SetBlendMode(drawMode);
    // Clamping keeps linear filtering at a piece's edge from blending in texels of its opposite
    // edge.
    SetAddressMode(platform::kAddressClamp);
    SetLinearFilter(device_.get(), bilinear);

    float originX = 0;
    float originY = 0;
    float shift = 0.5f;
    // Centred drawing puts the local origin in the middle of the source rect, so one 32 wide runs
    // from -16 to 16 and the matrix turns and scales it about its middle.
    if (center) {
        originX = -static_cast<float>(srcRect.width) / 2.0f;
        originY = -static_cast<float>(srcRect.height) / 2.0f;
        shift = 0;
    }
    const std::uint32_t c = color.ToInt();
    bool drawn = true;
    ForEachPiece(*image->GetTextureData(), srcRect, [&](const PieceSpan& s) {
        const float dx = originX + s.localX;
        const float dy = originY + s.localY;
        auto corner = [&](float px, float py, float u, float v) {
            const FloatPoint p = matrix.TransformPoint(FloatPoint{px, py});
            // The shift is applied after the matrix, so it stays half a screen pixel at any scale
            // or angle.
            return Vertex(p.x + x - shift, p.y + y - shift, c, u, v);
        };
        const ScreenVertex quad[4] = {corner(dx, dy, s.uLeft, s.vTop), corner(dx, dy + s.height, s.uLeft, s.vBottom),
                                      corner(dx + s.width, dy, s.uRight, s.vTop),
                                      corner(dx + s.width, dy + s.height, s.uRight, s.vBottom)};
        // A matrix that yields no finite position draws nothing.
        if (!std::all_of(quad, quad + 4, Finite)) {
            // The lambda's return skips only this piece; the walk goes on, and the flag carries
            // the failure to the result.
            drawn = false;
            return;
        }
        CheckD3DResult(device_->set_texture(0, s.texture), "SetTexture gTexture");
        // The clip rect is convex, so four inside corners mean the whole quad is inside and can
        // skip the clipper.
        if (clip != nullptr && std::any_of(quad, quad + 4, [clip](const ScreenVertex& v) { return Outside(v, *clip); })) {
            VertexArray polygon;
            // The strip order zigzags, but the clipper needs the corners in order around the
            // outline, hence 0, 1, 3, 2; in strip order the edges would cross.
            polygon.push_back(quad[0]);
            polygon.push_back(quad[1]);
            polygon.push_back(quad[3]);
            polygon.push_back(quad[2]);
            DrawPolyClipped(*clip, polygon);
            return;
        }
        device_->set_render_state(RenderState::CullMode, platform::kCullNone);
        device_->set_vertex_format(platform::kScreenVertexFormat);
        DrawChecked(Primitive::TriangleStrip, 2, quad, "DrawPrimitive (Tri) 1");
        device_->set_render_state(RenderState::CullMode, platform::kCullNone);
    });
    return drawn;
}

// --- Textured triangles -----------------------------------------------------------------------

bool D3DInterface::DrawTrianglesTex(const TriVertex (*triangles)[3], int count, const Color& color, int drawMode,
                                    Image* texture, float tx, float ty, bool bilinear, float uOffset, float vOffset,
                                    float uScale, float vScale)
{
    if (!BeginFrameDraw())
        return false;
    MemoryImage* image = TextureSource(texture);
    if (!PrepareImageTextures(image))
        return false;
    SetBlendMode(drawMode);
    SetLinearFilter(device_.get(), bilinear);
    // An empty list succeeds, but only after the texture was prepared, so an unusable image still
    // gives false.
    if (triangles == nullptr || count <= 0)
        return true;
    TexturePieces& pieces = *image->GetTextureData();
    const std::uint32_t callColor = color.ToInt();

    // Vertices of a triangle in screen and piece units; false when a position or texture
    // position is not a finite number (such a triangle is left out).
    auto convert = [&](const TriVertex (&t)[3], ScreenVertex (&out)[3]) {
        // A vertex colour of 0 means the call's colour. Texture positions are offset and scaled,
        // then multiplied by the total size, in which a whole unit is one piece: with a maxTotalU
        // of 2.5, u 0.6 becomes 1.5, inside column 1.
        for (int i = 0; i < 3; ++i) {
            const TriVertex& in = t[i];
            out[i] = Vertex(tx + in.x, ty + in.y, in.color != 0 ? in.color : callColor,
                            (uOffset + uScale * in.u) * pieces.maxTotalU, (vOffset + vScale * in.v) * pieces.maxTotalV);
            if (!Finite(out[i]))
                return false;
        }
        return true;
    };

    // The whole image lies in one piece, so no splitting is needed, and wrap addressing lets
    // positions beyond 1 repeat the texture.
    if (pieces.maxTotalU <= 1.0f && pieces.maxTotalV <= 1.0f) {
        SetAddressMode(platform::kAddressWrap);
        CheckD3DResult(device_->set_texture(0, pieces.pieces.front().texture.get()), "SetTexture gTexture");
        // Static so that its capacity survives between calls; it must be emptied at the start, and
        // two calls must not run at once.
        static std::vector<ScreenVertex> batch;
        batch.clear();
        auto flush = [&] {
            if (batch.empty())
                return;
            device_->set_vertex_format(platform::kScreenVertexFormat);
            DrawChecked(Primitive::TriangleList, static_cast<int>(batch.size() / 3), batch.data(),
                        "DrawPrimitive (Tri) 1");
            batch.clear();
        };
        for (int i = 0; i < count; ++i) {
            ScreenVertex v[3];
            if (!convert(triangles[i], v))
                continue;
            batch.insert(batch.end(), v, v + 3);
            if (batch.size() == 3 * kTriangleBatch)
                flush();
        }
        flush();
        return true;
    }

    // With several pieces each triangle is cut along the piece borders, and the parts are
    // collected per piece so that each texture is bound once. Positions outside the image are cut
    // away, not repeated.
    SetAddressMode(platform::kAddressClamp);
    static std::vector<std::vector<ScreenVertex>> perPiece;
    perPiece.resize(pieces.pieces.size());
    for (auto& list : perPiece)
        list.clear();
    const TexturePiece& first = pieces.pieces.front();
    VertexArray polygon;
    VertexArray scratch;
    for (int i = 0; i < count; ++i) {
        ScreenVertex v[3];
        if (!convert(triangles[i], v))
            continue;
        float minU = pieces.maxTotalU, minV = pieces.maxTotalV, maxU = 0, maxV = 0;
        for (const ScreenVertex& p : v) {
            minU = std::min(minU, p.u);
            minV = std::min(minV, p.v);
            maxU = std::max(maxU, p.u);
            maxV = std::max(maxV, p.v);
        }
        // Finds the columns and rows the triangle's texture bounds touch. A u range of 0.3 to 1.5
        // gives columns 0 and 1, as the end is exclusive. Limiting before the casts keeps huge
        // positions from overflowing the int.
        const int firstColumn = static_cast<int>(std::max(0.0f, std::floor(minU)));
        const int firstRow = static_cast<int>(std::max(0.0f, std::floor(minV)));
        const int endColumn = static_cast<int>(std::min(static_cast<float>(pieces.columns), std::ceil(maxU)));
        const int endRow = static_cast<int>(std::min(static_cast<float>(pieces.rows), std::ceil(maxV)));
        for (int row = firstRow; row < endRow; ++row) {
            for (int column = firstColumn; column < endColumn; ++column) {
                const std::size_t index = static_cast<std::size_t>(row) * static_cast<std::size_t>(pieces.columns) +
                                          static_cast<std::size_t>(column);
                const TexturePiece& piece = pieces.pieces[index];
                polygon.clear();
                for (ScreenVertex p : v) {
                    p.u -= static_cast<float>(column);
                    p.v -= static_cast<float>(row);
                    // Positions count in units of the first piece's size, but the last row or
                    // column may be smaller. If the first piece is 256 wide and the last 64, a
                    // local u of 0.25 becomes 1, the smaller texture's right edge.
                    if (row == pieces.rows - 1)
                        p.v *= static_cast<float>(first.height) / static_cast<float>(piece.height);
                    if (column == pieces.columns - 1)
                        p.u *= static_cast<float>(first.width) / static_cast<float>(piece.width);
                    polygon.push_back(p);
                }
                // Clip to the piece's own texture: u and v from 0 up to (not including) 1.
                scratch.clear();
                ClipPolygonMin(kClipAxisU, 0.0f, polygon, scratch);
                polygon.clear();
                ClipPolygonMin(kClipAxisV, 0.0f, scratch, polygon);
                scratch.clear();
                ClipPolygonMax(kClipAxisU, 1.0f, polygon, scratch);
                polygon.clear();
                ClipPolygonMax(kClipAxisV, 1.0f, scratch, polygon);
                std::vector<ScreenVertex>& out = perPiece[index];
                // Turns the fan into separate triangles, so parts of many source triangles fit in
                // one list: 5 vertices give 0-1-2, 0-2-3 and 0-3-4.
                for (int n = 2; n < polygon.count(); ++n) {
                    out.push_back(polygon[0]);
                    out.push_back(polygon[n - 1]);
                    out.push_back(polygon[n]);
                }
            }
        }
    }
    // Parts are drawn by piece index, so across pieces the order can differ from that of the
    // triangles passed in.
    for (std::size_t index = 0; index < perPiece.size(); ++index) {
        const std::vector<ScreenVertex>& list = perPiece[index];
        if (list.empty())
            continue;
        CheckD3DResult(device_->set_texture(0, pieces.pieces[index].texture.get()), "SetTexture gTexture");
        device_->set_vertex_format(platform::kScreenVertexFormat);
        DrawChecked(Primitive::TriangleList, static_cast<int>(list.size() / 3), list.data(), "DrawPrimitive (Tri) 1");
    }
    return true;
}

}  // namespace Lumo
