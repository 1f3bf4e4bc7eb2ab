#pragma once

// Clipping of one triangle against the clip rectangle, in floating point, one bound at a
// time. Vertex lists are arrays of pointers ended by a null pointer; the vertices made
// at the crossings come from a fixed pool that each ClipPolygonToRect call starts anew.

#include <array>

#include "framework/raster/TriVertex.h"

namespace Lumo {

// Room of a vertex list and of the crossing pool. Each bound at most doubles the number
// of vertices and makes at most one crossing per edge, so one triangle never needs more
// than 3 + 6 + 12 + 24 = 45 crossings or 48 list entries.
constexpr int kClipListCapacity = 64;

using ClipVertexList = std::array<const TriVertex*, kClipListCapacity>;

// The crossings of the current clip; valid until the next ClipPolygonToRect call on the
// same thread.
extern thread_local std::array<TriVertex, kClipListCapacity> gClipVertexPool;
extern thread_local int gClipVertexCount;

// Clips the triangle of the first three entries of `input` against [left, right] x
// [top, bottom] (all four bounds inclusive). Returns the number of vertices written to
// `output`, then ended by a null pointer: 0 when nothing lies inside, else 3 or more.
int ClipPolygonToRect(ClipVertexList& output, const TriVertex* const* input, float left, float right, float top,
                      float bottom);

// One bound each: a vertex on the bound is inside. Return the number of vertices written.
int ClipPolygonLeft(const TriVertex* const* input, ClipVertexList& output, float bound);
int ClipPolygonRight(const TriVertex* const* input, ClipVertexList& output, float bound);
int ClipPolygonTop(const TriVertex* const* input, ClipVertexList& output, float bound);
int ClipPolygonBottom(const TriVertex* const* input, ClipVertexList& output, float bound);

// The point where the edge between the two vertices crosses x = bound (y = bound),
// measured from the outside vertex so that an edge shared by two triangles is cut at
// the same point in both. Takes the next record of the pool.
const TriVertex* IntersectEdgeAtX(const TriVertex& inside, const TriVertex& outside, float bound);
const TriVertex* IntersectEdgeAtY(const TriVertex& inside, const TriVertex& outside, float bound);

}  // namespace Lumo
