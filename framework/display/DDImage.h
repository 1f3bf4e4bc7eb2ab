#pragma once
// An image whose pixels can live in a surface of the display, in the display's own pixel
// format, instead of (or besides) the 32-bit bits in memory. Without a surface it behaves
// exactly like a MemoryImage. With one, drawing onto it goes straight into the locked
// surface (the fills, lines and blitters below) and its memory copies are dropped once a
// draw has reached the surface, which then holds the only current pixels. Images with
// alpha of their own are drawn in memory instead. The display's screen image is a DDImage
// over the display's draw surface; while the display runs the 3-D renderer every draw on
// the screen image goes to the renderer.
#include <cstdint>

#include "framework/display/DDSurface.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SurfaceDesc.h"

namespace Lumo {

class DDInterface;

class DDImage : public MemoryImage {
public:
    // On the display (may be null: the image then never gets a surface); registers with it.
    explicit DDImage(DDInterface* display);
    // On the image host's display (ImageHost::GetSurfaceDisplay).
    DDImage();
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // The image is the display's screen and the display runs the 3-D renderer.
    bool Check3D() const;
    // The same for any image: false for images that are not a DDImage.
    static bool Check3DImage(const Image* image);

    // --- The surface -----------------------------------------------------------------------
    // The surface, made from the pixels first when there is none (null when that fails).
    DDSurface* GetSurface();
    // Makes the surface from the pixels: refused (false) for an image with translucent
    // pixels, without a display that can make surfaces, or when the lock fails.
    bool CreateSurface();
    // Reads the pixels back when nothing else holds them, then lets the surface go.
    void ReleaseSurface();
    // Wraps a surface of the display (its draw surface, a cursor save area): the image
    // takes its size and keeps it until destroyed.
    void SetSurface(const SurfacePtr& newSurface);
    // Locks nest by count; false for the 3-D screen, without a surface or when the lock fails.
    bool LockSurface();
    bool UnlockSurface();
    // Frees the 32-bit bits, the display-format bits, both run tables and the palette form.
    void DeleteMemoryCopies();
    // Surfaces made from now on lie in video memory (true) or system memory.
    void PlaceInVideoMemory(bool inVideoMemory);
    // The transparent colour of the surface becomes its first pixel (only with
    // keyByFirstPixel set and transparent pixels present).
    void SetColorKeyFromFirstPixel();

    // --- Drawing onto the surface (each reports whether it reached the surface) ------------
    bool FillRectNormal(const Rect& rect, const Color& color);
    bool FillRectAdditive(const Rect& rect, const Color& color);
    bool DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    bool DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    bool DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color);
    // An additive anti-aliased line draws nothing on a surface.
    bool DrawLineSmoothAdditive(double x1, double y1, double x2, double y2, const Color& color);
    bool BlitNormal(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    bool BlitAdditive(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    bool BlitMultiply(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    bool BlitMirroredNormal(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    bool BlitMirroredAdditive(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    bool BlitMirroredMultiply(Image* source, int x, int y, const Rect& srcRect, const Color& color);

    // --- Image primitives -------------------------------------------------------------------
    bool FillPolygonAccelerated(const Point* points, int count, const Rect* clip, const Color& color, int drawMode,
                                int tx, int ty, bool flag) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void BlitImage(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    // Each piece through BlitImage, under one lock of the surface when they draw onto it: the
    // surface keeps its own drawing path, and the memory copy of its bits is not made for a run.
    void BlitImageRun(Image* source, const BlitPiece* pieces, int count, const Color& color, int drawMode) override;
    void BlitImageF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode) override;
    void BlitMirrored(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int drawMode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                       const Color& color, int drawMode, bool nearest) override;
    void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                               const Color& color, int drawMode, bool nearest) override;
    // The matrix and triangle blits and the coverage spans (DDImageMatrix.cpp): the 3-D
    // screen hands them to the renderer, a surface gets them in its own pixel format.
    void BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip, const Color& color,
                    int drawMode, const Rect& srcRect, bool bilinear) override;
    void BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                       const Color& color, int drawMode, float x, float y, bool bilinear) override;
    void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                               const std::uint8_t* coverage, int coverX, int coverY, int coverWidth,
                               int coverHeight) override;

    // --- Pixel stores -----------------------------------------------------------------------
    void DiscardBits() override;
    void DeleteAllDerivedData() override;
    void ApplyDeferredOptions() override;
    void MarkBitsChanged() override;
    void ScanAlphaClasses() override;
    void DeleteDisplayFormatData() override;
    bool CreateEmpty(int width, int height) override;
    // The palette form then holds the pixels: the surface goes.
    bool ConvertToPalette() override;
    // With a surface and no bits: read back from the surface (16-bit channels keep their
    // low bits 0); null when software drawing is off or the lock fails.
    std::uint32_t* GetBits() override;

    DDInterface* display = nullptr;
    SurfacePtr surface;
    bool foreignSurface = false;
    bool noSoftwareDraw = false;
    bool videoMemory = false;
    bool keyByFirstPixel = false;
    bool wantsSurface = false;
    int lockCount = 0;
    SurfaceDesc lockedDesc;

private:
    void ResetFields();
    // Whether an image blitted onto this one goes onto its surface (after the alpha scan):
    // not when the image has alpha of its own or the 3-D renderer runs (cursor areas aside).
    bool BlitsOntoSurface();
    // Draws into the locked surface with `draw`, which reports whether it wrote; the memory
    // copies are dropped only when it did.
    template <class Draw>
    void DrawOnSurface(Draw draw);
    bool StretchOnSurface(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, bool nearest, bool mirror);
    // The common start of the line drawers: the 3-D device or the memory image draws the
    // line when it is theirs, a line with an end off the number line is dropped. True when
    // the surface routines are to draw it.
    bool LineForSurface(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    // The image has alpha of its own or the display runs the 3-D renderer: the memory
    // image's routine draws instead of the surface's.
    bool DrawsInMemory() const;
    // Runs `draw(bits, pitch, formatCode, clip)` on the locked surface when the rasteriser
    // has a format code for it. False when the surface has none (nothing was drawn then);
    // `reached` tells whether the surface could be locked at all.
    template <class Draw>
    bool RasterOnSurface(const Rect& clip, bool& reached, Draw draw);
};

}  // namespace Lumo
