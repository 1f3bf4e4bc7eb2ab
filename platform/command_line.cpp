#include "platform/command_line.h"

#include <cstdint>

#include "platform/files.h"

namespace platform {

std::vector<std::string> process_arguments() {
    // The kernel's copy of the arguments, each ended by a zero byte.
    const auto bytes = read_file("/proc/self/cmdline");
    std::vector<std::string> arguments;
    if (!bytes) return arguments;
    std::string current;
    for (const std::uint8_t byte : *bytes) {
        if (byte == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(byte));
        }
    }
    if (!current.empty()) arguments.push_back(current);
    return arguments;
}

}  // namespace platform
