#pragma once
// The players' files as the game saves and reads them, for the tables of the tests of damaged
// files: the saved game, the high scores, the user list and a user's profile, each saved
// through the game's own writer and read back through its own reader.
//
//     PlayerFileKinds kinds;
//     for (const PlayerFileKind& kind : kinds.all()) {
//         kind.save(1);
//         EXPECT_EQ(kind.load(), "1001");   // what was read, as text
//     }
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/base/data_paths.h"
#include "game/base/high_scores.h"
#include "game/base/user_list.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "tests/game/app/game_world_fixtures.h"
#include "tests/support/temp_folder.h"

// What one kind of file is: where it lies, how the game saves it (the `generation`-th time)
// and reads it back (what it read, as text), and bytes of the second save that its record
// still reads when a bit of them is flipped.
struct PlayerFileKind {
    const char* name;
    std::string file;  // below the folder of the players' files
    std::function<void(int generation)> save;
    std::function<std::string()> load;
    std::string second_save_text;
};

class PlayerFileKinds {
public:
    PlayerFileKinds() {
        data_.write("xml/language_id.xml", "<language lang=\"en\"/>");
        data_.write("xml/en/default_scores_en.xml", "<root><scores><adventure/></scores></root>");
    }

    // The folder that holds the players' files.
    const test_support::TempFolder& root() const { return root_; }
    std::string path(const PlayerFileKind& kind) const { return root_.file(kind.file); }
    tovek::harvora::DataPaths& paths() { return paths_; }
    // Forgets the game the saved game's kind holds, as a new run would.
    void forget_game() { slot_.reset(); }

    PlayerFileKind saved_game() {
        const std::string folder = root_.file("profiles/0");
        return {"saved game", "profiles/0/adventure.game",
                [this, folder](int generation) {
                    if (!slot_ || !slot_->game()) {
                        slot_ = std::make_unique<tovek::harvora::SaveSlot>(
                            folder, game_world_test::fake_parts(&journal_, data_.common()));
                        slot_->new_game("adventure");
                    }
                    slot_->game()->set_money(1000 + generation);
                    ASSERT_TRUE(slot_->save());
                },
                [this, folder] {
                    slot_ = std::make_unique<tovek::harvora::SaveSlot>(
                        folder, game_world_test::fake_parts(&journal_, data_.common()));
                    return slot_->load("adventure") ? std::to_string(slot_->game()->money()) : std::string("(none)");
                },
                game_world_test::Bytes().i32(1002).str()};
    }

    PlayerFileKind high_scores() {
        return {"high scores", "profiles/adventure.hs",
                [this](int generation) {
                    tovek::harvora::HighScoreTable table(paths_);
                    table.load("adventure");
                    table.insert({"Row" + std::to_string(generation), generation, 10, false});
                },
                [this] {
                    tovek::harvora::HighScoreTable table(paths_);
                    table.load("adventure");
                    std::string rows;
                    for (const tovek::harvora::HighScoreEntry& row : table.entries()) rows += row.name + ";";
                    return rows;
                },
                "Row2"};
    }

    PlayerFileKind user_list() {
        return {"user list", "profiles/users.id",
                [this](int generation) {
                    tovek::harvora::UserList(paths_).create_user("User" + std::to_string(generation));
                },
                [this] {
                    const tovek::harvora::UserList users(paths_);
                    std::string names;
                    for (const auto& [name, folder] : users.entries()) names += name + ";";
                    return names;
                },
                "User2"};
    }

    PlayerFileKind profile() {
        return {"profile", "profiles/0/user.dat",
                [this](int generation) {
                    tovek::harvora::UserList users(paths_);
                    if (users.names().count("Ann") == 0) users.create_user("Ann");
                    tovek::harvora::User ann("Ann", "0");
                    ann.add_seen_hint("hint" + std::to_string(generation));
                    ASSERT_TRUE(users.save_user(ann));
                },
                [this] {
                    tovek::harvora::UserList users(paths_);
                    const auto ann = users.load_user("Ann");
                    std::string hints;
                    for (const std::string& hint : ann->seen_hints()) hints += hint + ";";
                    return hints;
                },
                "hint2"};
    }

    std::vector<PlayerFileKind> all() { return {saved_game(), high_scores(), user_list(), profile()}; }

private:
    game_world_test::DataFolder data_;
    game_world_test::Journal journal_;
    test_support::TempFolder root_{"harvora-players"};
    tovek::harvora::DataPaths paths_{[root = root_.path()] { return root; }};
    std::unique_ptr<tovek::harvora::SaveSlot> slot_;
};
