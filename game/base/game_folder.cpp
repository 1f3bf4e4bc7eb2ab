/*
 * Finds the folder the game reads its files from by looking for the marker file, first beside the
 * program and then at the installed place relative to it.
 */
#include "game/base/game_folder.h"

#include <filesystem>

#include "platform/files.h"
#include "platform/folders.h"

#ifndef HARVORA_INSTALLED_GAME_FOLDER
#define HARVORA_INSTALLED_GAME_FOLDER "../share/harvora"
#endif

namespace tovek::harvora {

namespace {

bool holds_installation_file(const std::string& folder) {
    return platform::exists(folder + "/" + installation_file);
}

}  // namespace

const char* installed_game_folder() { return HARVORA_INSTALLED_GAME_FOLDER; }

std::string game_folder_of(const std::string& program_folder) {
    if (program_folder.empty() || holds_installation_file(program_folder)) return program_folder;
    // Normalizing resolves the "..": "/usr/bin" joined with "../share/harvora" becomes
    // "/usr/share/harvora". An absolute HARVORA_INSTALLED_GAME_FOLDER would replace the program's
    // folder in the join.
    std::string installed =
        (std::filesystem::path(program_folder) / installed_game_folder()).lexically_normal().generic_string();
    while (installed.size() > 1 && installed.back() == '/') installed.pop_back();
    return holds_installation_file(installed) ? installed : program_folder;
}

std::string game_folder() { return game_folder_of(platform::executable_folder()); }

}  // namespace tovek::harvora
