#include "platform/kept_aside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/file_check.h"
#include "platform/files.h"
#include "platform/posix_util.h"

namespace platform {

namespace {

// More damaged copies than this of one file are not kept apart any longer.
constexpr int max_broken_copies = 1000;

// Whether the regular file can be opened for reading (a file at mode 000, say, cannot); no
// link is followed and nothing is waited on.
bool opens_for_reading(const std::string& system_path) {
    const int fd = posix::retry_on_interrupt(
        [&] { return ::open(system_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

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

bool keep_aside_unless_sound_file(std::string_view path) {
    const std::string system_path = to_system_path(path);
    struct stat info {};
    if (::lstat(system_path.c_str(), &info) != 0) return true;
    if (S_ISREG(info.st_mode) && opens_for_reading(system_path) && !is_damaged(verify_file_check(path))) return true;
    const std::string kept = free_broken_name(path);
    return !kept.empty() && rename_file(path, kept);
}

}  // namespace platform
