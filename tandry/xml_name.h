#pragma once
// Whether a text can stand as an element or attribute name in the files this layer writes: a
// letter, '_', ':' or a byte from 0x80 first, then also digits, '.' and '-'. Anything else
// (blanks, '=', quotes, '<', '/') would change the document around it.
#include <string_view>

namespace tovek::tandry {

bool is_xml_name(std::string_view name);

}  // namespace tovek::tandry
