#pragma once
// One level of a farm storage (a box of products, a barrel of water) as the location document
// defines it, and the reading of a storage's level table: every child element of the storage
// node, in document order, whatever its tag.
//
//     <product_storage>
//         <level object="box_1" position="690 150" progress_height="40" capacity="10" price="0"/>
//     </product_storage>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/math_types.h"

namespace tovek::tandry::xml {
struct Node;
}

namespace tovek::harvora {

struct StorageLevel {
    // The level's skin group and the name of the farm's dynamic obstacle the bought box occupies.
    std::string object;
    // Where the picture is drawn, in field pixels.
    math::Point2I position{0, 0};
    // How far the contents sink between full and empty, in pixels.
    std::int32_t progress_height = 0;
    // Products or units of water this level adds.
    std::int32_t capacity = 0;
    std::int32_t price = 0;

    friend bool operator==(const StorageLevel&, const StorageLevel&) = default;
};

// The attributes every level needs, in the order they are checked.
inline constexpr const char* storage_level_attributes[] = {"object", "position", "progress_height", "capacity",
                                                           "price"};

// The levels of a storage node. A child lacking any of the five attributes is skipped, and a
// line naming the node, the child's number (from 1) and the attribute goes to problems; a
// "position" that is not exactly two numbers gives (0, 0).
std::vector<StorageLevel> read_storage_levels(const tandry::xml::Node& storage, std::vector<std::string>* problems);

}  // namespace tovek::harvora
