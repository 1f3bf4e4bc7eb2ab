/*
 * Runs the portable blit loops and selects the kernel set that callers draw with. Each portable
 * entry point sends mirrored areas through a per-pixel loop and straight ones through row
 * functions, with the run-driven blits first splitting a row by its alpha runs. The entry points
 * are gathered in a constant table. One atomic pointer, shared by the whole process, names the
 * table in use; it starts at the best available level and changes only when another available
 * level is requested.
 */
#include "framework/display/BlitKernels.h"

#include <algorithm>
#include <atomic>

#include "framework/display/BlendMath.h"
#include "framework/display/RowKernels.h"
#include "framework/raster/Avx2Lanes.h"

namespace Lumo::kernels {

namespace {

// Runs of opaque or transparent pixels at least this long are copied or skipped whole;
// everything between them is blended by one pass of the mixed-row rule.
constexpr int kLongRun = 16;

// The upper limit keeps a run from passing the row's end, and the lower one makes a zero entry
// still advance, so the loops over runs terminate. An entry of 200 at pixel 90 of a 100-pixel row
// yields 10.
int RunAt(const std::uint8_t* runs, int at, int width) { return std::max(1, std::min<int>(runs[at], width - at)); }

// Mirrored blits go pixel by pixel.
template <class Pixel>
void MirroredRows(const BlitArea& area, Pixel pixel)
{
    const int width = area.width;
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = area.dst + y * area.dstPitch;
        const std::uint32_t* src = area.src + y * area.srcPitch;
        for (int i = 0; i < width; ++i)
            row[width - 1 - i] = pixel(row[width - 1 - i], src[i]);
    }
}

// Opaque pixels need their own case: at weight 255 the blend turns a 255 channel over 0 into 255 *
// 255 / 256 = 254, while the copy keeps 255.
std::uint32_t RunTablePixel(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t alpha = s >> 24;
    return alpha == 255 ? s : (alpha == 0 ? d : blend::OverOpaqueRun(d, s));
}

// Long opaque runs copied, long transparent runs skipped, the stretches between them
// handed to `mixedRow`, which applies the whole rule pixel by pixel.
template <class MixedRow>
void RunsWithMixedRows(const BlitArea& area, const std::uint8_t* runs, MixedRow mixedRow)
{
    // The run table shares the source's pitch, so one offset addresses both. Opaque runs of 5,
    // translucent of 3 and transparent of 20 pixels give one mixed row of 8 and then a skip of 20.
    const int width = area.width;
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = area.dst + y * area.dstPitch;
        const std::uint32_t* src = area.src + y * area.srcPitch;
        const std::uint8_t* rowRuns = runs + y * area.srcPitch;
        // Only the run's first pixel is examined, so the table must never join pixels of different
        // alpha classes in one run. Translucent runs are never long here, whatever their length,
        // because they have to be blended anyway.
        auto isLong = [&](int at, int n) {
            const std::uint32_t alpha = src[at] >> 24;
            return n >= kLongRun && (alpha == 0 || alpha == 255);
        };
        int i = 0;
        while (i < width) {
            const int n = RunAt(rowRuns, i, width);
            if (isLong(i, n)) {
                if ((src[i] >> 24) == 255)
                    CopyRow(row + i, src + i, n);
                i += n;
                continue;
            }
            // The run at i is already known not to be long, so the search for the stretch's end
            // starts behind it.
            int j = i + n;
            while (j < width) {
                const int m = RunAt(rowRuns, j, width);
                if (isLong(j, m))
                    break;
                j += m;
            }
            mixedRow(row + i, src + i, j - i);
            i = j;
        }
    }
}

// Mirrored, the run table goes unused and each source pixel's own alpha picks between copy, skip
// and blend.
void PortableOverOpaqueRuns(const BlitArea& area, const std::uint8_t* runs)
{
    if (area.mirror)
        MirroredRows(area, RunTablePixel);
    else
        RunsWithMixedRows(area, runs, OverOpaqueMixedRow);
}

void PortableOverPremultipliedRuns(const BlitArea& area, const std::uint8_t* runs)
{
    if (area.mirror)
        MirroredRows(area, blend::OverPremultiplied);
    else
        RunsWithMixedRows(area, runs, OverPremultipliedMixedRow);
}

void PortableFill(std::uint32_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint32_t value)
{
    for (int y = 0; y < height; ++y)
        FillRow(dst + y * pitch, width, value);
}

void PortableAddBytes(std::uint32_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint32_t add,
                      std::uint32_t keep)
{
    for (int y = 0; y < height; ++y) {
        std::uint32_t* row = dst + y * pitch;
        // The mask is applied after saturation, so a bit outside keep ends up 0 even if the
        // addition set it.
        for (int i = 0; i < width; ++i)
            row[i] = blend::AddBytesSaturated(row[i], add) & keep;
    }
}

void PortableFill16(std::uint16_t* dst, std::ptrdiff_t pitch, int width, int height, std::uint16_t value)
{
    for (int y = 0; y < height; ++y)
        FillRow16(dst + y * pitch, width, value);
}

// Rows that happen to be opaque take the division-free form, which gives the same pixels.
void PortableOverFull(const BlitArea& area)
{
    if (area.mirror) {
        MirroredRows(area, blend::OverFull);
        return;
    }
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = area.dst + y * area.dstPitch;
        const std::uint32_t* src = area.src + y * area.srcPitch;
        // The test reads the destination, not the source. One pixel with alpha below 255 sends the
        // whole row through the table-based blend.
        if (RowIsOpaque(row, area.width)) {
            OverOnOpaqueRow(row, src, area.width);
        } else {
            for (int i = 0; i < area.width; ++i)
                row[i] = blend::OverFull(row[i], src[i]);
        }
    }
}

// A per-pixel rule over the whole area, straight or mirrored.
template <class Pixel>
void PixelRows(const BlitArea& area, Pixel pixel)
{
    if (area.mirror) {
        MirroredRows(area, pixel);
        return;
    }
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = area.dst + y * area.dstPitch;
        const std::uint32_t* src = area.src + y * area.srcPitch;
        for (int i = 0; i < area.width; ++i)
            row[i] = pixel(row[i], src[i]);
    }
}

void PortableOverGrey(const BlitArea& area, std::uint32_t grey, std::uint32_t tintAlpha)
{
    PixelRows(area, blend::GreyTint{grey, tintAlpha});
}

void PortableOverColour(const BlitArea& area, const BlendTint& tint)
{
    PixelRows(area, blend::ColorTint{tint.r, tint.g, tint.b, tint.a});
}

// Straight rows only: the row function is given no mirror flag, so callers must deal with mirrored
// areas first.
template <class Row>
void EachRow(const BlitArea& area, Row row)
{
    for (int y = 0; y < area.height; ++y)
        row(area.dst + y * area.dstPitch, area.src + y * area.srcPitch, area.width);
}

void PortableAddPlain(const BlitArea& area)
{
    if (area.mirror)
        MirroredRows(area, blend::AddPlain{});
    else
        EachRow(area, AddPlainRow);
}
void PortableAddAlpha(const BlitArea& area)
{
    if (area.mirror)
        MirroredRows(area, blend::AddAlpha{});
    else
        EachRow(area, AddAlphaRow);
}
void PortableAddTinted(const BlitArea& area, const AddTint& t)
{
    // The factors in t already include the tint's alpha, so both branches pass them on as they
    // are.
    if (area.mirror)
        MirroredRows(area, blend::AddTinted{t.r, t.g, t.b});
    else
        EachRow(area, [&](std::uint32_t* d, const std::uint32_t* s, int n) { AddTintedRow(d, s, n, t.r, t.g, t.b); });
}
void PortableAddTintedAlpha(const BlitArea& area, const AddTint& t)
{
    if (area.mirror)
        MirroredRows(area, blend::AddTintedAlpha{t.r, t.g, t.b});
    else
        EachRow(area, [&](std::uint32_t* d, const std::uint32_t* s, int n) {
            AddTintedAlphaRow(d, s, n, t.r, t.g, t.b);
        });
}

// The entries are matched to the struct's members by position. Several neighbours, such as the two
// run-driven blits or addPlain and addAlpha, have the same type, so swapping them would compile
// and draw with the wrong rule.
const BlitKernelSet kPortable{"portable",
                              PortableFill,
                              PortableFill16,
                              PortableOverOpaqueRuns,
                              PortableOverPremultipliedRuns,
                              PortableOverFull,
                              PortableOverGrey,
                              PortableOverColour,
                              PortableAddPlain,
                              PortableAddAlpha,
                              PortableAddTinted,
                              PortableAddTintedAlpha,
                              PortableAddBytes,
                              nullptr};

// Null means the level cannot run here. AVX2 needs both the processor's support and a build that
// contains the set, since Avx2Kernels() may itself be null.
const BlitKernelSet* SetFor(KernelLevel level)
{
    switch (level) {
    case KernelLevel::kPortable:
        return &kPortable;
    case KernelLevel::kAvx2:
        return ProcessorHasAvx2() ? Avx2Kernels() : nullptr;
    }
    return nullptr;
}

std::atomic<const BlitKernelSet*>& Active()
{
    // Initialised on first use. Choosing the best level goes through SetFor and must not call
    // Active() or Kernels(), which would re-enter this initialisation.
    static std::atomic<const BlitKernelSet*> active{SetFor(BestKernelLevel())};
    return active;
}

}  // namespace

const BlitKernelSet& PortableKernels() { return kPortable; }

bool KernelLevelAvailable(KernelLevel level) { return SetFor(level) != nullptr; }

// Portable is the fallback that is always available, so the result can be passed to SetFor without
// giving null.
KernelLevel BestKernelLevel()
{
    return KernelLevelAvailable(KernelLevel::kAvx2) ? KernelLevel::kAvx2 : KernelLevel::kPortable;
}

bool UseKernelLevel(KernelLevel level)
{
    const BlitKernelSet* set = SetFor(level);
    if (set == nullptr)
        return false;
    // Relaxed order is enough because the pointer leads to constant tables and publishes no other
    // data. Callers already holding a reference from Kernels() keep using the earlier set, which
    // stays valid.
    Active().store(set, std::memory_order_relaxed);
    return true;
}

// The pointer is never null: it starts from an available level, and UseKernelLevel stores only
// after its null check.
const BlitKernelSet& Kernels() { return *Active().load(std::memory_order_relaxed); }

}  // namespace Lumo::kernels
