#pragma once
// Files that fail to load are never deleted: they are moved aside, beside themselves, so the
// program can go on with defaults and nothing the user had is lost; and the player is told.
//
//     if (!read_scores(path)) move_aside(path);   // "scores.hs" -> "scores.hs.broken"
#include <string>

namespace tovek {

// Moves the file to "<file>.broken"; when that name is taken (an earlier damaged copy), to the
// first free "<file>.broken.2", "<file>.broken.3", ... so every damaged copy is kept. The move
// is logged on the error channel with both names. Returns the new name, or empty when the file
// could not be moved (it then stays where it was, and that is logged too).
std::string move_aside(const std::string& file_name);

// The name move_aside would give the file now.
std::string free_broken_name(const std::string& file_name);

// Keeps aside, as a damaged file is, the file's ".bak" that lies there but could not be read in
// its place (`problem` says why: damaged, unreadable, no file), so that the next save, which
// makes the file its ".bak", does not delete the last copy of what the user had; logged with
// both names. Returns the sentence that tells the user of it, for the box about the file:
// "Its backup "<file>.bak" cannot be read in its place either (<problem>): it was kept as
// "<file>.bak.broken"." (or that it could not be moved aside and stays where it is).
std::string keep_unread_backup(const std::string& file_name, const std::string& problem);

// Tells the player about one of their files (damaged, kept aside, not saved): the error log
// line, then platform::tell_user() (a warning box, and the text on standard error).
void tell_about_file(const std::string& title, const std::string& text);

}  // namespace tovek
