#pragma once
// The arguments the process was started with, program name first.
#include <string>
#include <vector>

namespace platform {

// Empty when the system does not tell them.
std::vector<std::string> process_arguments();

}  // namespace platform
