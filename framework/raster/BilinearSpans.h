#pragma once
// The unmodulated bilinear spans over 32-bit destinations, eight pixels at a time where the
// processor has AVX2: the same pixels as TexturedKernel's per-pixel pipeline.
#include <cstdint>

#include "framework/raster/TextureSampling.h"

namespace Lumo::raster {

enum class BilinearSpanKind {
    kStore,      // every sample stored opaque (no blending)
    kBlendArgb,  // blended into 8-8-8-8 pixels with their alpha
    kBlendRgb,   // blended into 8-8-8 pixels whose top byte carries nothing
};

// Whether the spans below are used: they are where the processor runs them, unless a test
// turned them off.
bool BilinearSpansEnabled();
// Turns them on or off; false (and nothing changes) when turning on where they cannot run.
bool EnableBilinearSpans(bool on);

// Draws `count` pixels from `pixel`, sample k taken at (u + k du, v + k dv).
void DrawBilinearSpan(BilinearSpanKind kind, std::uint32_t* pixel, std::int32_t count, std::uint32_t u, std::uint32_t v,
                      std::uint32_t du, std::uint32_t dv, const TextureView& texture);

}  // namespace Lumo::raster
