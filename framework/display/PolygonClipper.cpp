/*
 * Clips a closed vertex loop against one plane, appending the result to the caller's list. The
 * polygon functions feed each edge, closing edge first, to the edge step, which appends a crossing
 * before the edge's end vertex, so the output keeps loop order. Minimum and maximum planes share
 * these templates and differ only in the inside test. The output is not emptied first, and it must
 * not be the input list, which is still being read while the output grows.
 */
#include "framework/display/PolygonClipper.h"

#include <cstdint>

namespace Lumo {
namespace {

// Positions, texture positions and the parameter are computed in single precision,
// like the vertices that carry them.
float Lerp(float p, float q, float t) { return p + (q - p) * t; }

// A channel p + t * (q - p), truncated toward zero. A parameter that is not a number
// (from coordinates that are not) gives 0 rather than an undefined conversion.
std::uint32_t InterpolateChannel(std::uint32_t p, std::uint32_t q, float t)
{
    // The casts to int keep a falling difference signed: p = 200, q = 100, t = 0.25 gives 200 - 25
    // = 175, where an unsigned difference would wrap.
    const float value = static_cast<float>(p) + t * static_cast<float>(static_cast<int>(q) - static_cast<int>(p));
    if (!(value >= 0.0f)) {
        return 0;
    }
    return value >= 255.0f ? 255u : static_cast<std::uint32_t>(value);
}

template <bool kMinimum>
bool IsInside(float coordinate, float value)
{
    return kMinimum ? coordinate >= value : coordinate < value;
}

template <bool kMinimum>
void ClipEdge(int axis, float value, const ScreenVertex& previous, const ScreenVertex& current, VertexArray& output)
{
    const float a = GetClipCoordinate(previous, axis);
    const float b = GetClipCoordinate(current, axis);
    const bool previousInside = IsInside<kMinimum>(a, value);
    const bool currentInside = IsInside<kMinimum>(b, value);
    if (previousInside != currentInside) {
        // The ends lie on different sides, so b - a is not zero. For a minimum plane at 3, a = 2
        // and b = 6 give t = 0.25; a = 3 and b = 1 give t = 0, a second copy of the previous
        // vertex's position.
        output.push_back(InterpolateVertex(previous, current, (value - a) / (b - a)));
    }
    if (currentInside) {
        output.push_back(current);
    }
}

template <bool kMinimum>
void ClipPolygon(int axis, float value, const VertexArray& input, VertexArray& output)
{
    const int n = input.count();
    if (n < 2) {
        return;
    }
    ClipEdge<kMinimum>(axis, value, input[n - 1], input[0], output);
    for (int i = 1; i < n; ++i) {
        ClipEdge<kMinimum>(axis, value, input[i - 1], input[i], output);
    }
}

}  // namespace

float GetClipCoordinate(const ScreenVertex& vertex, int axis)
{
    switch (axis) {
    case kClipAxisX: return vertex.x;
    case kClipAxisY: return vertex.y;
    case kClipAxisZ: return vertex.z;
    case kClipAxisU: return vertex.u;
    case kClipAxisV: return vertex.v;
    default: return 0.0f;
    }
}

ScreenVertex InterpolateVertex(const ScreenVertex& p, const ScreenVertex& q, float t)
{
    ScreenVertex r = p;
    r.x = Lerp(p.x, q.x, t);
    r.y = Lerp(p.y, q.y, t);
    r.u = Lerp(p.u, q.u, t);
    r.v = Lerp(p.v, q.v, t);
    if (p.diffuse != q.diffuse) {
        std::uint32_t color = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Each interpolated channel is at most 255, so the shifted bytes cannot run into one
            // another.
            color |= InterpolateChannel((p.diffuse >> shift) & 0xFFu, (q.diffuse >> shift) & 0xFFu, t) << shift;
        }
        r.diffuse = color;
    }
    return r;
}

void ClipEdgeMin(int axis, float value, const ScreenVertex& previous, const ScreenVertex& current,
                 VertexArray& output)
{
    ClipEdge<true>(axis, value, previous, current, output);
}

void ClipEdgeMax(int axis, float value, const ScreenVertex& previous, const ScreenVertex& current,
                 VertexArray& output)
{
    ClipEdge<false>(axis, value, previous, current, output);
}

void ClipPolygonMin(int axis, float value, const VertexArray& input, VertexArray& output)
{
    ClipPolygon<true>(axis, value, input, output);
}

void ClipPolygonMax(int axis, float value, const VertexArray& input, VertexArray& output)
{
    ClipPolygon<false>(axis, value, input, output);
}

}  // namespace Lumo
