#pragma once
// The AVX2 span of the untinted normal-mode rotated blit (see BlitKernels.h), built on
// x86-64 only and called only where the processor has AVX2 (internal to the display
// library).
#include <cstddef>
#include <cstdint>

namespace Lumo::kernels {

#if defined(__x86_64__) && defined(__GNUC__)
void Avx2RotatedNormalSpan(std::uint32_t* dst, int count, const std::uint32_t* texels, std::ptrdiff_t stride,
                           std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv);
#endif

}  // namespace Lumo::kernels
