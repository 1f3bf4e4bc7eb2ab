// The surface blitters: a rectangle of a source image copied into a surface image's locked
// surface with normal (alpha) blending, additive blending or multiplication, straight or
// mirrored, tinted by a colour, for 16- and 32-bit surfaces. Opaque and transparent runs of
// the source are handled whole through its run tables; the cached display-format copy of
// the source holds its colours premultiplied in the surface's own layout.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/display/BlendMath.h"
#include "framework/display/BlitKernels.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/display/RowKernels.h"
#include "framework/display/SurfaceDraw.h"
#include "framework/display/TargetClones.h"

namespace Lumo {

namespace {

using surface::ByDepth;
using surface::Channel;
using surface::Clamp255;
using surface::Fold;
using surface::Spread;
using surface::TablesFit;
using surface::Target;

// A 16-bit surface's display-format values hold the pixel in their low half.
LUMO_TARGET_CLONES void CopyRun565(std::uint16_t* d, const std::uint32_t* s, int n)
{
    for (int k = 0; k < n; ++k)
        d[k] = static_cast<std::uint16_t>(s[k]);
}

// --- Source stores ----------------------------------------------------------------------------

// Values per pixel, read directly or through palette indices. CopyTo stores n values from
// `at` as pixels, as copying them one by one would: whole runs at once, since a call per
// pixel made the opaque pictures of every frame (a field's, a shop's) most of a debug
// build's drawing.
struct DirectValues {
    const std::uint32_t* values;
    std::uint32_t operator[](std::size_t i) const { return values[i]; }
    const std::uint32_t* Direct() const { return values; }
    template <class Pixel>
    void CopyTo(Pixel* d, std::size_t at, int n) const
    {
        // The display-format copy is the source's own buffer, never a surface's. memcpy, which
        // the address sanitizer hands to the C library, where its memmove copies bytewise.
        if constexpr (sizeof(Pixel) == 4)
            std::memcpy(d, values + at, sizeof(Pixel) * static_cast<std::size_t>(n));
        else
            CopyRun565(d, values + at, n);
    }
};
struct PaletteValues {
    const std::uint32_t* table;
    const std::uint8_t* indices;
    std::uint32_t operator[](std::size_t i) const { return table[indices[i]]; }
    const std::uint32_t* Direct() const { return nullptr; }
    template <class Pixel>
    void CopyTo(Pixel* d, std::size_t at, int n) const
    {
        const std::uint8_t* from = indices + at;
        for (int k = 0; k < n; ++k)
            d[k] = static_cast<Pixel>(table[from[k]]);
    }
};

// Runs `body` with the source's display-format values (per pixel or through its palette).
template <class Body>
bool WithDisplayValues(MemoryImage& src, const NativeDisplay& display, Body body)
{
    const bool palette = src.GetColorTable() != nullptr && src.GetPaletteIndices() != nullptr;
    const std::uint32_t* values = src.GetDisplayFormatBits(display);
    if (values == nullptr)
        return false;
    if (palette) {
        // The display-format copy of a palette image has one entry per colour.
        body(PaletteValues{values, src.GetPaletteIndices()});
    } else {
        body(DirectValues{values});
    }
    return true;
}

// --- Row kernels --------------------------------------------------------------------------------

LUMO_TARGET_CLONES void BlendRun565(std::uint16_t* d, const std::uint32_t* s, int n)
{
    for (int k = 0; k < n; ++k) {
        const std::uint32_t i = (256 - (s[k] >> 24)) >> 3;
        const std::uint32_t v = ((static_cast<std::uint32_t>(d[k]) * 0x10001u) & surface::kSpread565) * i;
        const std::uint32_t m = (v >> 5) & surface::kSpread565;
        d[k] = static_cast<std::uint16_t>((m >> 16) + m + s[k]);
    }
}

// --- Per-pixel rules ------------------------------------------------------------------------------

// The untinted blend of a translucent display-format pixel s over d.
struct Translucent {
    std::uint32_t bitCount;
    std::uint32_t spreadMask;
    Channel r, g, b;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t i = 256 - (s >> 24);
        if (bitCount == 32)
            return blend::OverScaled(d, s, i);
        if (spreadMask != 0)
            return (Fold(((Spread(d, spreadMask) * (i >> 3)) >> 5) & spreadMask) + s) & 0xFFFF;
        return (s + ((((d & r.mask) * i) >> 8) & r.mask) + ((((d & g.mask) * i) >> 8) & g.mask) +
                ((((d & b.mask) * i) >> 8) & b.mask)) &
               0xFFFF;
    }
};

// The tinted rules: an opaque pixel scaled by the tint, any other blended with weight e.
struct Tinted {
    std::uint32_t bitCount;
    std::uint32_t spreadMask;
    Channel r, g, b;
    std::uint32_t tr, tg, tb, ta;  // premultiplied tint
    bool grey;
    // A 16-bit display-format value keeps its alpha in the top byte, which must stay out of
    // the spread form (it would land on the upper green bits).
    std::uint32_t Scaled(std::uint32_t s) const
    {
        if (grey && bitCount == 16 && spreadMask != 0)
            return Fold(((Spread(s & 0xFFFF, spreadMask) * (tr >> 3)) >> 5) & spreadMask);
        if (grey && bitCount == 32)
            return ((((s & 0xFF00FF) * tr) >> 8) & 0xFF00FF) | ((((s & 0xFF00) * tr) >> 8) & 0xFF00);
        return ((((s & r.mask) * tr) >> 8) & r.mask) + ((((s & g.mask) * tg) >> 8) & g.mask) +
               ((((s & b.mask) * tb) >> 8) & b.mask);
    }
    std::uint32_t Blended(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t e = ((s >> 24) * ta) / 255;
        const std::uint32_t ie = 256 - e;
        if (grey && bitCount == 16 && spreadMask != 0)
            return Fold((((Spread(d, spreadMask) * (ie >> 3)) + Spread(s & 0xFFFF, spreadMask) * (tr >> 3)) >> 5) &
                        spreadMask);
        if (grey && bitCount == 32)
            return ((((d & 0xFF00FF) * ie + (s & 0xFF00FF) * tr) >> 8) & 0xFF00FF) |
                   ((((d & 0xFF00) * ie + (s & 0xFF00) * tr) >> 8) & 0xFF00);
        auto part = [&](const Channel& ch, std::uint32_t t) {
            return ((((d & ch.mask) * ie) + (s & ch.mask) * t) >> 8) & ch.mask;
        };
        return part(r, tr) + part(g, tg) + part(b, tb);
    }
};

Tinted MakeTinted(const Target& t, const Color& color)
{
    Tinted op{t.bitCount, t.bitCount == 16 ? t.SpreadMask() : 0, t.r, t.g, t.b, 0, 0, 0, 0, false};
    const std::uint32_t a = Clamp255(color.alpha);
    op.ta = a;
    op.tr = Clamp255(color.red) * a / 255;
    op.tg = Clamp255(color.green) * a / 255;
    op.tb = Clamp255(color.blue) * a / 255;
    op.grey = op.tr == op.tg && op.tg == op.tb;
    return op;
}

// The multiply rule; the additive one is the shared surface rule.
struct MultiplyRule {
    const Target* t;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return Part(d, s, t->r) | Part(d, s, t->g) | Part(d, s, t->b); }
    static std::uint32_t Part(std::uint32_t d, std::uint32_t s, const Channel& ch)
    {
        return ((((d & ch.mask) >> ch.shift) * ((s & ch.mask) >> ch.shift)) >> ch.bits) << ch.shift;
    }
};

// --- Walks ----------------------------------------------------------------------------------------

// Where a blit reads and writes after clipping.
struct Placement {
    int dx, dy, sx, sy, width, height;
    std::size_t srcStride;
    bool mirror;
    std::size_t SrcIndex(int row) const
    {
        return (static_cast<std::size_t>(sy) + static_cast<std::size_t>(row)) * srcStride + static_cast<std::size_t>(sx);
    }
};

// Calls `run(dstRow, firstColumn, srcIndex, length)` for every run of the source rows, the
// run lengths taken from `runs` and capped at the row's end. `firstColumn` is the
// destination column of the run's first pixel; mirrored runs go leftwards from it.
template <class RunBody>
void ForEachRun(const Placement& p, const std::uint8_t* runs, RunBody run)
{
    for (int row = 0; row < p.height; ++row) {
        const std::size_t base = p.SrcIndex(row);
        int pos = 0;
        while (pos < p.width) {
            const int length = std::max(1, std::min<int>(runs[base + static_cast<std::size_t>(pos)], p.width - pos));
            const int column = p.mirror ? p.dx + p.width - 1 - pos : p.dx + pos;
            run(p.dy + row, column, base + static_cast<std::size_t>(pos), length);
            pos += length;
        }
    }
}

// Applies `op(d, s)` to `length` pixels from `column` (leftwards when mirrored).
template <class Pixel, class Values, class Op>
inline void ApplyRun(Pixel* row, int column, bool mirror, const Values& values, std::size_t at, int length, const Op& op)
{
    if (mirror) {
        for (int k = 0; k < length; ++k) {
            Pixel& d = row[column - k];
            d = static_cast<Pixel>(op(d, values[at + static_cast<std::size_t>(k)]));
        }
    } else {
        for (int k = 0; k < length; ++k) {
            Pixel& d = row[column + k];
            d = static_cast<Pixel>(op(d, values[at + static_cast<std::size_t>(k)]));
        }
    }
}

struct CopyOp {
    std::uint32_t operator()(std::uint32_t, std::uint32_t s) const { return s; }
};

// Path B untinted (and the mirrored normal blit): opaque runs copied, transparent runs
// skipped, translucent pixels blended; 32-bit rows straight from the display-format pixels
// go to the kernel set.
template <class Pixel, class Values>
void AlphaRunBlend(const Target& t, const Placement& p, const Values& values, const std::uint8_t* runs)
{
    if constexpr (sizeof(Pixel) == 4) {
        if (const std::uint32_t* direct = values.Direct()) {
            kernels::BlitArea area;
            area.dst = t.Row<std::uint32_t>(p.dy) + p.dx;
            area.dstPitch = t.pitch / 4;
            area.src = direct + p.SrcIndex(0);
            area.srcPitch = static_cast<std::ptrdiff_t>(p.srcStride);
            area.width = p.width;
            area.height = p.height;
            area.mirror = p.mirror;
            kernels::Kernels().overPremultipliedRuns(area, runs + p.SrcIndex(0));
            return;
        }
    }
    const Translucent blend{t.bitCount, t.bitCount == 16 ? t.SpreadMask() : 0, t.r, t.g, t.b};
    const bool fast565 = t.bitCount == 16 && blend.spreadMask == surface::kSpread565;
    ForEachRun(p, runs, [&](int y, int column, std::size_t at, int length) {
        const std::uint32_t first = values[at];
        const std::uint32_t alpha = first >> 24;
        if (alpha == 0)
            return;
        Pixel* row = t.Row<Pixel>(y);
        const std::uint32_t* direct = values.Direct();
        if (alpha == 255) {
            if (!p.mirror) {
                values.CopyTo(row + column, at, length);
                return;
            }
            ApplyRun(row, column, p.mirror, values, at, length, CopyOp{});
            return;
        }
        if constexpr (sizeof(Pixel) == 2) {
            if (direct != nullptr && !p.mirror && fast565) {
                BlendRun565(row + column, direct + at, length);
                return;
            }
        }
        ApplyRun(row, column, p.mirror, values, at, length, blend);
    });
}

// Path B tinted.
template <class Pixel, class Values>
void AlphaRunTinted(const Target& t, const Placement& p, const Values& values, const std::uint8_t* runs,
                    const Tinted& tint)
{
    ForEachRun(p, runs, [&](int y, int column, std::size_t at, int length) {
        const std::uint32_t alpha = values[at] >> 24;
        if (alpha == 0)
            return;
        Pixel* row = t.Row<Pixel>(y);
        if (alpha == 255 && tint.ta == 255)
            ApplyRun(row, column, p.mirror, values, at, length, [&](std::uint32_t, std::uint32_t s) { return tint.Scaled(s); });
        else
            ApplyRun(row, column, p.mirror, values, at, length,
                     [&](std::uint32_t d, std::uint32_t s) { return tint.Blended(d, s); });
    });
}

// Additive and multiply: black runs skipped, every other pixel combined.
template <class Pixel, class Values, class Op>
void NonBlackRuns(const Target& t, const Placement& p, const Values& values, const std::uint8_t* runs, const Op& op)
{
    ForEachRun(p, runs, [&](int y, int column, std::size_t at, int length) {
        if ((values[at] & 0xFFFFFF) == 0)
            return;
        ApplyRun(t.Row<Pixel>(y), column, p.mirror, values, at, length, op);
    });
}

// Path A: straight from the 32-bit bits, every pixel blended with its own alpha.
struct FromBits {
    const Target& t;
    bool ordered;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t a = s >> 24;
        if (t.bitCount == 16) {
            if (ordered && t.g.mask == 0x07E0) {
                const std::uint32_t S = ((s & 0xFC00) << 11) + ((s >> 8) & 0xF800) + ((s >> 3) & 0x1F);
                const std::uint32_t D = Spread(d, surface::kSpread565);
                return Fold((((((S - D) * (s >> 27)) >> 5) + D) & surface::kSpread565));
            }
            if (ordered && t.g.mask == 0x03E0) {
                const std::uint32_t S = ((s & 0xF800) << 10) + ((s >> 9) & 0x7C00) + ((s >> 3) & 0x1F);
                const std::uint32_t D = Spread(d, surface::kSpread555);
                return Fold((((((S - D) * (s >> 27)) >> 5) + D) & surface::kSpread555));
            }
            auto part = [&](const Channel& ch, std::uint32_t c) {
                return ((((c * a * ch.mask) >> 8) + (d & ch.mask) * (256 - a) + (ch.mask >> 1)) >> 8) & ch.mask;
            };
            return part(t.r, (s >> 16) & 0xFF) + part(t.g, (s >> 8) & 0xFF) + part(t.b, s & 0xFF);
        }
        if (ordered) {
            const std::uint32_t rb =
                ((((((s & 0xFF00FF) - (d & 0xFF00FF)) * a) >> 8) + (d & 0xFF00FF)) & 0xFF00FF);
            const std::uint32_t g = ((((((s & 0xFF00) - (d & 0xFF00)) * a) >> 8) + (d & 0xFF00)) & 0xFF00);
            return rb | g;
        }
        auto part = [&](const Channel& ch, std::uint32_t c) {
            return (((((c * a) >> 8) * ch.mask) + (d & ch.mask) * (256 - a) + (ch.mask >> 1)) >> 8) & ch.mask;
        };
        return part(t.r, (s >> 16) & 0xFF) + part(t.g, (s >> 8) & 0xFF) + part(t.b, s & 0xFF);
    }
};

template <class Pixel, class Values, class Op>
void EveryPixel(const Target& t, const Placement& p, const Values& values, const Op& op)
{
    for (int row = 0; row < p.height; ++row) {
        const int column = p.mirror ? p.dx + p.width - 1 : p.dx;
        ApplyRun(t.Row<Pixel>(p.dy + row), column, p.mirror, values, p.SrcIndex(row), p.width, op);
    }
}

// Path C by software: display-format values copied, fully transparent ones skipped when
// the source has any.
template <class Pixel, class Values>
void OpaqueCopy(const Target& t, const Placement& p, const Values& values, bool skipTransparent)
{
    for (int row = 0; row < p.height; ++row) {
        Pixel* out = t.Row<Pixel>(p.dy + row) + p.dx;
        const std::size_t at = p.SrcIndex(row);
        if (!skipTransparent) {
            values.CopyTo(out, at, p.width);
            continue;
        }
        for (int k = 0; k < p.width; ++k) {
            const std::uint32_t s = values[at + static_cast<std::size_t>(k)];
            if ((s >> 24) == 0)
                continue;
            out[k] = static_cast<Pixel>(s);
        }
    }
}

// The common start of every blitter: the source resolved and clipped.
struct Prepared {
    MemoryImage* src = nullptr;
    Placement place{};
};

bool Prepare(DDImage& target, Image* source, int x, int y, const Rect& srcRect, bool mirror, Prepared& out)
{
    if (source == nullptr)
        return false;
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    out.src = dynamic_cast<MemoryImage*>(resolved.image);
    if (out.src == nullptr)
        return false;
    out.src->ScanAlphaClasses();
    blend::PlainClip c;
    if (!blend::ClipPlainBlit(target.GetWidth(), target.GetHeight(), x, y, resolved.rect, resolved.bounds, mirror, c))
        return false;
    out.place = Placement{c.dx, c.dy, c.sx, c.sy, c.width, c.height, static_cast<std::size_t>(out.src->GetWidth()), mirror};
    return true;
}

// A grey tint over a 32-bit surface from display-format pixels: row by row, pixel by pixel,
// without the run table (a screen's snapshot fading in is drawn so). False when the blit is
// another kind.
template <class Values>
bool GreyTintedRows(const Target& t, const Placement& p, const Values& values, const Color& color)
{
    const std::uint32_t* direct = values.Direct();
    if (t.bitCount != 32 || p.mirror || direct == nullptr || IsOpaqueWhite(color))
        return false;
    const Tinted tint = MakeTinted(t, color);
    if (!tint.grey)
        return false;
    for (int row = 0; row < p.height; ++row)
        kernels::OverPremultipliedGreyRow(t.Row<std::uint32_t>(p.dy + row) + p.dx, direct + p.SrcIndex(row), p.width,
                                          tint.tr, tint.ta);
    return true;
}

// The source's alpha runs blended in, untinted or tinted.
void AlphaRuns(const Target& t, const Placement& p, MemoryImage& src, const DDInterface& d, const Color& color)
{
    WithDisplayValues(src, d, [&](const auto& values) {
        if (GreyTintedRows(t, p, values, color))
            return;
        const std::uint8_t* runs = src.GetAlphaRunLengths();
        if (runs == nullptr)
            return;
        ByDepth(t, [&](auto pixel) {
            using Pixel = decltype(pixel);
            if (IsOpaqueWhite(color))
                AlphaRunBlend<Pixel>(t, p, values, runs);
            else
                AlphaRunTinted<Pixel>(t, p, values, runs, MakeTinted(t, color));
        });
    });
}

}  // namespace

// --- Normal ---------------------------------------------------------------------------------------

bool DDImage::BlitNormal(Image* source, int x, int y, const Rect& srcRect, const Color& color)
{
    Prepared prep;
    if (!Prepare(*this, source, x, y, srcRect, false, prep))
        return false;
    MemoryImage& src = *prep.src;
    const Placement& p = prep.place;
    const bool white = IsOpaqueWhite(color);
    auto* srcDD = dynamic_cast<DDImage*>(&src);
    const bool srcHasSurface = srcDD != nullptr && srcDD->surface != nullptr;

    const bool pathA = src.GetDrawFromBits() && !srcHasSurface && !noSoftwareDraw && white;
    const bool pathB = !pathA && (src.HasTranslucency() || !white);

    if (!pathA && !pathB && srcHasSurface && (videoMemory || !srcDD->videoMemory)) {
        // Opaque surface to surface: the display copies the rectangle.
        DDSurface* target = GetSurface();
        if (target == nullptr)
            return false;
        const bool relock = lockCount > 0;
        if (relock)
            target->Unlock();
        const Rect from(p.sx, p.sy, p.width, p.height);
        const Rect to(p.dx, p.dy, p.width, p.height);
        const HRESULT hr = target->Blt(&to, srcDD->surface.get(), &from,
                                       kBltWait | (src.HasTransparency() ? kBltKeySource : 0u));
        if (relock)
            target->Lock(lockedDesc);
        return Succeeded(hr);
    }
    if (display == nullptr)
        return false;
    const DDInterface& d = *display;
    return surface::WithLockedSurface(*this, true, [&](const Target& t) {
        if (pathA) {
            const FromBits rule{t, RGBOrderedDisplay};
            if (src.GetColorTable() != nullptr && src.GetPaletteIndices() != nullptr) {
                ByDepth(t, [&](auto pixel) {
                    EveryPixel<decltype(pixel)>(t, p, PaletteValues{src.GetColorTable(), src.GetPaletteIndices()}, rule);
                });
            } else if (const std::uint32_t* bits = src.GetBits()) {
                ByDepth(t, [&](auto pixel) { EveryPixel<decltype(pixel)>(t, p, DirectValues{bits}, rule); });
            }
            return;
        }
        if (pathB) {
            AlphaRuns(t, p, src, d, color);
            return;
        }
        const bool skip = src.HasTransparency();
        WithDisplayValues(src, d, [&](const auto& values) {
            ByDepth(t, [&](auto pixel) { OpaqueCopy<decltype(pixel)>(t, p, values, skip); });
        });
    });
}

bool DDImage::BlitMirroredNormal(Image* source, int x, int y, const Rect& srcRect, const Color& color)
{
    Prepared prep;
    if (!Prepare(*this, source, x, y, srcRect, true, prep) || display == nullptr)
        return false;
    MemoryImage& src = *prep.src;
    const DDInterface& d = *display;
    return surface::WithLockedSurface(*this, true, [&](const Target& t) { AlphaRuns(t, prep.place, src, d, color); });
}

// --- Additive and multiply --------------------------------------------------------------------------

namespace {

template <class MakeOp>
bool NonBlackBlit(DDImage& image, Image* source, int x, int y, const Rect& srcRect, bool mirror, MakeOp makeOp)
{
    Prepared prep;
    if (!Prepare(image, source, x, y, srcRect, mirror, prep) || image.display == nullptr)
        return false;
    MemoryImage& src = *prep.src;
    const DDInterface& d = *image.display;
    return surface::WithLockedSurface(image, true, [&](const Target& t) {
        if (!TablesFit(&d, t))
            return;
        // The inner lock of these members nests inside the frame's.
        if (!image.LockSurface())
            return;
        const std::uint8_t* runs = src.GetNonBlackRunLengths(d);
        if (runs != nullptr) {
            const auto op = makeOp(t, d);
            WithDisplayValues(src, d, [&](const auto& values) {
                ByDepth(t, [&](auto pixel) { NonBlackRuns<decltype(pixel)>(t, prep.place, values, runs, op); });
            });
        }
        image.UnlockSurface();
    });
}

}  // namespace

bool DDImage::BlitAdditive(Image* source, int x, int y, const Rect& srcRect, const Color& color)
{
    return NonBlackBlit(*this, source, x, y, srcRect, false,
                        [&](const Target& t, const DDInterface& d) { return surface::MakeAdditiveRule(t, d, color); });
}

bool DDImage::BlitMirroredAdditive(Image* source, int x, int y, const Rect& srcRect, const Color& color)
{
    return NonBlackBlit(*this, source, x, y, srcRect, true,
                        [&](const Target& t, const DDInterface& d) { return surface::MakeAdditiveRule(t, d, color); });
}

bool DDImage::BlitMultiply(Image* source, int x, int y, const Rect& srcRect, const Color&)
{
    return NonBlackBlit(*this, source, x, y, srcRect, false,
                        [](const Target& t, const DDInterface&) { return MultiplyRule{&t}; });
}

bool DDImage::BlitMirroredMultiply(Image* source, int x, int y, const Rect& srcRect, const Color&)
{
    return NonBlackBlit(*this, source, x, y, srcRect, true,
                        [](const Target& t, const DDInterface&) { return MultiplyRule{&t}; });
}

}  // namespace Lumo
