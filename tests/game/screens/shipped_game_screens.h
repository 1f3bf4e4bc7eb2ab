#pragma once
// The fixture of the front-end screens' tests: the game driver started on the sample game
// with a plain first screen, jobs run on the main thread (repeatable frames), and the game's
// random numbers seeded. A test pushes its screens over the first screen and steps the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "foundation/game_random.h"
#include "game/app/user_list.h"
#include "platform/window_messages.h"
#include "tests/game/screens/game_driver.h"
#include "tests/support/golden_frames.h"
#include "tests/support/picture_files.h"

namespace screens_test {

class ShippedGameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        tovek::game_random().seed(7);
        game_.start(game_screens_test::GameDriver::plain_base);
        app().set_jobs_on_main_thread(true);
    }

    // A second start on the same per-user folders, as the next run of the program.
    void restart() {
        game_.stop();
        SetUp();
    }

    tovek::harvora::App& app() { return game_.app(); }
    tovek::harvora::GameSession& session() { return game_.session(); }
    tovek::harvora::ZedaScreenSystem& screens() { return game_.screens(); }
    tovek::harvora::UserList& users() { return session().users(); }
    // Updates of the game, each with its frame.
    void update(int count = 1) { game_.run(count); }
    // Only the first screen is left.
    bool only_first_screen() { return game_.stack_size() == 1; }
    displaytest::Picture frame() {
        displaytest::Picture picture;
        picture.width = app().width;
        picture.height = app().height;
        picture.argb = game_.frame();
        return picture;
    }

    // The frame against tests/fixtures/game/screens/<name>.png, made with the package versions
    // recorded in versions.txt beside it; HARVORA_UPDATE_GOLDEN=1 rewrites both. Under other
    // versions the comparison is skipped with a note.
    void expect_golden(const std::string& name) {
        const std::string folder = std::string(HARVORA_TEST_FIXTURES) + "/game/screens/";
        EXPECT_EQ(test_support::golden_frame_difference(folder, name, frame(), temp_), "") << name;
    }

    game_screens_test::GameDriver game_;
    test_support::TempFolder temp_{"harvora-screens-versions"};
};

}  // namespace screens_test
