// Rectangle fills, coverage spans, lines and the plain and mirrored blits of MemoryImage.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "framework/base/NumberUtils.h"
#include "framework/display/BlendMath.h"
#include "framework/display/BlitKernels.h"
#include "framework/display/ClampTable.h"
#include "framework/display/LineClip.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/RowKernels.h"

namespace Lumo {

namespace {

// Blends one colour at weight a along a row. The row is tested once as a whole, so a single pixel
// that is not opaque sends all of it through the per-pixel FillBlend.
void FillBlendRow(std::uint32_t* row, int count, std::uint32_t s, std::uint32_t a)
{
    // Over an opaque row the out alpha is 255 and the weight a for every pixel.
    if (kernels::RowIsOpaque(row, count)) {
        kernels::FillOpaqueRow(row, count, s, a);
        return;
    }
    for (int i = 0; i < count; ++i)
        row[i] = blend::FillBlend(row[i], s, a);
}

// Gate for both line methods. NaN or infinite ends must not reach the truncations to integers or
// the walks, whose loop bounds come from these values.
bool IsFiniteLine(double x1, double y1, double x2, double y2)
{
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

// Cohen-Sutherland-free clip of a line to [0, w - 1] x [0, h - 1], the same steps the
// drawing context uses; only lines that leave the image are changed.
bool ClipLineToImage(double& x1, double& y1, double& x2, double& y2, int w, int h)
{
    // The test is half-open, so an end with a fraction past the last pixel centre still counts as
    // inside: in an image 640 wide, x = 639.5 passes and later truncates to column 639.
    auto inside = [&](double x, double y) { return x >= 0 && y >= 0 && x < w && y < h; };
    if (inside(x1, y1) && inside(x2, y2))
        return true;
    // An image without area has no pixel to clip to, so the line is dropped before the clip sees
    // an empty rectangle.
    if (w <= 0 || h <= 0)
        return false;
    if (!ClipLineToArea(x1, y1, x2, y2, 0, 0, w, h))
        return false;
    // The clip computes new ends, so they are tested again before the caller truncates them.
    return IsFiniteLine(x1, y1, x2, y2);
}

// The midpoint walk of the one-pixel lines. `plot` receives every pixel.
template <class Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool additive, bool translucent, Plot plot)
{
    // Steps one pixel at a time along the longer axis and lets an integer error term decide when
    // the shorter axis moves too. For an opaque line from (0, 0) to (4, 2) err starts at 0,
    // sameStep is 4 and diagonalStep is -4, which plots (0,0), (1,0), (2,1), (3,1) and (4,2).
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    // The comparison is strict, so an exact 45 degree line walks along y.
    const bool xMajor = std::fabs(dx) > std::fabs(dy);
    // The loop below only counts upwards, so the ends are swapped until the major coordinate
    // grows. The minor one may still fall, which minorStep carries.
    if (xMajor ? x2 < x1 : y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double majorStart = xMajor ? x1 : y1;
    const double majorEnd = xMajor ? x2 : y2;
    const double minorStart = xMajor ? y1 : x1;
    const double minorDelta = xMajor ? y2 - y1 : x2 - x1;
    const double dMajor = majorEnd - majorStart;
    const int minorStep = minorDelta < 0 ? -1 : 1;
    const double dMinor = std::fabs(minorDelta);

    std::int64_t err;
    // Additive lines start from the plain midpoint error. The other lines add a share of the
    // starting fraction, so ends between pixels shift the place where the first diagonal step
    // falls.
    if (additive) {
        err = TruncateToInt64(2 * dMinor - dMajor);
    } else {
        const double fraction = (translucent && xMajor) ? x1 - static_cast<double>(TruncateToInt64(x1))
                                                        : minorStart - static_cast<double>(TruncateToInt64(minorStart));
        err = TruncateToInt64(static_cast<double>(TruncateToInt64(2 * dMinor)) * fraction + static_cast<double>(TruncateToInt64(2 * dMinor - dMajor)));
    }
    const std::int64_t sameStep = TruncateToInt64(2 * dMinor);
    const std::int64_t diagonalStep = TruncateToInt64(2 * (dMinor - dMajor));
    // The truncated minor coordinates of both ends bound the walk. They are taken after the swap,
    // but min and max make the order irrelevant.
    const std::int64_t minorA = TruncateToInt64(xMajor ? y1 : x1);
    const std::int64_t minorB = TruncateToInt64(xMajor ? y2 : x2);
    const std::int64_t minorLow = std::min(minorA, minorB);
    const std::int64_t minorHigh = std::max(minorA, minorB);

    std::int64_t minor = minorA;
    plot(TruncateToInt64(x1), TruncateToInt64(y1));
    // The first pixel is already plotted, so the walk begins at the next whole major position and
    // includes the end: from 0.5 to 3.2 it visits 1, 2 and 3.
    for (std::int64_t m = TruncateToInt64(majorStart + 1); static_cast<double>(m) <= majorEnd; ++m) {
        if (err < 1) {
            err += sameStep;
        } else {
            minor += minorStep;
            err += diagonalStep;
            // Accumulated rounding can push the minor coordinate one step past the end of the
            // line. The walk stops there without plotting that pixel.
            if (minor < minorLow || minor > minorHigh)
                break;
        }
        if (xMajor)
            plot(m, minor);
        else
            plot(minor, m);
    }
}

// Scales each channel by 255/256 with rounding and packs them without alpha. Values up to 127 come
// out unchanged and values from 128 drop by one, so 255 becomes 254. The largest red product plus
// its rounding term still fits in 32 bits, so inputs must not exceed 255.
inline std::uint32_t LineChannels(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (((r * 0xFF0000u + 0x7F8000u) >> 8) & 0xFF0000u) | (((g * 0xFF00u + 0x7F80u) >> 8) & 0xFF00u) |
           ((b * 0xFFu + 0x7Fu) >> 8);
}

// Runs `draw` over every pixel of the plain blit with the texels of the source's form.
template <class Op>
void BlitRowsWith(std::uint32_t* dst, int dstWidth, MemoryImage& src, const blend::PlainClip& c, bool mirror, Op op)
{
    // Offsets are formed in size_t, so the product of row and width is not computed in int.
    const std::size_t srcWidth = static_cast<std::size_t>(src.GetWidth());
    // WithTexels calls this generic lambda with an accessor for the form the source holds. The row
    // operation is therefore written once and reads colours by pixel index, whatever the form.
    auto rows = [&](const auto& texels) {
        for (int r = 0; r < c.height; ++r) {
            std::uint32_t* row = dst + static_cast<std::size_t>(c.dy + r) * static_cast<std::size_t>(dstWidth) +
                                 static_cast<std::size_t>(c.dx);
            const std::size_t base = static_cast<std::size_t>(c.sy + r) * srcWidth + static_cast<std::size_t>(c.sx);
            op(row, texels, base, c.width, mirror);
        }
    };
    blend::WithTexels(src, rows);
}

// A per-pixel rule applied along one row, forwards or mirrored.
template <class Pixel>
struct PixelRows {
    Pixel pixel;
    template <class Texels>
    void operator()(std::uint32_t* row, const Texels& texels, std::size_t base, int width, bool mirror) const
    {
        // The source is read left to right in both cases; mirroring only reverses where the result
        // lands. With width 4, texel 0 goes to row[3] and texel 3 to row[0].
        if (!mirror) {
            for (int i = 0; i < width; ++i)
                row[i] = pixel(row[i], texels[base + static_cast<std::size_t>(i)]);
        } else {
            for (int i = 0; i < width; ++i)
                row[width - 1 - i] = pixel(row[width - 1 - i], texels[base + static_cast<std::size_t>(i)]);
        }
    }
};
// Lets the compiler deduce the rule's type, so callers can pass a tint object or an empty function
// object directly.
template <class Pixel>
PixelRows<Pixel> MakeRows(Pixel pixel)
{
    return PixelRows<Pixel>{pixel};
}

// Gives the blend function a type of its own, so that PixelRows can be instantiated for it like
// for the tint rules.
struct OverFullOp {
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return blend::OverFull(d, s); }
};
struct OverFullOnOpaqueOp {
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return blend::OverFullOnOpaque(d, s); }
};

// Untinted blend onto a destination that may carry alpha: rows that happen to be opaque
// take the division-free form, which gives the same pixels. Used where the rectangle
// kernels are not (see KernelArea).
struct FullBlendRows {
    template <class Texels>
    void operator()(std::uint32_t* row, const Texels& texels, std::size_t base, int width, bool mirror) const
    {
        // Only the destination pixels this row of the blit covers are tested, so the choice can
        // differ from row to row within one blit.
        if (blend::RowIsOpaque(row, width))
            MakeRows(OverFullOnOpaqueOp{})(row, texels, base, width, mirror);
        else
            MakeRows(OverFullOp{})(row, texels, base, width, mirror);
    }
};

// Untinted blend onto an opaque destination, driven by the source's alpha run table:
// opaque runs are copied, transparent runs skipped, translucent runs blended. Used for
// palette sources and blits of an image onto itself; the other blits take the rectangle
// kernels.
struct RunTableRows {
    // Points at the entry of the source's first pixel, not of the clipped rectangle. It is indexed
    // with the same base + i as the texels, and is borrowed from the source.
    const std::uint8_t* runs;

    template <class Texels>
    void operator()(std::uint32_t* row, const Texels& texels, std::size_t base, int width, bool mirror) const
    {
        int i = 0;
        while (i < width) {
            const std::size_t at = base + static_cast<std::size_t>(i);
            // An entry counts from its own pixel, so starting in the middle of a run works. The
            // count is cut to what is left of the row: with width 10, i = 6 and an entry of 9, n
            // is 4. The lower bound of 1 keeps the loop moving even on a zero entry.
            const int n = std::max(1, std::min<int>(runs[at], width - i));
            // Only the first texel of the run is examined, and its class stands for all n. The
            // table must therefore match the current pixels, or whole stretches would be copied or
            // skipped wrongly.
            const std::uint32_t alpha = texels[at] >> 24;
            if (alpha == 255) {
                if (!mirror) {
                    for (int k = 0; k < n; ++k)
                        row[i + k] = texels[at + static_cast<std::size_t>(k)];
                } else {
                    for (int k = 0; k < n; ++k)
                        row[width - 1 - i - k] = texels[at + static_cast<std::size_t>(k)];
                }
            } else if (alpha != 0) {
                if (!mirror) {
                    for (int k = 0; k < n; ++k)
                        row[i + k] = blend::OverOpaqueRun(row[i + k], texels[at + static_cast<std::size_t>(k)]);
                } else {
                    for (int k = 0; k < n; ++k) {
                        std::uint32_t& d = row[width - 1 - i - k];
                        d = blend::OverOpaqueRun(d, texels[at + static_cast<std::size_t>(k)]);
                    }
                }
            }
            // A transparent run reaches this point without touching the row. A run longer than 255
            // pixels simply takes several turns: 300 pixels go as 255 and then 45.
            i += n;
        }
    }
};

// The additive rules along one row, pixel by pixel.
struct AddRows {
    enum Kind { kPlain, kAlpha, kTinted, kTintedAlpha } kind;
    kernels::AddTint tint;

    template <class Texels>
    void operator()(std::uint32_t* row, const Texels& texels, std::size_t base, int width, bool mirror) const
    {
        // The kind is settled outside the pixel loop, so each loop runs one fixed rule. The tint
        // is read only by the two tinted kinds.
        switch (kind) {
        case kPlain:
            MakeRows(blend::AddPlain{})(row, texels, base, width, mirror);
            break;
        case kAlpha:
            MakeRows(blend::AddAlpha{})(row, texels, base, width, mirror);
            break;
        case kTinted:
            MakeRows(blend::AddTinted{tint.r, tint.g, tint.b})(row, texels, base, width, mirror);
            break;
        case kTintedAlpha:
            MakeRows(blend::AddTintedAlpha{tint.r, tint.g, tint.b})(row, texels, base, width, mirror);
            break;
        }
    }
};

// How the plain blits of one source onto this image draw, chosen once for a blit or for a
// run of blits of the same source, tint and mode.
struct PlainBlitPlan {
    // The kernel paths need srcBits to be set, while the row paths read the source through
    // WithTexels. Both planning functions keep this pairing, and DrawPlain relies on it.
    enum Path {
        kRunsKernel,
        kRunsRows,
        kFullKernel,
        kFullRows,
        kGreyKernel,
        kGreyRows,
        kColourKernel,
        kColourRows,
        kAddKernel,
        kAddRows
    } path;
    // The source's 32-bit bits when the rectangle kernels draw (never for a palette source
    // or a blit of an image onto itself).
    const std::uint32_t* srcBits = nullptr;
    // Set only for an untinted blend onto an opaque destination. The table belongs to the source,
    // so a plan must not outlive a change of the source's pixels.
    const std::uint8_t* runs = nullptr;
    blend::GreyTint grey{};
    blend::ColorTint colour{};
    AddRows add{AddRows::kPlain, {}};
};

// A null result selects the row paths. Palette sources are turned away before GetBits is called,
// so drawing from one does not build its 32-bit bits here.
const std::uint32_t* KernelBits(MemoryImage& self, MemoryImage& src)
{
    if (&src == &self || (src.GetColorTable() != nullptr && src.GetPaletteIndices() != nullptr))
        return nullptr;
    // This may build the bits and gives null when the memory cannot be had; the blit then falls
    // back to the row paths.
    return src.GetBits();
}

// An opaque white tint means the source is drawn as it is. Any other tint is split into grey and
// coloured, and within each case KernelBits decides between kernel and rows.
PlainBlitPlan PlanNormal(MemoryImage& self, MemoryImage& src, const Color& color)
{
    PlainBlitPlan plan{PlainBlitPlan::kFullRows};
    if (IsOpaqueWhite(color)) {
        // Copying opaque runs and using the simpler blend for translucent ones holds only when the
        // destination has no alpha of its own. If no table comes back, runs stays null and the
        // full blend is used.
        if (!self.HasTransparency() && !self.HasTranslucency())
            plan.runs = src.GetAlphaRunLengths();
        plan.srcBits = KernelBits(self, src);
        if (plan.runs != nullptr)
            plan.path = plan.srcBits != nullptr ? PlainBlitPlan::kRunsKernel : PlainBlitPlan::kRunsRows;
        else
            plan.path = plan.srcBits != nullptr ? PlainBlitPlan::kFullKernel : PlainBlitPlan::kFullRows;
        return plan;
    }
    const std::uint32_t ta = blend::Channel(color.alpha);
    // Equal channels need one factor instead of three. A translucent white tint lands here too,
    // since only opaque white was handled above.
    if (color.red == color.green && color.green == color.blue) {
        plan.grey = blend::GreyTint{blend::Channel(color.red), ta};
        plan.srcBits = KernelBits(self, src);
        plan.path = plan.srcBits != nullptr ? PlainBlitPlan::kGreyKernel : PlainBlitPlan::kGreyRows;
    } else {
        plan.colour = blend::ColorTint{blend::Channel(color.red), blend::Channel(color.green), blend::Channel(color.blue), ta};
        plan.srcBits = KernelBits(self, src);
        plan.path = plan.srcBits != nullptr ? PlainBlitPlan::kColourKernel : PlainBlitPlan::kColourRows;
    }
    return plan;
}

PlainBlitPlan PlanAdditive(MemoryImage& self, MemoryImage& src, const Color& color)
{
    // The scan comes first because the translucency flag read next may be stale after the source's
    // pixels were written.
    src.ScanAlphaClasses();
    const bool translucent = src.HasTranslucency();
    PlainBlitPlan plan{PlainBlitPlan::kAddRows};
    plan.add.kind = translucent ? AddRows::kAlpha : AddRows::kPlain;
    if (!IsOpaqueWhite(color)) {
        const std::uint32_t ta = blend::Channel(color.alpha);
        plan.add.kind = translucent ? AddRows::kTintedAlpha : AddRows::kTinted;
        // Tint colour and tint alpha are folded into one factor per channel, rounded down: alpha
        // 128 with red 200 gives 25600 / 255 = 100.
        plan.add.tint.r = ta * blend::Channel(color.red) / 255;
        plan.add.tint.g = ta * blend::Channel(color.green) / 255;
        plan.add.tint.b = ta * blend::Channel(color.blue) / 255;
    }
    plan.srcBits = KernelBits(self, src);
    if (plan.srcBits != nullptr)
        plan.path = PlainBlitPlan::kAddKernel;
    return plan;
}

// Draws one clipped blit the way `plan` says.
void DrawPlain(const PlainBlitPlan& plan, const kernels::BlitKernelSet& k, std::uint32_t* dst, int dstWidth,
               MemoryImage& src, const blend::PlainClip& clip, bool mirror)
{
    // The area is filled in only for the kernel paths; the row paths work from the clip itself.
    // Both pitches count pixels, not bytes, because they are added to 32-bit pointers.
    kernels::BlitArea area;
    if (plan.srcBits != nullptr) {
        area.dstPitch = dstWidth;
        area.srcPitch = src.GetWidth();
        area.dst = dst + clip.dy * area.dstPitch + clip.dx;
        area.src = plan.srcBits + clip.sy * area.srcPitch + clip.sx;
        area.width = clip.width;
        area.height = clip.height;
        area.mirror = mirror;
    }
    switch (plan.path) {
    case PlainBlitPlan::kRunsKernel:
        // The run table has one byte per source pixel in the same row layout as the bits, so it
        // takes the same offset as area.src.
        k.overOpaqueRuns(area, plan.runs + clip.sy * area.srcPitch + clip.sx);
        break;
    case PlainBlitPlan::kRunsRows:
        BlitRowsWith(dst, dstWidth, src, clip, mirror, RunTableRows{plan.runs});
        break;
    case PlainBlitPlan::kFullKernel:
        k.overFull(area);
        break;
    case PlainBlitPlan::kFullRows:
        BlitRowsWith(dst, dstWidth, src, clip, mirror, FullBlendRows{});
        break;
    case PlainBlitPlan::kGreyKernel:
        k.overGrey(area, plan.grey.g, plan.grey.ta);
        break;
    case PlainBlitPlan::kGreyRows:
        BlitRowsWith(dst, dstWidth, src, clip, mirror, MakeRows(plan.grey));
        break;
    case PlainBlitPlan::kColourKernel:
        k.overColour(area, kernels::BlendTint{plan.colour.r, plan.colour.g, plan.colour.b, plan.colour.ta});
        break;
    case PlainBlitPlan::kColourRows:
        BlitRowsWith(dst, dstWidth, src, clip, mirror, MakeRows(plan.colour));
        break;
    case PlainBlitPlan::kAddKernel:
        switch (plan.add.kind) {
        case AddRows::kPlain:
            k.addPlain(area);
            break;
        case AddRows::kAlpha:
            k.addAlpha(area);
            break;
        case AddRows::kTinted:
            k.addTinted(area, plan.add.tint);
            break;
        case AddRows::kTintedAlpha:
            k.addTintedAlpha(area, plan.add.tint);
            break;
        }
        break;
    case PlainBlitPlan::kAddRows:
        BlitRowsWith(dst, dstWidth, src, clip, mirror, plan.add);
        break;
    }
}

// The plain and mirrored blits of one source, tint and mode, one piece after the other.
// The source, the path and the kernels are settled at the first piece that shows and kept
// for the rest, except where the source is this image itself: every piece changes it, so
// each is planned afresh.
void PlainBlits(MemoryImage& self, Image* source, const BlitPiece* pieces, int count, const Color& color,
                int drawMode, bool mirror)
{
    if (source == nullptr || count <= 0)
        return;
    // The source is resolved once, with an empty rectangle. What matters here is the image it
    // leads to, its offset and its bounds; each piece adds the offset to its own rectangle below.
    const blend::ResolvedSource resolved = blend::ResolveSource(source, Rect());
    if (drawMode != kDrawModeNormal && drawMode != kDrawModeAdditive)
        return;
    // Only a MemoryImage can be read here. The cast also turns a null image into null, so one test
    // covers both cases.
    auto* src = dynamic_cast<MemoryImage*>(resolved.image);
    if (src == nullptr)
        return;
    const bool ontoItself = src == &self;
    const int dstWidth = self.GetWidth();
    const int dstHeight = self.GetHeight();
    std::uint32_t* dst = nullptr;
    PlainBlitPlan plan{PlainBlitPlan::kFullRows};
    const kernels::BlitKernelSet& k = kernels::Kernels();
    bool drawn = false;
    for (int i = 0; i < count; ++i) {
        const Rect& piece = pieces[i].src;
        const Rect srcRect(piece.x + resolved.rect.x, piece.y + resolved.rect.y, piece.width, piece.height);
        blend::PlainClip clip;
        // A piece that is clipped away is skipped before anything is built, so a run that shows
        // nothing neither creates bits nor marks a change.
        if (!blend::ClipPlainBlit(dstWidth, dstHeight, pieces[i].x, pieces[i].y, srcRect, resolved.bounds, mirror, clip))
            continue;
        // Fetched at the first visible piece and then kept for the whole run. Nothing called in
        // the loop may replace this image's bits, or the pointer would dangle.
        if (dst == nullptr) {
            dst = self.GetBits();
            if (dst == nullptr)
                return;
        }
        if (!drawn || ontoItself)
            plan = drawMode == kDrawModeNormal ? PlanNormal(self, *src, color) : PlanAdditive(self, *src, color);
        DrawPlain(plan, k, dst, dstWidth, *src, clip, mirror);
        drawn = true;
        // Marking between pieces drops the tables built from the old pixels, so the next plan sees
        // what this piece has just drawn.
        if (ontoItself)
            self.MarkBitsChanged();
    }
    // One mark at the end covers the whole run, since the source's tables do not depend on this
    // image.
    if (drawn && !ontoItself)
        self.MarkBitsChanged();
}

}  // namespace

// --- Fills ------------------------------------------------------------------------------

void MemoryImage::FillRect(const Rect& rect, const Color& color, int)
{
    // The draw mode has no influence on a fill. Cutting to the image first makes the pointer
    // arithmetic below valid for any rectangle, and an empty result leaves the image unmarked.
    const Rect r = rect.Intersection(Rect(0, 0, GetWidth(), GetHeight()));
    if (r.width <= 0 || r.height <= 0)
        return;
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    const std::uint32_t s = color.ToInt();
    const std::uint32_t a = s >> 24;
    const std::size_t width = static_cast<std::size_t>(GetWidth());
    std::uint32_t* first = bits + static_cast<std::size_t>(r.y) * width + static_cast<std::size_t>(r.x);
    // A fully opaque colour replaces the pixels whatever they held, so no blend is needed. Every
    // other alpha, zero included, goes row by row through FillBlendRow.
    if (a == 255) {
        kernels::Kernels().fill(first, static_cast<std::ptrdiff_t>(width), r.width, r.height, s);
    } else {
        for (int y = 0; y < r.height; ++y)
            FillBlendRow(first + static_cast<std::size_t>(y) * width, r.width, s, a);
    }
    MarkBitsChanged();
}

// Stores zero, which is transparent black, instead of blending, so the old contents do not show
// through.
void MemoryImage::ClearRect(const Rect& rect)
{
    const Rect r = rect.Intersection(Rect(0, 0, GetWidth(), GetHeight()));
    if (r.width <= 0 || r.height <= 0)
        return;
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    const std::size_t width = static_cast<std::size_t>(GetWidth());
    for (int y = r.y; y < r.y + r.height; ++y) {
        std::uint32_t* row = bits + static_cast<std::size_t>(y) * width + static_cast<std::size_t>(r.x);
        std::fill(row, row + r.width, 0u);
    }
    MarkBitsChanged();
}

// Spans are in image coordinates, and the coverage mask is a coverWidth by coverHeight block whose
// top left corner lies at (coverX, coverY). Pixels outside either the image or the mask are left
// alone.
void MemoryImage::FillSpansWithCoverage(const Span* spans, int count, const Color& color, int,
                                        const std::uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                        int coverHeight)
{
    if (spans == nullptr || coverage == nullptr || count <= 0)
        return;
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    const std::uint32_t s = color.ToInt();
    const std::uint32_t sa = s >> 24;
    const int width = GetWidth();
    const int height = GetHeight();
    for (int n = 0; n < count; ++n) {
        const Span& span = spans[n];
        // Widened to 64 bits so that extreme span or mask positions cannot overflow in the
        // subtraction. The span loop does the same for its end.
        const std::int64_t cy = std::int64_t{span.y} - coverY;
        if (span.y < 0 || span.y >= height || cy < 0 || cy >= coverHeight)
            continue;
        std::uint32_t* row = bits + static_cast<std::size_t>(span.y) * static_cast<std::size_t>(width);
        for (std::int64_t x = span.x; x < std::int64_t{span.x} + span.width; ++x) {
            const std::int64_t cx = x - coverX;
            if (x < 0 || x >= width || cx < 0 || cx >= coverWidth)
                continue;
            const std::uint32_t k = coverage[static_cast<std::size_t>(cx + cy * coverWidth)];
            // The + 1 makes full coverage exact: k = 255 gives back sa. With sa = 200 and k = 127
            // the weight is 200 * 128 >> 8 = 100. Coverage 0 yields 0 for any sa, and the pixel is
            // skipped.
            const std::uint32_t a = (sa * (k + 1)) >> 8;
            if (a >= 1)
                row[x] = blend::FillBlend(row[x], s, a);
        }
    }
    MarkBitsChanged();
}

// --- Lines ------------------------------------------------------------------------------

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!IsFiniteLine(x1, y1, x2, y2))
        return;
    // A horizontal line becomes a fill one pixel high with both end pixels included: from 2.7 to
    // 5.2 the left is 2 and the width 5 - 2 + 1 = 4. A line whose ends coincide also comes here
    // and fills one pixel.
    if (y1 == y2) {
        const double lo = std::min(x1, x2);
        const double hi = std::max(x1, x2);
        const auto left = TruncateToInt64(lo);
        // Position and size are each held to half the int range, so that adding them inside Rect
        // code cannot overflow.
        FillRect(Rect(static_cast<int>(std::clamp<std::int64_t>(left, INT32_MIN / 2, INT32_MAX / 2)),
                      static_cast<int>(std::clamp<std::int64_t>(TruncateToInt64(y1), INT32_MIN / 2, INT32_MAX / 2)),
                      static_cast<int>(std::clamp<std::int64_t>(TruncateToInt64(hi) - left + 1, 0, INT32_MAX / 2)),
                      static_cast<int>(TruncateToInt64(y2 - y1 + 1))),
                 color, drawMode);
        return;
    }
    if (x1 == x2) {
        const double lo = std::min(y1, y2);
        const double hi = std::max(y1, y2);
        const auto top = TruncateToInt64(lo);
        FillRect(Rect(static_cast<int>(std::clamp<std::int64_t>(TruncateToInt64(x1), INT32_MIN / 2, INT32_MAX / 2)),
                      static_cast<int>(std::clamp<std::int64_t>(top, INT32_MIN / 2, INT32_MAX / 2)),
                      static_cast<int>(TruncateToInt64(x2 - x1 + 1)),
                      static_cast<int>(std::clamp<std::int64_t>(TruncateToInt64(hi) - top + 1, 0, INT32_MAX / 2))),
                 color, drawMode);
        return;
    }
    // The mode is tested only after the axis-aligned cases have gone to FillRect. An unknown mode
    // draws nothing, yet still counts as a change.
    if (drawMode != kDrawModeNormal && drawMode != kDrawModeAdditive) {
        MarkBitsChanged();
        return;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    // Clipping comes before GetBits, so a line that misses the image does not cause the bits to be
    // built.
    if (!ClipLineToImage(x1, y1, x2, y2, width, height))
        return;
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    // The clip only constrains the ends. Each plotted pixel is checked again, because rounding in
    // the walk may step beside the image.
    auto pixelAt = [&](std::int64_t x, std::int64_t y) -> std::uint32_t* {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return nullptr;
        return bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    };
    const std::uint32_t r = static_cast<std::uint32_t>(color.red) & 0xFF;
    const std::uint32_t g = static_cast<std::uint32_t>(color.green) & 0xFF;
    const std::uint32_t b = static_cast<std::uint32_t>(color.blue) & 0xFF;
    const std::uint32_t a = static_cast<std::uint32_t>(color.alpha) & 0xFF;

    if (drawMode == kDrawModeAdditive) {
        // The colour is weighted by alpha once for the whole line. Each sum of pixel and colour
        // channel is at most 510, which is the largest index the clamp table has to cover.
        const std::uint32_t ra = r * a / 255, ga = g * a / 255, ba = b * a / 255;
        WalkLine(x1, y1, x2, y2, true, a != 255, [&](std::int64_t x, std::int64_t y) {
            if (std::uint32_t* p = pixelAt(x, y)) {
                const std::uint32_t d = *p;
                *p = 0xFF000000u | (std::uint32_t{kClampTable[((d >> 16) & 0xFF) + ra]} << 16) |
                     (std::uint32_t{kClampTable[((d >> 8) & 0xFF) + ga]} << 8) | kClampTable[(d & 0xFF) + ba];
            }
        });
    } else if (a == 255) {
        // The colour is packed once and the old pixel is never read, so an opaque line always
        // leaves alpha 255 behind.
        const std::uint32_t pixel = 0xFF000000u | LineChannels(r, g, b);
        WalkLine(x1, y1, x2, y2, false, false, [&](std::int64_t x, std::int64_t y) {
            if (std::uint32_t* p = pixelAt(x, y))
                *p = pixel;
        });
    } else {
        // The line's share is computed once and each pixel adds its own share weighted by keep.
        // With alpha 128, red 200 and an old red of 50, that is 100 + 25 = 125. The two shares of
        // a channel never exceed 255 together, so the plain additions cannot carry into the next
        // channel.
        const std::uint32_t premul =
            0xFF000000u | LineChannels((a * r + 128) >> 8, (a * g + 128) >> 8, (a * b + 128) >> 8);
        const std::uint32_t keep = 256 - a;
        WalkLine(x1, y1, x2, y2, false, true, [&](std::int64_t x, std::int64_t y) {
            if (std::uint32_t* p = pixelAt(x, y)) {
                const std::uint32_t d = *p;
                *p = premul + ((((d & 0xFF0000) * keep + 0x7F8000) >> 8) & 0xFF0000) +
                     ((((d & 0xFF00) * keep + 0x7F80) >> 8) & 0xFF00) + ((((d & 0xFF) * keep) + 0x7F) >> 8 & 0xFF);
            }
        });
    }
    MarkBitsChanged();
}

void MemoryImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!IsFiniteLine(x1, y1, x2, y2))
        return;
    // Lines along an axis need no smoothing, and the slope divisions below rely on both
    // differences being nonzero.
    if (y1 == y2 || x1 == x2) {
        DrawLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // Smooth lines exist only in normal mode. Any other mode, additive included, draws nothing but
    // is still recorded as a change.
    if (drawMode != kDrawModeNormal) {
        MarkBitsChanged();
        return;
    }
    const int width = GetWidth();
    const int height = GetHeight();
    if (!ClipLineToImage(x1, y1, x2, y2, width, height))
        return;
    std::uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    const std::uint32_t s = color.ToInt();
    const std::uint32_t alpha = static_cast<std::uint32_t>(color.alpha) & 0xFF;
    auto plot = [&](std::int64_t x, std::int64_t y, std::uint32_t coverage) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        // Scales coverage by the colour's alpha. Full coverage gives the alpha back exactly: 255 *
        // 129 >> 8 = 128 for alpha 128.
        const std::uint32_t a = alpha == 255 ? coverage : (coverage * (alpha + 1)) >> 8;
        std::uint32_t& d = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
        d = blend::FillBlend(d, s, a);
    };

    // From here on the line runs downwards, so y only grows and dir alone carries the sideways
    // direction.
    if (y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    std::int64_t x = TruncateToInt64(x1);
    std::int64_t y = TruncateToInt64(y1);
    const std::int64_t xEnd = TruncateToInt64(x2);
    const std::int64_t yEnd = TruncateToInt64(y2);
    std::int64_t n = xEnd - x;
    const int dir = n < 0 ? -1 : 1;
    n = n < 0 ? -n : n;
    const std::int64_t m = yEnd - y;
    // acc is a 16-bit fraction whose top byte splits 255 between a pixel and its neighbour. Whole
    // coordinates start it at 0; a start at (2.5, 3.5) gives 0.25 * 65536 = 16384, so the first
    // pixel gets 255 - 64 = 191.
    std::uint32_t acc = static_cast<std::uint32_t>(
        std::fabs(x1 - static_cast<double>(x)) * std::fabs(y1 - static_cast<double>(y)) * 65536.0);

    plot(x, y, 255 - (acc >> 8));
    // Steep lines take one row per step and share the weight with the next column. From (0, 0) to
    // (2, 8) step is 16384: row 1 gives 191 to column 0 and 64 to column 1, and at row 4 acc
    // reaches 65536, wraps to 0 and x moves on.
    if (n < m) {
        if (m >= 2) {
            const auto step = static_cast<std::uint32_t>((std::fabs(x2 - x1) / (y2 - y1)) * 65536.0);
            // Both end pixels are plotted outside the loop, so only the m - 1 rows between them
            // are walked.
            for (std::int64_t i = 0; i < m - 1; ++i) {
                acc += step;
                if (acc >= 0x10000) {
                    acc &= 0xFFFF;
                    x += dir;
                }
                ++y;
                plot(x, y, 255 - (acc >> 8));
                if (x + dir >= 0 && x + dir < width)
                    plot(x + dir, y, acc >> 8);
            }
        }
    } else if (n >= 2) {
        const auto step = static_cast<std::uint32_t>(((y2 - y1) / std::fabs(x2 - x1)) * 65536.0);
        for (std::int64_t i = 0; i < n - 1; ++i) {
            acc += step;
            if (acc >= 0x10000) {
                acc &= 0xFFFF;
                ++y;
            }
            x += dir;
            plot(x, y, 255 - (acc >> 8));
            if (y + 1 < height)
                plot(x, y + 1, acc >> 8);
        }
    }
    // The last pixel is placed from the truncated end point, not from the walked position, so
    // drift in the steps cannot move it. Its weight still comes from the last acc.
    plot(xEnd, yEnd, 255 - (acc >> 8));
    MarkBitsChanged();
}

// --- Plain blits ------------------------------------------------------------------------

void MemoryImage::BlitImage(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    // A single blit is a run of one piece, so clipping, planning and change marking exist only in
    // PlainBlits.
    const BlitPiece piece{x, y, srcRect};
    PlainBlits(*this, source, &piece, 1, color, drawMode, false);
}

void MemoryImage::BlitImageRun(Image* source, const BlitPiece* pieces, int count, const Color& color, int drawMode)
{
    // All pieces share one plan, and the image is marked changed once, unless the source is this
    // image.
    PlainBlits(*this, source, pieces, count, color, drawMode, false);
}

void MemoryImage::BlitMirrored(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode)
{
    const BlitPiece piece{x, y, srcRect};
    PlainBlits(*this, source, &piece, 1, color, drawMode, true);
}

void MemoryImage::BlitImageF(Image* source, float x, float y, const Rect& srcRect, const Rect& clip,
                             const Color& color, int drawMode)
{
    // The source and its rectangle are resolved first, and the resolved pair is passed on.
    // Fractional placement is then a rotation by angle zero, so that method does the clipping and
    // drawing.
    const blend::ResolvedSource resolved = blend::ResolveSource(source, srcRect);
    if (resolved.image == nullptr)
        return;
    BlitRotated(resolved.image, x, y, resolved.rect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitNormal(Image* source, int x, int y, const Rect& srcRect, const Color& color, bool mirror)
{
    // The draw mode is fixed here, so the caller's choice is limited to mirroring. The tint and
    // the two images still decide the variant.
    const BlitPiece piece{x, y, srcRect};
    PlainBlits(*this, source, &piece, 1, color, kDrawModeNormal, mirror);
}

void MemoryImage::BlitAdditive(Image* source, int x, int y, const Rect& srcRect, const Color& color, bool mirror)
{
    const BlitPiece piece{x, y, srcRect};
    PlainBlits(*this, source, &piece, 1, color, kDrawModeAdditive, mirror);
}

}  // namespace Lumo
