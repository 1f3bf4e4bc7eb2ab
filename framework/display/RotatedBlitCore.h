#pragma once
// What every rotated, bilinear-filtered blit shares (internal to the display library): the
// source cut to its readable part, the clipped destination box, the inverse mapping of each
// destination row into 16.16 source positions, the columns whose four texels all lie inside
// the source, and the four weighted texels under a position. The callers bring the pixel
// writer and the rows it writes to.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "framework/display/BlendMath.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Rect.h"

namespace Lumo::rotated {

// Sources at least this wide or high would overflow the 16.16 positions.
constexpr int kMaxSide = 32768;

// The four texels under a 16.16 position with their bilinear weights times the texel's
// alpha, and the sum of those weights (the coverage).
struct Sample {
    std::uint32_t p[4];
    std::uint32_t w[4];
    std::uint32_t coverage;
};

template <class Texels>
inline Sample Fetch(const Texels& texels, std::size_t origin, std::size_t stride, std::int32_t u, std::int32_t v)
{
    const std::size_t at = origin + static_cast<std::size_t>(v >> 16) * stride + static_cast<std::size_t>(u >> 16);
    Sample s;
    s.p[0] = texels[at];
    s.p[1] = texels[at + 1];
    s.p[2] = texels[at + stride];
    s.p[3] = texels[at + stride + 1];
    const std::uint32_t fx = (static_cast<std::uint32_t>(u) & 0xFFFE) + 1;
    const std::uint32_t fy = (static_cast<std::uint32_t>(v) & 0xFFFE) + 1;
    const std::uint32_t b[4] = {((0x10000 - fx) * (0x10000 - fy)) >> 16, ((0x10000 - fy) * fx) >> 16,
                                ((0x10000 - fx) * fy) >> 16, (fx * fy) >> 16};
    s.coverage = 0;
    for (int i = 0; i < 4; ++i) {
        s.w[i] = ((s.p[i] >> 24) * b[i]) >> 16;
        s.coverage += s.w[i];
    }
    return s;
}

// The sample's weights scaled by a tint alpha ca; returns their sum.
inline std::uint32_t TintWeights(const Sample& s, std::uint32_t ca, std::uint32_t (&w)[4])
{
    std::uint32_t sum = 0;
    for (int i = 0; i < 4; ++i) {
        w[i] = (s.w[i] * ca) >> 8;
        sum += w[i];
    }
    return sum;
}

// Red, green and blue of the four texels summed with the weights w (8.8 fixed point).
struct Sums {
    std::uint32_t r = 0, g = 0, b = 0;
};

inline Sums ColorSums(const Sample& s, const std::uint32_t (&w)[4])
{
    Sums sums;
    for (int i = 0; i < 4; ++i) {
        sums.r += ((s.p[i] >> 16) & 0xFF) * w[i];
        sums.g += ((s.p[i] >> 8) & 0xFF) * w[i];
        sums.b += (s.p[i] & 0xFF) * w[i];
    }
    return sums;
}

inline bool FiniteCall(double angle, float x, float y, float centerX, float centerY)
{
    return std::isfinite(angle) && std::isfinite(x) && std::isfinite(y) && std::isfinite(centerX) &&
           std::isfinite(centerY);
}

// A rotated blit after its set-up: the source part cut to what can be read, the position
// and centre moved so that part stays where it was, and the clipped destination box.
struct Plan {
    MemoryImage* source = nullptr;
    Rect rect;
    float x = 0, y = 0, centerX = 0, centerY = 0;
    DoubleRect box;
    std::size_t stride = 0;  // source pixels a row
    std::size_t origin = 0;  // index of the part's first pixel
};

// `clip` is already cut to the destination. False when nothing is drawn: no memory-image
// source, an empty part, a part too large for the 16.16 positions or an empty box.
inline bool MakePlan(const blend::ResolvedSource& resolved, float x, float y, float centerX, float centerY,
                     double angle, const Rect& clip, Plan& plan)
{
    Rect r = resolved.rect;
    const Rect& bounds = resolved.bounds;
    if (r.x < bounds.x) {
        const int cut = bounds.x - r.x;
        r.x += cut;
        r.width -= cut;
        x += static_cast<float>(cut);
        centerX -= static_cast<float>(cut);
    }
    if (r.y < bounds.y) {
        const int cut = bounds.y - r.y;
        r.y += cut;
        r.height -= cut;
        y += static_cast<float>(cut);
        centerY -= static_cast<float>(cut);
    }
    r.width = static_cast<int>(std::min<std::int64_t>(r.width, std::int64_t{bounds.x} + bounds.width - r.x));
    r.height = static_cast<int>(std::min<std::int64_t>(r.height, std::int64_t{bounds.y} + bounds.height - r.y));
    if (r.width <= 0 || r.height <= 0 || r.width >= kMaxSide || r.height >= kMaxSide)
        return false;
    DoubleRect box;
    if (!MemoryImage::ClipRotatedRect(x, y, r, clip, angle, box, centerX, centerY))
        return false;
    auto* src = dynamic_cast<MemoryImage*>(resolved.image);
    if (src == nullptr)
        return false;
    plan.source = src;
    plan.rect = r;
    plan.x = x;
    plan.y = y;
    plan.centerX = centerX;
    plan.centerY = centerY;
    plan.box = box;
    plan.stride = static_cast<std::size_t>(src->GetWidth());
    plan.origin = static_cast<std::size_t>(r.y) * plan.stride + static_cast<std::size_t>(r.x);
    return true;
}

// One row's first and last column after the span limits; false when the row is skipped.
// Divisions are signed and truncate toward zero; 64-bit so far-off rows cannot overflow.
inline bool NarrowSpan(std::int64_t rowPos, std::int64_t step, std::int64_t size, std::int64_t backLimit,
                       std::int64_t& first, std::int64_t& last)
{
    const std::int64_t full = size * 65536;
    if (step < 0) {
        if (rowPos < 0)
            return false;
        first = std::max(first, (full - 0x27FFF - rowPos) / step);
        last = std::min(last, (backLimit - rowPos) / step);
    } else if (step == 0) {
        if (rowPos < 0 || rowPos >= (size - 1) * 65536)
            return false;
    } else {
        if ((rowPos >> 16) >= size - 1)
            return false;
        first = std::max(first, (0x10000 - rowPos) / step);
        last = std::min(last, (full - 0x17FFF - rowPos) / step);
    }
    return true;
}

// Walks the plan's box: for every destination pixel whose four source texels lie inside
// the part, calls write(pixel, sample), or once a row write.Span(first pixel, count,
// texels, plan, u, v, du, dv) where the writer has it. The destination is width x height
// pixels and rowAt(y) gives its row y; the box is kept to it.
template <class Pixel, class RowAt, class Texels, class Writer>
void RotateRows(int destWidth, int destHeight, RowAt rowAt, const Texels& texels, const Plan& plan, double angle,
                Writer write)
{
    const DoubleRect& box = plan.box;
    const int srcW = plan.rect.width;
    const int srcH = plan.rect.height;
    const double cosD = std::cos(angle);
    const double sinD = std::sin(angle);
    const auto cosFix = static_cast<std::int32_t>(cosD * 65536.0);
    const auto sinFix = static_cast<std::int32_t>(sinD * 65536.0);
    const auto boxX = static_cast<std::int64_t>(box.x);
    const auto boxY = static_cast<std::int64_t>(box.y);
    const auto lastInit = static_cast<std::int64_t>(box.width - 1);
    const float dx0 = static_cast<float>(boxX) - plan.centerX - plan.x;
    constexpr double kLimit = 2147483647.0;

    for (std::int64_t r = 0; static_cast<double>(r) < box.height; ++r) {
        const float dy = static_cast<float>(boxY + r) - plan.centerY - plan.y;
        const double uD = (static_cast<double>(dx0) * cosD - static_cast<double>(dy) * sinD + plan.centerX) * 65536.0;
        const double vD = (static_cast<double>(dy) * cosD + static_cast<double>(dx0) * sinD + plan.centerY) * 65536.0;
        if (!(std::fabs(uD) < kLimit) || !(std::fabs(vD) < kLimit))
            continue;
        const auto uRow = static_cast<std::int32_t>(uD);
        const auto vRow = static_cast<std::int32_t>(vD);
        std::int64_t first = 0;
        std::int64_t last = lastInit;
        if (!NarrowSpan(uRow, cosFix, srcW, 0x7FFF, first, last) || !NarrowSpan(vRow, sinFix, srcH, 0, first, last) ||
            first > last)
            continue;
        const std::int64_t rowY = boxY + r;
        if (rowY < 0 || rowY >= destHeight)
            continue;
        first = std::max<std::int64_t>(first, -boxX);
        last = std::min<std::int64_t>(last, destWidth - 1 - boxX);
        auto u = static_cast<std::int32_t>(uRow + first * cosFix);
        auto v = static_cast<std::int32_t>(vRow + first * sinFix);
        Pixel* row = rowAt(static_cast<int>(rowY)) + boxX;
        // A writer may take whole spans; false leaves the span to the loop below.
        if constexpr (requires { write.Span(row, 0, texels, plan, u, v, cosFix, sinFix); }) {
            if (write.Span(row + first, static_cast<int>(last - first + 1), texels, plan, u, v, cosFix, sinFix))
                continue;
        }
        for (std::int64_t k = first; k <= last; ++k) {
            assert(u >= 0 && (u >> 16) < srcW - 1 && v >= 0 && (v >> 16) < srcH - 1);
            write(row[k], Fetch(texels, plan.origin, plan.stride, u, v));
            u += cosFix;
            v += sinFix;
        }
    }
}

}  // namespace Lumo::rotated
