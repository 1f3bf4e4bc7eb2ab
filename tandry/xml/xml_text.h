#pragma once
// Small text helpers of the XML files this layer writes and reads.
#include <string>
#include <string_view>

#include "foundation/code_page.h"

namespace tovek::tandry {

// Whether a text can stand as an element or attribute name: a letter, '_', ':' or a byte from
// 0x80 first, then also digits, '.' and '-'. Anything else (blanks, '=', quotes, '<', '/')
// would change the document around it.
bool is_xml_name(std::string_view name);

// An attribute value as the reader gives it back: '&', '<', '"' and line feed become "&amp;",
// "&lt;", "&quot;" and "&cr;".
std::string escape_xml_value(std::string_view text);

// A text of the reader narrowed through the code page (a character it cannot hold becomes '?').
std::string narrow_text(std::wstring_view text, unsigned code_page = code_page_system);

}  // namespace tovek::tandry
