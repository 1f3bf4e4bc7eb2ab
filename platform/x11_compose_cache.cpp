/*
 * Decides whether the program supplies its own compose cache folder, testing the user's choices
 * before it creates anything.
 */
#include "platform/x11_compose_cache.h"

#include <cstdlib>

#include "platform/files.h"
#include "platform/folders.h"

namespace platform {

std::string compose_cache_folder() {
    const char* chosen = std::getenv("XCOMPOSECACHE");
    // A variable that is set but empty counts as unset.
    if (chosen && *chosen) return std::string();
    const char* home = std::getenv("HOME");
    if (home && *home && is_directory(std::string(home) + "/.compose-cache")) return std::string();
    const std::string folder = cache_home() + "/harvora/x11-compose";
    return make_directories(folder) ? folder : std::string();
}

}  // namespace platform
