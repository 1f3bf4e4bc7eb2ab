#pragma once

#include <array>

#include "framework/raster/TriangleTypes.h"

namespace Lumo {

// The 128 drawing variants, indexed by the option bits (Bilinear | Tint | VertexColor |
// Blend | Textured) plus the destination's format group. Empty when the program starts; a
// triangle drawn while its entry is empty draws nothing.
extern std::array<TriangleDrawFn, 128> gTriangleDrawTable;

// Stores every entry. The program calls it once at start-up, after its main window exists and
// before the first screen; calling it again stores the same values.
void InitTriangleDrawTable();

// The format group of a destination format code (0x8888, 0x888, 0x565 or 0x555), or -1
// for any other code: its pixels could be of any size, so nothing is drawn into it.
int TriangleFormatGroup(int formatCode);

// Draws one triangle with the variant chosen by the options and the format code.
void DispatchTriangleDraw(bool textured, bool blend, bool vertexColor, bool tint, const TriFixedVertex* vertices,
                          void* destination, int32_t pitch, const TriTextureInfo* texture, const TriSpanColor* color,
                          int formatCode, bool bilinear);

}  // namespace Lumo
