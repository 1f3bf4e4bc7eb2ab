#pragma once
// The program's own location and the folders it may write to.
#include <string>

namespace platform {

std::string executable_path();   // full path of the running program (/proc/self/exe)
std::string executable_folder(); // its folder, without a trailing separator
std::string executable_name();   // its file name without folder and extension ("harvora")

// The name the program's lines on standard error begin with: the one it gives itself (its
// product name, "Harvora"), else the executable's name.
std::string program_name();
void set_program_name(std::string name);

// Per-user application data: $XDG_DATA_HOME, else ~/.local/share. No trailing separator.
std::string data_home();
// Per-user configuration: $XDG_CONFIG_HOME, else ~/.config.
std::string config_home();
// Per-user caches, which may be deleted at any time: $XDG_CACHE_HOME, else ~/.cache.
std::string cache_home();
// Temporary files: $TMPDIR, else /tmp.
std::string temp_folder();
// Per-session runtime files (locks, sockets): $XDG_RUNTIME_DIR, else "<temporary folder>/harvora-<uid>",
// a folder of the user's own (the temporary folder itself is shared by every user of the machine).
std::string runtime_folder();
// Makes the runtime folder when it is missing; empty when it is ready, else what is wrong, for a
// log line. $XDG_RUNTIME_DIR belongs to the session and is taken as it is. The fallback is made
// with mode 0700 and refused when it is not a real folder owned by the user, or when the group or
// others may write to it: another user could have made it, to plant files or sockets there.
std::string make_runtime_folder();

}  // namespace platform
