/*
 * Holds at most one game in memory with the name it is saved under, and moves it to and from a
 * ".game" file in one folder. new_game and load replace both the name and the game, save writes
 * the game held, and close and discard drop both. An exception while reading or writing is
 * reported and becomes a false result. Without a folder a game can be started but neither saved
 * nor loaded.
 */
#include "game/app/save_slot.h"

#include <exception>
#include <ostream>

#include "foundation/file_stream.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "game/app/damaged_file.h"
#include "game/app/game.h"
#include "game/app/game_file.h"
#include "platform/files.h"

namespace tovek::harvora {

SaveSlot::SaveSlot(std::string folder, GameParts parts) : folder_(std::move(folder)), parts_(std::move(parts)) {}

SaveSlot::~SaveSlot() = default;

std::string SaveSlot::file_path(const std::string& name) const { return folder_ + "/" + name + ".game"; }

bool SaveSlot::exists(const std::string& name) const { return !folder_.empty() && io::path_exists(file_path(name)); }

void SaveSlot::new_game(const std::string& name) {
    name_ = name;
    // The old game is destroyed before the new one is built, so the two never exist side by side
    // in the slot.
    game_.reset();
    game_ = std::make_unique<Game>(name, parts_);
}

bool SaveSlot::load(const std::string& name) {
    name_ = name;
    game_.reset();
    const std::string path = file_path(name);
    if (folder_.empty() || !platform::exists(path)) {
        error_log.default_stream() << "The saved game '" << path << "' does not exist" << std::endl;
        close();
        return false;
    }
    try {
        game_ = std::make_unique<Game>(parts_);
        io::IFStream in(path, io::mode_in, io::default_exception_mask);
        read_game(in, *game_);
        in.close();
        return true;
    } catch (const std::exception& e) {
        // The half-read game is dropped, and unwinding has already destroyed the stream, before
        // the file is reported.
        game_.reset();
        report_damaged_file(path, e.what());
    }
    close();
    return false;
}

bool SaveSlot::save() {
    // Having no game counts as success, as there is nothing to write.
    if (!game_) return true;
    const std::string path = file_path(name_);
    if (folder_.empty()) {
        report_unsaved_file(name_ + ".game", "there is no folder for the players' files");
        return false;
    }
    try {
        if (!create_file_directories(path)) throw io::Failure("its folder cannot be made");
        io::OFStream out(path, io::mode_out | io::mode_trunc, io::default_exception_mask);
        write_game(out, *game_);
        // Closing inside the try means that an exception from it is reported as an unsaved file as
        // well.
        out.close();
        return true;
    } catch (const std::exception& e) {
        report_unsaved_file(path, e.what());
        return false;
    }
}

void SaveSlot::close() {
    name_.clear();
    game_.reset();
}

void SaveSlot::discard() {
    // The file has to go before close(), which clears the name its path is made from.
    if (!folder_.empty() && !name_.empty()) platform::remove_file(file_path(name_));
    close();
}

}  // namespace tovek::harvora
