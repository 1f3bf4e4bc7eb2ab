#pragma once
// A drawing target without pixels: every primitive drawn into it (its kind, place, clip, tint,
// mode and its source picture, with the picture's count of changes) is folded into a
// fingerprint. Two drawings with the same fingerprint paint the same pixels, so a widget can tell
// its look by drawing into one and comparing the fingerprint with the one of the update before.
// A drawing that reads or opens the target's pixels cannot be told that way (Told() is false).
//
//     DrawingFingerprint target;
//     Graphics graphics(&target);
//     graphics.Translate(DrawingFingerprint::kOrigin, DrawingFingerprint::kOrigin);
//     control.Draw(&graphics);
//     if (target.Told()) look.Add(target.Look().Value());
#include <cstdint>
#include <vector>

#include "framework/display/DrawnLook.h"
#include "framework/display/Image.h"

namespace Lumo {

// One primitive of a drawing: the box it may paint (in the target's pixels) and its fingerprint.
struct DrawnPiece {
    Rect box;
    std::uint64_t value = 0;
    bool operator==(const DrawnPiece&) const = default;
};

class DrawingFingerprint : public Image {
public:
    // The target is large enough that a drawing moved to kOrigin keeps everything it draws
    // within a screen's reach on either side of its origin.
    static constexpr int kOrigin = 8192;
    DrawingFingerprint();
    // Keeps each primitive as a piece in `pieces` besides folding it into the fingerprint.
    explicit DrawingFingerprint(std::vector<DrawnPiece>* pieces);

    const DrawnLook& Look() const { return look_; }
    bool Told() const { return told_; }

    LockedRegion LockRegion(const Rect& rect, int mode) override;
    Color GetPixel(int x, int y) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillSpansWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                               const std::uint8_t* coverage, int coverX, int coverY, int coverWidth,
                               int coverHeight) override;
    void BlitImage(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitImageF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                    int drawMode) override;
    void BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                     int drawMode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip, const Color& color,
                       int drawMode, bool nearest) override;
    void BlitMatrix(Image* source, float x, float y, const Matrix3& matrix, const Rect& clip, const Color& color,
                    int drawMode, const Rect& srcRect, bool bilinear) override;
    void BlitTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip, const Color& color,
                       int drawMode, float x, float y, bool bilinear) override;
    void BlitMirrored(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                               const Color& color, int drawMode, bool nearest) override;

private:
    enum class Primitive : int {
        Fill,
        Clear,
        Line,
        SmoothLine,
        CoveredSpans,
        Blit,
        BlitF,
        Rotated,
        Stretched,
        Matrix,
        Triangles,
        Mirrored,
        StretchedMirrored
    };
    DrawnLook& Begin(Primitive kind, const Color& color, int drawMode);
    // Ends the primitive begun: folds it into the fingerprint and keeps its piece.
    void End(const Rect& box);
    void AddRect(const Rect& rect);
    void AddSource(const Image* source);
    // A blit, a mirrored blit, a stretch and a mirrored stretch: told alike, by their kind apart.
    void AddBlit(Primitive kind, const Image* source, int x, int y, const Rect& srcRect, const Color& color,
                 int drawMode);
    void AddStretch(Primitive kind, const Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                    const Color& color, int drawMode, bool nearest);

    DrawnLook look_;
    DrawnLook piece_;
    std::vector<DrawnPiece>* pieces_ = nullptr;
    bool told_ = true;
};

}  // namespace Lumo
