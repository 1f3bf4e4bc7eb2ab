#pragma once
// One user's saved games: the file "<folder>/<kind>.game" of each game kind, and the game of the
// kind being played, which the slot owns. Files go through player_files.h: a load of a damaged
// file moves it aside (".broken"), reads its ".bak" in its place when that is sound (the
// player is told which day was restored) and otherwise leaves the slot without a game; a save
// that fails keeps the previous file (and its ".bak") as they were, tells the player and leaves
// the game usable.
// A slot without a folder (no per-user data folder could be had) holds no file: it loads
// nothing and refuses to save.
//
//     SaveSlot slot(profiles + "/7");
//     if (slot.exists("adventure") && slot.load("adventure")) play(*slot.game());
//     else slot.new_game("adventure");
//     slot.save();                           // false when the file could not be written
#include <memory>
#include <string>

#include "game/base/player_files.h"
#include "game/world/game_parts.h"

namespace tovek::harvora {

class Game;

class SaveSlot {
public:
    explicit SaveSlot(std::string folder, GameParts parts);
    ~SaveSlot();
    SaveSlot(const SaveSlot&) = delete;
    SaveSlot& operator=(const SaveSlot&) = delete;

    // "<folder>/<name>.game".
    std::string file_path(const std::string& name) const;
    // Whether a file or folder of that path, or its ".bak", exists.
    bool exists(const std::string& name) const;
    // The held game becomes a new game of the kind.
    void new_game(const std::string& name);
    // The held game becomes the one read from the file; true when a game is held afterwards.
    bool load(const std::string& name);
    // Writes the held game (nothing to do without one: true); false when the file could not be
    // written, which the player is told.
    bool save();
    // Clears the name and drops the game.
    void close();
    // Deletes the file of the current name with its ".bak" and their checks, then close().
    void discard();

    Game* game() const { return game_.get(); }
    bool has_game() const { return game_ != nullptr; }
    const std::string& name() const { return name_; }
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    GameParts parts_;
    std::unique_ptr<Game> game_;
    std::string name_;
    PlayerFiles files_;
};

}  // namespace tovek::harvora
