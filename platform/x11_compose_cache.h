#pragma once
// Xlib's input method reads the locale's compose table when the window system starts: in a
// UTF-8 locale some 5,000 lines, about 40 ms of processor time at every start of the program.
// Xlib keeps the parsed table in a cache folder when it is given one (XCOMPOSECACHE, or
// ~/.compose-cache when that exists) and reads it from there afterwards.
#include <string>

namespace platform {

// The folder to name in XCOMPOSECACHE while the window system starts: the program's own under
// the user's cache folder, made when missing. Empty when the user's own choice stands
// (XCOMPOSECACHE set, or ~/.compose-cache present) or the folder cannot be made.
std::string compose_cache_folder();

}  // namespace platform
