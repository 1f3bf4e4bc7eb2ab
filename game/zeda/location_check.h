#pragma once
// The check of a location document before a farm is made from it. Errors mean no farm can be
// made: a missing "zeda" node, an obstacle's "position" or "dimensions" that is not two
// integers, no barrel or no box level. Warnings name what the farm skips or takes as (0, 0): a
// storage level lacking one of its five attributes, a level "position" that is not two
// integers (the level stands at (0, 0)), a well_object naming an unknown dynamic obstacle
// (nothing is placed for it), a shop/buy kind it does not know. Every message begins with the
// file name and names the node.
//
//     const LocationProblems problems = check_location_document(*document, "xml/locations/location_1.xml");
//     if (!problems.errors.empty()) ...   // no farm
#include <string>
#include <vector>

namespace tovek::tandry::xml {
class XmlNodeReader;
}

namespace tovek::harvora {

struct LocationProblems {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
};

// The shop kinds a location's "zeda/shop/buy" list may name.
inline constexpr const char* location_shop_kinds[] = {"well", "water_storage", "product_storage", "ridges"};

LocationProblems check_location_document(const tandry::xml::XmlNodeReader& document, const std::string& file);

}  // namespace tovek::harvora
