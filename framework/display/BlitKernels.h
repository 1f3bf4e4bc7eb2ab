#pragma once
// Whole-rectangle loops of the opaque fill, the untinted blits (run table and full blend)
// and the additive blits, for sources in 32-bit form, straight or mirrored. Two builds
// exist: portable loops, and on x86-64 hand-written AVX2 ones, chosen once by what the
// processor offers. Both give exactly the pixels of the per-pixel rules in BlendMath.h
// (internal to the display library).
#include <cstddef>
#include <cstdint>

namespace Lumo::kernels {

// A rectangle of destination pixels and the equally large source rectangle drawn onto it.
// Pitches count pixels. Source and destination must not overlap. Mirrored, source pixel
// i of a row lands on destination pixel width - 1 - i of that row.
struct BlitArea {
    std::uint32_t* dst = nullptr;
    std::ptrdiff_t dstPitch = 0;
    const std::uint32_t* src = nullptr;
    std::ptrdiff_t srcPitch = 0;
    int width = 0;
    int height = 0;
    bool mirror = false;
};

// Tint factors of the tinted additive rules: each tint channel times tint alpha / 255.
struct AddTint {
    std::uint32_t r = 0, g = 0, b = 0;
};

struct BlitKernelSet {
    const char* name;
    // Sets `height` rows of `width` pixels, `pitch` pixels apart, to `value`.
    void (*fill)(std::uint32_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint32_t value);
    // Untinted blit onto an opaque destination, driven by the source's alpha run table
    // (`runs` lines up with `src` and has its pitch): opaque runs are copied, transparent
    // runs left alone, translucent pixels blended by the run-table rule.
    void (*overOpaqueRuns)(const BlitArea& area, const std::uint8_t* runs);
    // Untinted blit onto a destination that may carry alpha: the full blend, with the out
    // alpha and source weight of each pixel pair; transparent source pixels leave the
    // destination.
    void (*overFull)(const BlitArea& area);
    // The four additive rules: untinted or tinted, with or without the source's alpha.
    void (*addPlain)(const BlitArea& area);
    void (*addAlpha)(const BlitArea& area);
    void (*addTinted)(const BlitArea& area, const AddTint& tint);
    void (*addTintedAlpha)(const BlitArea& area, const AddTint& tint);
};

enum class KernelLevel { kPortable, kAvx2 };

// The set in use: the best the processor runs, unless a test chose another.
const BlitKernelSet& Kernels();
// Whether this build and processor can run `level`.
bool KernelLevelAvailable(KernelLevel level);
// Makes `level` the set in use; false (and nothing changes) when it is not available.
bool UseKernelLevel(KernelLevel level);
// The best level available.
KernelLevel BestKernelLevel();

// The individual sets; the AVX2 one is null where this build has none.
const BlitKernelSet& PortableKernels();
const BlitKernelSet* Avx2Kernels();

}  // namespace Lumo::kernels
