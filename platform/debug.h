#pragma once
// The debugger's side channel: "debugger output" and whether a debugger is attached.
#include <functional>
#include <string_view>

namespace platform {

// True when the process is being traced (TracerPid in /proc/self/status is not 0).
bool debugger_attached();

// Text for the debugger output. It goes to standard error when HARVORA_DEBUG_OUTPUT is set,
// and to the sink a test installs; otherwise nowhere. No line end is added.
void debug_output(std::string_view text);
// Installs (or with an empty function removes) a sink that receives every debug_output text.
void set_debug_output_sink(std::function<void(std::string_view)> sink);

}  // namespace platform
