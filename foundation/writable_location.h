#pragma once
// Opening a file by name in the first place where that works. The log file, the log filter
// file and the crash dump are opened this way.
#include <string>
#include <string_view>

#include "foundation/file.h"

namespace tovek {

// Opens the file with the mode (io::mode_* bits) and returns whether it is open afterwards;
// a file that is already open is refused.
//
// Writing (the mode has no in bit): the path's own folder when it has one, then the user's
// application data ("<data>/<name up to its first dot>/", created when missing), then the
// temporary folder, then the current folder. In each folder an existing file is first
// renamed to "<name>.prev<ext>" (an older one of that name is deleted); when the file
// cannot be created there, the numbered names "<name>_1<ext>" .. "<name>_2t<ext>" (1 to 101
// in base 36) are tried before moving on.
//
// Reading (the in bit): only the path's own folder when it has one; for a plain name the
// program's folder and then the application-data folder that the writing search uses.
bool open_in_writable_location(io::AbstractFile& file, std::string_view path, int mode);

// The folder under the application data where files of this name are written.
std::string app_data_folder_for(std::string_view file_name);

// Base 36 with the digits 0-9 and a-z, no leading zeros ("2t" for 101).
std::string to_base36(unsigned number);

}  // namespace tovek
