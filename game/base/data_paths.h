#pragma once
// Where the game's files lie. Data files lie under the data folder "xml" (inside the archives
// or loose beside the program) and are only read; everything the game writes for its players
// lies in the profiles folder under the per-user data root (the application-data folder
// followed by "\Tovek\Harvora\"), then the publisher's folder, then "profiles":
//
//     DataPaths paths;
//     paths.language_id();          // "en", from "xml/language_id.xml"
//     paths.users_file_path();      // ".../Tovek/Harvora/sample/profiles/users.id"
//
// An older installation kept the per-user files directly in "<data root>profiles": a file
// found only there is copied into the profiles folder when its path is asked for (never over
// an existing file). The language id and the publisher folder become folder names, so only
// texts of letters, digits, '_' and '-' are used; anything else is logged and taken as empty.
#include <functional>
#include <string>
#include <string_view>

namespace tovek::harvora {

// "xml".
std::string data_folder();
// "xml/locations/items.xml" and "xml/locations/skills.xml".
std::string items_path();
std::string skills_path();
// "xml/locations/<name>.xml" and "xml/locations/<name>_quests.xml".
std::string location_path(const std::string& location);
std::string quests_path(const std::string& location);
// The music lists of the menus ("data/music/menu_list.txt") and of the farm day
// ("data/music/game_list.txt").
const char* menu_play_list_path();
const char* farm_play_list_path();

// Whether the text may name one folder of the game's paths: not empty, and only ASCII
// letters, digits, '_' and '-'.
bool is_safe_folder_name(std::string_view text);

class DataPaths {
public:
    // The per-user data root, with its trailing separator; empty while it cannot be had.
    using RootSource = std::function<std::string()>;

    // The root is Lumo::AppDataFolderPath().
    DataPaths();
    explicit DataPaths(RootSource root);

    // The attribute "language/@lang" of "xml/language_id.xml" and "path/@folder" of
    // "xml/publisher.xml": read until a usable text is found, then kept for the process.
    const std::string& language_id();
    const std::string& publisher_folder();
    // Whether "xml/publisher.xml" has been read with its attribute (publisher_folder() tries it
    // when needed), whatever folder that names: a usable one, or none.
    bool publisher_file_read();

    // "xml/<language>/", its skin "xml/<language>/skin_<language>.xml", its text file
    // "xml/<language>/<language>.xml" and its default scores
    // "xml/<language>/default_scores_<language>.xml".
    std::string language_folder();
    std::string skin_file_path();
    std::string text_file_path();
    std::string default_scores_path();
    // "xml/properties.xml" and "xml/properties_<language>.xml".
    std::string common_properties_path();
    std::string language_properties_path();

    // The per-user data root; empty while there is none (nothing can then be written).
    std::string data_root();
    // "<root><publisher>/profiles" and the older "<root>profiles"; empty without a root.
    std::string profiles_folder();
    std::string old_profiles_folder();
    // Files of the profiles folder, each copied from the older folder first when only that
    // holds it; empty without a root.
    std::string users_file_path();
    std::string last_user_file_path();
    std::string scores_path(const std::string& table);
    // "<profiles>/<folder>/user.dat", migrated likewise.
    std::string user_data_path(const std::string& folder);
    // "<profiles>/<folder>", the folder of one user (not migrated).
    std::string user_folder_path(const std::string& folder);
    // The path of a file of the profiles folder ("users.id", "7/user.dat") after the copy
    // from the older folder; empty without a root.
    std::string migrated(const std::string& relative);

private:
    // Reads an attribute of a selection file into the cache unless it holds a usable text.
    const std::string& read_cached(std::string& cache, std::string& refused, bool& read, const char* file,
                                   const char* key, const char* what);

    RootSource root_;
    std::string language_;
    std::string language_refused_;
    bool language_read_ = false;
    std::string publisher_;
    std::string publisher_refused_;
    bool publisher_read_ = false;
    std::string profiles_;
    std::string old_profiles_;
};

}  // namespace tovek::harvora
