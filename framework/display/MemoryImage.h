#pragma once
// An image whose pixels live in memory. The picture is kept in up to four interchangeable
// forms (32-bit ARGB bits, palette form, display-format bits, the 3-D renderer's texture);
// whichever a caller asks for is built from whichever is still held. The tables the
// blitters read (alpha classes, alpha and non-black run tables) are cached until the
// pixels change. Every MemoryImage registers with its image host.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/display/Image.h"
#include "framework/display/NativeDisplay.h"

namespace Lumo {

class ImageHost;
class TexturePieces;

// Written after the last pixel of every bits array.
inline constexpr std::uint32_t kBitsGuardWord = 0x4BEEFADE;

// Access modes of LockRegion; the write modes make UnlockRegion rescan the alpha classes.
enum LockMode : int { kLockReadWrite = 0, kLockReadOnly = 1, kLockWriteOnly = 2, kLockWriteDiscard = 3 };

class MemoryImage : public Image {
public:
    // Registers with the process-wide image host (when there is one).
    MemoryImage();
    // Registers with `host` (may be null: then the image is not registered).
    explicit MemoryImage(ImageHost* host);
    // Deep copy of every form and table the other holds; the copy registers with the
    // other's host and has no texture data.
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // --- Pixel access -------------------------------------------------------------------
    // Pixels outside the image read as transparent black.
    Color GetPixel(int x, int y) override;
    // Refused (null bits) unless `rect` lies inside the image.
    LockedRegion LockRegion(const Rect& rect, int mode) override;
    void UnlockRegion(LockedRegion& region) override;

    // --- Drawing primitives -------------------------------------------------------------
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                               const std::uint8_t* coverage, int coverX, int coverY, int coverWidth,
                               int coverHeight) override;
    void BlitImage(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitImageRun(Image* source, const BlitPiece* pieces, int count, const Color& color, int drawMode) override;
    void BlitMirrored(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitImageF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode) override;
    void BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int drawMode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                       const Color& color, int drawMode, bool nearest) override;
    void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                               const Color& color, int drawMode, bool nearest) override;
    // Matrix and triangle blits through the software triangle rasteriser
    // (MemoryImageMatrixBlits.cpp). The source rectangle, centred on the origin, goes
    // through the matrix and lands at (x, y); triangles are moved by (x, y).
    void BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip, const Color& color,
                    int drawMode, const Rect& srcRect, bool bilinear) override;
    void BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                       const Color& color, int drawMode, float x, float y, bool bilinear) override;
    // The same into any pixel buffer (first pixel, pitch in bytes, format code 0x8888,
    // 0x888, 0x565 or 0x555), shared with the surface image. Texture positions of the
    // triangles map to u * uScale + uOffset and v * vScale + vOffset.
    void BlitMatrixOnBits(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip,
                          const Color& color, int drawMode, const Rect& srcRect, void* bits, int pitch,
                          int formatCode, bool bilinear);
    void BlitTrianglesOnBits(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                             const Color& color, int drawMode, void* bits, int pitch, int formatCode, float x,
                             float y, bool bilinear, float uOffset, float vOffset, float uScale, float vScale);

    // --- Derived data -------------------------------------------------------------------
    // Colour premultiplied by alpha, laid out by the display's masks, alpha in the top
    // byte; 256 entries (one per colour-table entry) in palette form.
    virtual const std::uint32_t* GetDisplayFormatBits(const NativeDisplay& display);
    // One byte per pixel: pixels from it to the end of its run of one alpha class
    // (transparent, opaque, translucent) within the row, at most 255.
    virtual const std::uint8_t* GetAlphaRunLengths();
    // The same for the classes black and not black of the display-format pixels.
    virtual const std::uint8_t* GetNonBlackRunLengths(const NativeDisplay& display);
    virtual void DiscardBits();
    virtual void DeleteDerivedData();
    virtual void Delete3DData();
    virtual void DeleteAllDerivedData();
    virtual void ApplyDeferredOptions();
    // Every write of pixels ends here: derived tables go, the change count moves on and
    // the alpha classes become stale.
    virtual void MarkBitsChanged();
    virtual void ScanAlphaClasses();
    virtual void DeleteDisplayFormatData();
    virtual void ClearPixels();
    // Copies width x height pixels. False, image unchanged, for a size over the image cap.
    virtual bool SetBits(const std::uint32_t* pixels, int width, int height, bool scanAlpha = true);
    // Drops the pixels and takes the new size; the next GetBits makes zeroed bits. False,
    // image unchanged, for a size over the image cap.
    virtual bool CreateEmpty(int width, int height);
    // The 32-bit bits (width x height words, then the guard word), built when absent.
    // Null only when the memory cannot be had.
    virtual std::uint32_t* GetBits();
    virtual void ForceAlphaFlags(bool transparency, bool translucency);
    virtual void SetDrawFromBits(bool drawFromBits);
    virtual bool ConvertToPalette();

    // --- Plain blit workers ----------------------------------------------------------------
    // Alpha blend of `srcRect` at (x, y), clipped to the source and to this image; mirrored
    // left to right when `mirror` is set. The variant (run table, full blend, tinted) is
    // chosen once per call from the tint and this image's alpha classes.
    void BlitNormal(Image* source, int x, int y, const Rect& srcRect, const Color& color, bool mirror);
    // Saturating add of the source's colour channels; this image's alpha is kept.
    void BlitAdditive(Image* source, int x, int y, const Rect& srcRect, const Color& color, bool mirror);

    // --- Stretch helpers (also used by the surface image) --------------------------------
    // Clips `destRect` to `clip` and finds the source rectangle, in doubles, that lands in
    // the clipped part. False when nothing remains.
    static bool ComputeStretchRects(const Rect& srcRect, const Rect& clip, const Rect& destRect,
                                    DoubleRect& srcOut, Rect& destOut);
    // The same for a left-right mirrored stretch.
    static bool ComputeStretchRectsMirrored(const Rect& srcRect, const Rect& clip, const Rect& destRect,
                                            DoubleRect& srcOut, Rect& destOut);
    // Two-pass filtered stretch of `src` (source pixels) onto `dest` (this image's pixels).
    void BlitStretchedSmooth(Image* source, const Rect& dest, const DoubleRect& src, const Color& color,
                             int drawMode);
    // Nearest-pixel stretch.
    void BlitStretchedNearest(Image* source, const Rect& dest, const DoubleRect& src, const Color& color,
                              int drawMode);
    // Destination box of a rotated blit, clipped; false when empty.
    static bool ClipRotatedRect(const float& x, const float& y, const Rect& srcRect, const Rect& clip,
                                double angle, DoubleRect& box, float centerX, float centerY);

    // --- State --------------------------------------------------------------------------
    bool HasBits() const { return bits_ != nullptr; }
    bool HasTransparency() const { return hasTransparency_; }
    bool HasTranslucency() const { return hasTranslucency_; }
    bool IsAlphaForced() const { return alphaForced_; }
    bool GetDrawFromBits() const { return drawFromBits_; }
    bool NeedsAlphaRescan() const { return alphaRescanNeeded_; }
    std::int32_t GetChangeCount() const { return changeCount_; }
    const std::uint32_t* GetColorTable() const { return colorTable_.get(); }
    const std::uint8_t* GetPaletteIndices() const { return paletteIndices_.get(); }
    bool HasDisplayFormatBits() const { return displayFormatBits_ != nullptr; }
    bool HasAlphaRunLengths() const { return alphaRunLengths_ != nullptr; }
    bool HasNonBlackRunLengths() const { return nonBlackRunLengths_ != nullptr; }
    bool GetWantsDiscard() const { return wantsDiscard_; }
    bool GetWantsPalette() const { return wantsPalette_; }
    void SetWantsDiscard(bool wants) { wantsDiscard_ = wants; }
    void SetWantsPalette(bool wants) { wantsPalette_ = wants; }
    // Texture record of the 3-D renderer, which owns it and sets it.
    TexturePieces* GetTextureData() const { return textureData_; }
    void SetTextureData(TexturePieces* data) { textureData_ = data; }
    // Texture choices of the 3-D renderer: 4 a4r4g4b4 allowed, 8 a8r8g8b8, 1 coarse split.
    std::uint32_t Get3DFlags() const { return flags3D_; }
    void Set3DFlags(std::uint32_t flags) { flags3D_ = flags; }
    ImageHost* GetHost() const { return host_; }
    // The host this image registered with is going away: from now on the image stands alone,
    // as one made without a host (it leaves no registration behind when it is destroyed).
    void LeaveHost() { host_ = nullptr; }

    // The accumulator cells of the filtered stretches into this image, kept between calls so
    // that stretches of one size allocate them once.
    std::vector<std::int32_t>& SmoothStretchCells() { return smoothStretchCells_; }

protected:
    // Allocation helpers; a failed allocation gives null.
    bool AllocateBits(std::size_t pixelCount);
    void FreeBits() { bits_.reset(); }
    void FreePaletteForm()
    {
        colorTable_.reset();
        paletteIndices_.reset();
    }
    void FreeDisplayFormatBits() { displayFormatBits_.reset(); }
    void FreeRunTables()
    {
        alphaRunLengths_.reset();
        nonBlackRunLengths_.reset();
    }
    std::size_t PixelCount() const
    {
        return static_cast<std::size_t>(GetWidth()) * static_cast<std::size_t>(GetHeight());
    }

    std::unique_ptr<std::uint32_t[]> bits_;
    std::int32_t changeCount_ = 0;
    TexturePieces* textureData_ = nullptr;
    std::uint32_t flags3D_ = 8;
    std::unique_ptr<std::uint32_t[]> colorTable_;
    std::unique_ptr<std::uint8_t[]> paletteIndices_;
    bool alphaForced_ = false;
    bool hasTransparency_ = false;
    bool hasTranslucency_ = false;
    bool drawFromBits_ = false;
    bool wantsDiscard_ = false;
    bool wantsPalette_ = false;
    std::unique_ptr<std::uint32_t[]> displayFormatBits_;
    // The layout displayFormatBits_ was built for; turning them back into ARGB uses it.
    NativeDisplay displayFormat_;
    // The display-format bits hold one entry per colour-table entry, not per pixel.
    bool displayFormatIsPalette_ = false;
    std::unique_ptr<std::uint8_t[]> alphaRunLengths_;
    std::unique_ptr<std::uint8_t[]> nonBlackRunLengths_;
    bool alphaRescanNeeded_ = false;
    ImageHost* host_ = nullptr;
    std::vector<std::int32_t> smoothStretchCells_;

private:
    bool BuildDisplayFormatBits(const NativeDisplay& display, bool perPixel);
};

// Builds the palette form of `pixels`: indices per pixel and up to 256 colours in order of
// first appearance. False when there are more than 256 distinct colours.
bool BuildPalette(const std::uint32_t* pixels, int width, int height, std::uint8_t* indices,
                  std::uint32_t* colorTable);

}  // namespace Lumo
