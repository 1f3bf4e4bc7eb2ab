#pragma once
// The names under which damaged files are kept beside themselves, so that no damaged copy is
// ever written over by the next one: "<file>.broken", then "<file>.broken.2", ".broken.3"...
#include <string>
#include <string_view>

namespace platform {

// The first of those names that no file or folder has; empty (last_error() EEXIST) when a
// thousand are taken.
std::string free_broken_name(std::string_view path);

// Keeps aside under the first of those names whatever lies at `path` that could not stand in
// for the file it keeps: anything but a regular file (a folder, a pipe, a socket, a device, a
// symbolic link, whatever it points to), a file that cannot be opened for reading, or one its
// check says is damaged (file_check.h). So a save that replaces what lies there deletes only
// a sound copy, and the last copy of a player's file is never lost with a damaged one. True
// when nothing of the kind is left there; false (last_error() set) when it could not be moved.
bool keep_aside_unless_sound_file(std::string_view path);

}  // namespace platform
