#pragma once
// Where files are looked for: the executable's folder, the user's product folder below the
// application data, and the language-specific form of data paths.
//
//     set_path_postfix("Harvora/Harvora");           // once, at start-up
//     user_file_path("config_user.cfg.xml");         // in the product folder
//     apply_path_postfix("data/images/Zeda");        // "data/ru/images/zeda" for the language ru
#include <string>

namespace tovek::tandry {

// Stores the product folder below the application data (a postfix with a ".." component is
// refused and logged), then init_paths. Once the folders are set up a later postfix is stored
// but moves nothing.
void set_path_postfix(const std::string& postfix);
const std::string& path_postfix();
// Works out the folders once: the executable's folder, the user's application-data folder
// (the temporary folder, then the current folder, when there is none) and the product folder,
// which is created.
void init_paths();
const std::string& process_folder();
const std::string& user_folder();
const std::string& product_folder();
// The name in the product folder, or in the executable's folder without a product folder.
std::string user_file_path(const std::string& name);
// "data/" + language + the rest of the path after its "data" (lower-cased). A path without
// "data", or a language id that is empty or holds characters other than letters, digits,
// '_' and '-', comes back unchanged.
std::string apply_path_postfix(const std::string& path);

}  // namespace tovek::tandry
