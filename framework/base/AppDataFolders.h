#pragma once
// The two application-data folders of the framework, both below the per-user data folder of
// the platform (platform::data_home()).
#include <string>
#include <string_view>

namespace Lumo {

// The folder where the framework puts its own files (demos, screenshots, the sound cache):
// start-up sets it; a separator is added when the path does not end in one. GetAppDataFolder
// gives it, or the empty string while none is set.
void SetAppDataFolder(std::string_view path);
std::string GetAppDataFolder();

// The game's per-user data root: the per-user data folder (created when missing) followed
// directly by the subfolder text, which carries its own separators ("\Company\Game\").
// Empty, and tried again on the next call, while the application object does not exist, no
// subfolder is set or the folder cannot be made; kept once found, for the application that
// found it and while the subfolder stays the same.
void SetAppDataSubfolder(std::string_view subfolder);
// The application object says when it exists (it sets this in its constructor and clears it
// in its destructor); either way the root found is forgotten.
void SetAppDataApplicationPresent(bool present);
std::string AppDataFolderPath();

}  // namespace Lumo
