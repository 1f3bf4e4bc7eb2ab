// Stretched and mirrored-stretched blits of MemoryImage: the two-pass filtered stretch and
// nearest-pixel sampling.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "framework/base/NumberUtils.h"
#include "framework/display/BlendMath.h"
#include "framework/display/MemoryImage.h"

namespace Lumo {

namespace {

using blend::WithTexels;

// Sources at least this wide or high are refused, as by the rotated blit.
constexpr int kMaxStretchSide = 32768;

// One accumulator cell: blue, green, red and alpha sums.
struct Cell {
    std::int32_t b, g, r, a;
};

std::unique_ptr<Cell[]> ZeroedCells(std::size_t count)
{
    std::unique_ptr<Cell[]> cells(new (std::nothrow) Cell[count > 0 ? count : 1]);
    if (cells)
        std::memset(static_cast<void*>(cells.get()), 0, (count > 0 ? count : 1) * sizeof(Cell));
    return cells;
}

inline void AddWeighted(Cell& cell, std::uint32_t p, std::int32_t w)
{
    cell.b += static_cast<std::int32_t>(p & 0xFF) * w;
    cell.g += static_cast<std::int32_t>((p >> 8) & 0xFF) * w;
    cell.r += static_cast<std::int32_t>((p >> 16) & 0xFF) * w;
    cell.a += static_cast<std::int32_t>(p >> 24) * w;
}

inline void AddCell(Cell& cell, const Cell& from, std::int32_t w)
{
    cell.b += from.b * w;
    cell.g += from.g * w;
    cell.r += from.r * w;
    cell.a += from.a * w;
}

// The source of a stretch: the image, the part that may be read, and its texels.
struct StretchSource {
    MemoryImage* image = nullptr;
    Rect readable;  // source rectangle clamped to the source's readable part
};

// The composite rule of the filtered stretch for a filtered pixel of colour (r, g, b)
// and alpha a, by draw mode and tint.
struct SmoothComposite {
    bool additive = false;
    bool tinted = false;
    std::uint32_t cr = 255, cg = 255, cb = 255, ca = 255;
    std::uint32_t kr = 255, kg = 255, kb = 255;  // tint channel * tint alpha / 255

    void operator()(std::uint32_t& d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) const
    {
        if (additive) {
            if (a == 0)
                return;
            if (tinted)
                d = blend::AddChannels(d, (r * kr * a) / 65536, (g * kg * a) / 65536, (b * kb * a) / 65536);
            else
                d = blend::AddChannels(d, (r * a) / 256, (g * a) / 256, (b * a) / 256);
            return;
        }
        if (tinted) {
            a = (a * ca) / 255;
            r = (r * cr) >> 8;
            g = (g * cg) >> 8;
            b = (b * cb) >> 8;
        }
        if (a == 0)
            return;
        const std::uint32_t da = d >> 24;
        const std::uint32_t keep = 256 - a;
        const std::uint32_t outA = da + ((255 - da) * a) / 255;
        const std::uint32_t outR = ((((d >> 16) & 0xFF) * keep) >> 8) + ((r * a) >> 8);
        const std::uint32_t outG = ((((d >> 8) & 0xFF) * keep) >> 8) + ((g * a) >> 8);
        const std::uint32_t outB = (((d & 0xFF) * keep) >> 8) + ((b * a) >> 8);
        d = (outA << 24) | ((outR & 0xFF) << 16) | ((outG & 0xFF) << 8) | (outB & 0xFF);
    }
};

SmoothComposite MakeSmoothComposite(const Color& color, int drawMode)
{
    SmoothComposite c;
    c.additive = drawMode == kDrawModeAdditive;
    c.tinted = !IsOpaqueWhite(color);
    c.cr = blend::Channel(color.red);
    c.cg = blend::Channel(color.green);
    c.cb = blend::Channel(color.blue);
    c.ca = blend::Channel(color.alpha);
    c.kr = c.cr * c.ca / 255;
    c.kg = c.cg * c.ca / 255;
    c.kb = c.cb * c.ca / 255;
    return c;
}

template <class Texels>
void SmoothStretch(std::uint32_t* dst, int dstWidth, const Texels& texels, int srcStride, const Rect& readable,
                   const Rect& D, const DoubleRect& R, const SmoothComposite& composite, bool& drew)
{
    drew = false;
    std::int64_t x0 = static_cast<std::int64_t>(std::floor(R.x));
    std::int64_t y0 = static_cast<std::int64_t>(std::floor(R.y));
    std::int64_t cw = static_cast<std::int64_t>(std::ceil(R.x - static_cast<double>(x0) + R.width));
    std::int64_t ch = static_cast<std::int64_t>(std::ceil(R.y - static_cast<double>(y0) + R.height));
    x0 = std::max<std::int64_t>(x0, readable.x);
    y0 = std::max<std::int64_t>(y0, readable.y);
    if (x0 + cw > std::int64_t{readable.x} + readable.width)
        cw = std::int64_t{readable.x} + readable.width - x0;
    if (y0 + ch > std::int64_t{readable.y} + readable.height)
        ch = std::int64_t{readable.y} + readable.height - y0;
    if (cw < 1 || ch < 1)
        return;

    const std::size_t rowCells = static_cast<std::size_t>(D.width) + 4;
    auto first = ZeroedCells(static_cast<std::size_t>(ch) * rowCells);
    auto second = ZeroedCells((static_cast<std::size_t>(D.height) + 4) * rowCells);
    if (!first || !second)
        return;
    auto texel = [&](std::int64_t col, std::int64_t row) {
        return texels[static_cast<std::size_t>(row) * static_cast<std::size_t>(srcStride) + static_cast<std::size_t>(col)];
    };
    const std::int64_t lastCol = x0 + cw - 1;

    // Horizontal pass: source rows y0 .. y0 + ch - 1 into the first buffer.
    if (static_cast<double>(D.width) <= R.width) {
        const double k = D.width / R.width;
        const double start = (static_cast<double>(x0) - R.x) * k + 1;
        const auto whole = static_cast<std::int32_t>(TruncateToInt64(257 * k));
        for (std::int64_t i = 0; i < cw; ++i) {
            const double pos = static_cast<double>(i) * k + start;
            const double end = pos + k;
            const std::int64_t a = TruncateToInt64(pos);
            const std::int64_t b = TruncateToInt64(end);
            const std::int64_t col = x0 + i;
            const auto w1 = a == b ? whole : static_cast<std::int32_t>(TruncateToInt64((static_cast<double>(b) - pos) * 257));
            const auto w2 = static_cast<std::int32_t>(TruncateToInt64((end - static_cast<double>(b)) * 257));
            for (std::int64_t r = 0; r < ch; ++r) {
                Cell* row = first.get() + static_cast<std::size_t>(r) * rowCells;
                const std::uint32_t p = texel(col, y0 + r);
                if (a >= 0 && a < static_cast<std::int64_t>(rowCells))
                    AddWeighted(row[a], p, w1);
                if (a != b && a + 1 >= 0 && a + 1 < static_cast<std::int64_t>(rowCells))
                    AddWeighted(row[a + 1], p, w2);
            }
        }
    } else {
        const double e = D.width == 1 ? R.width / D.width : (R.width - 1) / (D.width - 1);
        for (int i = 1; i <= D.width; ++i) {
            const double sx = R.x + (i - 1) * e;
            const std::int64_t c = TruncateToInt64(sx);
            const auto wl = static_cast<std::int32_t>(TruncateToInt64((1 - (sx - static_cast<double>(c))) * 257));
            const std::int32_t wr = 257 - wl;
            const std::int64_t left = std::clamp(c, x0, lastCol);
            const std::int64_t right = std::clamp(c + 1, x0, lastCol);
            for (std::int64_t r = 0; r < ch; ++r) {
                Cell& cell = first[static_cast<std::size_t>(r) * rowCells + static_cast<std::size_t>(i)];
                cell = Cell{};
                AddWeighted(cell, texel(left, y0 + r), wl);
                AddWeighted(cell, texel(right, y0 + r), wr);
            }
        }
    }

    // Vertical pass into the second buffer.
    const auto secondRows = static_cast<std::int64_t>(D.height) + 4;
    if (static_cast<double>(D.height) <= R.height) {
        const double k = D.height / R.height;
        const double start = (static_cast<double>(y0) - R.y) * k + 1;
        const auto whole = static_cast<std::int32_t>(TruncateToInt64(256 * k));
        for (std::int64_t r = 0; r < ch; ++r) {
            const double pos = static_cast<double>(r) * k + start;
            const double end = pos + k;
            const auto a = static_cast<std::int64_t>(std::floor(pos));
            const auto b = static_cast<std::int64_t>(std::floor(end));
            const Cell* from = first.get() + static_cast<std::size_t>(r) * rowCells;
            const auto w1 = a == b ? whole : static_cast<std::int32_t>(TruncateToInt64((static_cast<double>(b) - pos) * 256));
            const auto w2 = static_cast<std::int32_t>(TruncateToInt64((end - static_cast<double>(b)) * 256));
            if (a >= 0 && a < secondRows) {
                Cell* to = second.get() + static_cast<std::size_t>(a) * rowCells;
                for (std::size_t j = 0; j < rowCells; ++j)
                    AddCell(to[j], from[j], w1);
            }
            if (a != b && b >= 0 && b < secondRows) {
                Cell* to = second.get() + static_cast<std::size_t>(b) * rowCells;
                for (std::size_t j = 0; j < rowCells; ++j)
                    AddCell(to[j], from[j], w2);
            }
        }
    } else {
        const double e = D.height == 1 ? R.height / D.height : (R.height - 1) / (D.height - 1);
        const double offset = R.y - static_cast<double>(TruncateToInt64(R.y));
        for (int i = 1; i <= D.height; ++i) {
            const double sy = offset + (i - 1) * e;
            const std::int64_t rr = TruncateToInt64(sy);
            const auto wt = static_cast<std::int32_t>(TruncateToInt64((1 - (sy - static_cast<double>(rr))) * 256));
            const std::int32_t wb = 256 - wt;
            const std::int64_t upper = std::clamp<std::int64_t>(rr, 0, ch - 1);
            const std::int64_t lower = std::clamp<std::int64_t>(rr + 1, 0, ch - 1);
            const Cell* top = first.get() + static_cast<std::size_t>(upper) * rowCells;
            const Cell* bottom = first.get() + static_cast<std::size_t>(lower) * rowCells;
            Cell* to = second.get() + static_cast<std::size_t>(i) * rowCells;
            for (int j = 1; j <= D.width; ++j) {
                to[j] = Cell{};
                AddCell(to[j], top[j], wt);
                AddCell(to[j], bottom[j], wb);
            }
        }
    }

    // Composite.
    for (int i = 0; i < D.height; ++i) {
        const Cell* cells = second.get() + static_cast<std::size_t>(i + 1) * rowCells + 1;
        std::uint32_t* row = dst + static_cast<std::size_t>(D.y + i) * static_cast<std::size_t>(dstWidth) +
                             static_cast<std::size_t>(D.x);
        for (int j = 0; j < D.width; ++j) {
            const Cell& cell = cells[j];
            const std::uint32_t a = static_cast<std::uint32_t>(cell.a) >> 16;
            composite(row[j], static_cast<std::uint32_t>(cell.r) >> 16, static_cast<std::uint32_t>(cell.g) >> 16,
                      static_cast<std::uint32_t>(cell.b) >> 16, a);
        }
    }
    drew = true;
}

// Nearest-pixel stretch; `mirror` writes each row from its right end leftwards.
template <class Texels, class Pixel>
void NearestStretch(std::uint32_t* dst, int dstWidth, const Texels& texels, int srcStride, const Rect& readable,
                    const Rect& D, const DoubleRect& R, bool mirror, Pixel pixel)
{
    const double stepX = R.width / D.width;
    const double stepY = R.height / D.height;
    const std::int64_t colLow = readable.x, colHigh = std::int64_t{readable.x} + readable.width - 1;
    const std::int64_t rowLow = readable.y, rowHigh = std::int64_t{readable.y} + readable.height - 1;
    double yPos = R.y;
    for (int i = 0; i < D.height; ++i) {
        const std::int64_t sy = std::clamp(TruncateToInt64(yPos), rowLow, rowHigh);
        const std::size_t base = static_cast<std::size_t>(sy) * static_cast<std::size_t>(srcStride);
        std::uint32_t* row = dst + static_cast<std::size_t>(D.y + i) * static_cast<std::size_t>(dstWidth) +
                             static_cast<std::size_t>(D.x);
        double xPos = R.x;
        for (int j = 0; j < D.width; ++j) {
            const std::int64_t sx = std::clamp(TruncateToInt64(xPos), colLow, colHigh);
            std::uint32_t& d = mirror ? row[D.width - 1 - j] : row[j];
            d = pixel(d, texels[base + static_cast<std::size_t>(sx)]);
            xPos += stepX;
        }
        yPos += stepY;
    }
}

// Picks the per-pixel rule of a nearest stretch from the tint, the mode and the source.
template <class Run>
void WithNearestRule(const Color& color, int drawMode, bool sourceTranslucent, Run run)
{
    if (drawMode == kDrawModeAdditive) {
        if (IsOpaqueWhite(color)) {
            if (sourceTranslucent)
                run(blend::AddAlpha{});
            else
                run(blend::AddPlain{});
            return;
        }
        const std::uint32_t ta = blend::Channel(color.alpha);
        const std::uint32_t tr = ta * blend::Channel(color.red) / 255;
        const std::uint32_t tg = ta * blend::Channel(color.green) / 255;
        const std::uint32_t tb = ta * blend::Channel(color.blue) / 255;
        if (sourceTranslucent)
            run(blend::AddTintedAlpha{tr, tg, tb});
        else
            run(blend::AddTinted{tr, tg, tb});
        return;
    }
    if (IsOpaqueWhite(color)) {
        run([](std::uint32_t d, std::uint32_t s) { return blend::OverFull(d, s); });
    } else if (color.red == color.green && color.green == color.blue) {
        run(blend::GreyTint{blend::Channel(color.red), blend::Channel(color.alpha)});
    } else {
        run(blend::ColorTint{blend::Channel(color.red), blend::Channel(color.green), blend::Channel(color.blue),
                             blend::Channel(color.alpha)});
    }
}

// Resolves the atlas link and clamps the source rectangle to the readable part.
bool PrepareStretchSource(Image* source, const Rect& srcRect, StretchSource& out, Rect& rect)
{
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    out.image = dynamic_cast<MemoryImage*>(resolved.image);
    if (out.image == nullptr)
        return false;
    rect = resolved.rect.Intersection(resolved.bounds);
    out.readable = rect;
    return rect.width > 0 && rect.height > 0 && rect.width < kMaxStretchSide && rect.height < kMaxStretchSide;
}

// The nearest stretch of R (source pixels, kept to `readable`) onto D of dst, with the
// rule the tint, the mode and the source's translucency pick; mirrored left to right when
// `mirror` is set. Reports that it drew.
bool NearestStretchFrom(MemoryImage& src, const Rect& readable, std::uint32_t* dst, int dstWidth, const Rect& D,
                        const DoubleRect& R, bool mirror, const Color& color, int drawMode)
{
    src.ScanAlphaClasses();
    WithNearestRule(color, drawMode, src.HasTranslucency(), [&](auto pixel) {
        WithTexels(src, [&](const auto& texels) {
            NearestStretch(dst, dstWidth, texels, src.GetWidth(), readable, D, R, mirror, pixel);
        });
    });
    return true;
}

// The two-pass filtered stretch of R onto D of dst; true when it drew.
bool SmoothStretchFrom(MemoryImage& src, const Rect& readable, std::uint32_t* dst, int dstWidth, const Rect& D,
                       const DoubleRect& R, const Color& color, int drawMode)
{
    bool drew = false;
    const SmoothComposite composite = MakeSmoothComposite(color, drawMode);
    WithTexels(src, [&](const auto& texels) {
        SmoothStretch(dst, dstWidth, texels, src.GetWidth(), readable, D, R, composite, drew);
    });
    return drew;
}

// The stretches of a whole-pixel source rectangle: the plain one, filtered or nearest, and
// the mirrored one, always nearest.
void StretchInto(MemoryImage& self, Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                 const Color& color, int drawMode, bool nearest, bool mirror)
{
    StretchSource src;
    Rect rect;
    if (!PrepareStretchSource(source, srcRect, src, rect))
        return;
    if (drawMode != kDrawModeNormal && drawMode != kDrawModeAdditive)
        return;
    DoubleRect R;
    Rect D;
    const Rect area = clip.Intersection(Rect(0, 0, self.GetWidth(), self.GetHeight()));
    if (!(mirror ? MemoryImage::ComputeStretchRectsMirrored(rect, area, destRect, R, D)
                 : MemoryImage::ComputeStretchRects(rect, area, destRect, R, D)))
        return;
    std::uint32_t* dst = self.GetBits();
    if (dst == nullptr)
        return;
    const int width = self.GetWidth();
    const bool drew = nearest || mirror
                          ? NearestStretchFrom(*src.image, src.readable, dst, width, D, R, mirror, color, drawMode)
                          : SmoothStretchFrom(*src.image, src.readable, dst, width, D, R, color, drawMode);
    if (drew)
        self.MarkBitsChanged();
}

// The stretches of a source rectangle in doubles onto a destination wholly inside the image.
void StretchExactInto(MemoryImage& self, Image* source, const Rect& dest, const DoubleRect& srcRect, const Color& color,
                      int drawMode, bool nearest)
{
    DoubleRect R = srcRect;
    if (source != nullptr && source->GetAtlasImage() != nullptr) {
        R.x += source->GetAtlasRect().x;
        R.y += source->GetAtlasRect().y;
    }
    const blend::ResolvedSource resolved = blend::ResolveSource(source, Rect());
    auto* src = dynamic_cast<MemoryImage*>(resolved.image);
    if (src == nullptr || (drawMode != kDrawModeNormal && drawMode != kDrawModeAdditive))
        return;
    const Rect D = dest.Intersection(Rect(0, 0, self.GetWidth(), self.GetHeight()));
    if (D != dest || D.width <= 0 || D.height <= 0)
        return;
    if (nearest && (resolved.bounds.width <= 0 || resolved.bounds.height <= 0))
        return;
    std::uint32_t* dst = self.GetBits();
    if (dst == nullptr)
        return;
    const int width = self.GetWidth();
    const bool drew = nearest ? NearestStretchFrom(*src, resolved.bounds, dst, width, D, R, false, color, drawMode)
                              : SmoothStretchFrom(*src, resolved.bounds, dst, width, D, R, color, drawMode);
    if (drew)
        self.MarkBitsChanged();
}

}  // namespace

bool MemoryImage::ComputeStretchRects(const Rect& srcRect, const Rect& clip, const Rect& destRect, DoubleRect& srcOut,
                                      Rect& destOut)
{
    if (destRect.width <= 0 || destRect.height <= 0)
        return false;
    destOut = destRect.Intersection(clip);
    const double sx = static_cast<double>(srcRect.width) / destRect.width;
    const double sy = static_cast<double>(srcRect.height) / destRect.height;
    srcOut.x = (destOut.x - destRect.x) * sx + srcRect.x;
    srcOut.y = (destOut.y - destRect.y) * sy + srcRect.y;
    srcOut.width = sx * (destOut.width - destRect.width) + srcRect.width;
    srcOut.height = sy * (destOut.height - destRect.height) + srcRect.height;
    return srcOut.width > 0 && srcOut.height > 0;
}

bool MemoryImage::ComputeStretchRectsMirrored(const Rect& srcRect, const Rect& clip, const Rect& destRect,
                                              DoubleRect& srcOut, Rect& destOut)
{
    if (!ComputeStretchRects(srcRect, clip, destRect, srcOut, destOut))
        return false;
    const double sx = static_cast<double>(srcRect.width) / destRect.width;
    srcOut.x = ((std::int64_t{destRect.x} + destRect.width) - (std::int64_t{destOut.x} + destOut.width)) * sx + srcRect.x;
    return true;
}

void MemoryImage::BlitStretched(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                const Color& color, int drawMode, bool nearest)
{
    StretchInto(*this, source, destRect, srcRect, clip, color, drawMode, nearest, false);
}

void MemoryImage::BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                        const Color& color, int drawMode, bool)
{
    StretchInto(*this, source, destRect, srcRect, clip, color, drawMode, true, true);
}

void MemoryImage::BlitStretchedSmooth(Image* source, const Rect& dest, const DoubleRect& srcRect, const Color& color,
                                      int drawMode)
{
    StretchExactInto(*this, source, dest, srcRect, color, drawMode, false);
}

void MemoryImage::BlitStretchedNearest(Image* source, const Rect& dest, const DoubleRect& srcRect, const Color& color,
                                       int drawMode)
{
    StretchExactInto(*this, source, dest, srcRect, color, drawMode, true);
}

}  // namespace Lumo
