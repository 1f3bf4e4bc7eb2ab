#pragma once
// The entries of a folder whose names match a pattern with wildcards ("data/sounds/click.*"),
// folders, files or both.
//
//     for (const platform::DirectoryEntry& entry : DirectoryScan("data/*.xml", DirectoryScan::files)) ...
#include <cstddef>
#include <string>
#include <vector>

#include "platform/files.h"

namespace tovek::tandry {

class DirectoryScan {
public:
    static constexpr int folders = 1;
    static constexpr int files = 2;

    DirectoryScan(const std::string& pattern, int kinds);

    using const_iterator = std::vector<platform::DirectoryEntry>::const_iterator;
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<platform::DirectoryEntry> entries_;  // the accepted ones, sorted by name
};

// Whether a file on disk matches the path (the archives are not searched); a path without an
// extension matches any.
bool has_matching_files(const std::string& path);
// Whether the path opens for reading through the archive reader (archive first, then disk).
bool resource_file_exists(const std::string& path);

}  // namespace tovek::tandry
