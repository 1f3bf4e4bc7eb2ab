#pragma once

// The scan conversion shared by every drawing variant: sort the three vertices by y,
// walk the long edge and the two short edges row by row in 16.16 fixed point, and hand
// each row's span to the variant's pixel kernel together with the start values and
// per-pixel steps of the values the kernel interpolates.
//
// Set-up arithmetic is signed 64-bit with products keeping their low 64 bits; results
// are cut to 32 bits when stored. Every 32-bit addition wraps, so degenerate input can
// produce wrong colours but never undefined behaviour.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "framework/raster/TriangleRasterizer.h"
#include "framework/raster/TriangleTypes.h"

namespace Lumo {

// The 16.16 value rounded down to a whole number, kept in 16.16.
constexpr int32_t FixedWholePart(int32_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFF0000u);
}

namespace raster {

constexpr int64_t kFixedReciprocalOne = int64_t{1} << 48;

constexpr int32_t Cut32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

constexpr int32_t Add32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Low 64 bits of the product.
constexpr int64_t MulLow64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// The smallest whole number at or above a 16.16 value.
constexpr int32_t CeilRow(int32_t value)
{
    return static_cast<int32_t>((int64_t{value} + 0xFFFF) >> 16);
}

// The same whole number kept in 16.16.
constexpr int32_t Ceil16(int32_t value)
{
    return static_cast<int32_t>((static_cast<uint32_t>(value) + 0xFFFFu) & 0xFFFF0000u);
}

// ((difference * (2^48 / distance)) >> 32): the 16.16 step of a value per unit of the
// distance, wrapping like the rest of the set-up.
constexpr int32_t StepPerUnit(int64_t difference, int64_t distance)
{
    return Cut32(MulLow64(difference, kFixedReciprocalOne / distance) >> 32);
}

// The step of x along an edge, (dx * (2^48 / dy)) >> 32, kept whole in 64 bits. A step
// that fits 16.16 is the usual one; a steeper one belongs to an edge less than two rows
// tall (every x lies within 2^31 in 16.16), whose few rows still get their true x
// instead of a wrapped one, so no triangle is lost to a nearly flat edge.
inline int64_t EdgeStep(int64_t dx, int64_t dy)
{
    return static_cast<int64_t>((static_cast<__int128>(dx) * (kFixedReciprocalOne / dy)) >> 32);
}

// The smallest whole number at or above a 16.16 value of any size, kept in 16.16.
constexpr int64_t Ceil16Wide(int64_t value) { return (value + 0xFFFF) & ~int64_t{0xFFFF}; }

// The values a kernel interpolates, by field of the vertex record.
using VertexField = int32_t TriFixedVertex::*;

inline constexpr std::array<VertexField, 0> kNoFields{};
inline constexpr std::array<VertexField, 4> kColorFields{&TriFixedVertex::alpha, &TriFixedVertex::red,
                                                         &TriFixedVertex::green, &TriFixedVertex::blue};
inline constexpr std::array<VertexField, 2> kTextureFields{&TriFixedVertex::u, &TriFixedVertex::v};
inline constexpr std::array<VertexField, 6> kTextureColorFields{
    &TriFixedVertex::u,   &TriFixedVertex::v,     &TriFixedVertex::alpha,
    &TriFixedVertex::red, &TriFixedVertex::green, &TriFixedVertex::blue};

// Kernel requirements:
//   using Pixel = uint32_t or uint16_t;
//   static constexpr const auto& kFields;   // one of the field lists above
//   void Span(Pixel* first, int32_t count, const std::array<int32_t, N>& start,
//             const std::array<int32_t, N>& step) const;
template <class Kernel>
void WalkTriangle(const TriFixedVertex* vertices, void* destination, int32_t pitch, const Kernel& kernel)
{
    using Pixel = typename Kernel::Pixel;
    constexpr auto& fields = Kernel::kFields;
    constexpr std::size_t count = fields.size();
    using Values = std::array<int32_t, count>;

    const TriFixedVertex* top = &vertices[0];
    const TriFixedVertex* mid = &vertices[1];
    const TriFixedVertex* bottom = &vertices[2];
    if (top->y > mid->y) std::swap(top, mid);
    if (mid->y > bottom->y) std::swap(mid, bottom);
    if (top->y > mid->y) std::swap(top, mid);

    const int32_t yTop = CeilRow(top->y);
    const int32_t yBottom = CeilRow(bottom->y);
    if (yTop == yBottom) {
        return;
    }
    const int32_t yMid = CeilRow(mid->y);

    // Long edge, top to bottom.
    const int64_t longDy = int64_t{bottom->y} - top->y;
    const int64_t dxLong = EdgeStep(int64_t{bottom->x} - top->x, longDy);
    Values dqLong{};
    for (std::size_t i = 0; i < count; ++i) {
        dqLong[i] = StepPerUnit(int64_t{bottom->*fields[i]} - top->*fields[i], longDy);
    }

    const int64_t midDy = int64_t{mid->y} - top->y;
    // Every product of an x step with a distance below stays within 2^50: the distance is
    // never longer than the edge the step was taken over.
    const int64_t xLongAtMid = (MulLow64(dxLong, midDy) >> 16) + top->x;
    if (mid->x == xLongAtMid) {
        return;
    }

    const int64_t preStep = static_cast<int32_t>(static_cast<uint32_t>(yTop) << 16) - int64_t{top->y};
    int64_t xLong = (MulLow64(dxLong, preStep) >> 16) + top->x;
    Values qLong{};
    for (std::size_t i = 0; i < count; ++i) {
        qLong[i] = Add32(Cut32(MulLow64(dqLong[i], preStep) >> 16), top->*fields[i]);
    }

    Values dqdx{};
    if constexpr (count > 0) {
        const int64_t invWidth = kFixedReciprocalOne / (int64_t{mid->x} - xLongAtMid);
        for (std::size_t i = 0; i < count; ++i) {
            const int64_t longAtMid = int64_t{top->*fields[i]} + (MulLow64(dqLong[i], midDy) >> 16);
            dqdx[i] = Cut32(MulLow64(int64_t{mid->*fields[i]} - longAtMid, invWidth) >> 32);
        }
    }

    const std::ptrdiff_t pitchPixels = static_cast<std::ptrdiff_t>(pitch >> (sizeof(Pixel) == 4 ? 2 : 1));
    Pixel* row = static_cast<Pixel*>(destination) + static_cast<std::ptrdiff_t>(yTop) * pitchPixels;
    const bool longOnLeft = xLongAtMid < mid->x;

    // A scissor keeps rows and span ends out without touching the walk: a span cut on the left
    // starts from the values the whole span has there (the steps add up in wrapping 32-bit
    // arithmetic, so start + n * step is what n steps give).
    const SpanScissor& scissor = CurrentSpanScissor();
    const int64_t scissorLeft = scissor.on ? int64_t{scissor.left} << 16 : std::numeric_limits<int64_t>::min();
    const int64_t scissorRight = scissor.on ? int64_t{scissor.right} << 16 : std::numeric_limits<int64_t>::max();
    int32_t y = yTop;

    auto walkRows = [&](int32_t rows, int64_t xShort, int64_t dxShort) {
        for (int32_t r = 0; r < rows; ++r, ++y) {
            const int64_t left = longOnLeft ? xLong : xShort;
            const int64_t right = longOnLeft ? xShort : xLong;
            int64_t xs = Ceil16Wide(left);
            int64_t xe = Ceil16Wide(right);
            if (scissor.on) {
                if (y < scissor.top || y >= scissor.bottom) {
                    xe = xs;
                } else {
                    xs = std::max(xs, scissorLeft);
                    xe = std::min(xe, scissorRight);
                }
            }
            const auto pixels = static_cast<int32_t>(std::max<int64_t>((xe - xs) >> 16, 0));
            if (pixels > 0) {
                const int64_t preX = xs - xLong;
                Values q{};
                for (std::size_t i = 0; i < count; ++i) {
                    q[i] = Add32(Cut32(MulLow64(dqdx[i], preX) >> 16), qLong[i]);
                }
                kernel.Span(row + (xs >> 16), pixels, q, dqdx);
            }
            xLong += dxLong;
            xShort += dxShort;
            for (std::size_t i = 0; i < count; ++i) {
                qLong[i] = Add32(qLong[i], dqLong[i]);
            }
            row += pitchPixels;
        }
    };

    // Upper part: the short edge runs from top to mid.
    const int32_t upperRows = yMid - yTop;
    if (upperRows > 0) {
        const int64_t dxUpper = EdgeStep(int64_t{mid->x} - top->x, midDy);
        walkRows(upperRows, (MulLow64(dxUpper, preStep) >> 16) + top->x, dxUpper);
    }

    // Lower part: the short edge runs from mid to bottom; the long edge goes on.
    const int32_t lowerRows = yBottom - yMid;
    if (lowerRows > 0) {
        const int64_t dxLower = EdgeStep(int64_t{bottom->x} - mid->x, int64_t{bottom->y} - mid->y);
        const int64_t preStepLower = static_cast<int32_t>(static_cast<uint32_t>(yMid) << 16) - int64_t{mid->y};
        walkRows(lowerRows, (MulLow64(dxLower, preStepLower) >> 16) + mid->x, dxLower);
    }
}

}  // namespace raster
}  // namespace Lumo
