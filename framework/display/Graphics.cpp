/*
 * Turns drawing requests into calls of the destination image's primitives. A request is moved by
 * the translation and, where the primitive takes whole rectangles, cut to the clip here;
 * stretches, turns and fractional blits hand the clip on, since the primitive has to work out its
 * sampling from the uncut shape. Two clips are kept in step: `clipRect` limits what is written,
 * while `shapeClip` leaves the redraw region out, so that a partial redraw can be compared with a
 * whole one. Draws that cannot promise the same pixels report it through `regionInexact`. The
 * transform and box draws are built from the simpler image draws.
 */
#include "framework/display/Graphics.h"

#include <cmath>
#include <limits>

#include "framework/base/NumberUtils.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/LineClip.h"
#include "framework/display/MemoryImage.h"
#include "framework/raster/TriangleRasterizer.h"

namespace Lumo {

namespace {

// The image a context on no destination draws into: 0 x 0, every draw lost.
Image& NullImage()
{
    // Made at the first call and shared by the contexts that have no destination, so `destImage`
    // can be used without a null test.
    static Image image;
    return image;
}


// The tint that stands for "unchanged" when images are not tinted by the colour.
const Color kOpaqueWhite(255, 255, 255, 255);

// When the image is a sub-image of an atlas, the atlas and the rectangle moved into it.
Image* ResolveAtlas(Image* image, Rect& src)
{
    // `src` is changed in place, so it belongs with the returned image and no longer with the one
    // passed in. For a sub-image at (64, 32) in its atlas, a source at (5, 5) becomes (69, 37);
    // the size stays.
    if (MemoryImage* atlas = image->GetAtlasImage()) {
        src.x += image->GetAtlasRect().x;
        src.y += image->GetAtlasRect().y;
        return atlas;
    }
    return image;
}

// A region of an image to draw: false when it reaches past the image; else the image to
// read and the region in it (both moved into the atlas for a sub-image).
bool RegionSource(Image* image, const Rect& region, Image*& source, Rect& src)
{
    // The sums are made in 64 bits, as x + width could overflow an int. Reaching exactly to the
    // edge is allowed: in an image 100 wide, x 90 with width 10 passes and width 11 is refused.
    if (std::int64_t{region.x} + region.width > image->GetWidth() ||
        std::int64_t{region.y} + region.height > image->GetHeight())
        return false;
    // The test above has to come before this move: afterwards the coordinates are the atlas's, and
    // a region past the sub-image would simply read its neighbours there.
    src = region;
    source = ResolveAtlas(image, src);
    return true;
}

}  // namespace

// Both clips start as the whole destination and no region is set. The 3-D test is made only for a
// real destination, not for the shared empty image.
Graphics::Graphics(Image* destination)
{
    destImage = destination != nullptr ? destination : &NullImage();
    clipRect = Rect(0, 0, destImage->GetWidth(), destImage->GetHeight());
    shapeClip = clipRect;
    destIs3D = destination != nullptr && Check3DImage(destination);
}

// Only the state part is copied, so a PopState on the copy cannot reach states saved by the
// original. The pointers in the state are shared: a draw through the copy sets the same
// `regionInexact` flag and changes the same destination.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

// Saves only the GraphicsState part, without the stack itself. The region and its flag pointer are
// saved too, so PopState also brings back the region that was in force before.
void Graphics::PushState() { stateStack_.push_back(static_cast<const GraphicsState&>(*this)); }

void Graphics::PopState()
{
    if (stateStack_.empty())
        return;
    // The copy must come before pop_back, which destroys the element that back() refers to.
    CopyStateFrom(stateStack_.back());
    stateStack_.pop_back();
}

// The translation is added before the conversion to int, so fractions on both sides count
// together: x 2.5 with a translation of 0.5 gives 3, where converting each alone would give 2.
int Graphics::TruncX(float x) const { return TruncateToInt(static_cast<double>(x + transX)); }

int Graphics::TruncY(float y) const { return TruncateToInt(static_cast<double>(y + transY)); }

Color Graphics::Tint() const { return tintImages ? color : kOpaqueWhite; }

void Graphics::Translate(int dx, int dy)
{
    transX += static_cast<float>(dx);
    transY += static_cast<float>(dy);
}

void Graphics::ClearClipRect()
{
    // `shapeClip` ignores the region on purpose; only `clipRect` has to stay inside it.
    shapeClip = Rect(0, 0, destImage->GetWidth(), destImage->GetHeight());
    clipRect = regionSet ? shapeClip.Intersection(region) : shapeClip;
}

void Graphics::ClipRect(int x, int y, int w, int h)
{
    // Both clips are cut by the same area, which keeps `shapeClip` equal to what `clipRect` would
    // be without a region.
    const Rect area(TruncX(static_cast<float>(x)), TruncY(static_cast<float>(y)), w, h);
    clipRect = clipRect.Intersection(area);
    shapeClip = shapeClip.Intersection(area);
}

void Graphics::SetRegion(const Rect& area)
{
    // A second region can only narrow the first, so nested partial redraws stay inside the outer
    // one. `shapeClip` is left alone here; that difference is what the exactness checks and the
    // triangle draws rely on.
    region = regionSet ? region.Intersection(area) : area;
    regionSet = true;
    clipRect = clipRect.Intersection(region);
}

namespace {

// While a region is set, the triangles of a draw are cut by the clip without it and only the
// region's pixels are written.
SpanScissor ScissorOf(const GraphicsState& state)
{
    if (!state.regionSet)
        return SpanScissor{};
    // The scissor takes edges instead of sizes: a clip at x 10 with width 20 gives 10 and 30.
    const Rect& c = state.clipRect;
    return SpanScissor{true, c.x, c.y, c.x + c.width, c.y + c.height};
}

// The flag is only ever raised here. Whoever supplied the pointer clears it before the redraw and
// reads it afterwards.
void NoteInexactInRegion(const GraphicsState& state)
{
    if (state.regionSet && state.regionInexact != nullptr)
        *state.regionInexact = true;
}

// A turned picture's rows are stepped from the edge of its box as clipped: drawn in a region,
// it paints what a whole redraw paints where the region cuts its box nowhere the clip without
// the region does not (or where the box misses the region).
void NoteRotatedInexactInRegion(const GraphicsState& state, float x, float y, const Rect& src, double angle,
                                float centerX, float centerY)
{
    if (!state.regionSet || state.regionInexact == nullptr)
        return;
    DoubleRect inRegion;
    // When no part of the turned box falls in the region, nothing is painted there, so there is
    // nothing that could differ.
    if (!MemoryImage::ClipRotatedRect(x, y, src, state.clipRect, angle, inRegion, centerX, centerY))
        return;
    DoubleRect whole;
    const bool drawnWhole = MemoryImage::ClipRotatedRect(x, y, src, state.shapeClip, angle, whole, centerX, centerY);
    // Any difference between the two boxes counts. If the box starts at x 10 and the region at x
    // 40, the clipped boxes start at 10 and 40, the rows would be stepped from another place, and
    // the flag is raised. If the region holds the whole box, both are equal and the draw stays
    // exact.
    if (!drawnWhole || whole.x != inRegion.x || whole.y != inRegion.y || whole.width != inRegion.width ||
        whole.height != inRegion.height)
        *state.regionInexact = true;
}

}  // namespace

// --- Rectangles and lines -----------------------------------------------------------------

void Graphics::FillRect(int x, int y, int w, int h)
{
    if (color.alpha == 0)
        return;
    // The clipping is done here, so the primitive gets a rectangle that already lies inside the
    // destination clip.
    const Rect r = Rect(TruncX(static_cast<float>(x)), TruncY(static_cast<float>(y)), w, h).Intersection(clipRect);
    if (r.width <= 0 || r.height <= 0)
        return;
    destImage->FillRect(r, color, drawMode);
}

void Graphics::DrawRect(int x, int y, int w, int h)
{
    if (color.alpha == 0)
        return;
    // The outline is one pixel larger than w and h each way: at (10, 10) with w 4 and h 3 it
    // covers x 10 to 14 and y 10 to 13. Only when all of that lies in the clip may the primitive
    // draw it in one call, as that call is given no clip.
    const Rect outline(TruncX(static_cast<float>(x)), TruncY(static_cast<float>(y)), w + 1, h + 1);
    if (outline.Intersection(clipRect) == outline) {
        destImage->DrawRect(Rect(outline.x, outline.y, w, h), color, drawMode);
        return;
    }
    // Partly clipped, the outline becomes four strips, which FillRect translates and clips one by
    // one; hence the untranslated x and y. The side strips start at y + 1 and are h - 1 high, so
    // for h 3 they fill the two rows between top and bottom. Corners are thus not painted twice,
    // which would show with a translucent colour.
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    double ax = static_cast<double>(x1) + transX;
    double ay = static_cast<double>(y1) + transY;
    double bx = static_cast<double>(x2) + transX;
    double by = static_cast<double>(y2) + transY;
    // Reported before clipping, so even a line that misses the region asks for the whole redraw: a
    // cautious answer, not an exact one.
    NoteInexactInRegion(*this);
    if (ClipLine(ax, ay, bx, by))
        destImage->DrawLine(ax, ay, bx, by, color, drawMode);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    // The right and bottom edges are added as doubles, so a large clip cannot overflow an int. The
    // end points are changed in place, and DrawLine draws between the moved ones.
    return ClipLineToArea(x1, y1, x2, y2, clipRect.x, clipRect.y, static_cast<double>(clipRect.x) + clipRect.width,
                          static_cast<double>(clipRect.y) + clipRect.height);
}

// --- Images ---------------------------------------------------------------------------------

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (image == nullptr)
        return;
    // Any scale goes through DrawImageRegion, which alone works out the scaled rectangle; the rest
    // of this method deals with unscaled copies.
    if (scaleX != 1 || scaleY != 1) {
        DrawImageRegion(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
        return;
    }
    const int x0 = TruncX(static_cast<float>(x));
    const int y0 = TruncY(static_cast<float>(y));
    const Rect clipped = Rect(x0, y0, image->GetWidth(), image->GetHeight()).Intersection(clipRect);
    // The source starts as far in as the clip cut off the destination: an image 32 wide at x -5
    // with the clip at 0 leaves 27 columns, read from source column 5.
    Rect src(clipped.x - x0, clipped.y - y0, clipped.width, clipped.height);
    Image* source = ResolveAtlas(image, src);
    if (clipped.width < 1 || clipped.height < 1)
        return;
    destImage->BlitImage(source, clipped.x, clipped.y, src, Tint(), drawMode);
}

void Graphics::DrawImageRegion(Image* image, int x, int y, const Rect& region)
{
    if (image == nullptr)
        return;
    Rect src;
    Image* source = nullptr;
    // A region reaching past the image draws nothing at all instead of being shortened.
    if (!RegionSource(image, region, source, src))
        return;
    const int x0 = TruncX(static_cast<float>(x));
    const int y0 = TruncY(static_cast<float>(y));
    if (scaleX == 1 && scaleY == 1) {
        const Rect clipped = Rect(x0, y0, src.width, src.height).Intersection(clipRect);
        if (clipped.width < 1 || clipped.height < 1)
            return;
        const Rect moved(src.x + clipped.x - x0, src.y + clipped.y - y0, clipped.width, clipped.height);
        destImage->BlitImage(source, clipped.x, clipped.y, moved, Tint(), drawMode);
        return;
    }
    // Sizes are rounded up and positions down, so neighbouring tiles may overlap but leave no gap.
    // At scale 1.5 about 0, a tile 5 wide at x 0 covers 0 to 8, and the next one, at x 5, starts
    // at 7.
    const float height = std::ceil(scaleY * static_cast<float>(src.height));
    const float width = std::ceil(scaleX * static_cast<float>(src.width));
    const float top = std::floor(scaleY * (static_cast<float>(y0) - scaleOrigY));
    const float left = std::floor(scaleX * (static_cast<float>(x0) - scaleOrigX));
    const Rect dest(TruncateToInt(left + scaleOrigX), TruncateToInt(top + scaleOrigY), TruncateToInt(width), TruncateToInt(height));
    if (!nearestStretch)
        NoteInexactInRegion(*this);
    // The destination goes on uncut with the clip beside it: shortening it here without the source
    // would change the stretch ratio.
    destImage->BlitStretched(source, dest, src, clipRect, Tint(), drawMode, nearestStretch);
}

void Graphics::DrawImageRun(Image* image, const BlitPiece* pieces, int count)
{
    if (image == nullptr)
        return;
    // Scaled pieces differ in their rounding, so each one takes the full path of DrawImageRegion.
    if (scaleX != 1 || scaleY != 1) {
        for (int i = 0; i < count; ++i)
            DrawImageRegion(image, pieces[i].x, pieces[i].y, pieces[i].src);
        return;
    }
    // The clipped pieces go to the destination in batches of a fixed size.
    constexpr int kBatch = 64;
    BlitPiece batch[kBatch];
    int filled = 0;
    Image* source = nullptr;
    const Color tint = Tint();
    for (int i = 0; i < count; ++i) {
        Rect src;
        // A refused piece leaves `source` as it was. All pieces share one image, so each accepted
        // piece sets the same source, and a batch can be drawn with a single one.
        if (!RegionSource(image, pieces[i].src, source, src))
            continue;
        const int x0 = TruncX(static_cast<float>(pieces[i].x));
        const int y0 = TruncY(static_cast<float>(pieces[i].y));
        const Rect clipped = Rect(x0, y0, src.width, src.height).Intersection(clipRect);
        if (clipped.width < 1 || clipped.height < 1)
            continue;
        batch[filled++] = BlitPiece{clipped.x, clipped.y,
                                    Rect(src.x + clipped.x - x0, src.y + clipped.y - y0, clipped.width, clipped.height)};
        // The batch is sent on as soon as it is full, which keeps the array in bounds and the
        // pieces in order: 150 visible pieces go out as 64, 64 and 22.
        if (filled == kBatch) {
            destImage->BlitImageRun(source, batch, filled, tint, drawMode);
            filled = 0;
        }
    }
    // With at least one piece waiting, RegionSource has succeeded, so `source` is not null here.
    if (filled > 0)
        destImage->BlitImageRun(source, batch, filled, tint, drawMode);
}

void Graphics::DrawImageMirrored(Image* image, int x, int y, const Rect& region, bool mirror)
{
    if (image == nullptr)
        return;
    if (!mirror) {
        DrawImageRegion(image, x, y, region);
        return;
    }
    Rect src;
    Image* source = nullptr;
    if (!RegionSource(image, region, source, src))
        return;
    const int x0 = TruncX(static_cast<float>(x));
    const int y0 = TruncY(static_cast<float>(y));
    const Rect clipped = Rect(x0, y0, src.width, src.height).Intersection(clipRect);
    if (clipped.width < 1 || clipped.height < 1)
        return;
    // Mirroring swaps the sides: columns clipped off the left of the destination come from the
    // right of the source. With 32 columns at x -5 and the clip at 0, 27 remain, and the offset is
    // 32 - 5 - 0 - 27 = 0, so source columns 0 to 26 are read and the last five are dropped. Rows
    // are not flipped and shift as usual.
    const Rect moved(src.x + (src.width + x0 - clipped.x - clipped.width), src.y + (clipped.y - y0), clipped.width,
                     clipped.height);
    destImage->BlitMirrored(source, clipped.x, clipped.y, moved, Tint(), drawMode);
}

void Graphics::DrawImageStretched(Image* image, int x, int y, int w, int h)
{
    if (image == nullptr)
        return;
    Rect src(0, 0, image->GetWidth(), image->GetHeight());
    Image* source = ResolveAtlas(image, src);
    const Rect dest(TruncX(static_cast<float>(x)), TruncY(static_cast<float>(y)), w, h);
    if (!nearestStretch)
        NoteInexactInRegion(*this);
    destImage->BlitStretched(source, dest, src, clipRect, Tint(), drawMode, nearestStretch);
}

void Graphics::DrawImageStretchedRegion(Image* image, const Rect& dest, const Rect& region)
{
    if (image == nullptr)
        return;
    Rect src = region;
    Image* source = ResolveAtlas(image, src);
    const Rect moved(TruncX(static_cast<float>(dest.x)), TruncY(static_cast<float>(dest.y)), dest.width, dest.height);
    if (!nearestStretch)
        NoteInexactInRegion(*this);
    destImage->BlitStretched(source, moved, src, clipRect, Tint(), drawMode, nearestStretch);
}

void Graphics::DrawImageStretchedMirrored(Image* image, const Rect& dest, const Rect& region, bool mirror)
{
    if (image == nullptr)
        return;
    if (!mirror) {
        DrawImageStretchedRegion(image, dest, region);
        return;
    }
    // At equal sizes nothing is stretched, so the plain mirrored copy serves and the region need
    // not be reported as inexact.
    if (dest.width == region.width && dest.height == region.height) {
        DrawImageMirrored(image, dest.x, dest.y, region, true);
        return;
    }
    Rect src = region;
    Image* source = ResolveAtlas(image, src);
    const Rect moved(TruncX(static_cast<float>(dest.x)), TruncY(static_cast<float>(dest.y)), dest.width, dest.height);
    // Reported even for nearest sampling, unlike in the unmirrored stretches.
    NoteInexactInRegion(*this);
    destImage->BlitStretchedMirrored(source, moved, src, clipRect, Tint(), drawMode, nearestStretch);
}

void Graphics::DrawImageF(Image* image, float x, float y)
{
    if (image == nullptr)
        return;
    DrawImageRegionF(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::DrawImageRegionF(Image* image, float x, float y, const Rect& region)
{
    if (image == nullptr)
        return;
    Rect src = region;
    Image* source = ResolveAtlas(image, src);
    // The position keeps its fraction: the translation is added as a float and nothing is
    // truncated, so the primitive can place the image between pixels.
    destImage->BlitImageF(source, x + transX, y + transY, src, clipRect, Tint(), drawMode);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                                 const Rect* region)
{
    if (image == nullptr)
        return;
    Rect src = region != nullptr ? *region : Rect(0, 0, image->GetWidth(), image->GetHeight());
    Image* source = ResolveAtlas(image, src);
    // The check must get the same position, source, angle and centre as the draw below, or it
    // would judge a different box.
    NoteRotatedInexactInRegion(*this, x + transX, y + transY, src, angle, centerX, centerY);
    destImage->BlitRotated(source, x + transX, y + transY, src, clipRect, Tint(), drawMode, angle, centerX, centerY);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY, const Rect* src)
{
    DrawImageRotatedF(image, static_cast<float>(x), static_cast<float>(y), angle, static_cast<float>(centerX),
                      static_cast<float>(centerY), src);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& src, float x, float y)
{
    if (image == nullptr)
        return;
    // The scissor holds until the end of this method, so it covers the blit below and no later
    // draw. With a region set, the triangles are cut by `shapeClip`, as in a whole redraw, and the
    // scissor then keeps the writes inside the region.
    const ScopedSpanScissor scissor(ScissorOf(*this));
    destImage->BlitMatrix(image, x + transX, y + transY, matrix, regionSet ? shapeClip : clipRect, Tint(), drawMode,
                          src, bilinearFilter);
}

// Picks the simplest draw that can carry out the transform: matrix first, then rotation, scale and
// plain move. (x, y) is where the middle of `src` lands, not its corner. `floatPlacement` chooses
// between draws at fractional and at whole-pixel positions.
void Graphics::DrawImageTransformHelper(Image* image, const Transform2D& transform, const Rect& src, float x, float y,
                                        bool floatPlacement)
{
    if (image == nullptr)
        return;
    if (transform.fullMatrix || (destIs3D && floatPlacement)) {
        // GetMatrix is called on a copy, so the caller's transform stays as it was.
        Transform2D copy = transform;
        DrawImageMatrix(image, copy.GetMatrix(), src, x, y);
        return;
    }
    const float hw = static_cast<float>(src.width) / 2;
    const float hh = static_cast<float>(src.height) / 2;
    const float tX = transform.transX, tY = transform.transY;
    const float pX = transform.postTransX, pY = transform.postTransY;
    if (transform.hasRotation) {
        // The image is moved by `transX` before it turns, so the pivot lies off its middle by that
        // much. For a source 20 wide and tX 4 the pivot is 6 from the left edge; with x 100 the
        // left edge goes to 94.5, or 94 for whole pixels, which puts the pivot at 100.
        const float centerX = hw - tX;
        const float centerY = hh - tY;
        const float posX = x + pX - centerX + 0.5f;
        const float posY = y + pY - centerY + 0.5f;
        if (floatPlacement) {
            DrawImageRotatedF(image, posX, posY, transform.rotation, centerX, centerY, &src);
        } else {
            DrawImageRotated(image, TruncateToInt(posX), TruncateToInt(posY), transform.rotation, TruncateToInt(centerX),
                             TruncateToInt(centerY), &src);
        }
        return;
    }
    if (transform.hasScale) {
        const float sX = transform.scaleX, sY = transform.scaleY;
        // A pure horizontal flip keeps its size, so it is placed like an unscaled image and copied
        // pixel for pixel instead of being stretched.
        if (sX == -1 && sY == 1) {
            DrawImageMirrored(image, TruncateToInt(x + tX + pX - hw + 0.5f), TruncateToInt(y + tY + pY - hh + 0.5f), src,
                              true);
            return;
        }
        const bool mirror = sX == -1;
        // A mirrored scale keeps a positive width: the mirror flag does the flipping.
        const float w2 = hw * std::fabs(sX);
        const float h2 = hh * sY;
        // The scaled rectangle is centred on the position: a source 20 wide at scale 1.5 and x 100
        // has a half width of 15 and covers 85 to 115.
        const Rect dest(TruncateToInt(x + pX - w2), TruncateToInt(y + pY - h2), TruncateToInt(2 * w2), TruncateToInt(2 * h2));
        DrawImageStretchedMirrored(image, dest, src, mirror);
        return;
    }
    // Half the size is taken off to get from the middle to the corner, and the added 0.5 makes the
    // later truncation round to the nearest pixel for positions from zero up.
    const float posX = x + tX + pX - hw + 0.5f;
    const float posY = y + tY + pY - hh + 0.5f;
    if (floatPlacement)
        DrawImageRegionF(image, posX, posY, src);
    else
        DrawImageRegion(image, TruncateToInt(posX), TruncateToInt(posY), src);
}

void Graphics::DrawImageTransform(Image* image, const Transform2D& transform, float x, float y)
{
    // The test is needed here although the helper repeats it, because the image's size is read
    // before the helper runs.
    if (image == nullptr)
        return;
    DrawImageTransformHelper(image, transform, Rect(0, 0, image->GetWidth(), image->GetHeight()), x, y, false);
}

void Graphics::DrawImageTransformF(Image* image, const Transform2D& transform, float x, float y)
{
    if (image == nullptr)
        return;
    DrawImageTransformHelper(image, transform, Rect(0, 0, image->GetWidth(), image->GetHeight()), x, y, true);
}

void Graphics::DrawImageRegionTransformF(Image* image, const Transform2D& transform, const Rect& src, float x, float y)
{
    DrawImageTransformHelper(image, transform, src, x, y, true);
}

void Graphics::DrawTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int count)
{
    // As in DrawImageMatrix, the cut uses the clip without the region and the scissor limits the
    // writes. The translation is handed to the primitive, which spares copying the vertices.
    const ScopedSpanScissor scissor(ScissorOf(*this));
    destImage->BlitTriangles(texture, triangles, count, regionSet ? shapeClip : clipRect, Tint(), drawMode, transX,
                             transY, bilinearFilter);
}

void Graphics::DrawImageBox(const Rect& dest, Image* image)
{
    if (image == nullptr)
        return;
    DrawImageBoxRegion(Rect(0, 0, image->GetWidth(), image->GetHeight()), dest, image);
}

void Graphics::DrawImageBoxRegion(const Rect& src, const Rect& dest, Image* image)
{
    if (image == nullptr || src.width <= 0 || src.height <= 0)
        return;
    // Corners take a third, rounded down, and the middle takes what is left: 32 splits into 10, 12
    // and 10. For a source at least one pixel wide and high the middle is at least 1, so the
    // divisions by `mw` and `mh` below cannot be by zero.
    const int cw = src.width / 3;
    const int ch = src.height / 3;
    const int mw = src.width - 2 * cw;
    const int mh = src.height - 2 * ch;
    const int right = dest.x + dest.width - cw;
    const int bottom = dest.y + dest.height - ch;

    DrawImageRegion(image, dest.x, dest.y, Rect(src.x, src.y, cw, ch));
    DrawImageRegion(image, right, dest.y, Rect(src.x + cw + mw, src.y, cw, ch));
    DrawImageRegion(image, dest.x, bottom, Rect(src.x, src.y + ch + mh, cw, ch));
    DrawImageRegion(image, right, bottom, Rect(src.x + cw + mw, src.y + ch + mh, cw, ch));

    // The gap between the corners divided by the tile size, rounded up. With a width of 100,
    // corners of 10 and tiles of 12, the gap is 80 and (100 + 12 - 20 - 1) / 12 gives 7 tiles, 84
    // pixels.
    const int columns = (dest.width + mw - 2 * cw - 1) / mw;
    const int rows = (dest.height + mh - 2 * ch - 1) / mh;
    {
        // The clip is narrowed on a copy, so this context keeps its own. It cuts off what the last
        // tile has too much, 4 pixels in the example above, which would otherwise cover the right
        // corners.
        Graphics edges(*this);
        edges.ClipRect(dest.x + cw, dest.y, dest.width - 2 * cw, dest.height);
        for (int j = 0; j < columns; ++j) {
            edges.DrawImageRegion(image, dest.x + cw + j * mw, dest.y, Rect(src.x + cw, src.y, mw, ch));
            edges.DrawImageRegion(image, dest.x + cw + j * mw, bottom, Rect(src.x + cw, src.y + ch + mh, mw, ch));
        }
    }
    {
        // A fresh copy is needed, as the clip of the one before is confined to the columns between
        // the corners and could not be widened to the sides.
        Graphics edges(*this);
        edges.ClipRect(dest.x, dest.y + ch, dest.width, dest.height - 2 * ch);
        for (int i = 0; i < rows; ++i) {
            edges.DrawImageRegion(image, dest.x, dest.y + ch + i * mh, Rect(src.x, src.y + ch, cw, mh));
            edges.DrawImageRegion(image, right, dest.y + ch + i * mh, Rect(src.x + cw + mw, src.y + ch, cw, mh));
        }
    }
    Graphics centre(*this);
    // Cut in both directions, since the last column and the last row of tiles may each reach over
    // the edges already drawn.
    centre.ClipRect(dest.x + cw, dest.y + ch, dest.width - 2 * cw, dest.height - 2 * ch);
    for (int j = 0; j < columns; ++j) {
        for (int i = 0; i < rows; ++i)
            centre.DrawImageRegion(image, dest.x + cw + j * mw, dest.y + ch + i * mh, Rect(src.x + cw, src.y + ch, mw, mh));
    }
}

}  // namespace Lumo
