/*
 * Turns two points or cells into a direction code by comparing their coordinates, and a code into
 * its name.
 */
#include "game/world/direction.h"

namespace tovek::harvora {

namespace {

// Distance plays no part, so an offset on both axes is a diagonal however flat: (0, 0) to (10, 1)
// gives direction_right_down.
int direction_between(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    if (x1 == x2)
        return y1 < y2 ? direction_down : y1 > y2 ? direction_up : direction_none;
    if (y1 == y2)
        return x1 < x2 ? direction_right : direction_left;
    if (y1 < y2)
        return x1 < x2 ? direction_right_down : direction_left_down;
    return x1 < x2 ? direction_right_up : direction_left_up;
}

}  // namespace

int Direction(const math::Point2I& from, const math::Point2I& to) {
    return direction_between(from.x, from.y, to.x, to.y);
}

int Direction(const WayCell& from, const WayCell& to) {
    return direction_between(from.column, from.row, to.column, to.row);
}

const char* direction_name(int direction) {
    // The order must follow the enum values, since the code is the index: 4 is direction_left_up,
    // "left_up".
    static const char* const names[direction_count] = {"left",    "right",    "up",        "down",
                                                       "left_up", "right_up", "left_down", "right_down"};
    return direction >= 0 && direction < direction_count ? names[direction] : "";
}

}  // namespace tovek::harvora
