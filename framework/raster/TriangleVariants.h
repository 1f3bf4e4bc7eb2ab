#pragma once

// The drawing variants that fill the variant table, grouped by kind.

#include <array>

#include "framework/raster/TriangleTypes.h"

namespace Lumo::raster {

// Untextured triangles without vertex colours: one variant for every 32-bit group and
// one for every 16-bit group.
void DrawPlainTriangle32(const TriFixedVertex* vertices, void* destination, int32_t pitch,
                         const TriTextureInfo* texture, const TriSpanColor* color);
void DrawPlainTriangle16(const TriFixedVertex* vertices, void* destination, int32_t pitch,
                         const TriTextureInfo* texture, const TriSpanColor* color);

// Vertex-coloured untextured triangles of one format group, without and with the draw
// colour applied to the vertex colours.
TriangleDrawFn GouraudVariant(TriDrawFormat format);
TriangleDrawFn TintedGouraudVariant(TriDrawFormat format);

// The sixteen textured variants of a format group, indexed by the option bits
// Bilinear | Tint | VertexColor | Blend.
using TexturedVariantList = std::array<TriangleDrawFn, 16>;
const TexturedVariantList& TexturedVariantsArgb8888();
const TexturedVariantList& TexturedVariantsRgb888();
const TexturedVariantList& TexturedVariantsRgb565();
const TexturedVariantList& TexturedVariantsRgb555();

}  // namespace Lumo::raster
