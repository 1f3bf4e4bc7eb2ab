// Fuzz target for the saved game: the input is "adventure.game" of a user's folder, read by the
// save slot into an empty game over a small data folder, with every saved class of this build
// registered. A file that does not load is kept aside (never deleted) and the slot holds no
// game; one that loads is saved, loaded and saved again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/game_world_fuzz.h"
#include "game/app/game_parts.h"
#include "game/app/registry.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "platform/files.h"

namespace {

std::string file_bytes(const std::string& path) {
    const auto bytes = platform::read_file(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A damaged file is told in a box: never a real one while fuzzing.
    ::setenv("HARVORA_HEADLESS", "1", 1);
    game_world_fuzz::fresh_data();
    for (const tovek::harvora::SavedClass& saved : tovek::harvora::saved_classes())
        media_fuzz::Check(saved.factory == nullptr || tovek::find_factory(saved.key) != nullptr, "registered");
    const std::string folder = media_fuzz::scratch().folder() + "/user";
    platform::remove_tree(folder);
    platform::make_directories(folder);
    const std::string file = folder + "/adventure.game";
    platform::write_file_atomic(file, data, size);
    platform::remove_file(file + ".bak");

    tovek::harvora::SaveSlot slot(folder, tovek::harvora::default_game_parts());
    if (!slot.load("adventure")) {
        media_fuzz::Check(!slot.has_game(), "a failed load holds no game");
        media_fuzz::Check(platform::exists(file + ".broken") && !platform::exists(file), "the file is kept aside");
        return 0;
    }
    media_fuzz::Check(slot.save(), "a loaded game saves");
    const std::string first = file_bytes(file);
    tovek::harvora::SaveSlot again(folder, tovek::harvora::default_game_parts());
    media_fuzz::Check(again.load("adventure"), "a saved game loads");
    media_fuzz::Check(again.save(), "and saves again");
    media_fuzz::Check(file_bytes(file) == first, "save, load, save gives the same bytes");
    return 0;
}
