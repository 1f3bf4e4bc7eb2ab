#pragma once
// Numbers in the attributes of a location document: integers separated by white space
// ("690 150"), read up to the first text that is not a number.
//
//     std::vector<std::int32_t> numbers = location_ints(L"690 150");   // {690, 150}
//     math::Point2I position;
//     if (location_pair(node, "position", position)) ...
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/math_types.h"

namespace tovek::tandry::xml {
struct Node;
}

namespace tovek::harvora {

// Each number is an optional sign and decimal digits; blanks (space, tab, new line, carriage
// return) separate them. Reading stops at anything else, at a sign without digits and at a
// number beyond the int32 range.
std::vector<std::int32_t> location_ints(std::wstring_view text);

// True, with the pair, when the node has the attribute and it holds exactly two numbers;
// the pair is left alone otherwise.
bool location_pair(const tandry::xml::Node& node, std::string_view attribute, math::Point2I& pair);

// True, with its first two numbers, when the node has the attribute and it holds at least two
// (an obstacle's "position" and "dimensions"); the pair is left alone otherwise.
bool location_leading_pair(const tandry::xml::Node& node, std::string_view attribute, math::Point2I& pair);

// The attribute's text, narrowed; "" when the node has no such attribute.
std::string location_text(const tandry::xml::Node& node, const char* attribute);

}  // namespace tovek::harvora
