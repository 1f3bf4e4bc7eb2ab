#pragma once
// Base of every picture: size, cel grid, animation, file path, an optional link into a
// texture atlas, the drawn flag, and the drawing primitives that the drawing context calls
// on its destination. Every primitive does nothing here, so a plain Image is a harmless
// target whose draws are lost.
#include <cstdint>
#include <memory>
#include <string>

#include "framework/display/AnimInfo.h"
#include "framework/display/Color.h"
#include "framework/display/Matrix3.h"
#include "framework/display/Rect.h"

namespace Lumo {

class MemoryImage;
struct TriVertex;

// Draw modes of every primitive.
enum DrawMode : int { kDrawModeNormal = 0, kDrawModeAdditive = 1, kDrawModeMultiply = 2 };

// One horizontal run of pixels starting at (x, y).
struct Span {
    std::int32_t y = 0;
    std::int32_t x = 0;
    std::int32_t width = 0;
};

// One blit of a run from one source: the source rectangle `src` drawn with its top left
// corner at destination pixel (x, y).
struct BlitPiece {
    std::int32_t x = 0;
    std::int32_t y = 0;
    Rect src;
};

// A rectangle of an image's 32-bit pixels opened for direct access. `bits` is null when
// the lock was refused.
struct LockedRegion {
    Rect rect;
    std::int32_t mode = 0;
    std::uint32_t* bits = nullptr;
    std::int32_t pitch = 0;  // bytes between rows
};

class Image {
public:
    Image() = default;
    // Copies path, size, cel grid and a deep copy of the animation; never the atlas link
    // nor the drawn flag.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    const std::string& GetFilePath() const { return filePath_; }
    void SetFilePath(const std::string& path) { filePath_ = path; }
    int GetRows() const { return rows_; }
    int GetCols() const { return cols_; }
    void SetRows(int rows) { rows_ = rows; }
    void SetCols(int cols) { cols_ = cols; }
    AnimInfo* GetAnimInfo() const { return animInfo_.get(); }
    void SetAnimInfo(std::unique_ptr<AnimInfo> info) { animInfo_ = std::move(info); }

    bool IsDrawn() const { return drawn_; }
    void SetDrawn(bool drawn) { drawn_ = drawn; }

    // Makes this a sub-image of `atlas`: drawn from rectangle `r` of it, sized like `r`.
    void LinkToAtlas(MemoryImage* atlas, const Rect& r);
    MemoryImage* GetAtlasImage() const { return atlasImage_; }
    const Rect& GetAtlasRect() const { return atlasRect_; }

    // Rows and cols, and a deep copy of the other's animation (or none).
    void CopyAttributes(const Image& other);

    // --- Drawing primitives -------------------------------------------------------------
    // Positions are destination pixels; `color` of the blits is the tint (opaque white
    // draws the source unchanged).
    virtual bool FillPolygonAccelerated(const Point* points, int count, const Rect* clip, const Color& color,
                                        int drawMode, int tx, int ty, bool flag);
    virtual LockedRegion LockRegion(const Rect& rect, int mode);
    virtual void UnlockRegion(LockedRegion& region);
    virtual Color GetPixel(int x, int y);
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode);
    // Outline including the right and bottom edge: (w + 1) x (h + 1) pixels.
    virtual void DrawRect(const Rect& rect, const Color& color, int drawMode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual void FillSpans(const Span* spans, int count, const Color& color, int drawMode);
    virtual void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                       const std::uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                       int coverHeight);
    virtual void BlitImage(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    // `count` BlitImage calls of one source with one tint and mode, in order (the glyphs
    // of a text line): the same pixels, with the set-up shared where an image can.
    virtual void BlitImageRun(Image* source, const BlitPiece* pieces, int count, const Color& color, int drawMode);
    virtual void BlitImageF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode);
    virtual void BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode, double angle, float centerX, float centerY);
    virtual void BlitStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                               const Color& color, int drawMode, bool nearest);
    virtual void BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                            const Color& color, int drawMode, const Rect& srcRect, bool bilinear);
    virtual void BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                               const Color& color, int drawMode, float x, float y, bool bilinear);
    virtual void BlitMirrored(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode);
    virtual void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                       const Color& color, int drawMode, bool nearest);

protected:
    void SetSize(int width, int height)
    {
        width_ = width;
        height_ = height;
    }

private:
    MemoryImage* atlasImage_ = nullptr;
    Rect atlasRect_;
    bool drawn_ = false;
    std::string filePath_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::int32_t rows_ = 1;
    std::int32_t cols_ = 1;
    std::unique_ptr<AnimInfo> animInfo_;
};

}  // namespace Lumo
