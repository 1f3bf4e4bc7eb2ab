/*
 * Renames a file that failed to load to a free name beside it and reports the outcome on the error
 * log. The result travels as a string: an empty one means that nothing was moved, and
 * keep_unread_backup words its sentence for the user by it.
 */
#include "foundation/broken_file.h"

#include <ostream>

#include "foundation/log.h"
#include "foundation/path.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/kept_aside.h"
#include "platform/message_box.h"

namespace tovek {

std::string free_broken_name(const std::string& file_name) {
    return platform::free_broken_name(file_name);
}

std::string move_aside(const std::string& file_name) {
    const std::string broken = free_broken_name(file_name);
    if (!broken.empty() && move_file(file_name, broken)) {
        error_log.default_stream() << "The damaged file '" << file_name << "' was kept as '" << broken << "'"
                                   << std::endl;
        return broken;
    }
    // The system's error text is fetched before anything is logged, since writing the log could
    // replace the last error. With no free name the move was never tried, so that error would say
    // nothing about it.
    const std::string reason =
        broken.empty() ? std::string("too many damaged copies lie beside it") : platform::error_text(platform::last_error());
    error_log.default_stream() << "The damaged file '" << file_name << "' could not be moved aside (" << reason
                               << "); it stays where it is" << std::endl;
    return std::string();
}

std::string keep_unread_backup(const std::string& file_name, const std::string& problem) {
    const std::string backup = file_name + ".bak";
    error_log.default_stream() << "The backup '" << platform::to_system_path(backup)
                               << "' cannot be read in place of its file: " << problem << std::endl;
    // move_aside logs the new name or the failure itself, so only the problem had to be logged
    // before it.
    const std::string kept = move_aside(backup);
    std::string text = "Its backup \"" + platform::to_system_path(backup) + "\" cannot be read in its place either";
    // An empty problem drops the brackets too, so the user never sees "()".
    if (!problem.empty()) text += " (" + problem + ")";
    return text + (kept.empty() ? std::string(": it could not be moved aside and stays where it is.")
                                : ": it was kept as \"" + platform::to_system_path(kept) + "\".");
}

void tell_about_file(const std::string& title, const std::string& text) {
    error_log.default_stream() << text << std::endl;
    platform::tell_user(title, text);
}

}  // namespace tovek
