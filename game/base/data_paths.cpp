/*
 * Composes the paths of the game's data files and of the players' files. Two folder names are read
 * from XML files by read_cached(): the language id goes into the data paths, the publisher's
 * folder into the profiles folder. Paths of single player files go through migrated(), so asking
 * for one may copy a file from the older folder. Folder names and profile folders are kept in
 * members once found; until then a later call tries again.
 */
#include "game/base/data_paths.h"

#include <algorithm>
#include <ostream>

#include "foundation/log.h"
#include "foundation/path.h"
#include "framework/base/AppDataFolders.h"
#include "platform/files.h"
#include "tandry/xml/xml_value_map.h"

namespace tovek::harvora {

std::string data_folder() { return "xml"; }
std::string items_path() { return data_folder() + "/locations/items.xml"; }
std::string skills_path() { return data_folder() + "/locations/skills.xml"; }
const char* menu_play_list_path() { return "data/music/menu_list.txt"; }
const char* farm_play_list_path() { return "data/music/game_list.txt"; }
std::string location_path(const std::string& location) { return data_folder() + "/locations/" + location + ".xml"; }
std::string quests_path(const std::string& location) {
    return data_folder() + "/locations/" + location + "_quests.xml";
}

// Dots and separators are refused, so a text such as ".." or "a/b" cannot lead out of the folder
// it is appended to. The explicit ranges keep the answer independent of the locale.
bool is_safe_folder_name(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

DataPaths::DataPaths() : DataPaths([] { return Lumo::AppDataFolderPath(); }) {}

DataPaths::DataPaths(RootSource root) : root_(std::move(root)) {}

const std::string& DataPaths::read_cached(std::string& cache, std::string& refused, bool& read, const char* file,
                                          const char* key, const char* what) {
    // A filled cache is the only sign that the work is done. After a missing file or an unusable
    // text it stays empty, and the next call reads the file again.
    if (!cache.empty()) return cache;
    const std::string path = data_folder() + file;
    tandry::XmlValueMap values;
    if (!values.load(path)) return cache;
    // A file that holds no such attribute (garbled, or another document) tells nothing.
    read = read || values.contains(key);
    const std::string text = values.value(key);
    if (is_safe_folder_name(text)) {
        cache = text;
    } else if (!text.empty() && text != refused) {
        // Remembered because the file is read again on each call while the cache is empty: the
        // same bad text is logged once, a different one is logged anew.
        refused = text;
        warning_log.default_stream() << "The " << what << " '" << text << "' of '" << path
                                     << "' is not a usable folder name (letters, digits, '_' and '-'); none is used"
                                     << std::endl;
    }
    return cache;
}

const std::string& DataPaths::language_id() {
    return read_cached(language_, language_refused_, language_read_, "/language_id.xml", "language/@lang",
                       "language id");
}

const std::string& DataPaths::publisher_folder() {
    return read_cached(publisher_, publisher_refused_, publisher_read_, "/publisher.xml", "path/@folder",
                       "publisher folder");
}

bool DataPaths::publisher_file_read() {
    // Called for its effect on publisher_read_; the folder itself does not matter here.
    publisher_folder();
    return publisher_read_;
}

// Ends with a separator, unlike data_folder(), so file names are appended directly: "en" gives
// "xml/en/" and then "xml/en/skin_en.xml".
std::string DataPaths::language_folder() { return data_folder() + "/" + language_id() + "/"; }
std::string DataPaths::skin_file_path() { return language_folder() + "skin_" + language_id() + ".xml"; }
std::string DataPaths::text_file_path() { return language_folder() + language_id() + ".xml"; }
std::string DataPaths::default_scores_path() { return language_folder() + "default_scores_" + language_id() + ".xml"; }
std::string DataPaths::common_properties_path() { return data_folder() + "/properties.xml"; }
std::string DataPaths::language_properties_path() {
    return data_folder() + "/properties_" + language_id() + ".xml";
}

// Calling an empty std::function would throw, so a missing source counts as having no root.
std::string DataPaths::data_root() { return root_ ? root_() : std::string(); }

std::string DataPaths::profiles_folder() {
    if (profiles_.empty()) {
        const std::string root = data_root();
        // Fixed from the first call that finds a root, with the publisher folder as known at that
        // moment. The publisher's file must therefore be readable before that call, which
        // publisher_file_read() can tell.
        if (!root.empty()) profiles_ = root + publisher_folder() + "/profiles";
    }
    return profiles_;
}

std::string DataPaths::old_profiles_folder() {
    if (old_profiles_.empty()) {
        const std::string root = data_root();
        if (!root.empty()) old_profiles_ = root + "profiles";
    }
    return old_profiles_;
}

std::string DataPaths::migrated(const std::string& relative) {
    const std::string folder = profiles_folder();
    if (folder.empty()) return std::string();
    const std::string current = folder + "/" + relative;
    const std::string older = old_profiles_folder() + "/" + relative;
    // A file already in the profiles folder wins, so progress saved there is not replaced by an
    // older copy.
    if (platform::exists(current) || !platform::exists(older)) return current;
    if (copy_file_create_dirs(older, current, 0)) {
        harvora_main_log.default_stream() << "'" << older << "' was copied to '" << current << "'" << std::endl;
    } else {
        error_log.default_stream() << "'" << older << "' could not be copied to '" << current << "'" << std::endl;
    }
    // Returned even when the copy failed. The copy is tried again on the next call if the file is
    // still absent here.
    return current;
}

std::string DataPaths::users_file_path() { return migrated("users.id"); }
std::string DataPaths::last_user_file_path() { return migrated("last_logged_user.dat"); }
std::string DataPaths::scores_path(const std::string& table) { return migrated(table + ".hs"); }
std::string DataPaths::user_data_path(const std::string& folder) { return migrated(folder + "/user.dat"); }

std::string DataPaths::user_folder_path(const std::string& folder) {
    const std::string profiles = profiles_folder();
    return profiles.empty() ? std::string() : profiles + "/" + folder;
}

}  // namespace tovek::harvora
