#pragma once
// What happens to a save file that fails to load: it is moved aside as ".broken" (an earlier
// damaged copy is kept too, the next one is ".broken.2"), never deleted, the move is logged
// with the file's name, and the player is told in a box. The game then goes on with defaults.
#include <string>

namespace tovek::harvora {

// Returns the name the file was kept under, or empty when it could not be moved (it then
// stays, and the box says so). `problem` says what was wrong ("it ends too early").
std::string report_damaged_file(const std::string& path, const std::string& problem);

// What happens when a file could not be written: the failure is logged with the file's name and
// the player is told in a box that the previous file was kept. `problem` says what went wrong.
void report_unsaved_file(const std::string& path, const std::string& problem);

}  // namespace tovek::harvora
