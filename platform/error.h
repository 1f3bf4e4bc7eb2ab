#pragma once
// The platform layer reports failure through results (false, -1, an invalid handle) and keeps
// the system error code of the calling thread's last failure, which callers read right after
// the failing call.
#include <string>
#include <string_view>

namespace platform {

// errno-style code of the calling thread's last failed platform call (0 when none).
int last_error();
void set_last_error(int code);

// Human-readable text of a system error code, without a trailing line end.
std::string error_text(int code);
// The same, naming the path it concerns as the in-house library's errors do:
// "Is a directory ('/home/ann/user.dat.check')".
std::string error_text(int code, std::string_view path);

}  // namespace platform
