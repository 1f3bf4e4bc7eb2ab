#pragma once
// Whether two paths name the same file (after symbolic links, hard links and path spellings
// are resolved). False when either cannot be found.
#include <string_view>

namespace platform {

bool same_file(std::string_view first, std::string_view second);

}  // namespace platform
