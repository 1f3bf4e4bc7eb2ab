#include "tandry/base/directory_scan.h"

#include <algorithm>

#include "framework/media/PakFileFunctions.h"

namespace tovek::tandry {

DirectoryScan::DirectoryScan(const std::string& pattern, int kinds) {
    platform::list_directory(pattern, entries_);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [kinds](const platform::DirectoryEntry& entry) {
                                      return !(kinds & (entry.is_directory ? folders : files));
                                  }),
                   entries_.end());
}

bool has_matching_files(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of("/\\");
    const bool has_extension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    // Only the disk is searched; a file that only an archive holds is found by
    // resource_file_exists() when the path names it with its extension.
    return !DirectoryScan(has_extension ? path : path + ".*", DirectoryScan::files).empty();
}

bool resource_file_exists(const std::string& path) {
    return Lumo::PakFOpen(path, "r") != nullptr;
}

}  // namespace tovek::tandry
