#pragma once
// Whole-rectangle loops of the opaque fills (32 and 16 bits), the untinted blits (run table
// and full blend), the grey- and colour-tinted blits and the additive blits, for sources in 32-bit form,
// straight or mirrored. Two builds exist: portable loops, and on x86-64 hand-written AVX2
// ones, chosen once by what the processor offers. Both give exactly the pixels of the
// per-pixel rules in BlendMath.h (internal to the display library).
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

// A tint colour and its alpha, each channel 0..255.
struct BlendTint {
    std::uint32_t r = 0, g = 0, b = 0, a = 0;
};

// Tint factors of the tinted additive rules: each tint channel times tint alpha / 255.
struct AddTint {
    std::uint32_t r = 0, g = 0, b = 0;
};

// One span of destination pixels of the untinted normal-mode rotated blit: `count`
// pixels from `dst`, pixel k sampled bilinearly at the 16.16 source position
// (u + k * du, v + k * dv) of `texels` (`stride` pixels a row; the 2 x 2 block under every
// position lies inside) and composited by the rotated blit's normal rule.
using RotatedNormalSpan = void (*)(std::uint32_t* dst, int count, const std::uint32_t* texels, std::ptrdiff_t stride,
                                   std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv);

struct BlitKernelSet {
    const char* name;
    // Sets `height` rows of `width` pixels, `pitch` pixels apart, to `value`; rows that
    // follow each other without a gap may be filled as one.
    void (*fill)(std::uint32_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint32_t value);
    // The same for 16-bit pixels (pitch in 16-bit pixels). Only 16-bit values are written
    // through 16-bit pointers; wider stores go through vector or string instructions, which
    // the compiler may not take for plain accesses of another type.
    void (*fill16)(std::uint16_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint16_t value);
    // Untinted blit onto an opaque destination, driven by the source's alpha run table
    // (`runs` lines up with `src` and has its pitch): opaque runs are copied, transparent
    // runs left alone, translucent pixels blended by the run-table rule.
    void (*overOpaqueRuns)(const BlitArea& area, const std::uint8_t* runs);
    // Untinted blit of display-format pixels (colour premultiplied by alpha a in the top
    // byte, 0 where transparent) onto a 32-bit surface, driven by the source's alpha run
    // table like overOpaqueRuns: opaque runs copied, transparent runs left alone, every
    // other pixel blended by blend::OverPremultiplied.
    void (*overPremultipliedRuns)(const BlitArea& area, const std::uint8_t* runs);
    // Untinted blit onto a destination that may carry alpha: the full blend, with the out
    // alpha and source weight of each pixel pair; transparent source pixels leave the
    // destination.
    void (*overFull)(const BlitArea& area);
    // Blit tinted by a grey (red, green and blue `grey`, alpha `tintAlpha`, each 0..255):
    // blend::GreyTint per pixel, onto a destination that may carry alpha.
    void (*overGrey)(const BlitArea& area, std::uint32_t grey, std::uint32_t tintAlpha);
    // Blit tinted by a colour: blend::ColorTint per pixel.
    void (*overColour)(const BlitArea& area, const BlendTint& tint);
    // The four additive rules: untinted or tinted, with or without the source's alpha.
    void (*addPlain)(const BlitArea& area);
    void (*addAlpha)(const BlitArea& area);
    void (*addTinted)(const BlitArea& area, const AddTint& tint);
    void (*addTintedAlpha)(const BlitArea& area, const AddTint& tint);
    // The additive fill of surfaces whose colour channels are whole bytes: every pixel of
    // `height` rows of `width` (`pitch` pixels apart) gains `add` byte by byte, each byte
    // saturating at 255, and keeps only the bits of `keep`.
    void (*addBytes)(std::uint32_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint32_t add,
                     std::uint32_t keep);
    // Null where the rotated blit's own per-pixel loop is the fastest there is.
    RotatedNormalSpan rotatedNormal;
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
