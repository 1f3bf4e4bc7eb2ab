#pragma once
// The "CallStack:" block that a crash writes into the log: one line per frame of the crashed
// thread, innermost first.
#include <string>
#include <string_view>
#include <vector>

#include "platform/crash.h"

namespace tovek {

inline constexpr int kCallStackMaxFrames = 512;

// The short name of a type name the crash log abbreviates ("string", "Vector3F", "Vector3I",
// "Point3F", "Point3I"), else the name itself.
std::string type_alias(std::string_view type_name);

// A frame's line: its demangled name with the aliased types written short, "()" added when the
// name carries no parameter list, and ";". A frame without a name is its offset in its module
// as "0x%08X" and "();".
std::string call_stack_line(const platform::StackFrame& frame);

// A line end, "CallStack:", two line ends, the frame lines (at most 512) and a final line end.
std::string call_stack_block(const std::vector<platform::StackFrame>& frames);

// A line end, "CallStack - log timeout error ( <ms> ms )" and a line end, formatted into the
// buffer without allocating (the crashed process writes it); returns its length.
std::size_t call_stack_timeout_line(char* buffer, std::size_t size, unsigned milliseconds);

}  // namespace tovek
