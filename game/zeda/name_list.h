#pragma once
// Lists of names in one text, separated by ';' ("p_romashka_1; b_dew;"), as the location
// documents and the property store write them.
#include <string>
#include <string_view>
#include <vector>

namespace tovek::harvora {

// The names between the ';', blanks trimmed (ASCII space, tab, carriage return, new line);
// empty names, such as the one after a closing ';', are left out.
std::vector<std::string> split_names(std::string_view text);

}  // namespace tovek::harvora
