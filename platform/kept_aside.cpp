#include "platform/kept_aside.h"

#include <cerrno>
#include <optional>

#include "platform/error.h"
#include "platform/files.h"

namespace platform {

namespace {

// More damaged copies than this of one file are not kept apart any longer.
constexpr int max_broken_copies = 1000;

}  // namespace

std::string free_broken_name(std::string_view path) {
    const std::string first = std::string(path) + ".broken";
    if (!exists(first)) return first;
    for (int n = 2; n <= max_broken_copies; ++n) {
        std::string next = first + "." + std::to_string(n);
        if (!exists(next)) return next;
    }
    set_last_error(EEXIST);
    return std::string();
}

bool keep_aside_unless_file(std::string_view path) {
    const std::optional<FileInfo> info = file_info(path);
    if (!info || info->is_regular || info->is_symlink) return true;
    const std::string kept = free_broken_name(path);
    return !kept.empty() && rename_file(path, kept);
}

}  // namespace platform
