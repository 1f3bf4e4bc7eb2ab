#pragma once
// What the player is told when the game's own data failed it: the main archive that was found
// damaged when it was added, else the data file whose failure to load ended the load of its
// resource group, named with the archive it lies in or the main archive's absence. Either way
// the game cannot go on, and installing it again mends it.
//
//     const std::string problem = damaged_data_problem("main.pak", Lumo::GetAppMedia(), app.resource_manager());
//     // "data/fonts/sans12.png in main.pak cannot be loaded"
#include <string>

namespace Lumo {
class AppMedia;
class ResourceManager;
}  // namespace Lumo

namespace tovek::harvora {

// One sentence that names the file: "main.pak is damaged: ..." (what the archive's reader
// found), "<file> in main.pak cannot be loaded", "<file> cannot be loaded: main.pak is
// missing" or "<file> cannot be loaded" (a file on disk). Empty when neither the archive nor a
// data file is known to have failed.
std::string damaged_data_problem(const std::string& main_archive, Lumo::AppMedia* media,
                                 const Lumo::ResourceManager* resources);

}  // namespace tovek::harvora
