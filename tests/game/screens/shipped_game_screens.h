#pragma once
// The fixture of the front-end screens' tests: the game driver started on the sample game
// with a plain first screen, jobs run on the main thread (repeatable frames), and the game's
// random numbers seeded. A test pushes its screens over the first screen and steps the game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "foundation/game_random.h"
#include "game/base/user_list.h"
#include "game/world/save_slot.h"
#include "platform/window_messages.h"
#include "tandry/controls/control.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/root_control.h"
#include "tests/game/screens/game_driver.h"
#include "tests/support/golden_frames.h"
#include "tests/support/picture_files.h"

namespace screens_test {

// The frame against tests/fixtures/game/screens/<name>.png (see golden_frames.h); the folder
// holds the version probe's files.
inline void expect_golden_frame(const std::string& name, const displaytest::Picture& frame,
                                test_support::TempFolder& folder) {
    const std::string fixtures = std::string(HARVORA_TEST_FIXTURES) + "/game/screens/";
    EXPECT_EQ(test_support::golden_frame_difference(fixtures, name, frame, folder), "") << name;
}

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

    // A new profile of the name, current, with a new adventure.
    void start_new_adventure(const std::string& user) {
        session().select_user(users().create_user(user));
        session().save_slot()->new_game("adventure");
        ASSERT_NE(session().game(), nullptr);
    }
    // Pushes the screen modal and runs until it is the top screen and its fade is over.
    void show_modal(tovek::tandry::BasicScreen& screen) {
        screens().push_modal_screen(&screen);
        ASSERT_TRUE(
            game_.run_until([&] { return game_.top_screen() == &screen && screen.control()->is_visible(); }, 60));
        update(30);
    }
    // A click on the middle of the control.
    void click_centre(const tovek::tandry::Control& control) {
        const tovek::math::Point2I at = control.absolute_position();
        game_.click(at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2);
    }

    void expect_golden(const std::string& name) { expect_golden_frame(name, frame(), temp_); }

    game_screens_test::GameDriver game_;
    test_support::TempFolder temp_{"harvora-screens-versions"};
};

}  // namespace screens_test
