#pragma once
// Cuts a convex polygon, a closed loop of vertices, against one axis-aligned plane at a
// time, interpolating every vertex attribute at the cut. Four passes that alternate
// between two lists clip to a rectangle.
#include "framework/display/VertexArray.h"

namespace Lumo {

// Axis selectors: the vertex coordinate a plane cuts.
enum ClipAxis : int { kClipAxisX = 0, kClipAxisY = 1, kClipAxisZ = 2, kClipAxisU = 3, kClipAxisV = 4 };

// The selected coordinate; 0 for a selector outside 0 to 4.
float GetClipCoordinate(const ScreenVertex& vertex, int axis);

// The vertex at t from p towards q: x, y, u and v interpolated; z, rhw and specular
// those of p; each diffuse channel truncated from p + t * (q - p) unless both colours
// are equal.
ScreenVertex InterpolateVertex(const ScreenVertex& p, const ScreenVertex& q, float t);

// One edge from `previous` to `current`: appends `current` when inside, and the crossing
// when the edge crosses the plane. Inside is coordinate >= value for a minimum plane and
// coordinate < value (strictly) for a maximum plane.
void ClipEdgeMin(int axis, float value, const ScreenVertex& previous, const ScreenVertex& current,
                 VertexArray& output);
void ClipEdgeMax(int axis, float value, const ScreenVertex& previous, const ScreenVertex& current,
                 VertexArray& output);

// Appends the input polygon clipped to the plane: its edges from the last vertex to the
// first, then from each vertex to the next. An input of fewer than 2 vertices appends
// nothing.
void ClipPolygonMin(int axis, float value, const VertexArray& input, VertexArray& output);
void ClipPolygonMax(int axis, float value, const VertexArray& input, VertexArray& output);

}  // namespace Lumo
