#pragma once
// The game's files of the built sample game folder (HARVORA_GAME_FOLDER), without the build's
// own, copied into a folder: the program's folder of the screen tests and benchmarks.
#include <filesystem>
#include <string>

namespace game_screens_test {

inline void copy_built_game_folder(const std::string& to) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(HARVORA_GAME_FOLDER)) {
        const std::string name = entry.path().filename().string();
        if (name == "CMakeFiles" || name == "demo" || name == "harvora" || name == "harvora-crash-window" ||
            name == "cmake_install.cmake" ||
            entry.path().extension() == ".a")
            continue;
        fs::copy(entry.path(), fs::path(to) / name, fs::copy_options::recursive);
    }
}

}  // namespace game_screens_test
