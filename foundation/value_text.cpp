/*
 * Converts numbers, pairs of integers and semicolon lists to and from text for property values.
 * Pairs are written through pair_text and read through first_two, which the three geometry parsers
 * share. Those parsers report no error but return the caller's fallback, while
 * parse_exact_int_pair tells the caller whether the text fitted. Nothing is kept between calls.
 */
#include "foundation/value_text.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "foundation/helpers.h"

namespace tovek::properties {

namespace {

std::string pair_text(std::int32_t first, std::int32_t second) {
    return std::to_string(first) + "; " + std::to_string(second);
}

// Writes to the outputs only when two numbers are there, and ignores further ones. The parsers
// below rely on this: they pass in fields already holding the fallback, so a text with a single
// number never yields a mix of both.
bool first_two(std::string_view text, std::int32_t& first, std::int32_t& second) {
    std::vector<std::int32_t> list;
    parse_int_list(list, text);
    if (list.size() < 2) return false;
    first = list[0];
    second = list[1];
    return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(std::string_view piece) {
    std::size_t begin = 0;
    std::size_t end = piece.size();
    while (begin < end && is_blank(piece[begin])) ++begin;
    while (end > begin && is_blank(piece[end - 1])) --end;
    return std::string(piece.substr(begin, end - begin));
}

}  // namespace

std::string int_pair_to_string(const math::Point2I& point) { return pair_text(point.x, point.y); }
std::string int_pair_to_string(const math::Dimensions2I& size) { return pair_text(size.width, size.height); }
std::string vector2_to_string(const math::Vector2I& vector) { return pair_text(vector.x, vector.y); }

math::Point2I parse_point2(std::string_view text, const math::Point2I& fallback) {
    math::Point2I result = fallback;
    first_two(text, result.x, result.y);
    return result;
}

math::Dimensions2I parse_dimensions2(std::string_view text, const math::Dimensions2I& fallback) {
    math::Dimensions2I result = fallback;
    first_two(text, result.width, result.height);
    return result;
}

math::Vector2I parse_vector2(std::string_view text, const math::Vector2I& fallback) {
    math::Vector2I result = fallback;
    first_two(text, result.x, result.y);
    return result;
}

// Unlike first_two, refuses a third number. The outputs are untouched on failure.
bool parse_exact_int_pair(std::string_view text, std::int32_t& first, std::int32_t& second) {
    std::vector<std::int32_t> list;
    parse_int_list(list, text);
    if (list.size() != 2) return false;
    first = list[0];
    second = list[1];
    return true;
}

std::string int_to_text(std::int32_t value) { return std::to_string(value); }

std::string float_to_text(float value) {
    std::ostringstream out;
    // The classic locale gives a decimal point and no digit grouping, whatever the global locale
    // is.
    out.imbue(std::locale::classic());
    // Default precision is six significant digits, so 1234567 becomes 1.23457e+06 and reading it
    // back can give a slightly different value.
    out << value;
    return out.str();
}

// Reads the leading number and ignores what follows: "12px" gives 12, and text without a number
// gives 0.
std::int32_t text_to_int(const std::string& text) {
    // atoi's reading without its undefined overflow: the value is cut to 32 bits as the
    // 32-bit C library does.
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

float text_to_float(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// Keeps empty items between semicolons but adds none after a final one: "a; b;;c" gives "a", "b",
// "" and "c", while "a;" gives just "a". Empty text gives an empty list.
void split_semicolon_list(std::vector<std::string>& items, std::string_view text) {
    items.clear();
    std::size_t start = 0;
    while (true) {
        const std::size_t semicolon = text.find(';', start);
        if (semicolon == std::string_view::npos) {
            if (start < text.size() || (start == 0 && !text.empty())) items.push_back(trimmed(text.substr(start)));
            return;
        }
        items.push_back(trimmed(text.substr(start, semicolon - start)));
        start = semicolon + 1;
        while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32) ++start;
    }
}

// Five is the least width, not a limit: 42 becomes "00042", and 1234567 keeps all its digits. The
// longest value has ten, so it fits in the buffer.
std::string to_zero_padded_string(std::uint32_t number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%05u", number);
    return buffer;
}

}  // namespace tovek::properties
