#pragma once
// One step of a walker (a bug, the helper) along its way-map path: the position moves by a
// length towards the path's first cell; every cell reached is taken off the path (also one
// the walker already stands on) and turns the walker towards the next; the walk stops at a
// next cell that became blocked, and at the end of the path, where the walker is put on the
// goal point.
//
//     switch (walk_along(position, path, goal, speed * dt, map, direction)) ...
#include "foundation/math_types.h"
#include "game/world/way_cell.h"

namespace tovek::harvora {

class WayMap;

enum class WalkEnd {
    // The length ran out on the way to the path's first cell.
    moving,
    // The path's last cell was reached: the position is the goal.
    arrived,
    // The next cell is blocked: the path was cleared, the walker stands on the cell it reached.
    blocked,
};

// Where a walker at the position stands on the field: each coordinate + 0.5, truncated.
inline math::Point2I rounded_point(const math::Point2F& point) {
    return math::Point2I(static_cast<std::int32_t>(point.x + 0.5f), static_cast<std::int32_t>(point.y + 0.5f));
}

// The length must be a positive finite number (the caller moves nothing otherwise) and the
// path not empty. The direction changes only between two cells of different points.
WalkEnd walk_along(math::Point2F& position, WayPath& path, const math::Point2I& goal, float length, const WayMap& map,
                   int& direction);

}  // namespace tovek::harvora
