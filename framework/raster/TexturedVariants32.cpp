// Textured drawing variants for 32-bit destinations.

#include "framework/raster/TexturedKernel.h"
#include "framework/raster/TriangleVariants.h"

namespace Lumo::raster {

const TexturedVariantList& TexturedVariantsArgb8888()
{
    static const TexturedVariantList variants = MakeTexturedVariants<FormatArgb8888>();
    return variants;
}

// Without Tint, VertexColor or Blend nothing is ever blended and the store is the same
// for both 32-bit formats, so those two entries are shared with the 8-8-8-8 group.
const TexturedVariantList& TexturedVariantsRgb888()
{
    static const TexturedVariantList variants = [] {
        TexturedVariantList list = MakeTexturedVariants<FormatRgb888, 2>();
        list[0] = TexturedVariantsArgb8888()[0];
        list[1] = TexturedVariantsArgb8888()[1];
        return list;
    }();
    return variants;
}

}  // namespace Lumo::raster
