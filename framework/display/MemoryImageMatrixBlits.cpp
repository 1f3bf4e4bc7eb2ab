// Matrix and triangle blits of a MemoryImage: they build vertices and hand them to the
// software triangle rasteriser.

#include <cstdint>

#include "framework/display/MemoryImage.h"
#include "framework/display/RasterizeTriangle.h"
#include "framework/raster/TriVertex.h"
#include "framework/raster/TriangleTypes.h"

namespace Lumo {
namespace {

// A memory image whose alpha classes are fixed to "no transparent or translucent pixel"
// is drawn as an opaque 32-bit target; any other keeps its destination alpha.
int FormatCodeOf(const MemoryImage& image)
{
    if (image.IsAlphaForced() && !image.HasTransparency() && !image.HasTranslucency()) {
        return kFormatCodeRgb888;
    }
    return kFormatCodeArgb8888;
}

// The clip of a draw into this image's own bits, kept inside them.
Rect ClipInside(const Rect& clip, const MemoryImage& image)
{
    return clip.Intersection(Rect(0, 0, image.GetWidth(), image.GetHeight()));
}

}  // namespace

// Draws srcRect of source, transformed by matrix, with its centre at (x, y) when the matrix is the
// identity. The atlas is looked up here only to flag the image really read; source itself is
// passed on, because BlitMatrixOnBits needs its atlas rectangle to shift srcRect.
void MemoryImage::BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                             const Color& color, int drawMode, const Rect& srcRect, bool bilinear)
{
    if (source == nullptr) {
        return;
    }
    Image* drawn = source->GetAtlasImage() != nullptr ? source->GetAtlasImage() : source;
    drawn->SetDrawn(true);
    std::uint32_t* bits = GetBits();
    if (bits == nullptr) {
        return;
    }
    // The pitch is in bytes, four per pixel. The clip must be cut to this image first, since
    // BlitMatrixOnBits hands it to the rasteriser as it gets it.
    BlitMatrixOnBits(source, x, y, matrix, ClipInside(clip, *this), color, drawMode, srcRect, bits, GetWidth() * 4,
                     FormatCodeOf(*this), bilinear);
    MarkBitsChanged();
}

// Works on whatever pixel buffer the caller describes, so bits, pitch, formatCode and clip have to
// agree with one another. A source that is neither in an atlas nor a MemoryImage draws nothing.
void MemoryImage::BlitMatrixOnBits(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                                   const Color& color, int drawMode, const Rect& srcRect, void* bits, int pitch,
                                   int formatCode, bool bilinear)
{
    if (source == nullptr) {
        return;
    }
    Rect rect = srcRect;
    MemoryImage* texture = nullptr;
    if (MemoryImage* atlas = source->GetAtlasImage()) {
        // srcRect is relative to source, while the texture coordinates below are relative to the
        // whole atlas. For a 32-wide rect at 0 whose image sits at x 64 of a 256-wide atlas, u
        // runs from 64/256 = 0.25 to 96/256 = 0.375.
        rect.x += source->GetAtlasRect().x;
        rect.y += source->GetAtlasRect().y;
        texture = atlas;
    } else {
        texture = dynamic_cast<MemoryImage*>(source);
    }
    if (texture == nullptr) {
        return;
    }

    // Corners are laid out around the origin, so the matrix turns and scales the rectangle about
    // its own centre.
    const float hw = static_cast<float>(rect.width) / 2.0f;
    const float hh = static_cast<float>(rect.height) / 2.0f;
    const auto textureWidth = static_cast<float>(texture->GetWidth());
    const auto textureHeight = static_cast<float>(texture->GetHeight());
    const float uLeft = static_cast<float>(rect.x) / textureWidth;
    // The sum is widened to 64 bits because x plus width could overflow an int.
    const float uRight = static_cast<float>(std::int64_t{rect.x} + rect.width) / textureWidth;
    const float vTop = static_cast<float>(rect.y) / textureHeight;
    const float vBottom = static_cast<float>(std::int64_t{rect.y} + rect.height) / textureHeight;

    // Top-left, top-right, bottom-left, bottom-right: the strip of two triangles. Pixels
    // are sampled at whole-number positions, so the corners move half a pixel up and left
    // and an unscaled image covers exactly its own pixels.
    TriVertex corners[4] = {{-hw, -hh, uLeft, vTop, 0xFFFFFFFFu},
                            {hw, -hh, uRight, vTop, 0xFFFFFFFFu},
                            {-hw, hh, uLeft, vBottom, 0xFFFFFFFFu},
                            {hw, hh, uRight, vBottom, 0xFFFFFFFFu}};
    for (TriVertex& corner : corners) {
        // Only x and y of the result are used, with no division by the third component, so the
        // matrix is taken to be affine.
        const FloatVector3 p = matrix.TransformVector3(FloatVector3{corner.x, corner.y, 1.0f});
        // With the identity matrix, a 4-wide rect at x = 10 spans 7.5 to 11.5 and so covers pixels
        // 8 to 11.
        corner.x = p.x + x - 0.5f;
        corner.y = p.y + y - 0.5f;
    }
    RasterizeTriangle(corners, 4, texture, color, drawMode, clip, bits, pitch, formatCode, bilinear, false);
}

// Incoming u and v are fractions of texture itself. When it lives in an atlas they are remapped to
// its part of the atlas: a 64-wide image at x 128 of a 256-wide atlas gets offset 0.5 and scale
// 0.25, so u = 1 becomes 0.75. A null texture is allowed and keeps the neutral offset and scale.
void MemoryImage::BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                                const Color& color, int drawMode, float x, float y, bool bilinear)
{
    float uOffset = 0.0f, vOffset = 0.0f, uScale = 1.0f, vScale = 1.0f;
    Image* drawn = texture;
    if (texture != nullptr) {
        if (MemoryImage* atlas = texture->GetAtlasImage()) {
            const Rect& link = texture->GetAtlasRect();
            const auto atlasWidth = static_cast<float>(atlas->GetWidth());
            const auto atlasHeight = static_cast<float>(atlas->GetHeight());
            uOffset = static_cast<float>(link.x) / atlasWidth;
            vOffset = static_cast<float>(link.y) / atlasHeight;
            uScale = static_cast<float>(texture->GetWidth()) / atlasWidth;
            vScale = static_cast<float>(texture->GetHeight()) / atlasHeight;
            drawn = atlas;
        }
        drawn->SetDrawn(true);
    }
    std::uint32_t* bits = GetBits();
    if (bits == nullptr) {
        return;
    }
    BlitTrianglesOnBits(drawn, triangles, count, ClipInside(clip, *this), color, drawMode, bits, GetWidth() * 4,
                        FormatCodeOf(*this), x, y, bilinear, uOffset, vOffset, uScale, vScale);
    MarkBitsChanged();
}

void MemoryImage::BlitTrianglesOnBits(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                                      const Color& color, int drawMode, void* bits, int pitch, int formatCode,
                                      float x, float y, bool bilinear, float uOffset, float vOffset, float uScale,
                                      float vScale)
{
    if (triangles == nullptr) {
        return;
    }
    // A null texture and one that is not a MemoryImage both give null here, and the triangles
    // still go to the rasteriser, unlike in BlitMatrixOnBits, which returns.
    MemoryImage* memoryTexture = dynamic_cast<MemoryImage*>(texture);
    for (int i = 0; i < count; ++i) {
        TriVertex vertices[3];
        bool vertexColors = false;
        for (int k = 0; k < 3; ++k) {
            const TriVertex& in = triangles[i][k];
            // Moves and remaps a copy, leaving the caller's triangles untouched. No half-pixel
            // shift is applied here, so positions reach the rasteriser as given plus (x, y).
            vertices[k] = TriVertex{in.x + x, in.y + y, in.u * uScale + uOffset, in.v * vScale + vOffset, in.color};
            // A colour of 0 means the vertex has none. One non-zero colour switches vertex colours
            // on for the whole triangle, and the zeros of its other corners are then passed along
            // as they are.
            vertexColors = vertexColors || in.color != 0;
        }
        RasterizeTriangle(vertices, 3, memoryTexture, color, drawMode, clip, bits, pitch, formatCode, bilinear,
                          vertexColors);
    }
}

}  // namespace Lumo
