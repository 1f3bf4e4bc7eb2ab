#pragma once
// Row loops of the hottest blits over contiguous 32-bit pixels, written so the compiler
// vectorises them; on x86-64 each is also built for AVX2 and picked at run time. They make
// up the portable kernel set of BlitKernels.h and the translucent fill. Every kernel gives
// exactly the pixels of the per-pixel rules in BlendMath.h.
#include <cstddef>
#include <cstdint>

namespace Lumo::kernels {

// row[i] = value.
void FillRow(std::uint32_t* row, int count, std::uint32_t value);
// The same with 16-bit stores only, for rows read back as 16-bit pixels.
void FillRow16(std::uint16_t* row, int count, std::uint16_t value);
// Fill blend of colour s with alpha a over a row whose pixels are all opaque.
void FillOpaqueRow(std::uint32_t* row, int count, std::uint32_t s, std::uint32_t a);
// True when every pixel has alpha 255.
bool RowIsOpaque(const std::uint32_t* row, int count);
// dst[i] = src[i].
void CopyRow(std::uint32_t* dst, const std::uint32_t* src, int count);
// The whole run-table rule over a stretch of mixed pixels of an opaque destination:
// opaque source pixels are copied, transparent ones leave the destination, the rest blend.
void OverOpaqueMixedRow(std::uint32_t* dst, const std::uint32_t* src, int count);
// The same over a 32-bit surface from display-format pixels (premultiplied colour, alpha
// on top): a transparent source pixel leaves the destination, any other one is added to
// the destination scaled by 256 - alpha (which for an opaque one is a copy).
void OverPremultipliedMixedRow(std::uint32_t* dst, const std::uint32_t* src, int count);
// The grey-tinted rule of a 32-bit surface from display-format pixels: grey is the tint
// channel times tint alpha / 255, tintAlpha the tint alpha. A transparent source pixel leaves
// the destination; an opaque one under an opaque tint is scaled by grey; any other one is
// blended with weight source alpha * tint alpha / 255.
void OverPremultipliedGreyRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t grey,
                              std::uint32_t tintAlpha);
// Whether any of the pixels is transparent (alpha 0) and whether any is translucent (alpha
// 1 to 254).
void AlphaClassesOf(const std::uint32_t* pixels, std::size_t count, bool& transparent, bool& translucent);
// Premultiplies ARGB pixels into the display format of 8-8-8 surfaces whose channels lie in
// ARGB order: each colour channel times alpha + 1, / 256; the alpha stays on top.
void PremultiplyRow(std::uint32_t* dst, const std::uint32_t* src, std::size_t count);
// The full blend over destination pixels that are all opaque (weight = source alpha).
void OverOnOpaqueRow(std::uint32_t* dst, const std::uint32_t* src, int count);
// Additive rules: untinted with and without the source alpha, tinted (tr, tg, tb the tint
// channels times tint alpha / 255) with and without it.
void AddPlainRow(std::uint32_t* dst, const std::uint32_t* src, int count);
void AddAlphaRow(std::uint32_t* dst, const std::uint32_t* src, int count);
void AddTintedRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t tr, std::uint32_t tg,
                  std::uint32_t tb);
void AddTintedAlphaRow(std::uint32_t* dst, const std::uint32_t* src, int count, std::uint32_t tr, std::uint32_t tg,
                       std::uint32_t tb);

}  // namespace Lumo::kernels
