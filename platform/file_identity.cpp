/*
 * Compares the device and inode numbers that stat reports for both paths.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <string>

#include "platform/files.h"

namespace platform {

bool same_file(std::string_view first, std::string_view second)
{
    // c_str() would end at an embedded NUL, and stat would look up a shortened path.
    if (first.find('\0') != std::string_view::npos || second.find('\0') != std::string_view::npos)
        return false;
    struct stat a {};
    struct stat b {};
    if (::stat(to_system_path(first).c_str(), &a) != 0 || ::stat(to_system_path(second).c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
