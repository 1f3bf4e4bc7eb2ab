/*
 * Turns attribute text into int32 numbers and point pairs. Both pair functions go through
 * read_pair, which parses the whole attribute with location_ints and differs between them only in
 * whether a third number is refused.
 */
#include "game/zeda/location_numbers.h"

#include <limits>

#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::harvora {

namespace {

bool is_blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

bool is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

std::vector<std::int32_t> location_ints(std::wstring_view text) {
    constexpr std::int64_t largest = std::numeric_limits<std::int32_t>::max();
    std::vector<std::int32_t> numbers;
    std::size_t at = 0;
    while (true) {
        while (at < text.size() && is_blank(text[at]))
            ++at;
        std::int64_t sign = 1;
        if (at < text.size() && (text[at] == L'-' || text[at] == L'+'))
            sign = text[at++] == L'-' ? -1 : 1;
        if (at == text.size() || !is_digit(text[at]))
            break;
        std::int64_t value = 0;
        // The bound stops the digits soon after the value passes 2147483648, so the 64-bit value
        // cannot overflow however long the text is. 2147483648 itself must get through, because
        // with a minus sign it is the smallest int32; without one the range test below ends the
        // reading and keeps the numbers before it.
        for (; at < text.size() && is_digit(text[at]) && value <= largest + 1; ++at)
            value = value * 10 + (text[at] - L'0');
        value *= sign;
        if (value > largest || value < -largest - 1 || (at < text.size() && is_digit(text[at])))
            break;
        numbers.push_back(static_cast<std::int32_t>(value));
    }
    return numbers;
}

namespace {

bool read_pair(const tandry::xml::Node& node, std::string_view attribute, math::Point2I& pair, bool exactly_two) {
    const tandry::xml::Attribute* found = node.find_attribute(attribute);
    if (!found)
        return false;
    const std::vector<std::int32_t> numbers = location_ints(found->value());
    // For "1 2 3" location_pair fails, while location_leading_pair yields (1, 2). The pair is
    // written only after this test.
    if (numbers.size() < 2 || (exactly_two && numbers.size() != 2))
        return false;
    pair = math::Point2I(numbers[0], numbers[1]);
    return true;
}

}  // namespace

bool location_pair(const tandry::xml::Node& node, std::string_view attribute, math::Point2I& pair) {
    return read_pair(node, attribute, pair, true);
}

bool location_leading_pair(const tandry::xml::Node& node, std::string_view attribute, math::Point2I& pair) {
    return read_pair(node, attribute, pair, false);
}

std::string location_text(const tandry::xml::Node& node, const char* attribute) {
    const tandry::xml::Attribute* found = node.find_attribute(attribute);
    return found ? tandry::narrow_text(found->value()) : std::string();
}

}  // namespace tovek::harvora
