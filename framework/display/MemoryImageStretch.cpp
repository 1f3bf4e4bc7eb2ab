// Stretched and mirrored-stretched blits of MemoryImage: the two-pass filtered stretch and
// nearest-pixel sampling.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "framework/base/NumberUtils.h"
#include "framework/display/BlendMath.h"
#include "framework/display/ImageLimits.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/TargetClones.h"

namespace Lumo {

namespace {

using blend::WithTexels;

// The accumulator cells of the filtered stretch: four sums a cell (blue, green, red, alpha),
// in flat rows of int32 so that the passes run over contiguous lanes.
constexpr std::size_t kLanes = 4;

inline void AddWeighted(std::int32_t* cell, std::uint32_t p, std::int32_t w)
{
    cell[0] += static_cast<std::int32_t>(p & 0xFF) * w;
    cell[1] += static_cast<std::int32_t>((p >> 8) & 0xFF) * w;
    cell[2] += static_cast<std::int32_t>((p >> 16) & 0xFF) * w;
    cell[3] += static_cast<std::int32_t>(p >> 24) * w;
}

inline void SetWeighted(std::int32_t* cell, std::uint32_t p, std::int32_t wp, std::uint32_t q, std::int32_t wq)
{
    cell[0] = static_cast<std::int32_t>(p & 0xFF) * wp + static_cast<std::int32_t>(q & 0xFF) * wq;
    cell[1] = static_cast<std::int32_t>((p >> 8) & 0xFF) * wp + static_cast<std::int32_t>((q >> 8) & 0xFF) * wq;
    cell[2] = static_cast<std::int32_t>((p >> 16) & 0xFF) * wp + static_cast<std::int32_t>((q >> 16) & 0xFF) * wq;
    cell[3] = static_cast<std::int32_t>(p >> 24) * wp + static_cast<std::int32_t>(q >> 24) * wq;
}

// to[k] += from[k] * w over `lanes` sums.
LUMO_TARGET_CLONES void AddLanes(std::int32_t* __restrict to, const std::int32_t* __restrict from, std::int32_t w,
                                 std::size_t lanes)
{
    for (std::size_t k = 0; k < lanes; ++k)
        to[k] += from[k] * w;
}

// to[k] = top[k] * wt + bottom[k] * wb over `lanes` sums.
LUMO_TARGET_CLONES void MixLanes(std::int32_t* __restrict to, const std::int32_t* top, std::int32_t wt,
                                 const std::int32_t* bottom, std::int32_t wb, std::size_t lanes)
{
    for (std::size_t k = 0; k < lanes; ++k)
        to[k] = top[k] * wt + bottom[k] * wb;
}

// One source row of 32-bit texels into a row of cells when the stretch grows: cell i mixes
// the texels at low[i] and high[i] with the weights wl[i] and wh[i].
LUMO_TARGET_CLONES void GrowRow(std::int32_t* __restrict cells, const std::uint32_t* __restrict texels,
                                const std::int32_t* low, const std::int32_t* high, const std::int32_t* wl,
                                const std::int32_t* wh, int count)
{
    for (int i = 0; i < count; ++i)
        SetWeighted(cells + static_cast<std::size_t>(i) * kLanes, texels[low[i]], wl[i], texels[high[i]], wh[i]);
}

// The normal composite of a filtered pixel of colour (r, g, b) and alpha a over d.
inline std::uint32_t SmoothOver(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    const std::uint32_t da = d >> 24;
    const std::uint32_t keep = 256 - a;
    const std::uint32_t outA = da + ((255 - da) * a) / 255;
    const std::uint32_t outR = ((((d >> 16) & 0xFF) * keep) >> 8) + ((r * a) >> 8);
    const std::uint32_t outG = ((((d >> 8) & 0xFF) * keep) >> 8) + ((g * a) >> 8);
    const std::uint32_t outB = (((d & 0xFF) * keep) >> 8) + ((b * a) >> 8);
    return (outA << 24) | ((outR & 0xFF) << 16) | ((outG & 0xFF) << 8) | (outB & 0xFF);
}

// The untinted normal composite of a row of filtered cells (each sum >> 16 is the channel):
// SmoothComposite's, without a branch. A cell of alpha 0 gives the destination pixel back
// unchanged (a weight of 256 keeps every channel, the out alpha is the destination's), so no
// pixel needs to be skipped.
LUMO_TARGET_CLONES void CompositeOverRow(std::uint32_t* __restrict row, const std::int32_t* __restrict cells, int count)
{
    for (int j = 0; j < count; ++j) {
        const std::int32_t* cell = cells + static_cast<std::size_t>(j) * kLanes;
        row[j] = SmoothOver(row[j], static_cast<std::uint32_t>(cell[2]) >> 16, static_cast<std::uint32_t>(cell[1]) >> 16,
                            static_cast<std::uint32_t>(cell[0]) >> 16, static_cast<std::uint32_t>(cell[3]) >> 16);
    }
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
        d = SmoothOver(d, r, g, b, a);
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

// One source column's (or row's) share of the cells when the stretch shrinks: its weight
// `w1` into cell `a` and, when it straddles a cell border, `w2` into `a + 1`.
struct ShrinkStep {
    std::int64_t a;
    bool straddles;
    std::int32_t w1, w2;
};

// The output columns' two neighbours and their weights when the stretch grows, one array each.
struct GrowSteps {
    std::vector<std::int32_t> low, high, wl, wh;
};

template <class Texels>
void SmoothStretch(std::uint32_t* dst, int dstWidth, const Texels& texels, int srcStride, const Rect& readable,
                   const Rect& D, const DoubleRect& R, const SmoothComposite& composite,
                   std::vector<std::int32_t>& scratch, bool& drew)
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

    // A row of cells: the output columns 1 .. D.width with spare cells around them, which a
    // shrinking pass may reach and which are never composited.
    const std::size_t rowCells = static_cast<std::size_t>(D.width) + 4;
    const std::size_t rowLanes = rowCells * kLanes;
    const bool shrinkX = static_cast<double>(D.width) <= R.width;
    const bool shrinkY = static_cast<double>(D.height) <= R.height;
    const std::size_t secondRows = shrinkY ? static_cast<std::size_t>(D.height) + 4 : 1;
    const std::size_t firstLanes = static_cast<std::size_t>(ch) * rowLanes;
    const std::size_t need = firstLanes + secondRows * rowLanes;
    // The cells are kept with the image between calls: a stretch of the same size reuses them.
    if (scratch.size() < need) {
        try {
            scratch.resize(need);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    std::int32_t* const first = scratch.data();
    std::int32_t* const second = first + firstLanes;
    auto texel = [&](std::int64_t col, std::int64_t row) {
        return texels[static_cast<std::size_t>(row) * static_cast<std::size_t>(srcStride) + static_cast<std::size_t>(col)];
    };
    const std::int64_t lastCol = x0 + cw - 1;

    // Horizontal pass: source rows y0 .. y0 + ch - 1 into the first buffer, a row at a time.
    if (shrinkX) {
        const double k = D.width / R.width;
        const double start = (static_cast<double>(x0) - R.x) * k + 1;
        const auto whole = static_cast<std::int32_t>(TruncateToInt64(257 * k));
        std::vector<ShrinkStep> steps(static_cast<std::size_t>(cw));
        for (std::int64_t i = 0; i < cw; ++i) {
            const double pos = static_cast<double>(i) * k + start;
            const double end = pos + k;
            const std::int64_t a = TruncateToInt64(pos);
            const std::int64_t b = TruncateToInt64(end);
            steps[static_cast<std::size_t>(i)] = ShrinkStep{
                a, a != b,
                a == b ? whole : static_cast<std::int32_t>(TruncateToInt64((static_cast<double>(b) - pos) * 257)),
                static_cast<std::int32_t>(TruncateToInt64((end - static_cast<double>(b)) * 257))};
        }
        std::memset(first, 0, firstLanes * sizeof(std::int32_t));
        const auto cells = static_cast<std::int64_t>(rowCells);
        for (std::int64_t r = 0; r < ch; ++r) {
            std::int32_t* row = first + static_cast<std::size_t>(r) * rowLanes;
            for (std::int64_t i = 0; i < cw; ++i) {
                const ShrinkStep& step = steps[static_cast<std::size_t>(i)];
                const std::uint32_t p = texel(x0 + i, y0 + r);
                if (step.a >= 0 && step.a < cells)
                    AddWeighted(row + static_cast<std::size_t>(step.a) * kLanes, p, step.w1);
                if (step.straddles && step.a + 1 >= 0 && step.a + 1 < cells)
                    AddWeighted(row + static_cast<std::size_t>(step.a + 1) * kLanes, p, step.w2);
            }
        }
    } else {
        const double e = D.width == 1 ? R.width / D.width : (R.width - 1) / (D.width - 1);
        const auto columns = static_cast<std::size_t>(D.width);
        GrowSteps steps{std::vector<std::int32_t>(columns), std::vector<std::int32_t>(columns),
                        std::vector<std::int32_t>(columns), std::vector<std::int32_t>(columns)};
        for (int i = 1; i <= D.width; ++i) {
            const double sx = R.x + (i - 1) * e;
            const std::int64_t c = TruncateToInt64(sx);
            const auto wl = static_cast<std::int32_t>(TruncateToInt64((1 - (sx - static_cast<double>(c))) * 257));
            const auto at = static_cast<std::size_t>(i - 1);
            steps.low[at] = static_cast<std::int32_t>(std::clamp(c, x0, lastCol));
            steps.high[at] = static_cast<std::int32_t>(std::clamp(c + 1, x0, lastCol));
            steps.wl[at] = wl;
            steps.wh[at] = 257 - wl;
        }
        for (std::int64_t r = 0; r < ch; ++r) {
            std::int32_t* row = first + static_cast<std::size_t>(r) * rowLanes + kLanes;
            if constexpr (std::is_same_v<Texels, blend::BitsTexels>) {
                const std::uint32_t* texelRow =
                    texels.bits + static_cast<std::size_t>(y0 + r) * static_cast<std::size_t>(srcStride);
                GrowRow(row, texelRow, steps.low.data(), steps.high.data(), steps.wl.data(), steps.wh.data(), D.width);
            } else {
                for (std::size_t i = 0; i < columns; ++i)
                    SetWeighted(row + i * kLanes, texel(steps.low[i], y0 + r), steps.wl[i], texel(steps.high[i], y0 + r),
                                steps.wh[i]);
            }
        }
    }

    // Only the output columns 1 .. D.width reach the image.
    const std::size_t used = static_cast<std::size_t>(D.width) * kLanes;
    const bool plainOver = !composite.additive && !composite.tinted;
    auto compositeRow = [&](int i, const std::int32_t* cells) {
        std::uint32_t* row = dst + static_cast<std::size_t>(D.y + i) * static_cast<std::size_t>(dstWidth) +
                             static_cast<std::size_t>(D.x);
        if (plainOver) {
            CompositeOverRow(row, cells, D.width);
            return;
        }
        for (int j = 0; j < D.width; ++j) {
            const std::int32_t* cell = cells + static_cast<std::size_t>(j) * kLanes;
            composite(row[j], static_cast<std::uint32_t>(cell[2]) >> 16, static_cast<std::uint32_t>(cell[1]) >> 16,
                      static_cast<std::uint32_t>(cell[0]) >> 16, static_cast<std::uint32_t>(cell[3]) >> 16);
        }
    };

    // Vertical pass, then the composite.
    if (shrinkY) {
        const double k = D.height / R.height;
        const double start = (static_cast<double>(y0) - R.y) * k + 1;
        const auto whole = static_cast<std::int32_t>(TruncateToInt64(256 * k));
        const auto rows = static_cast<std::int64_t>(secondRows);
        std::memset(second, 0, secondRows * rowLanes * sizeof(std::int32_t));
        for (std::int64_t r = 0; r < ch; ++r) {
            const double pos = static_cast<double>(r) * k + start;
            const double end = pos + k;
            const auto a = static_cast<std::int64_t>(std::floor(pos));
            const auto b = static_cast<std::int64_t>(std::floor(end));
            const std::int32_t* from = first + static_cast<std::size_t>(r) * rowLanes + kLanes;
            const auto w1 =
                a == b ? whole : static_cast<std::int32_t>(TruncateToInt64((static_cast<double>(b) - pos) * 256));
            const auto w2 = static_cast<std::int32_t>(TruncateToInt64((end - static_cast<double>(b)) * 256));
            if (a >= 0 && a < rows)
                AddLanes(second + static_cast<std::size_t>(a) * rowLanes + kLanes, from, w1, used);
            if (a != b && b >= 0 && b < rows)
                AddLanes(second + static_cast<std::size_t>(b) * rowLanes + kLanes, from, w2, used);
        }
        for (int i = 0; i < D.height; ++i)
            compositeRow(i, second + static_cast<std::size_t>(i + 1) * rowLanes + kLanes);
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
            MixLanes(second, first + static_cast<std::size_t>(upper) * rowLanes + kLanes, wt,
                     first + static_cast<std::size_t>(lower) * rowLanes + kLanes, wb, used);
            compositeRow(i - 1, second);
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
                       const DoubleRect& R, const Color& color, int drawMode, std::vector<std::int32_t>& scratch)
{
    bool drew = false;
    const SmoothComposite composite = MakeSmoothComposite(color, drawMode);
    WithTexels(src, [&](const auto& texels) {
        SmoothStretch(dst, dstWidth, texels, src.GetWidth(), readable, D, R, composite, scratch, drew);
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
    const bool drew =
        nearest || mirror
            ? NearestStretchFrom(*src.image, src.readable, dst, width, D, R, mirror, color, drawMode)
            : SmoothStretchFrom(*src.image, src.readable, dst, width, D, R, color, drawMode, self.SmoothStretchCells());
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
                              : SmoothStretchFrom(*src, resolved.bounds, dst, width, D, R, color, drawMode,
                                                  self.SmoothStretchCells());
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
