#pragma once
// The searches walkers and dropped things run on the farm's way map, all on cells: the path
// from where a walker stands to where it wants to go, the nearest free cell around a wanted
// one, and a random free spot near a point.
//
//     WayPath path;
//     if (find_path(path, map, map.node_at(position), goal)) walk(path);
//
// A path search floods the map's wave from the start (path_flood.h): every search from the
// same start over the same map state reads that one flood, and the paths are those a fresh
// flood gives.
#include <cstdint>

#include "foundation/math_types.h"
#include "game/zeda/way_map.h"

namespace tovek::harvora {

// The shortest path from start to goal, each step one of the eight neighbours (diagonal or
// straight, each costing one; a diagonal may pass between two blocked cells), preferring from
// the goal back west, north-west, north, north-east, east, south-east, south, then south-west.
// The path is cleared first; false, with an empty path, when the start or the goal is not
// passable or the goal cannot be reached. A path from a cell to itself is that one cell.
bool find_path(WayPath& path, const WayMap& map, const WayMap::NodeIndex& start, const WayMap::NodeIndex& goal);

// The first passable cell among, for d = 0 to max_distance, (c, r + d), (c - d, r), (c + d, r),
// (c, r - d), (c - d, r + d), (c + d, r + d), (c - d, r - d), (c + d, r - d); false when none.
bool NearestFreeCell(const WayMap& map, const WayMap::NodeIndex& cell, std::int32_t max_distance,
                     WayMap::NodeIndex& found);

// A cell within range cells of the cell nearest to the point whose square of the radius (in
// pixels, as WayMap::is_area_free) is free, drawn with the game's random generator among all
// such cells; false when there is none.
[[nodiscard]] bool find_free_spot(WayMap::NodeIndex& spot, const WayMap& map, const math::Point2I& point, std::int32_t radius,
                    std::int32_t range);

// A cell drawn with the game's random generator, the column first (first_column plus a draw
// modulo columns - first_column), then the row (a draw modulo rows): two draws as separate
// statements, so that every compiler makes them in the same order. The map must have a column
// from first_column on and a row.
WayMap::NodeIndex random_cell(const WayMap& map, std::int32_t first_column = 0);

}  // namespace tovek::harvora
