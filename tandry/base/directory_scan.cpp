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

namespace {

// Whether the archive reader finds a file (not a folder) for the pattern: a name without
// wildcards in its archives, a pattern in its archives and then on the disk.
bool reader_has_matching_file(const std::string& pattern) {
    Lumo::PakInterfaceBase* reader = Lumo::LookupPakInterface();
    if (!reader)
        return false;
    if (pattern.find_first_of("*?") == std::string::npos)
        return reader->IsInArchive(pattern);
    Lumo::PakFindData found;
    Lumo::PakFindState* search = reader->FindFirstFile(pattern, found);
    if (!search)
        return false;
    bool file = false;
    do {
        file = (found.attributes & Lumo::kPakAttributeDirectory) == 0;
    } while (!file && reader->FindNextFile(search, found));
    reader->FindClose(search);
    return file;
}

}  // namespace

bool has_matching_files(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of("/\\");
    const bool has_extension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    const std::string pattern = has_extension ? path : path + ".*";
    return !DirectoryScan(pattern, DirectoryScan::files).empty() || reader_has_matching_file(pattern);
}

bool resource_file_exists(const std::string& path) {
    return Lumo::PakFOpen(path, "r") != nullptr;
}

}  // namespace tovek::tandry
