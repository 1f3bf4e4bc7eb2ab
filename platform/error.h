#pragma once
// The platform layer reports failure through results (false, -1, an invalid handle) and keeps
// the system error code of the calling thread's last failure, which callers read right after
// the failing call.
#include <string>

namespace platform {

// errno-style code of the calling thread's last failed platform call (0 when none).
int last_error();
void set_last_error(int code);

// Human-readable text of a system error code, without a trailing line end.
std::string error_text(int code);

}  // namespace platform
