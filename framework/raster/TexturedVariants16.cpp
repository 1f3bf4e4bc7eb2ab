// Textured drawing variants for 16-bit destinations: one template, instantiated with
// the field positions of 5-6-5 and of 5-5-5.

#include "framework/raster/TexturedKernel.h"
#include "framework/raster/TriangleVariants.h"

namespace Lumo::raster {

const TexturedVariantList& TexturedVariantsRgb565()
{
    static const TexturedVariantList variants = MakeTexturedVariants<FormatRgb565>();
    return variants;
}

const TexturedVariantList& TexturedVariantsRgb555()
{
    static const TexturedVariantList variants = MakeTexturedVariants<FormatRgb555>();
    return variants;
}

}  // namespace Lumo::raster
