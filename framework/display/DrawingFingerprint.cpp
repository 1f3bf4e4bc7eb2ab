/*
 * Turns drawing calls into numbers instead of pixels. Each drawing method takes the same path:
 * Begin starts piece_ with the kind, tint and mode, the method folds in its own arguments, and End
 * folds the finished value into look_ and appends it to the caller's list, if there is one. There
 * is a single piece_, so one primitive must end before the next begins. Requests for the target's
 * pixels clear told_, which nothing sets again.
 */
#include "framework/display/DrawingFingerprint.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "framework/display/Matrix3.h"
#include "framework/display/MemoryImage.h"
#include "framework/raster/TriVertex.h"

namespace Lumo {

namespace {

// The box of points, one pixel wider on every side for what filtering or coverage reaches.
Rect BoxAround(std::initializer_list<std::pair<double, double>> points)
{
    double left = 0, top = 0, right = 0, bottom = 0;
    // The first point replaces the zeros; otherwise the box would always reach to (0, 0).
    bool first = true;
    for (const auto& [x, y] : points) {
        left = first ? x : std::min(left, x);
        top = first ? y : std::min(top, y);
        right = first ? x : std::max(right, x);
        bottom = first ? y : std::max(bottom, y);
        first = false;
    }
    const int x0 = static_cast<int>(std::floor(left)) - 1;
    const int y0 = static_cast<int>(std::floor(top)) - 1;
    // The 2 is one pixel of margin plus one because the far edge is exclusive. For x from 10.2 to
    // 12.7, x0 is 9 and the width 13 + 2 - 9 = 6, covering pixels 9 to 14.
    return Rect(x0, y0, static_cast<int>(std::ceil(right)) + 2 - x0, static_cast<int>(std::ceil(bottom)) + 2 - y0);
}

}  // namespace

// 16384 pixels each way, which puts kOrigin in the middle.
DrawingFingerprint::DrawingFingerprint() { SetSize(2 * kOrigin, 2 * kOrigin); }

// The list is not owned and must outlive the drawing. Pieces are appended, so entries already in
// it stay.
DrawingFingerprint::DrawingFingerprint(std::vector<DrawnPiece>* pieces) : DrawingFingerprint() { pieces_ = pieces; }

DrawnLook& DrawingFingerprint::Begin(Primitive kind, const Color& color, int drawMode)
{
    // Starts from a fresh look, so nothing of the previous primitive enters this one. The
    // reference returned is piece_ itself, which lets callers chain their arguments.
    piece_ = DrawnLook();
    return piece_.Add(kind).Add(color).Add(drawMode);
}

void DrawingFingerprint::End(const Rect& box)
{
    // The box is not folded in; it goes only into the list. Whatever decides the painted pixels
    // must therefore be added to piece_ before this call.
    look_.Add(piece_.Value());
    if (pieces_ != nullptr)
        pieces_->push_back(DrawnPiece{box, piece_.Value()});
}

void DrawingFingerprint::AddRect(const Rect& rect) { piece_.Add(rect.x).Add(rect.y).Add(rect.width).Add(rect.height); }

// A picture is told by its address, size and count of changes: a picture drawn anew in place
// counts a change.
void DrawingFingerprint::AddSource(const Image* source)
{
    piece_.Add(static_cast<const void*>(source));
    // A null picture still adds its null address, but has no size to read.
    if (source == nullptr)
        return;
    piece_.Add(source->GetWidth()).Add(source->GetHeight());
    // Only a MemoryImage adds a count of changes; other kinds of Image are told by address and
    // size alone.
    if (const auto* memory = dynamic_cast<const MemoryImage*>(source))
        piece_.Add(memory->GetChangeCount());
}

LockedRegion DrawingFingerprint::LockRegion(const Rect&, int)
{
    told_ = false;
    // The caller gets an empty region, as there is no pixel memory to open.
    return {};
}

Color DrawingFingerprint::GetPixel(int, int)
{
    told_ = false;
    return Color(0);
}

void DrawingFingerprint::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    Begin(Primitive::Fill, color, drawMode);
    AddRect(rect);
    End(rect);
}

void DrawingFingerprint::ClearRect(const Rect& rect)
{
    // A clear has no tint or mode, so fixed values fill their place; the kind keeps it apart from
    // a fill with Color(0).
    Begin(Primitive::Clear, Color(0), 0);
    AddRect(rect);
    End(rect);
}

void DrawingFingerprint::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    Begin(Primitive::Line, color, drawMode).Add(x1).Add(y1).Add(x2).Add(y2);
    End(BoxAround({{x1, y1}, {x2, y2}}));
}

void DrawingFingerprint::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    Begin(Primitive::SmoothLine, color, drawMode).Add(x1).Add(y1).Add(x2).Add(y2);
    End(BoxAround({{x1, y1}, {x2, y2}}));
}

void DrawingFingerprint::FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                               const std::uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                               int coverHeight)
{
    Begin(Primitive::CoveredSpans, color, drawMode).Add(count).Add(coverX).Add(coverY).Add(coverWidth).Add(coverHeight);
    Rect box;
    for (int i = 0; i < count; ++i) {
        piece_.Add(spans[i].x).Add(spans[i].y).Add(spans[i].width);
        const Rect span(spans[i].x, spans[i].y, spans[i].width, 1);
        // The first span replaces the empty box rather than being joined to it. With no spans the
        // box stays empty.
        box = i == 0 ? span : box.Union(span);
    }
    if (coverage != nullptr && coverWidth > 0 && coverHeight > 0) {
        // The mask is folded byte by byte, not by address, so a buffer refilled with other
        // coverage is told apart. An 8 by 4 mask adds 32 values; the product is taken in
        // std::size_t to keep large masks from overflowing int.
        const std::size_t bytes = static_cast<std::size_t>(coverWidth) * static_cast<std::size_t>(coverHeight);
        for (std::size_t i = 0; i < bytes; ++i)
            piece_.Add(coverage[i]);
    }
    End(box);
}

void DrawingFingerprint::BlitImage(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    AddBlit(Primitive::Blit, source, x, y, srcRect, color, drawMode);
}

void DrawingFingerprint::AddBlit(Primitive kind, const Image* source, int x, int y, const Rect& srcRect,
                                 const Color& color, int drawMode)
{
    Begin(kind, color, drawMode).Add(x).Add(y);
    AddRect(srcRect);
    AddSource(source);
    // Whole-pixel positions at the source's own size need no margin, unlike the fractional blits.
    End(Rect(x, y, srcRect.width, srcRect.height));
}

void DrawingFingerprint::BlitImageF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int drawMode)
{
    Begin(Primitive::BlitF, color, drawMode).Add(x).Add(y);
    AddRect(srcRect);
    AddRect(clip);
    AddSource(source);
    // The box is not cut to `clip`, so it may be larger than what is painted. At x = 10.5 with
    // width 20 the right edge is 30.5, and the box runs from pixel 9 to 32.
    End(BoxAround({{x, y}, {x + static_cast<double>(srcRect.width), y + static_cast<double>(srcRect.height)}}));
}

void DrawingFingerprint::BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                                     const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    Begin(Primitive::Rotated, color, drawMode).Add(x).Add(y).Add(angle).Add(centerX).Add(centerY);
    AddRect(srcRect);
    AddRect(clip);
    AddSource(source);
    DoubleRect box;
    // The box is sought against the whole target, while `clip` counts only in the fingerprint.
    // When ClipRotatedRect answers false, the piece still ends, with an empty box.
    const Rect everywhere(0, 0, GetWidth(), GetHeight());
    if (MemoryImage::ClipRotatedRect(x, y, srcRect, everywhere, angle, box, centerX, centerY))
        End(BoxAround({{box.x, box.y}, {box.x + box.width, box.y + box.height}}));
    else
        End(Rect());
}

void DrawingFingerprint::BlitStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                       const Color& color, int drawMode, bool nearest)
{
    AddStretch(Primitive::Stretched, source, destRect, srcRect, clip, color, drawMode, nearest);
}

void DrawingFingerprint::AddStretch(Primitive kind, const Image* source, const Rect& destRect, const Rect& srcRect,
                                    const Rect& clip, const Color& color, int drawMode, bool nearest)
{
    Begin(kind, color, drawMode).Add(nearest);
    AddRect(destRect);
    AddRect(srcRect);
    AddRect(clip);
    AddSource(source);
    // One pixel of margin on every side: (10, 10, 20, 20) becomes (9, 9, 22, 22).
    End(Rect(destRect.x - 1, destRect.y - 1, destRect.width + 2, destRect.height + 2));
}

void DrawingFingerprint::BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                                    const Color& color, int drawMode, const Rect& srcRect, bool bilinear)
{
    Begin(Primitive::Matrix, color, drawMode).Add(x).Add(y).Add(bilinear);
    for (float value : matrix.m)
        piece_.Add(value);
    AddRect(clip);
    AddRect(srcRect);
    AddSource(source);
    // The source's corners about its middle, through the matrix, moved by (x, y).
    const float halfWidth = static_cast<float>(srcRect.width) / 2.0f;
    const float halfHeight = static_cast<float>(srcRect.height) / 2.0f;
    std::pair<double, double> corners[4];
    const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // All four corners are needed, since a rotation or skew can make any of them the outermost.
    for (int i = 0; i < 4; ++i) {
        const FloatVector3 p =
            matrix.TransformVector3(FloatVector3{signs[i][0] * halfWidth, signs[i][1] * halfHeight, 1.0f});
        // With an identity matrix, a 4 by 2 source at (10, 10) has corners from 7.5 to 11.5 across
        // and 8.5 to 10.5 down; BoxAround widens that to pixels 6 to 13 and 7 to 12.
        corners[i] = {static_cast<double>(p.x) + x - 0.5, static_cast<double>(p.y) + y - 0.5};
    }
    End(BoxAround({corners[0], corners[1], corners[2], corners[3]}));
}

void DrawingFingerprint::BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                                       const Color& color, int drawMode, float x, float y, bool bilinear)
{
    Begin(Primitive::Triangles, color, drawMode).Add(count).Add(x).Add(y).Add(bilinear);
    Rect box;
    for (int i = 0; i < count; ++i) {
        for (const TriVertex& vertex : triangles[i]) {
            // Vertices are folded without the offset, which was added once above; the box needs it
            // added to each vertex.
            piece_.Add(vertex.x).Add(vertex.y).Add(vertex.u).Add(vertex.v).Add(vertex.color);
            const Rect around = BoxAround({{vertex.x + static_cast<double>(x), vertex.y + static_cast<double>(y)}});
            // The address comparison picks out the very first vertex, which starts the box; later
            // ones widen it. With a count of 0 the box stays empty.
            box = i == 0 && &vertex == &triangles[i][0] ? around : box.Union(around);
        }
    }
    AddRect(clip);
    AddSource(texture);
    End(box);
}

void DrawingFingerprint::BlitMirrored(Image* source, int x, int y, const Rect& srcRect, const Color& color,
                                      int drawMode)
{
    // Mirroring covers the same rectangle, so the box is that of a plain blit and only the kind
    // differs.
    AddBlit(Primitive::Mirrored, source, x, y, srcRect, color, drawMode);
}

void DrawingFingerprint::BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& srcRect,
                                               const Rect& clip, const Color& color, int drawMode, bool nearest)
{
    AddStretch(Primitive::StretchedMirrored, source, destRect, srcRect, clip, color, drawMode, nearest);
}

}  // namespace Lumo
