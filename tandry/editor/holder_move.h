#pragma once
// One step of the overlay's undo and redo lists: the holders a move displaced, by address, and
// the displacement every one of them got.
#include <set>

#include "foundation/math_types.h"

namespace tovek::tandry {

class RectanglePropertyHolderBase;

struct HolderMove {
    // By address: every holder moves by the same offset, so the order they move in is never seen.
    std::set<RectanglePropertyHolderBase*> holders;
    math::Vector2I offset{0, 0};
};

}  // namespace tovek::tandry
