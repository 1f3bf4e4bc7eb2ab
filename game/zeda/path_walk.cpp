/*
 * Moves a walker by spending a length cell by cell. Each pass either uses up the rest of the
 * length short of the next cell, or lands on that cell, subtracts the distance and goes on.
 */
#include "game/zeda/path_walk.h"

#include <cmath>

#include "game/world/direction.h"
#include "game/zeda/way_map.h"

namespace tovek::harvora {

WalkEnd walk_along(math::Point2F& position, WayPath& path, const math::Point2I& goal, float length, const WayMap& map,
                   int& direction) {
    for (;;) {
        const math::Point2I next = map.cell_to_point(path.front());
        const float dx = static_cast<float>(next.x) - position.x;
        const float dy = static_cast<float>(next.y) - position.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        // A zero distance skips the division and takes the cell off the path. With length 3 and
        // distance 12 the share is 0.25; an equal length reaches the point but leaves the cell for
        // the next call.
        if (distance > 0.0f && length <= distance) {
            const float share = length / distance;
            position = math::Point2F(position.x + dx * share, position.y + dy * share);
            return WalkEnd::moving;
        }
        length -= distance;
        position = math::Point2F(static_cast<float>(next.x), static_cast<float>(next.y));
        const WayCell reached = path.front();
        path.pop_front();
        if (path.empty()) {
            position = math::Point2F(static_cast<float>(goal.x), static_cast<float>(goal.y));
            return WalkEnd::arrived;
        }
        const int facing = Direction(reached, path.front());
        if (facing != direction_none)
            direction = facing;
        if (!map.is_passable(path.front())) {
            path.clear();
            return WalkEnd::blocked;
        }
    }
}

}  // namespace tovek::harvora
