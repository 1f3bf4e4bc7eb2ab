#pragma once
// The names under which damaged files are kept beside themselves, so that no damaged copy is
// ever written over by the next one: "<file>.broken", then "<file>.broken.2", ".broken.3"...
#include <string>
#include <string_view>

namespace platform {

// The first of those names that no file or folder has; empty (last_error() EEXIST) when a
// thousand are taken.
std::string free_broken_name(std::string_view path);

// Keeps aside under the first of those names whatever lies at `path` that is no file: a
// folder, a pipe, a socket or a device (a link stays, whatever it points to), so that a file
// can be written there. True when nothing of the kind is left there; false (last_error() set)
// when it could not be moved.
bool keep_aside_unless_file(std::string_view path);

}  // namespace platform
