#pragma once
// One parameter of a crash log's call-stack line: its declaration and its values, read from
// the crashed frame's registers and memory. Memory that cannot be read is written as
// "<bad ptr>" (or "<bad string>" for text that cannot be read to its end) and never stops the
// log.
#include <string>
#include <string_view>
#include <vector>

#include "platform/debug_info.h"

namespace tovek {

// The short name of a type name the crash log abbreviates ("string", "Vector3F", "Vector3I",
// "Point3F", "Point3I"), else the name itself.
std::string type_alias(std::string_view type_name);
// The text with every whole type name of the alias table in it written short.
std::string with_type_aliases(std::string text);

// The name of a built-in type by its number in the crash log's table ("int" for 6, "UINT" for
// 7, ...); "unknown_type" for a number the table does not hold.
const char* base_type_name(int number);
// The table's number of a built-in kind (-1 for one it does not hold).
int base_type_number(platform::BaseKind kind);

// The alias of the type's name, one "*" per pointer level, a space and the parameter's name;
// empty when the type is no built-in type, class or pointer to one.
std::string format_param_decl(const platform::FrameParameter& parameter);

// The values the log shows of a parameter (it writes the first two): a built-in value; the
// text of a string or of a character pointer; the three parts of the vector and point types;
// for a pointer its address, then what it points to, level by level.
std::vector<std::string> render_param_values(const platform::FrameParameter& parameter);

// The declaration, then " = " and the first value, then the second between parentheses.
std::string log_parameter(const platform::FrameParameter& parameter);

}  // namespace tovek
