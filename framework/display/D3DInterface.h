#pragma once
// The 3-D renderer as the images see it. Draws aimed at the screen image while the display
// runs the renderer go here instead of to the software blitters. The operations report
// false and draw nothing when the device is not ready or the texture cannot be prepared.
#include <string>

#include "framework/display/Color.h"
#include "framework/display/Matrix3.h"
#include "framework/display/Rect.h"

namespace Lumo {

class DDInterface;
class Image;
class MemoryImage;
struct TriVertex;

class D3DInterface {
public:
    virtual ~D3DInterface() = default;

    // --- The device, driven by the display ------------------------------------------------
    // Opens the device on the display's window; false (with GetLastErrorText set) when it
    // cannot. The defaults describe a renderer without a device.
    virtual bool Init(DDInterface* display);
    // Closes the device and drops every image's texture data.
    virtual void Cleanup() {}
    virtual bool HasDevice() const { return false; }
    // Text of the last failed device call; empty while all went well.
    virtual std::string GetLastErrorText() const { return lastErrorText; }
    // Shows the frame; false when the device failed.
    virtual bool Present() { return false; }
    // Drops the image's texture data (its texture pointer becomes null).
    virtual void RemoveTextureData(MemoryImage* image);

    // --- Primitives on the screen ---------------------------------------------------------
    virtual bool FillRect(const Rect& rect, const Color& color, int drawMode);
    virtual bool DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    virtual bool FillConvexPolygon(const Point* points, int count, const Rect* clip, const Color& color,
                                   int drawMode, int tx, int ty);
    // `srcRect` at (x, y); mirrored left to right by BlitFlipped.
    virtual bool BlitPlain(Image* source, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                           bool linear);
    virtual bool BlitFlipped(Image* source, float x, float y, const Rect& srcRect, const Color& color,
                             int drawMode, bool linear);
    virtual bool BlitClippedFloat(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                                  const Color& color, int drawMode);

    // True when `image` is the screen this renderer draws into.
    virtual bool IsRenderTarget(const Image* image) const = 0;

    // Draws `srcRect` of `source` as a textured quad through `matrix` offset by (x, y);
    // with `center` the rectangle's centre is moved to the origin first. Clipped to `clip`,
    // point or linear filtering by `bilinear`.
    virtual bool BltTransformed(Image* source, const Rect& clip, const Color& color, int drawMode,
                                const Rect& srcRect, const Matrix3& matrix, bool bilinear, float x, float y,
                                bool center) = 0;

    // Scales `srcRect` onto `destRect` (mirrored: flipped left to right) through BltTransformed.
    virtual bool BltStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                              const Color& color, int drawMode, bool nearest, bool mirror);

    // Turns `srcRect` by `angle` about (centerX, centerY), relative to its top-left corner,
    // placed at (x, y), through BltTransformed with bilinear filtering.
    virtual bool BltRotated(Image* source, float x, float y, const Rect& clip, const Color& color,
                            int drawMode, double angle, float centerX, float centerY, const Rect& srcRect);

    // Textured triangles offset by (x, y), texture coordinates mapped by scale and offset.
    // The clip rectangle is not applied; a texture is required.
    virtual bool DrawTrianglesTex(const TriVertex (*triangles)[3], int count, const Color& color, int drawMode,
                                  Image* texture, float x, float y, bool bilinear, float uOffset, float vOffset,
                                  float uScale, float vScale) = 0;

    // Fills the image's 32-bit bits from its texture. False, bits untouched, when the image
    // has no texture data or the texture was built from another change count.
    virtual bool ReadBackTextureBits(MemoryImage* image) = 0;

protected:
    std::string lastErrorText;
};

// True when `image` is the screen of a display running the 3-D renderer: for a surface
// image its own test, for any other image the renderer's word.
bool Check3DImage(const Image* image);

}  // namespace Lumo
