#pragma once
// The drawing context passed to every draw: a destination image and a drawing state
// (translation, scale, clip, colour, font, draw mode, flags), with a stack of saved
// states. Each request becomes one call of a primitive of the destination image after
// translation, scaling, clipping, atlas resolution and the choice of tint.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/display/Color.h"
#include "framework/display/Image.h"
#include "framework/display/Matrix3.h"
#include "framework/display/Rect.h"
#include "framework/display/Transform2D.h"

namespace Lumo {

class Font;

struct GraphicsState {
    void CopyStateFrom(const GraphicsState& other) { *this = other; }

    // Never null: a context made on no image draws into a static empty image.
    Image* destImage = nullptr;
    float transX = 0;
    float transY = 0;
    // Scaling happens about (scaleOrigX, scaleOrigY); the owner sets these directly.
    float scaleX = 1;
    float scaleY = 1;
    float scaleOrigX = 0;
    float scaleOrigY = 0;
    // In destination pixels, translation applied; inside `region` while one is set.
    Rect clipRect;
    // The clip as it would be without the region: triangles are cut by it, so that a partial
    // redraw gives each of its pixels the value a whole redraw gives.
    Rect shapeClip;
    // The part of the destination a partial redraw may change; every draw keeps to it.
    Rect region;
    bool regionSet = false;
    // Set (when not null) by a draw inside the region whose pixels may differ from a whole
    // redraw's: smooth and mirrored stretches, turned blits and lines are cut by the clip in
    // ways that move their sampling, so the caller redraws whole.
    bool* regionInexact = nullptr;
    Color color;
    Font* font = nullptr;
    int drawMode = kDrawModeNormal;
    // Images are drawn tinted by the colour when set, unchanged when clear.
    bool tintImages = false;
    // Stretched draws sample the nearest pixel instead of filtering.
    bool nearestStretch = false;
    // Caret colour codes in text are honoured.
    bool colorCodes = true;
    // Matrix and triangle draws filter bilinearly.
    bool bilinearFilter = false;
    // The destination is the screen of a display running the 3-D renderer.
    bool destIs3D = false;
};

class Graphics : public GraphicsState {
public:
    explicit Graphics(Image* destination = nullptr);
    // Copies the whole state; the copy's saved-state stack is empty.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics() = default;

    Graphics* CreateCopy() const { return new Graphics(*this); }
    void PushState();
    // Restores the last saved state (destination and font included); nothing when none.
    void PopState();

    void SetFont(Font* newFont) { font = newFont; }
    Font* GetFont() const { return font; }
    void SetColor(const Color& c) { color = c; }
    const Color& GetColor() const { return color; }
    void SetDrawMode(int mode) { drawMode = mode; }
    int GetDrawMode() const { return drawMode; }
    void SetTintImages(bool on) { tintImages = on; }
    bool GetTintImages() const { return tintImages; }
    void SetNearestStretch(bool on) { nearestStretch = on; }
    bool GetNearestStretch() const { return nearestStretch; }
    void SetBilinearFilter(bool on) { bilinearFilter = on; }
    bool GetBilinearFilter() const { return bilinearFilter; }
    void SetColorCodes(bool on) { colorCodes = on; }
    bool GetColorCodes() const { return colorCodes; }
    Image* GetDestImage() const { return destImage; }
    const Rect& GetClipRect() const { return clipRect; }

    void Translate(int dx, int dy);
    // Back to the whole destination (within the region, while one is set).
    void ClearClipRect();
    // Keeps every following draw to `area` (destination pixels) without changing what the
    // pixels inside it get.
    void SetRegion(const Rect& area);
    // Shrinks the clip to its overlap with the given rectangle (translation applied).
    void ClipRect(int x, int y, int w, int h);

    // --- Rectangles and lines -------------------------------------------------------------
    void FillRect(int x, int y, int w, int h);
    void FillRect(const Rect& r) { FillRect(r.x, r.y, r.width, r.height); }
    // Outline covering (w + 1) x (h + 1) pixels.
    void DrawRect(int x, int y, int w, int h);
    void DrawRect(const Rect& r) { DrawRect(r.x, r.y, r.width, r.height); }
    void DrawLine(int x1, int y1, int x2, int y2);
    // Clips a line in destination pixels to the clip; false when nothing is inside.
    bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;

    // --- Images ---------------------------------------------------------------------------
    void DrawImage(Image* image, int x, int y);
    void DrawImageRegion(Image* image, int x, int y, const Rect& src);
    // DrawImageRegion of each piece in order (its `src` a region of `image`, drawn at x, y):
    // the same pixels, with the source and the way to draw it settled once for the run.
    void DrawImageRun(Image* image, const BlitPiece* pieces, int count);
    void DrawImageMirrored(Image* image, int x, int y, const Rect& src, bool mirror = true);
    void DrawImageStretched(Image* image, int x, int y, int w, int h);
    void DrawImageStretchedRegion(Image* image, const Rect& dest, const Rect& src);
    void DrawImageStretchedMirrored(Image* image, const Rect& dest, const Rect& src, bool mirror = true);
    void DrawImageF(Image* image, float x, float y);
    void DrawImageRegionF(Image* image, float x, float y, const Rect& src);
    // Turned by `angle` radians about (centerX, centerY), relative to the source rectangle;
    // `src` null means the whole image.
    void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX, float centerY,
                           const Rect* src = nullptr);
    void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                          const Rect* src = nullptr);
    void DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& src, float x, float y);
    void DrawImageTransformHelper(Image* image, const Transform2D& transform, const Rect& src, float x, float y,
                                  bool floatPlacement);
    void DrawImageTransform(Image* image, const Transform2D& transform, float x, float y);
    void DrawImageTransformF(Image* image, const Transform2D& transform, float x, float y);
    void DrawImageRegionTransformF(Image* image, const Transform2D& transform, const Rect& src, float x, float y);
    void DrawTrianglesTex(Image* texture, const TriVertex (*triangles)[3], int count);
    // Nine-part box: corners at their size, edges and centre tiled to fill `dest`.
    void DrawImageBox(const Rect& dest, Image* image);
    void DrawImageBoxRegion(const Rect& src, const Rect& dest, Image* image);

    // --- Text (GraphicsText.cpp) -------------------------------------------------------------
    // One line in the current font and colour with its baseline at y; nothing without a font.
    void DrawString(const std::wstring& text, int x, int y);
    // A line with caret colour codes: "^RRGGBB^" switches colour, "^oldclr^" goes back to
    // `oldColor` (0xFFFFFFFF: the colour at the call), "^^" is one caret. Justification 0
    // centres in `width`, 1 aligns right, other values left. Covers `length` characters from
    // `offset` (negative: to the end). Returns the width covered; with `draw` false only
    // measures and leaves the colour alone.
    int DrawColoredString(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                          int offset, int length, std::uint32_t oldColor = 0xFFFFFFFF);
    // The same limited to the first `maxChars` characters of the text (negative: no limit);
    // -1 when nothing of the range is left.
    int DrawColoredStringRange(const std::wstring& text, int x, int y, int width, int justification, bool draw,
                               int offset, int length, std::uint32_t oldColor, int maxChars);
    // Wraps the text into the rectangle's width at spaces and newlines (inside words when a
    // word is too long), draws it and returns its height. Line spacing -1: the font's.
    // `widest` (may be null) receives the widest line; maxChars below 0 draws the whole
    // text; `lineOffset` (may be null) gives the x where the first line starts and receives
    // the width of the last line.
    int DrawWordWrapped(const Rect& rect, const std::wstring& text, int lineSpacing, int justification,
                        int* widest = nullptr, int maxChars = -1, int* lineOffset = nullptr);
    // The height DrawWordWrapped would give for this width, left-aligned, drawing nothing.
    int MeasureWrappedHeight(int width, const std::wstring& text, int lineSpacing, int* widest = nullptr);

private:
    Color Tint() const;
    int TruncX(float x) const;
    int TruncY(float y) const;

    std::vector<GraphicsState> stateStack_;
};

}  // namespace Lumo
