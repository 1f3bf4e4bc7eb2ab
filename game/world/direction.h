#pragma once
// The facing of a walker on the farm, from one point (or cell) towards another, in eight
// directions. Its value indexes every 8-direction animation set; its name is the folder of
// that direction's picture.
//
//     const int facing = Direction(reached_cell, next_cell);   // direction_right, ...
//     const std::string id = std::string("data/bugs/snail/move/") + direction_name(facing);
#include <cstdint>

#include "foundation/math_types.h"
#include "game/world/way_cell.h"

namespace tovek::harvora {

// y grows downwards.
enum : int {
    direction_left = 0,
    direction_right = 1,
    direction_up = 2,
    direction_down = 3,
    direction_left_up = 4,
    direction_right_up = 5,
    direction_left_down = 6,
    direction_right_down = 7,
    // Both points equal: never indexes a set.
    direction_none = 8,
};
constexpr int direction_count = 8;

// The direction code from one point to another.
int Direction(const math::Point2I& from, const math::Point2I& to);
// The same for cells, the column as x and the row as y.
int Direction(const WayCell& from, const WayCell& to);
// "left", "right", "up", "down", "left_up", "right_up", "left_down", "right_down"; "" for any
// other value.
const char* direction_name(int direction);

}  // namespace tovek::harvora
