/*
 * Answers questions about cells of a way map: a path between two cells, the nearest passable cell
 * around another, a random free spot near a point, and a random cell. The path search leaves the
 * work to the flood kept by the map, while the others probe the map directly. The two random
 * searches draw from the game's shared generator, so the number and order of their draws change
 * what later draws return.
 */
#include "game/zeda/path_search.h"

#include <algorithm>
#include <vector>

#include "foundation/game_random.h"

namespace tovek::harvora {

bool find_path(WayPath& path, const WayMap& map, const WayMap::NodeIndex& start, const WayMap::NodeIndex& goal) {
    path.clear();
    if (!map.is_passable(start) || !map.is_passable(goal)) return false;
    PathFlood& flood = map.flood();
    // The order matters: walk_back reads the labels that the flood from this start has just left
    // or reused.
    return flood.flood(map, start) && flood.walk_back(path, goal);
}

bool NearestFreeCell(const WayMap& map, const WayMap::NodeIndex& cell, std::int32_t max_distance,
                     WayMap::NodeIndex& found) {
    // Only straight and diagonal lines are probed, so at d = 2 the cell (c + 1, r + 2) is never
    // looked at. From a cell inside the map, each probe beyond columns plus rows lies outside, so
    // a huge max_distance ends early.
    for (std::int32_t d = 0; d <= max_distance && d <= map.columns() + map.rows(); ++d) {
        const WayMap::NodeIndex probes[8] = {
            {cell.column, cell.row + d},     {cell.column - d, cell.row},     {cell.column + d, cell.row},
            {cell.column, cell.row - d},     {cell.column - d, cell.row + d}, {cell.column + d, cell.row + d},
            {cell.column - d, cell.row - d}, {cell.column + d, cell.row - d},
        };
        for (const WayMap::NodeIndex& probe : probes) {
            if (map.is_passable(probe)) {
                found = probe;
                return true;
            }
        }
    }
    return false;
}

bool find_free_spot(WayMap::NodeIndex& spot, const WayMap& map, const math::Point2I& point, std::int32_t radius,
                    std::int32_t range) {
    const WayMap::NodeIndex centre = map.node_at(point);
    // Cells outside the grid are never free, so the square is cut to it first.
    const auto first_column = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{centre.column} - range, 0));
    // The sums are made in 64 bits so that a large range cannot overflow. Column 30 with range 5
    // on 33 columns is cut from 35 to 32.
    const auto last_column =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{centre.column} + range, map.columns() - 1));
    const auto first_row = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t{centre.row} - range, 0));
    const auto last_row =
        static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{centre.row} + range, map.rows() - 1));
    std::vector<WayMap::NodeIndex> cells;
    for (std::int32_t column = first_column; column <= last_column; ++column)
        for (std::int32_t row = first_row; row <= last_row; ++row)
            if (map.is_area_free(column, row, radius)) cells.emplace_back(column, row);
    // With no free cell nothing is drawn, so a failed search leaves the generator where it was.
    while (!cells.empty()) {
        const std::size_t drawn = static_cast<std::size_t>(game_random().next()) % cells.size();
        if (map.is_area_free(cells[drawn].column, cells[drawn].row, radius)) {
            spot = cells[drawn];
            return true;
        }
        cells.erase(cells.begin() + static_cast<std::ptrdiff_t>(drawn));
    }
    return false;
}

WayMap::NodeIndex random_cell(const WayMap& map, std::int32_t first_column) {
    const std::int32_t column = game_random().next() % (map.columns() - first_column) + first_column;
    const std::int32_t row = game_random().next() % map.rows();
    return WayMap::NodeIndex(column, row);
}

}  // namespace tovek::harvora
