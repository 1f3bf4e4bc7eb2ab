#pragma once
// Where the game folder lies: the folder with "play.url", the archives and the loose data
// files, which the program reads and never writes. A program started from its build or from
// an unpacked folder has it beside itself; an installed one ("<prefix>/bin/harvora") finds it
// at "<prefix>/share/harvora", the same way from its own folder wherever the prefix is.
//
//     game_folder();                       // "/usr/share/harvora" for /usr/bin/harvora
#include <string>

namespace tovek::harvora {

// The file that marks a game folder: the installation check looks for it.
inline constexpr const char* installation_file = "play.url";

// The game folder of a program in the folder: that folder itself when it holds
// "play.url", else the installed game folder relative to it when that one does, else the
// folder itself (whose missing "play.url" the installation check then reports).
std::string game_folder_of(const std::string& program_folder);
// The game folder of the running program.
std::string game_folder();
// The installed game folder, relative to the installed program's folder ("../share/harvora").
const char* installed_game_folder();

}  // namespace tovek::harvora
