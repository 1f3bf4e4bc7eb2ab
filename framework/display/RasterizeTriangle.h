#pragma once

// The rasteriser's entry for the image classes: a strip of triangles textured by a
// MemoryImage (or untextured), drawn into a pixel buffer in one of the formats 0x8888,
// 0x888, 0x565 or 0x555. framework/raster/TriangleRasterizer.h tells the rules.

#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "framework/raster/TriVertex.h"

namespace Lumo {

class MemoryImage;

// The texture's alpha classes are brought up to date first and its 32-bit bits built
// when it holds another form. Only draw mode 0 draws. The clip rectangle must lie inside
// the destination.
void RasterizeTriangle(const TriVertex* vertices, int count, MemoryImage* texture, const Color& color, int drawMode,
                       const Rect& clip, void* destination, int pitch, int formatCode, bool bilinear,
                       bool vertexColors);

}  // namespace Lumo
