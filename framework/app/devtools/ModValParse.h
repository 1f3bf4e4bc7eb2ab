#pragma once
// The re-parse of a marked value's source file: the literals of the value sites M(...) and
// M1(...) to M9(...) on the lines the markers name.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/app/devtools/ModValRecords.h"

namespace Lumo {

// Each parser reads the literal at the start of the text (the text right after the value
// site's parenthesis; no white space is skipped before it).
//
// A quoted string: the escapes \" \\ \n and \t, closed on its line; white space after it is
// skipped and what follows is not examined.
bool ParseModString(std::string_view text, std::string& value);
// An optional minus, then decimal digits or 0x/0X and hexadecimal digits (the x second in the
// literal), directly followed by ')'. "()" is 0. Wraps as 32 bits do (0xFFFFFFFF is -1).
bool ParseModInt(std::string_view text, std::int32_t& value);
// An optional minus, decimal digits, optionally a dot and more digits, then ')' or "f)".
bool ParseModDouble(std::string_view text, double& value);

// Reads the file (name as the markers give it) and stores the literal of the first value site
// on each line of the file's line map into the line's record, registering a marker not yet
// registered. Strings, character literals and comments are passed over. A literal no parser
// takes, an unclosed string or comment, or a file that cannot be opened shows its error box
// and gives false; values stored before stay stored.
bool ReparseModValFile(const std::string& name, const ModValFile& file);

}  // namespace Lumo
