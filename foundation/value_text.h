#pragma once
// How property texts hold values: numbers in decimal, points, sizes and vectors as two
// integers joined by "; ", and the small list helpers used with property and data texts.
// Reading goes through parse_int_list (helpers.h), so any single non-blank character
// separates two numbers.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/math_types.h"

namespace tovek::properties {

// "x; y" and "width; height".
std::string int_pair_to_string(const math::Point2I& point);
std::string int_pair_to_string(const math::Dimensions2I& size);
std::string vector2_to_string(const math::Vector2I& vector);

// The first two integers of the text; a text with fewer gives the fallback.
math::Point2I parse_point2(std::string_view text, const math::Point2I& fallback = {0, 0});
math::Dimensions2I parse_dimensions2(std::string_view text, const math::Dimensions2I& fallback = {0, 0});
math::Vector2I parse_vector2(std::string_view text, const math::Vector2I& fallback = {0, 0});
// Exactly two integers: true and the pair in first and second; anything else: false.
bool parse_exact_int_pair(std::string_view text, std::int32_t& first, std::int32_t& second);

// An int as decimal text; a float as a default-formatted output stream writes it (six
// significant digits: 0.5, 100, 1e+07); a bool as "true" or "false".
std::string int_to_text(std::int32_t value);
std::string float_to_text(float value);
inline std::string bool_to_text(bool value) { return value ? "true" : "false"; }

// The C library's readings: leading blanks and a sign, then digits up to the first other
// character (0 when there are none); the float form reads what strtod reads. A bool is true
// exactly when the text is "true".
std::int32_t text_to_int(const std::string& text);
float text_to_float(const std::string& text);
inline bool text_to_bool(std::string_view text) { return text == "true"; }

// Cuts the text at every ';'. Each piece is trimmed of white space at both ends; after each
// ';' characters up to code 32 are skipped. A trailing ';' adds no empty item; empty pieces
// between two ';' give empty items; a text of blanks only gives one empty item.
void split_semicolon_list(std::vector<std::string>& items, std::string_view text);

// Decimal text of at least five characters, padded with '0' on the left (42 gives "00042").
std::string to_zero_padded_string(std::uint32_t number);

}  // namespace tovek::properties
