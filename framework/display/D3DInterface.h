#pragma once
// The 3-D renderer as the images see it. Draws aimed at the screen image while the display
// runs the renderer go here instead of to the software blitters. The operations report
// false and draw nothing when the device is not ready or the texture cannot be prepared.
#include "framework/display/Color.h"
#include "framework/display/Matrix3.h"
#include "framework/display/Rect.h"

namespace Lumo {

class Image;
class MemoryImage;
struct TriVertex;

class D3DInterface {
public:
    virtual ~D3DInterface() = default;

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
};

// True when `image` is the screen of a display running the 3-D renderer.
bool Check3DImage(const Image* image);

}  // namespace Lumo
