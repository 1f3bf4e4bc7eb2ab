#pragma once
// Pixel arithmetic shared by the software blitters (internal to the display library).
// Every formula works on packed 0xAARRGGBB words in unsigned 32-bit arithmetic; "pair"
// is red and blue together (& 0x00FF00FF).
#include <cstddef>
#include <cstdint>

#include "framework/display/Color.h"
#include "framework/display/Image.h"
#include "framework/display/Rect.h"

namespace Lumo::blend {

// Out alpha and source weight of compositing a source alpha a over a destination alpha
// da: out = da + (255 - da) * a / 255, weight = a * 255 / out (0 when out is 0).
// Tabulated for every (da, a), index (da << 8) | a; both always fit a byte.
struct OverTable {
    std::uint8_t out[65536];
    std::uint8_t weight[65536];
};
const OverTable& Over();

inline std::uint32_t OverIndex(std::uint32_t da, std::uint32_t a) { return (da << 8) | a; }

// The fill blend of rectangle fills, coverage spans and anti-aliased lines: source colour
// s with source alpha a over destination d.
inline std::uint32_t FillBlend(std::uint32_t d, std::uint32_t s, std::uint32_t a)
{
    const OverTable& t = Over();
    const std::uint32_t idx = OverIndex(d >> 24, a);
    const std::uint32_t out = t.out[idx];
    if (out == 0)
        return 0;
    const std::uint32_t e = t.weight[idx];
    const std::uint32_t w = 256 - e;
    return (out << 24) | (((w * (d & 0xFF00FF) + e * (s & 0xFF00FF)) >> 8) & 0xFF00FF) |
           (((w * (d & 0xFF00) + e * (s & 0xFF00)) >> 8) & 0xFF00);
}

// Colour part of the untinted full blend with weight w.
inline std::uint32_t MixColor(std::uint32_t d, std::uint32_t s, std::uint32_t w)
{
    const std::uint32_t iw = 256 - w;
    const std::uint32_t pair = ((((d & 0xFF00FF) * iw) >> 8) + (((s & 0xFF00FF) * w) >> 8)) & 0xFF00FF;
    const std::uint32_t green = ((((d & 0xFF00) * iw) >> 8) + (((s & 0xFF00) * w) >> 8)) & 0xFF00;
    return pair | green;
}

// Untinted full blend of s over d; a source alpha of 0 leaves d.
inline std::uint32_t OverFull(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t sa = s >> 24;
    if (sa == 0)
        return d;
    const OverTable& t = Over();
    const std::uint32_t idx = OverIndex(d >> 24, sa);
    return (static_cast<std::uint32_t>(t.out[idx]) << 24) | MixColor(d, s, t.weight[idx]);
}

// Full blend of s over an opaque d: out alpha 255 and weight sa, so no table is needed.
// A source alpha of 0 gives d back unchanged.
inline std::uint32_t OverFullOnOpaque(std::uint32_t d, std::uint32_t s)
{
    return 0xFF000000u | MixColor(d, s, s >> 24);
}

// The run-table blend of a translucent source pixel over an opaque destination.
inline std::uint32_t OverOpaqueRun(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t sa = s >> 24;
    const std::uint32_t ia = 256 - sa;
    return 0xFF000000u | (((((d & 0xFF00FF) * ia) >> 8) + ((s & 0xFF00FF) * sa) / 256) & 0xFF00FF) |
           (((((d & 0xFF00) * ia) >> 8) + (((s & 0xFF00) * sa) >> 8)) & 0xFF00);
}

// Colour s plus d's colour channels scaled by keep / 256, each cut to a byte before the
// sum: the over rule of colours already weighted by their alpha (display-format pixels,
// premultiplied fill colours), with keep = 256 - alpha. d's alpha byte adds nothing.
inline std::uint32_t OverScaled(std::uint32_t d, std::uint32_t s, std::uint32_t keep)
{
    return s + ((((d & 0xFF00FF) * keep) >> 8) & 0xFF00FF) + ((((d & 0xFF00) * keep) >> 8) & 0xFF00);
}

// A display-format pixel s (colour premultiplied by its alpha, the alpha on top) over d; a
// transparent s leaves d, an opaque one replaces it.
inline std::uint32_t OverPremultiplied(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t sa = s >> 24;
    return sa == 0 ? d : OverScaled(d, s, 256 - sa);
}

// Tinted blend with a grey tint (red = green = blue = g, alpha ta).
struct GreyTint {
    std::uint32_t g;
    std::uint32_t ta;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t a = ((s >> 24) * ta) / 255;
        if (a == 0)
            return d;
        const OverTable& t = Over();
        const std::uint32_t idx = OverIndex(d >> 24, a);
        const std::uint32_t w = t.weight[idx];
        const std::uint32_t iw = 256 - w;
        const std::uint32_t pair =
            ((((d & 0xFF00FF) * iw) >> 8) + (((((s & 0xFF00FF) * g) >> 8) & 0xFF00FF) * w >> 8)) & 0xFF00FF;
        const std::uint32_t green = ((((d & 0xFF00) * iw) >> 8) + (((s & 0xFF00) * g * w) >> 16)) & 0xFF00;
        return (static_cast<std::uint32_t>(t.out[idx]) << 24) | pair | green;
    }
};

// Tinted blend with a coloured tint.
struct ColorTint {
    std::uint32_t r, g, b, ta;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t a = ((s >> 24) * ta) / 255;
        if (a == 0)
            return d;
        const OverTable& t = Over();
        const std::uint32_t idx = OverIndex(d >> 24, a);
        const std::uint32_t w = t.weight[idx];
        const std::uint32_t iw = 256 - w;
        const std::uint32_t blue = ((((d & 0xFF) * iw) >> 8) + (((s & 0xFF) * w * b) >> 16)) & 0xFF;
        const std::uint32_t green = ((((d & 0xFF00) * iw) >> 8) + (((s & 0xFF00) * w * g) >> 16)) & 0xFF00;
        const std::uint32_t red =
            ((((d & 0xFF0000) * iw) >> 8) + (((((s & 0xFF0000) * w) >> 8) * r) >> 8)) & 0xFF0000;
        return (static_cast<std::uint32_t>(t.out[idx]) << 24) | red | green | blue;
    }
};

inline std::uint32_t Sat(std::uint32_t v) { return v < 255 ? v : 255; }

// A tint channel as the blends use it: Color does not clamp, the arithmetic needs 0..255.
inline std::uint32_t Channel(int v) { return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Additive: each colour channel of d gains `added` of the source, saturated; alpha kept.
inline std::uint32_t AddChannels(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (d & 0xFF000000u) | (Sat(((d >> 16) & 0xFF) + r) << 16) | (Sat(((d >> 8) & 0xFF) + g) << 8) |
           Sat((d & 0xFF) + b);
}

// Each byte of d plus the same byte of `add`, saturating at 255, four bytes at once: the
// low seven bits of each byte are added without carries between bytes, the top bits by
// exclusive or, and every byte that overflowed is set to 255.
inline std::uint32_t AddBytesSaturated(std::uint32_t d, std::uint32_t add)
{
    const std::uint32_t sum = ((d & 0x7F7F7F7Fu) + (add & 0x7F7F7F7Fu)) ^ ((d ^ add) & 0x80808080u);
    const std::uint32_t overflow = ((d & add) | ((d | add) & ~sum)) & 0x80808080u;
    return sum | ((overflow >> 7) * 0xFFu);
}

// The four additive rules: untinted or tinted, with the source's alpha weighting its
// colour (a source with translucency) or not.
struct AddPlain {
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        return AddChannels(d, (s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF);
    }
};
struct AddAlpha {
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t sa = s >> 24;
        return AddChannels(d, (((s >> 16) & 0xFF) * sa) / 256, (((s >> 8) & 0xFF) * sa) / 256, ((s & 0xFF) * sa) / 256);
    }
};
struct AddTinted {
    std::uint32_t tr, tg, tb;  // tint channel * tint alpha / 255
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        return AddChannels(d, (((s >> 16) & 0xFF) * tr) / 256, (((s >> 8) & 0xFF) * tg) / 256, ((s & 0xFF) * tb) / 256);
    }
};
struct AddTintedAlpha {
    std::uint32_t tr, tg, tb;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t sa = s >> 24;
        return AddChannels(d, (((s >> 16) & 0xFF) * tr * sa) / 65536, (((s >> 8) & 0xFF) * tg * sa) / 65536,
                           ((((s & 0xFF) * tb) / 256) * sa) / 256);
    }
};

// Where the pixels of a source image come from: its 32-bit bits or its palette form.
struct BitsTexels {
    const std::uint32_t* bits;
    std::uint32_t operator[](std::size_t i) const { return bits[i]; }
};
struct PaletteTexels {
    const std::uint32_t* table;
    const std::uint8_t* indices;
    std::uint32_t operator[](std::size_t i) const { return table[indices[i]]; }
};

// The pixels of a memory image for sampling: its palette form when it has one, else its
// 32-bit bits (null only when they cannot be had). Taken once, visited later.
struct SourceTexels {
    const std::uint32_t* table = nullptr;
    const std::uint8_t* indices = nullptr;
    const std::uint32_t* bits = nullptr;

    template <class MemoryImageT>
    static SourceTexels Of(MemoryImageT& image)
    {
        SourceTexels t;
        if (image.GetColorTable() != nullptr && image.GetPaletteIndices() != nullptr) {
            t.table = image.GetColorTable();
            t.indices = image.GetPaletteIndices();
        } else {
            t.bits = image.GetBits();
        }
        return t;
    }
    bool Usable() const { return indices != nullptr || bits != nullptr; }
    // Calls body with PaletteTexels or BitsTexels; only when Usable().
    template <class Body>
    void Visit(Body&& body) const
    {
        if (indices != nullptr)
            body(PaletteTexels{table, indices});
        else
            body(BitsTexels{bits});
    }
};

// Calls fn with the image's texels; false, fn not called, when it has none.
template <class MemoryImageT, class Fn>
bool WithTexels(MemoryImageT& image, Fn&& fn)
{
    const SourceTexels texels = SourceTexels::Of(image);
    if (!texels.Usable())
        return false;
    texels.Visit(fn);
    return true;
}

// The source of a blit after the atlas link is followed: the image to read, the
// rectangle asked for in its pixels, and the part of it that may be read.
struct ResolvedSource {
    Image* image = nullptr;
    Rect rect;
    Rect bounds;
};
ResolvedSource ResolveSource(Image* source, const Rect& srcRect);

// A plain (unscaled) blit after clipping: destination and source origins and size.
struct PlainClip {
    int dx = 0, dy = 0, sx = 0, sy = 0, width = 0, height = 0;
};
// Clips the source to `bounds` and the destination to width x height; a mirrored blit
// cuts the opposite source side of a destination cut. False when nothing remains.
bool ClipPlainBlit(int destWidth, int destHeight, int x, int y, const Rect& srcRect, const Rect& bounds,
                   bool mirror, PlainClip& out);

// True when every pixel of the row has alpha 255.
bool RowIsOpaque(const std::uint32_t* row, int count);

}  // namespace Lumo::blend
