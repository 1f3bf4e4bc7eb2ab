#pragma once
// The breadth-first wave that the path search spreads over a way map from one start cell. The
// wave from a start does not depend on the goal, so every path from the same start over the
// same state of the map reads one flood: a second search from that start reuses it, and a
// change of any counter of the map, or another start, floods again. The grid of wave values
// and the queue are kept between floods, so a flood allocates nothing once they have grown to
// the map's size.
//
//     PathFlood& flood = map.flood();
//     if (flood.flood(map, start) && flood.walk_back(path, goal)) ...
#include <cstdint>
#include <vector>

#include "game/zeda/way_cell.h"

namespace tovek::harvora {

class WayMap;

class PathFlood {
public:
    PathFlood() = default;
    // A copy holds no flood: it would answer for a map it does not belong to.
    PathFlood(const PathFlood&) {}
    PathFlood& operator=(const PathFlood&) {
        invalidate();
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
    // -1 for a blocked cell or one outside the map.
    std::int32_t value(const WayCell& cell) const;

    // Forgets the flood, so the next search floods again.
    void invalidate() { valid_ = false; }
    // How many floods ran (searches that reused a flood are not counted).
    std::uint64_t floods_run() const { return floods_run_; }

private:
    std::int32_t index_of(const WayCell& cell) const { return (cell.row + 1) * stride_ + cell.column + 1; }

    // One value per cell with a border of blocked cells around the map, row after row.
    std::vector<std::int32_t> wave_;
    std::vector<std::int32_t> queue_;
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t stride_ = 0;
    const WayMap* map_ = nullptr;
    std::uint64_t map_state_ = 0;
    WayCell start_;
    bool valid_ = false;
    std::uint64_t floods_run_ = 0;
};

}  // namespace tovek::harvora
