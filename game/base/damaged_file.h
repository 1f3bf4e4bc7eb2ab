#pragma once
// What the player is told about their files. A save file that fails to load is moved aside as
// ".broken" (an earlier damaged copy is kept too, the next one is ".broken.2"), never deleted,
// the move is logged with the file's name, and the player is told in a box: what was wrong,
// where the file was kept, and what the game goes on with (the file's ".bak" when that was
// read in its place, else nothing). A file that could not be written is told likewise.
// Every box also goes to standard error and the error log (foundation/broken_file.h).
#include <string>

namespace tovek::harvora {

// Moves the damaged file aside and logs it; the name it was kept under, or empty when it could
// not be moved (it then stays). `problem` says what was wrong ("it ends too early").
std::string keep_damaged_file(const std::string& path, const std::string& problem);

// The box about a damaged file that keep_damaged_file() dealt with. `restored` says what was
// read from the file's ".bak" in its place ("the game of day 12"); empty when nothing was.
// `salvaged`: the game goes on with what could still be read of the damaged file.
// `backup_kept`: what keep_unread_backup() (foundation/broken_file.h) said of its ".bak", when
// that could not be read.
void tell_damaged_file(const std::string& path, const std::string& problem, const std::string& kept,
                       const std::string& restored = std::string(), bool salvaged = false,
                       const std::string& backup_kept = std::string());

// The box about a file that was missing and whose ".bak" could not be read in its place;
// `backup_kept` as above.
void tell_missing_file(const std::string& path, const std::string& backup_kept);

// keep_damaged_file(), then tell_damaged_file() without a restored backup. Returns the name the
// file was kept under (empty when it stays).
std::string report_damaged_file(const std::string& path, const std::string& problem);

// The box about a file that was missing (a save of it was cut short) and was read from its
// ".bak"; `restored` as above.
void tell_restored_file(const std::string& path, const std::string& restored);

// What happens when a file could not be written: the failure is logged with the file's name and
// the player is told in a box, which says that the previous file was kept when there was one.
// `problem` says what went wrong.
void report_unsaved_file(const std::string& path, const std::string& problem);

// The box that says which players were listed again from their folders after the list of
// players was lost: `names` as listed ("Player 1", "Player 2").
void tell_rebuilt_user_list(const std::string& path, const std::string& names);

}  // namespace tovek::harvora
