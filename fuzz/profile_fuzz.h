#pragma once
// Shared by the fuzz targets of the game's profile files: a per-user root in the scratch
// folder, made afresh for every input, and the headless answer of the boxes that tell the
// player about a damaged file.
#include <cstdlib>
#include <string>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "game/base/data_paths.h"
#include "platform/files.h"

namespace profile_fuzz {

// The empty per-user root of this input, with its profiles folder.
inline std::string fresh_root() {
    fuzz_support::quiet_log();
    // A damaged file is told in a box: never a real one while fuzzing.
    ::setenv("HARVORA_HEADLESS", "1", 1);
    const std::string root = media_fuzz::scratch().folder() + "/root";
    platform::remove_tree(root);
    platform::make_directories(root + "/profiles");
    platform::forget_resolved_paths();
    return root;
}

inline std::string write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    platform::make_directories(path.substr(0, path.rfind('/')));
    platform::write_file_atomic(path, data, size);
    platform::remove_file(path + ".bak");
    return path;
}

// Whether the damaged input was kept aside under its first ".broken" name.
inline bool kept_aside(const std::string& path) { return platform::exists(path + ".broken"); }

}  // namespace profile_fuzz
