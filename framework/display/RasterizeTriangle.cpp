/*
 * Adapts an image-level draw call to the strip rasteriser by packing texture, colour, clip and
 * destination into its plain structs, which live only for the call.
 */
#include "framework/display/RasterizeTriangle.h"

#include "framework/display/MemoryImage.h"
#include "framework/raster/TriangleRasterizer.h"

namespace Lumo {

void RasterizeTriangle(const TriVertex* vertices, int count, MemoryImage* texture, const Color& color, int drawMode,
                       const Rect& clip, void* destination, int pitch, int formatCode, bool bilinear,
                       bool vertexColors)
{
    // Rejected calls return before the texture is scanned or its bits are requested.
    if (drawMode != kDrawModeNormal || count < 3) {
        return;
    }
    RasterTexture view;
    if (texture != nullptr) {
        texture->ScanAlphaClasses();
        view.bits = texture->GetBits();
        view.width = texture->GetWidth();
        view.height = texture->GetHeight();
        view.hasTransparentPixels = texture->HasTransparency();
        view.hasTranslucentPixels = texture->HasTranslucency();
    }
    const TriSpanColor span{color.alpha, color.red, color.green, color.blue};
    // An untextured strip passes a null view, not a view with null bits, so the rasteriser can
    // tell the two apart.
    RasterizeTriangleStrip(vertices, count, texture != nullptr ? &view : nullptr, span, drawMode,
                           RasterClip{clip.x, clip.y, clip.width, clip.height},
                           RasterTarget{destination, pitch, formatCode}, bilinear, vertexColors);
}

}  // namespace Lumo
