#pragma once
// Reading and rewriting the raw texts of skin values.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tovek::tandry {

// Reads up to count integers: each is followed by one separator character, whatever it is, so
// "10;20", "10; 20" and "10, 20" give 10 and 20, while "10 20" gives 10 and 0 (the digit 2
// serves as the separator). Stops at the first text that is not an integer; returns how many
// were read.
int parse_skin_ints(std::string_view text, std::int32_t* values, int count);

// Replaces every occurrence of each key, in key order, scanning on after each replacement (a
// replacement holding its own key is not expanded again).
template <class String>
String substitute_keys(String text, const std::map<String, String>& substitutions) {
    for (const auto& [key, replacement] : substitutions) {
        if (key.empty())
            continue;
        for (std::size_t at = text.find(key); at != String::npos; at = text.find(key, at + replacement.size()))
            text.replace(at, key.size(), replacement);
    }
    return text;
}

// The whole text as a float; false for an empty text, leading blanks or anything after the
// number.
[[nodiscard]] bool parse_whole_float(const std::string& text, float& value);

}  // namespace tovek::tandry
