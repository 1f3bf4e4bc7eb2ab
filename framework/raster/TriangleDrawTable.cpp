/*
 * Maps a triangle's options and destination format to one of 128 drawing functions, so the choice
 * is made once per triangle and not per pixel. The table is built in a local array from the
 * variants of each format, then assigned whole to the global one. Dispatch adds the option bits to
 * the format group and calls that entry, skipping a null one silently, so initialisation has to
 * come before the first draw.
 */
#include "framework/raster/TriangleDrawTable.h"

#include "framework/raster/TriangleVariants.h"

namespace Lumo {

namespace {

using DrawTable = std::array<TriangleDrawFn, 128>;

void FillGroup(DrawTable& table, TriDrawFormat format, TriangleDrawFn plain, const raster::TexturedVariantList& textured)
{
    const TriangleDrawFn gouraud = raster::GouraudVariant(format);
    const TriangleDrawFn tintedGouraud = raster::TintedGouraudVariant(format);
    // The options take the low five bits and groups start at multiples of 32, so no two
    // combinations share an entry: Rgb565 with Textured and Blend is 64 + 24 = 88.
    for (int options = 0; options < 32; ++options) {
        TriangleDrawFn variant;
        if ((options & Textured) != 0) {
            // The mask drops the Textured bit, because the list has just 16 entries: options 24
            // reads entry 8.
            variant = textured[options & (Bilinear | Tint | VertexColor | Blend)];
        } else if ((options & VertexColor) == 0) {
            // Bilinear, Tint and Blend make no difference to an untextured fill.
            variant = plain;
        } else {
            variant = (options & Tint) != 0 ? tintedGouraud : gouraud;
        }
        table[format + options] = variant;
    }
}

DrawTable BuildTriangleDrawTable()
{
    DrawTable table{};
    FillGroup(table, Argb8888, &raster::DrawPlainTriangle32, raster::TexturedVariantsArgb8888());
    FillGroup(table, Rgb888, &raster::DrawPlainTriangle32, raster::TexturedVariantsRgb888());
    FillGroup(table, Rgb565, &raster::DrawPlainTriangle16, raster::TexturedVariantsRgb565());
    FillGroup(table, Rgb555, &raster::DrawPlainTriangle16, raster::TexturedVariantsRgb555());
    return table;
}

}  // namespace

// Empty until InitTriangleDrawTable() runs at start-up.
std::array<TriangleDrawFn, 128> gTriangleDrawTable{};

void InitTriangleDrawTable() { gTriangleDrawTable = BuildTriangleDrawTable(); }

int TriangleFormatGroup(int formatCode)
{
    switch (formatCode) {
    case kFormatCodeArgb8888: return Argb8888;
    case kFormatCodeRgb888: return Rgb888;
    case kFormatCodeRgb565: return Rgb565;
    case kFormatCodeRgb555: return Rgb555;
    default: return -1;
    }
}

void DispatchTriangleDraw(bool textured, bool blend, bool vertexColor, bool tint, const TriFixedVertex* vertices,
                          void* destination, int32_t pitch, const TriTextureInfo* texture, const TriSpanColor* color,
                          int formatCode, bool bilinear)
{
    const int index = (bilinear ? Bilinear : 0) | (tint ? Tint : 0) | (vertexColor ? VertexColor : 0) |
                      (blend ? Blend : 0) | (textured ? Textured : 0);
    const int group = TriangleFormatGroup(formatCode);
    // This must come before the lookup: a group of -1 added to options 24 would select entry 23, a
    // valid variant for other options.
    if (group < 0) {
        return;
    }
    const TriangleDrawFn variant = gTriangleDrawTable[index + group];
    if (variant != nullptr) {
        variant(vertices, destination, pitch, texture, color);
    }
}

}  // namespace Lumo
