/*
 * Cuts a triangle to a rectangle by passing a null-ended list of vertex pointers through the left,
 * right, top and bottom bounds in turn. One template walks round the polygon; the bound functions
 * supply just the outside test and the crossing. Surviving vertices are passed on by address, so a
 * result list points into the caller's own vertices and into the thread's pool, and both must stay
 * unchanged while the list is in use. The pool count goes back to zero in ClipPolygonToRect alone;
 * a bound function called directly goes on taking records from where the count stands.
 */
#include "framework/raster/TriangleClipper.h"

#include <cstdint>

namespace Lumo {

thread_local std::array<TriVertex, kClipListCapacity> gClipVertexPool{};
thread_local int gClipVertexCount = 0;

namespace {

// The parameter and the interpolated values are computed in double precision and each
// rounded once to single precision; the colour channels are truncated from the exact
// double value.
TriVertex* Intersect(const TriVertex& inside, const TriVertex& outside, double t)
{
    TriVertex* result = &gClipVertexPool[static_cast<std::size_t>(gClipVertexCount++)];
    const auto lerp = [t](float from, float to) {
        return static_cast<float>(from + (static_cast<double>(to) - from) * t);
    };
    // t runs from 0 at the outside vertex to 1 at the inside one. The clipped coordinate is
    // interpolated like the others, so it may differ from the bound by rounding.
    result->x = lerp(outside.x, inside.x);
    result->y = lerp(outside.y, inside.y);
    result->u = lerp(outside.u, inside.u);
    result->v = lerp(outside.v, inside.v);
    uint32_t color = 0;
    // Each byte is interpolated separately, as int so that a falling channel gives a negative
    // difference: 200 to 100 at t = 0.25 gives 175, and 0 to 255 at t = 0.5 gives 127.
    for (int shift = 0; shift < 32; shift += 8) {
        const int from = static_cast<int>((outside.color >> shift) & 0xFFu);
        const int to = static_cast<int>((inside.color >> shift) & 0xFFu);
        const auto channel = static_cast<uint32_t>(static_cast<int>(from + (to - from) * t));
        color |= (channel & 0xFFu) << shift;
    }
    result->color = color;
    return result;
}

// Inside -10 and bound 0 would not meet the left test, but inside 10, outside -10 and bound 0 give
// 10 / 20 = 0.5. The divisor is not zero, because one vertex is strictly beyond the bound and the
// other is not.
double CrossingParameter(float insideValue, float outsideValue, float bound)
{
    return static_cast<float>((static_cast<double>(bound) - outsideValue) /
                              (static_cast<double>(insideValue) - outsideValue));
}

// Each edge s to n adds s if s is inside, and a crossing if the two ends differ. With A and C
// inside and B outside, the output is A, the crossing of AB, the crossing of BC, then C. The
// inside vertex goes first to `cross` whichever way the edge runs. Input and output must be
// different arrays, since entries are still being read while others are written.
template <class IsOutside, class Cross>
int ClipAgainstBound(const TriVertex* const* input, ClipVertexList& output, IsOutside isOutside, Cross cross)
{
    int count = 0;
    if (input[0] != nullptr) {
        for (int i = 0; input[i] != nullptr; ++i) {
            const TriVertex& s = *input[i];
            const TriVertex& n = input[i + 1] != nullptr ? *input[i + 1] : *input[0];
            const bool sOut = isOutside(s);
            const bool nOut = isOutside(n);
            if (!sOut) {
                output[static_cast<std::size_t>(count++)] = &s;
                if (nOut) {
                    output[static_cast<std::size_t>(count++)] = cross(s, n);
                }
            } else if (!nOut) {
                output[static_cast<std::size_t>(count++)] = cross(n, s);
            }
        }
    }
    // Written for an empty result too, so that a following pass finds its end at once.
    output[static_cast<std::size_t>(count)] = nullptr;
    return count;
}

}  // namespace

const TriVertex* IntersectEdgeAtX(const TriVertex& inside, const TriVertex& outside, float bound)
{
    return Intersect(inside, outside, CrossingParameter(inside.x, outside.x, bound));
}

const TriVertex* IntersectEdgeAtY(const TriVertex& inside, const TriVertex& outside, float bound)
{
    return Intersect(inside, outside, CrossingParameter(inside.y, outside.y, bound));
}

int ClipPolygonLeft(const TriVertex* const* input, ClipVertexList& output, float bound)
{
    return ClipAgainstBound(
        input, output, [bound](const TriVertex& p) { return p.x < bound; },
        [bound](const TriVertex& in, const TriVertex& out) { return IntersectEdgeAtX(in, out, bound); });
}

int ClipPolygonRight(const TriVertex* const* input, ClipVertexList& output, float bound)
{
    return ClipAgainstBound(
        input, output, [bound](const TriVertex& p) { return p.x > bound; },
        [bound](const TriVertex& in, const TriVertex& out) { return IntersectEdgeAtX(in, out, bound); });
}

int ClipPolygonTop(const TriVertex* const* input, ClipVertexList& output, float bound)
{
    return ClipAgainstBound(
        input, output, [bound](const TriVertex& p) { return p.y < bound; },
        [bound](const TriVertex& in, const TriVertex& out) { return IntersectEdgeAtY(in, out, bound); });
}

int ClipPolygonBottom(const TriVertex* const* input, ClipVertexList& output, float bound)
{
    return ClipAgainstBound(
        input, output, [bound](const TriVertex& p) { return p.y > bound; },
        [bound](const TriVertex& in, const TriVertex& out) { return IntersectEdgeAtY(in, out, bound); });
}

int ClipPolygonToRect(ClipVertexList& output, const TriVertex* const* input, float left, float right, float top,
                      float bottom)
{
    // Reusing the pool from the start invalidates the crossings in lists from earlier calls on
    // this thread.
    gClipVertexCount = 0;
    // The caller's array need hold only three entries; this copy adds the null that the passes
    // stop at.
    const TriVertex* const triangle[4] = {input[0], input[1], input[2], nullptr};
    ClipVertexList work{};
    // The passes alternate between `work` and `output` so that the fourth ends in `output`. After
    // an early return `output` may hold an intermediate list, so callers must go by the count.
    if (ClipPolygonLeft(triangle, work, left) < 3) {
        return 0;
    }
    if (ClipPolygonRight(work.data(), output, right) < 3) {
        return 0;
    }
    if (ClipPolygonTop(output.data(), work, top) < 3) {
        return 0;
    }
    return ClipPolygonBottom(work.data(), output, bottom);
}

}  // namespace Lumo
