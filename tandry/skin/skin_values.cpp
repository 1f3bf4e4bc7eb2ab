/*
 * Turns the raw text of skin values into numbers, reporting malformed text through the return
 * value instead of throwing.
 */
#include "tandry/skin/skin_values.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace tovek::tandry {

int parse_skin_ints(std::string_view text, std::int32_t* values, int count) {
    std::istringstream in{std::string(text)};
    for (int read = 0; read < count; ++read) {
        std::int32_t value = 0;
        // For "10" and a count of 2, the second pass fails here and returns 1, leaving values[1]
        // untouched.
        if (!(in >> value))
            return read;
        values[read] = value;
        char separator = 0;
        in >> separator;  // one non-blank character, or none at the end
        in.clear(in.rdstate() & ~std::ios::failbit);
    }
    return count;
}

bool parse_whole_float(const std::string& text, float& value) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())))
        return false;
    char* end = nullptr;
    // strtof sets errno only on an error, so an old ERANGE would reject a good number.
    errno = 0;
    const float parsed = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE)
        return false;
    value = parsed;
    return true;
}

}  // namespace tovek::tandry
