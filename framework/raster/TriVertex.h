#pragma once

#include <cstdint>

namespace Lumo {

// One vertex of a textured or coloured triangle as the drawing code hands it to the
// rasteriser: destination position in pixels (pixels are sampled at whole-number
// coordinates), texture position from 0 to 1 across the texture, and a packed 0xAARRGGBB
// colour (0 means "no colour of its own" to the triangle blits).
struct TriVertex {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t color = 0;
};

}  // namespace Lumo
