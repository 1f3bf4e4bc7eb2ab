#pragma once
// The "CallStack:" block that a crash writes into the log: one line per frame of the crashed
// thread, innermost first, with its parameters' values where the program's debug information
// describes them.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/param_value.h"
#include "platform/crash.h"
#include "platform/debug_info.h"

namespace tovek {

inline constexpr int kCallStackMaxFrames = 512;

// A frame's line without its parameters: its demangled name with the aliased types written
// short, "()" added when the name carries no parameter list, and ";". A frame without a name
// is its offset in its module as "0x%08X" and "();".
std::string call_stack_line(const platform::StackFrame& frame);

// A frame's line with its parameters: the function's name (its demangled name without the
// parameter list), "(", each parameter as log_parameter writes it, separated by ", ", and ");".
std::string call_stack_line(const platform::StackFrame& frame, const std::vector<platform::FrameParameter>& parameters);

// The function's name without the parameter list of a demangled name, nor what follows it
// (" const", " [clone .isra.0]", ...).
std::string_view function_name_only(std::string_view demangled);

// A line end, "CallStack:" and two line ends: what comes before the frame lines.
std::string call_stack_header();

// A frame's line with its line end: with its parameters where asked and the debug information
// lists them, else without.
std::string call_stack_frame_line(const platform::StackFrame& frame, bool with_parameters);

// A line end, "CallStack:", two line ends, the frame lines (at most 512; with parameters where
// the debug information lists them) and a final line end.
std::string call_stack_block(const std::vector<platform::StackFrame>& frames);

// A line end, "CallStack - log timeout error ( <ms> ms )" and a line end, formatted into the
// buffer without allocating (the crashed process writes it); returns its length.
std::size_t call_stack_timeout_line(char* buffer, std::size_t size, unsigned milliseconds);

// "CallStack - cut short at the time limit ( <ms> ms )" and a line end: the walk ended before
// the stack's end because its time ran out.
std::string call_stack_cut_short_line(unsigned milliseconds);

}  // namespace tovek
