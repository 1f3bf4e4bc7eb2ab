/*
 * Fills, tests, copies and blends rows of pixels, 32-bit ones with alpha in the top byte. Most
 * blends take red and blue in one masked word and green in another, leaving each channel room for
 * an 8-bit weight before the shift and mask. Choices between results are computed values rather
 * than early exits, which suits vectorised loops. The additive kernels prepare a colour and share
 * one saturating add. Rows passed through __restrict pointers must not overlap.
 */
#include "framework/display/RowKernels.h"

#include <cstring>

#include "framework/display/BlendMath.h"
#include "framework/display/TargetClones.h"

namespace Lumo::kernels {

namespace {

// Saturating add of the colour channels of `added` to those of d (no channel of `added`
// exceeds 255); d's alpha is kept. Equal to the clamp-table rule per channel.
inline std::uint32_t AddSaturate(std::uint32_t d, std::uint32_t added)
{
    std::uint32_t rb = (d & 0xFF00FF) + (added & 0xFF00FF);
    // A sum above 255 sets the bit just above its channel. Subtracting that carry from 0x100 gives
    // 0xFF, which fills the channel; without a carry only the spare bit is set, and the final mask
    // drops it. So 200 + 100 = 0x12C becomes 255, and 100 + 50 stays 150.
    rb |= 0x1000100 - ((rb >> 8) & 0x10001);
    std::uint32_t g = (d & 0xFF00) + (added & 0xFF00);
    g |= 0x10000 - ((g >> 8) & 0x100);
    return (d & 0xFF000000u) | (rb & 0xFF00FF) | (g & 0xFF00);
}

}  // namespace

LUMO_TARGET_CLONES void FillRow(std::uint32_t* row, int count, std::uint32_t value)
{
    for (int i = 0; i < count; ++i)
        row[i] = value;
}

// The weights a and 256 - a sum to 256, so a channel's sum stays within 16 bits and a pixel
// already of colour s keeps that colour. With a = 128, 100 under 200 gives (12800 + 25600) >> 8 =
// 150. The value of a must not exceed 256, or w wraps.
LUMO_TARGET_CLONES void FillOpaqueRow(std::uint32_t* row, int count, std::uint32_t s, std::uint32_t a)
{
    const std::uint32_t w = 256 - a;
    const std::uint32_t sPair = a * (s & 0xFF00FF);
    const std::uint32_t sGreen = a * (s & 0xFF00);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t d = row[i];
        row[i] = 0xFF000000u | (((w * (d & 0xFF00FF) + sPair) >> 8) & 0xFF00FF) | (((w * (d & 0xFF00) + sGreen) >> 8) & 0xFF00);
    }
}

LUMO_TARGET_CLONES void FillRow16(std::uint16_t* row, int count, std::uint16_t value)
{
    for (int i = 0; i < count; ++i)
        row[i] = value;
}

// ANDs the whole row, so one alpha bit missing anywhere clears it in the result. An empty row
// counts as opaque.
LUMO_TARGET_CLONES bool RowIsOpaque(const std::uint32_t* row, int count)
{
    std::uint32_t all = 0xFFFFFFFFu;
    for (int i = 0; i < count; ++i)
        all &= row[i];
    return (all >> 24) == 0xFF;
}

void CopyRow(std::uint32_t* dst, const std::uint32_t* src, int count)
{
    // The test also stops a negative count from turning into a huge size. Being a memmove, the
    // copy allows overlapping rows.
    if (count > 0)
        std::memmove(dst, src, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

LUMO_TARGET_CLONES void OverOpaqueMixedRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t d = dst[i], s = src[i];
        const std::uint32_t sa = s >> 24;
        const std::uint32_t ia = 256 - sa;
        // The two products are added before masking, so the fractions below red and green can
        // carry into them, while blue's are already shifted out. At alpha 128, channels of 1 over
        // 1 give red 1, green 1, blue 0; masking each term first would change that.
        const std::uint32_t blended = 0xFF000000u | (((((d & 0xFF00FF) * ia) >> 8) + ((s & 0xFF00FF) * sa) / 256) & 0xFF00FF) |
                                      (((((d & 0xFF00) * ia) >> 8) + (((s & 0xFF00) * sa) >> 8)) & 0xFF00);
        const std::uint32_t kept = sa == 0 ? d : blended;
        // Alpha 255 stores the source itself, since the blend would still give the destination a
        // weight of 1/256. Alpha 0 keeps the destination with its own alpha byte.
        dst[i] = sa == 255 ? s : kept;
    }
}

LUMO_TARGET_CLONES void OverPremultipliedMixedRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src,
                                                  int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = blend::OverPremultiplied(dst[i], src[i]);
}

LUMO_TARGET_CLONES void OverPremultipliedGreyRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src,
                                                 int count, std::uint32_t grey, std::uint32_t tintAlpha)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t d = dst[i], s = src[i];
        const std::uint32_t sa = s >> 24;
        // The source colour is scaled by grey alone, not by its alpha, so it must already be
        // premultiplied. With sa = 128 and tintAlpha = 255, keep is 128. A channel's weighted sum
        // must stay below 65536, or it wraps.
        const std::uint32_t keep = 256 - (sa * tintAlpha) / 255;
        const std::uint32_t scaled = ((((s & 0xFF00FF) * grey) >> 8) & 0xFF00FF) | ((((s & 0xFF00) * grey) >> 8) & 0xFF00);
        const std::uint32_t blended = ((((d & 0xFF00FF) * keep + (s & 0xFF00FF) * grey) >> 8) & 0xFF00FF) |
                                      ((((d & 0xFF00) * keep + (s & 0xFF00) * grey) >> 8) & 0xFF00);
        // At full coverage keep is still 1, so the scaled source is taken alone to leave no trace
        // of the destination. Both results have a zero alpha byte.
        const std::uint32_t drawn = (sa == 255 && tintAlpha == 255) ? scaled : blended;
        dst[i] = sa == 0 ? d : drawn;
    }
}

LUMO_TARGET_CLONES void AlphaClassesOf(const std::uint32_t* pixels, std::size_t count, bool& transparent,
                                       bool& translucent)
{
    std::uint32_t zero = 0;
    std::uint32_t between = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t a = pixels[i] >> 24;
        zero |= static_cast<std::uint32_t>(a == 0);
        // One unsigned comparison tests for 1 to 254: alpha 0 wraps to a huge number and 255
        // becomes 254, so both fail.
        between |= static_cast<std::uint32_t>(a - 1u < 254u);
    }
    transparent = zero != 0;
    translucent = between != 0;
}

LUMO_TARGET_CLONES void PremultiplyRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src,
                                       std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = src[i];
        // Adding 1 makes alpha 255 a factor of 256, which leaves colours unchanged, while alpha 0
        // still gives 0. A channel of 200 at alpha 127 becomes (200 * 128) >> 8 = 100.
        const std::uint32_t f = (p >> 24) + 1;
        dst[i] = ((((p & 0xFF00FF) * f) >> 8) & 0xFF00FF) | ((((p & 0xFF00) * f) >> 8) & 0xFF00) | (p & 0xFF000000u);
    }
}

// Unlike OverOpaqueMixedRow, alpha 0 and 255 get no special case: 255 at alpha 255 over 0 gives
// 254, and alpha 0 keeps the colour but sets the destination alpha to 255.
LUMO_TARGET_CLONES void OverOnOpaqueRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t d = dst[i], s = src[i];
        const std::uint32_t w = s >> 24;
        const std::uint32_t iw = 256 - w;
        dst[i] = 0xFF000000u | (((((d & 0xFF00FF) * iw) >> 8) + (((s & 0xFF00FF) * w) >> 8)) & 0xFF00FF) |
                 (((((d & 0xFF00) * iw) >> 8) + (((s & 0xFF00) * w) >> 8)) & 0xFF00);
    }
}

// The source alpha has no effect, because AddSaturate masks it off.
LUMO_TARGET_CLONES void AddPlainRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = AddSaturate(dst[i], src[i]);
}

LUMO_TARGET_CLONES void AddAlphaRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = src[i];
        const std::uint32_t sa = s >> 24;
        // (channel * alpha) / 256 for red and blue in one product, green in another.
        const std::uint32_t added = ((((s & 0xFF00FF) * sa) >> 8) & 0xFF00FF) | ((((s & 0xFF00) * sa) >> 8) & 0xFF00);
        dst[i] = AddSaturate(dst[i], added);
    }
}

// A tint of 256 leaves a channel unchanged. Larger tints must not push a product past 255, or it
// would spill into the neighbouring channel when packed.
LUMO_TARGET_CLONES void AddTintedRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count,
                                     std::uint32_t tr, std::uint32_t tg, std::uint32_t tb)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = src[i];
        const std::uint32_t r = (((s >> 16) & 0xFF) * tr) >> 8;
        const std::uint32_t g = (((s >> 8) & 0xFF) * tg) >> 8;
        const std::uint32_t b = ((s & 0xFF) * tb) >> 8;
        dst[i] = AddSaturate(dst[i], (r << 16) | (g << 8) | b);
    }
}

LUMO_TARGET_CLONES void AddTintedAlphaRow(std::uint32_t* __restrict dst, const std::uint32_t* __restrict src, int count,
                                          std::uint32_t tr, std::uint32_t tg, std::uint32_t tb)
{
    for (int i = 0; i < count; ++i) {
        const std::uint32_t s = src[i];
        const std::uint32_t sa = s >> 24;
        const std::uint32_t r = (((s >> 16) & 0xFF) * tr * sa) >> 16;
        const std::uint32_t g = (((s >> 8) & 0xFF) * tg * sa) >> 16;
        // Blue is truncated after the tint and again after the alpha, red and green only once. For
        // channel 3, tint 128 and alpha 255, red and green give 1 but blue gives 0.
        const std::uint32_t b = ((((s & 0xFF) * tb) >> 8) * sa) >> 8;
        dst[i] = AddSaturate(dst[i], (r << 16) | (g << 8) | b);
    }
}

}  // namespace Lumo::kernels
