#include "foundation/broken_file.h"

#include <ostream>

#include "foundation/log.h"
#include "foundation/path.h"
#include "platform/error.h"

namespace tovek {

namespace {

// More damaged copies than this of one file are not kept apart any longer.
constexpr int max_broken_copies = 1000;

}  // namespace

std::string free_broken_name(const std::string& file_name) {
    const std::string first = file_name + ".broken";
    if (!file_exists(first)) return first;
    for (int n = 2; n <= max_broken_copies; ++n) {
        std::string next = first + "." + std::to_string(n);
        if (!file_exists(next)) return next;
    }
    return std::string();
}

std::string move_aside(const std::string& file_name) {
    const std::string broken = free_broken_name(file_name);
    if (!broken.empty() && move_file(file_name, broken)) {
        error_log.default_stream() << "The damaged file '" << file_name << "' was kept as '" << broken << "'"
                                   << std::endl;
        return broken;
    }
    const std::string reason =
        broken.empty() ? std::string("too many damaged copies lie beside it") : platform::error_text(platform::last_error());
    error_log.default_stream() << "The damaged file '" << file_name << "' could not be moved aside (" << reason
                               << "); it stays where it is" << std::endl;
    return std::string();
}

}  // namespace tovek
