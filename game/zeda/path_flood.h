#pragma once
// The breadth-first wave that the path search spreads over a way map from one start cell. The
// wave from a start does not depend on the goal, so every path from the same start over the
// same state of the map reads one flood: a second search from that start reuses it, and a
// change of any counter of the map, or another start, floods again. The buffers are kept
// between floods, so a flood allocates nothing once they have grown to the map's size.
//
//     PathFlood& flood = map.flood();
//     if (flood.flood(map, start) && flood.walk_back(path, goal)) ...
//
// On grids up to 64 columns wide (the farm's has 33) the wave spreads a whole front at a time
// over one bit mask per row; wider grids are flooded cell by cell from a queue. Both give
// every cell the same label: its distance in steps from the start, plus one.
#include <cstdint>
#include <vector>

#include "game/world/way_cell.h"

namespace tovek::harvora {

class WayMap;

class PathFlood {
public:
    PathFlood() = default;
    // A copy holds no flood: it would answer for a map it does not belong to.
    PathFlood(const PathFlood&) {}
    PathFlood& operator=(const PathFlood&) {
        invalidate_all();
        return *this;
    }

    // Floods the wave from the start over every cell it can reach (diagonal steps included, a
    // diagonal between two blocked cells too), unless the last flood was from the same start
    // over the same map in the same state. False, with no flood, when the start is not passable.
    bool flood(const WayMap& map, const WayCell& start);
    // The shortest walk from the flooded start to the goal, built back from the goal: each
    // step goes to the first neighbour one wave step closer, in the order west, north-west,
    // north, north-east, east, south-east, south, south-west. The path is cleared first and
    // stays empty when the wave did not reach the goal (or nothing was flooded).
    bool walk_back(WayPath& path, const WayCell& goal) const;
    // 1 for the start, one more per step from it; 0 for a passable cell the wave did not reach;
    // -1 for a blocked cell or one outside the map; 0 everywhere before a flood.
    std::int32_t value(const WayCell& cell) const;

    // Forgets the flood, so the next search floods again.
    void invalidate() { valid_ = false; }
    // Also forgets what it knows of the map's cells.
    void invalidate_all() {
        valid_ = false;
        masks_map_ = nullptr;
    }
    // How many floods ran (searches that reused a flood are not counted).
    std::uint64_t floods_run() const { return floods_run_; }

private:
    bool inside(std::int32_t column, std::int32_t row) const {
        return column >= 0 && column < columns_ && row >= 0 && row < rows_;
    }
    // Labels are kept row after row with a border around the grid.
    std::size_t index_of(std::int32_t column, std::int32_t row) const {
        return static_cast<std::size_t>(row + 1) * static_cast<std::size_t>(stride_) + static_cast<std::size_t>(column + 1);
    }
    std::int32_t label_at(std::int32_t column, std::int32_t row) const { return labels_[index_of(column, row)]; }
    // The passable masks of the map's present state (kept while it does not change).
    void note_passable_cells(const WayMap& map);
    void spread_by_rows(const WayCell& start);
    void spread_by_cells(const WayCell& start);

    // Per cell, row after row within a border: the label, or 0 not reached; a blocked cell and
    // the border hold -1 (0 on a grid with masks).
    std::vector<std::int32_t> labels_;
    // The bit-parallel spread: passable cells (empty on a grid too wide for masks), reached
    // cells and the last two fronts, one mask per row with bit c for column c.
    std::vector<std::uint64_t> passable_;
    std::vector<std::uint64_t> reached_;
    std::vector<std::uint64_t> front_;
    std::vector<std::uint64_t> next_front_;
    std::vector<std::int32_t> queue_;
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t stride_ = 0;  // columns + 2
    const WayMap* masks_map_ = nullptr;
    std::uint64_t masks_state_ = 0;
    const WayMap* map_ = nullptr;
    std::uint64_t map_state_ = 0;
    WayCell start_;
    bool valid_ = false;
    std::uint64_t floods_run_ = 0;
};

}  // namespace tovek::harvora
