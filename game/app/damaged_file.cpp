/*
 * Turns a failed load or save into an error log line and a warning box. The caller's path goes to
 * the file operation, while its system form goes into the texts. For a damaged file the move comes
 * before the box, because the wording depends on whether the move returned a name; for a failed
 * save no file is touched.
 */
#include "game/app/damaged_file.h"

#include <ostream>

#include "foundation/broken_file.h"
#include "foundation/log.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/utf8.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

// The skin's own wording of the box, with "%file%" and "%kept%" in it, when it has one.
const char* const damaged_text_path = "root/messages/damaged_file";

void replace_all(std::string& text, const std::string& key, const std::string& value) {
    // The search resumes behind the inserted value, so a path that itself contains "%file%" is not
    // expanded again, which would never end. The key must not be empty: it would match at every
    // position and the loop would not stop.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

std::string box_text(const std::string& path, const std::string& problem, const std::string& kept) {
    if (tandry::Skin* main_skin = tandry::skin(); main_skin != nullptr && main_skin->text_exist(damaged_text_path)) {
        // The skin's text is wide; the file names are the system's own bytes and go in as they are.
        const std::wstring wide = main_skin->text(damaged_text_path);
        std::string text = platform::utf16_to_utf8(std::u16string(wide.begin(), wide.end()));
        replace_all(text, "%file%", path);
        // With no kept name the file still lies at its old path, so that path fills the place.
        replace_all(text, "%kept%", kept.empty() ? path : kept);
        return text;
    }
    std::string text = "The file \"" + path + "\" is damaged and cannot be read";
    if (!problem.empty()) text += " (" + problem + ")";
    text += ".\n\n";
    text += kept.empty() ? "It could not be moved aside and stays where it is."
                         : "It was kept as \"" + kept + "\", and the game goes on without it.";
    return text;
}

// The skin is not asked here: this wording is fixed.
std::string unsaved_box_text(const std::string& path, const std::string& problem) {
    std::string text = "The file \"" + path + "\" could not be saved";
    if (!problem.empty()) text += " (" + problem + ")";
    return text + ".\n\nThe previous file was kept, and the game goes on.";
}

}  // namespace

std::string report_damaged_file(const std::string& path, const std::string& problem) {
    // The player is shown the paths as the system names them.
    const std::string shown = platform::to_system_path(path);
    error_log.default_stream() << "The file '" << shown << "' is damaged: " << problem << std::endl;
    const std::string kept = move_aside(path);
    platform::show_message_box("Harvora", box_text(shown, problem, platform::to_system_path(kept)),
                               platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Warning);
    // The name goes back as move_aside gave it, not in the form shown to the player.
    return kept;
}

// Call this only while the previous file is intact: the box promises that, and nothing here checks
// it.
void report_unsaved_file(const std::string& path, const std::string& problem) {
    const std::string shown = platform::to_system_path(path);
    error_log.default_stream() << "The file '" << shown << "' was not saved: " << problem << std::endl;
    platform::show_message_box("Harvora", unsaved_box_text(shown, problem), platform::MessageBoxButtons::Ok,
                               platform::MessageBoxIcon::Warning);
}

}  // namespace tovek::harvora
