#include "game/world/save_slot.h"

#include <ostream>

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "game/world/game.h"
#include "game/world/game_file.h"
#include "platform/file_check.h"
#include "platform/files.h"

namespace tovek::harvora {

SaveSlot::SaveSlot(std::string folder, GameParts parts) : folder_(std::move(folder)), parts_(std::move(parts)) {}

SaveSlot::~SaveSlot() = default;

std::string SaveSlot::file_path(const std::string& name) const { return folder_ + "/" + name + ".game"; }

bool SaveSlot::exists(const std::string& name) const {
    // A save cut short where the file system has no hard links leaves only the ".bak", which
    // a load reads in the file's place.
    return !folder_.empty() && (io::path_exists(file_path(name)) || io::path_exists(file_path(name) + ".bak"));
}

void SaveSlot::new_game(const std::string& name) {
    name_ = name;
    game_.reset();
    game_ = std::make_unique<Game>(name, parts_);
}

bool SaveSlot::load(const std::string& name) {
    name_ = name;
    game_.reset();
    const std::string path = file_path(name);
    if (folder_.empty() || (!platform::exists(path) && !platform::exists(path + ".bak"))) {
        error_log.default_stream() << "The saved game '" << path << "' does not exist" << std::endl;
        close();
        return false;
    }
    std::unique_ptr<Game> game;
    const PlayerFiles::Read read = files_.read<std::unique_ptr<Game>>(
        path, game,
        [this](io::IFStream& in, std::unique_ptr<Game>& into) {
            // A game read only in part is not kept.
            into.reset();
            auto read_one = std::make_unique<Game>(parts_);
            read_game(in, *read_one);
            into = std::move(read_one);
            return false;
        },
        [](const std::unique_ptr<Game>& restored) { return "the game of day " + std::to_string(restored->day()); });
    if (read.read && game) {
        game_ = std::move(game);
        return true;
    }
    close();
    return false;
}

bool SaveSlot::save() {
    if (!game_) return true;
    return files_.write(folder_.empty() ? std::string() : file_path(name_),
                        [&](io::OFStream& out) { write_game(out, *game_); });
}

void SaveSlot::close() {
    name_.clear();
    game_.reset();
}

void SaveSlot::discard() {
    if (!folder_.empty() && !name_.empty()) {
        // Its ".bak" goes too, or a load would read it in the missing file's place.
        const std::string path = file_path(name_);
        for (const std::string& file : {path, path + ".bak"}) {
            platform::remove_file(file);
            platform::remove_file(platform::check_path(file));
        }
    }
    close();
}

}  // namespace tovek::harvora
