/*
 * Supplies the default behaviour of a picture: copying its attributes, linking it to a texture
 * atlas, and drawing primitives that mostly do nothing. DrawRect, FillSpans and BlitImageRun are
 * the exceptions, as they break their work into FillRect or BlitImage calls. Those calls are
 * virtual, so a derived image that overrides just the two gets the other three as well.
 */
#include "framework/display/Image.h"

#include "framework/display/ImageHost.h"

namespace Lumo {

Image::Image(const Image& other)
    : filePath_(other.filePath_), width_(other.width_), height_(other.height_), rows_(other.rows_),
      cols_(other.cols_)
{
    if (other.animInfo_)
        animInfo_ = std::make_unique<AnimInfo>(*other.animInfo_);
}

Image::~Image()
{
    // A linked image gives back one use of its atlas through the host; with no host installed
    // there is nobody to tell.
    if (atlasImage_ != nullptr) {
        if (ImageHost* host = GetImageHost())
            host->ReleaseImageLink(atlasImage_);
    }
}

// Takes no use of the atlas itself, although the destructor drops one, so the use has to be
// counted by the code that links.
void Image::LinkToAtlas(MemoryImage* atlas, const Rect& r)
{
    atlasImage_ = atlas;
    atlasRect_ = r;
    width_ = r.width;
    height_ = r.height;
}

void Image::CopyAttributes(const Image& other)
{
    rows_ = other.rows_;
    cols_ = other.cols_;
    animInfo_.reset();
    if (other.animInfo_)
        animInfo_ = std::make_unique<AnimInfo>(*other.animInfo_);
}

bool Image::FillPolygonAccelerated(const Point*, int, const Rect*, const Color&, int, int, int, bool) { return false; }

// The default region has null `bits`, which callers must read as a refused lock.
LockedRegion Image::LockRegion(const Rect&, int) { return {}; }

void Image::UnlockRegion(LockedRegion&) {}

Color Image::GetPixel(int, int) { return Color(0); }

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& r, const Color& color, int drawMode)
{
    // The top and bottom rows own the corners and the sides start one row lower, so no pixel is
    // blended twice. A 4 x 3 rectangle gives two rows of 5 pixels and two sides of 2.
    FillRect(Rect(r.x, r.y, r.width + 1, 1), color, drawMode);
    FillRect(Rect(r.x, r.y + r.height, r.width + 1, 1), color, drawMode);
    FillRect(Rect(r.x, r.y + 1, 1, r.height - 1), color, drawMode);
    FillRect(Rect(r.x + r.width, r.y + 1, 1, r.height - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineSmooth(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const Span* spans, int count, const Color& color, int drawMode)
{
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, drawMode);
}

void Image::FillSpansWithCoverage(const Span*, int, const Color&, int, const std::uint8_t*, int, int, int, int) {}

void Image::BlitImage(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitImageRun(Image* source, const BlitPiece* pieces, int count, const Color& color, int drawMode)
{
    for (int i = 0; i < count; ++i)
        BlitImage(source, pieces[i].x, pieces[i].y, pieces[i].src, color, drawMode);
}

void Image::BlitImageF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float) {}

void Image::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

void Image::BlitMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int, const Rect&, bool) {}

void Image::BlitTriangles(Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int, float, float, bool) {}

void Image::BlitMirrored(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

}  // namespace Lumo
