/*
 * Words the boxes about players' files that were damaged, missing, restored or not saved, and
 * hands each to tell_about_file(). A damaged file takes two steps: keep_damaged_file() logs it,
 * moves it aside and returns its new name, and tell_damaged_file() is given that name, which
 * leaves room in between for reading the backup. report_damaged_file() runs both at once. Paths
 * are converted with platform::to_system_path() for texts and logs, while file operations get them
 * unconverted.
 */
#include "game/base/damaged_file.h"

#include <ostream>

#include "foundation/broken_file.h"
#include "foundation/log.h"
#include "platform/files.h"
#include "platform/utf8.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const box_title = "Harvora";

// The skin's own wording of the box, with "%file%" and "%kept%" in it, when it has one.
const char* const damaged_text_path = "root/messages/damaged_file";

// The search goes on behind the inserted value, so a path that itself contains "%file%" is not
// replaced again without end. The key must not be empty: it would be found at every position and
// the loop would not stop.
void replace_all(std::string& text, const std::string& key, const std::string& value) {
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

std::string restored_sentence(const std::string& path, const std::string& restored) {
    return "Its backup \"" + path + ".bak\" was read in its place: " + restored + " was restored.";
}

std::string box_text(const std::string& path, const std::string& problem, const std::string& kept,
                     const std::string& restored, bool salvaged, const std::string& backup_kept) {
    std::string text;
    if (tandry::Skin* main_skin = tandry::skin(); main_skin != nullptr && main_skin->text_exist(damaged_text_path)) {
        // The skin's text is wide; the file names are the system's own bytes and go in as they are.
        const std::wstring wide = main_skin->text(damaged_text_path);
        text = platform::utf16_to_utf8(std::u16string(wide.begin(), wide.end()));
        replace_all(text, "%file%", path);
        // With `kept` empty the file was not moved, so its old path is still the place to name.
        replace_all(text, "%kept%", kept.empty() ? path : kept);
    } else {
        text = "The file \"" + path + "\" is damaged and cannot be read";
        if (!problem.empty()) text += " (" + problem + ")";
        text += ".\n\n";
        // `salvaged` matters only when the file was moved and nothing was restored. With a
        // restored backup the sentence stops after the kept name, because the paragraph added
        // below says what was read instead.
        if (kept.empty())
            text += "It could not be moved aside and stays where it is.";
        else if (restored.empty())
            text += "It was kept as \"" + kept + "\", and the game goes on " +
                    (salvaged ? "with what could still be read of it." : "without it.");
        else
            text += "It was kept as \"" + kept + "\".";
    }
    // Added to the skin's wording too, which has no placeholder for either text.
    if (!restored.empty()) text += "\n\n" + restored_sentence(path, restored);
    if (!backup_kept.empty()) text += "\n\n" + backup_kept;
    return text;
}

}  // namespace

std::string keep_damaged_file(const std::string& path, const std::string& problem) {
    // Logged before the move, so the entry is there even when the file cannot be moved and the
    // result is empty.
    error_log.default_stream() << "The file '" << platform::to_system_path(path) << "' is damaged: " << problem
                               << std::endl;
    return move_aside(path);
}

void tell_damaged_file(const std::string& path, const std::string& problem, const std::string& kept,
                       const std::string& restored, bool salvaged, const std::string& backup_kept) {
    // The player is shown the paths as the system names them.
    tell_about_file(box_title, box_text(platform::to_system_path(path), problem, platform::to_system_path(kept),
                                        restored, salvaged, backup_kept));
}

void tell_missing_file(const std::string& path, const std::string& backup_kept) {
    tell_about_file(box_title, "The file \"" + platform::to_system_path(path) +
                                   "\" is missing, and the game goes on without it.\n\n" +
                                   backup_kept);
}

std::string report_damaged_file(const std::string& path, const std::string& problem) {
    const std::string kept = keep_damaged_file(path, problem);
    // The defaults apply: nothing restored and nothing salvaged, so the built-in wording for a
    // moved file ends with "without it."
    tell_damaged_file(path, problem, kept);
    return kept;
}

void tell_restored_file(const std::string& path, const std::string& restored) {
    // Converted once for both sentences, since restored_sentence() inserts the path as it gets it.
    const std::string shown = platform::to_system_path(path);
    tell_about_file(box_title, "The file \"" + shown + "\" is missing: its last save was cut short.\n\n" +
                                   restored_sentence(shown, restored));
}

void report_unsaved_file(const std::string& path, const std::string& problem) {
    const std::string shown = platform::to_system_path(path);
    // An empty path gets a wording without a name. It also skips the existence test below, so the
    // box then ends with the warning that nothing is kept after the game.
    std::string text = path.empty() ? std::string("A player's file could not be saved")
                                    : "The file \"" + shown + "\" could not be saved";
    if (!problem.empty()) text += " (" + problem + ")";
    text += ".\n\n";
    // A file that was never saved before has nothing to keep.
    text += !path.empty() && platform::exists(path) ? "The previous file was kept, and the game goes on."
                                   : "The game goes on, but what it holds is not kept after the game ends.";
    tell_about_file(box_title, text);
}

void tell_rebuilt_user_list(const std::string& path, const std::string& names) {
    tell_about_file(box_title, "The list of players \"" + platform::to_system_path(path) +
                                   "\" was lost. The players' folders were found and listed again as " + names +
                                   ".");
}

}  // namespace tovek::harvora
