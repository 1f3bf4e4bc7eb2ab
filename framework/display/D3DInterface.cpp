#include "framework/display/D3DInterface.h"

#include "framework/display/DDImage.h"
#include "framework/display/ImageHost.h"

namespace Lumo {

bool D3DInterface::BltStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                const Color& color, int drawMode, bool nearest, bool mirror)
{
    if (srcRect.width <= 0 || srcRect.height <= 0)
        return false;
    const float sx = static_cast<float>(destRect.width) / static_cast<float>(srcRect.width);
    const float sy = static_cast<float>(destRect.height) / static_cast<float>(srcRect.height);
    Matrix3 matrix;
    if (mirror) {
        matrix.Translate(-static_cast<float>(srcRect.width), 0);
        matrix.Scale(-sx, sy);
    } else {
        matrix.Scale(sx, sy);
    }
    matrix.Translate(static_cast<float>(destRect.x), static_cast<float>(destRect.y));
    return BltTransformed(source, clip, color, drawMode, srcRect, matrix, !nearest, 0, 0, false);
}

bool D3DInterface::BltRotated(Image* source, float x, float y, const Rect& clip, const Color& color,
                              int drawMode, double angle, float centerX, float centerY, const Rect& srcRect)
{
    Matrix3 matrix;
    matrix.Translate(-centerX, -centerY);
    matrix.Rotate(static_cast<float>(angle));
    matrix.Translate(x + centerX, y + centerY);
    return BltTransformed(source, clip, color, drawMode, srcRect, matrix, true, 0, 0, false);
}

bool D3DInterface::Init(DDInterface*)
{
    lastErrorText = "no 3-D device";
    return false;
}

void D3DInterface::RemoveTextureData(MemoryImage*) {}

bool D3DInterface::FillRect(const Rect&, const Color&, int) { return false; }

bool D3DInterface::DrawLine(double, double, double, double, const Color&, int) { return false; }

bool D3DInterface::FillConvexPolygon(const Point*, int, const Rect*, const Color&, int, int, int) { return false; }

bool D3DInterface::BlitPlain(Image*, float, float, const Rect&, const Color&, int, bool) { return false; }

bool D3DInterface::BlitFlipped(Image*, float, float, const Rect&, const Color&, int, bool) { return false; }

bool D3DInterface::BlitClippedFloat(Image*, float, float, const Rect&, const Rect&, const Color&, int)
{
    return false;
}

bool Check3DImage(const Image* image)
{
    // A surface image knows whether it is the screen of a display running the renderer.
    if (const auto* surfaceImage = dynamic_cast<const DDImage*>(image))
        return surfaceImage->Check3D();
    ImageHost* host = GetImageHost();
    if (host == nullptr || image == nullptr || !host->Is3DAccelerated())
        return false;
    D3DInterface* renderer = host->Get3DInterface();
    return renderer != nullptr && renderer->IsRenderTarget(image);
}

}  // namespace Lumo
