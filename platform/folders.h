#pragma once
// The program's own location and the folders it may write to.
#include <string>

namespace platform {

std::string executable_path();   // full path of the running program (/proc/self/exe)
std::string executable_folder(); // its folder, without a trailing separator
std::string executable_name();   // its file name without folder and extension ("harvora")

// Per-user application data: $XDG_DATA_HOME, else ~/.local/share. No trailing separator.
std::string data_home();
// Per-user configuration: $XDG_CONFIG_HOME, else ~/.config.
std::string config_home();
// Temporary files: $TMPDIR, else /tmp.
std::string temp_folder();
// Per-session runtime files (locks, sockets): $XDG_RUNTIME_DIR, else the temporary folder.
std::string runtime_folder();

}  // namespace platform
