#pragma once
// The world of the farm HUD's tests: the game's application on the sample game folder (the
// screen driver), a player "Ann" with a new game, a plain first screen whose root control
// holds the controls under test, pictures a test adds under "data/game/...", and the farm of
// location_1 on demand.
//
//     field_controls_test::ControlsWorld world;
//     world.picture("data/game/level_up/glass", 40, 10, 0xFF0000FFu);
//     LevelUpControl panel(&world.session(), false);
//     world.root()->add_child(&panel);
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/game_random.h"
#include "game/base/resource_cache.h"
#include "game/base/user_list.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "game/zeda/zeda.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/game_driver.h"

namespace field_controls_test {

// Pictures pass through the image loader's colour handling: a channel may differ by a few steps.
inline ::testing::AssertionResult near_rgb(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (a - e > 4 || e - a > 4)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

class ControlsWorld {
public:
    explicit ControlsWorld(game_screens_test::DriverConfiguration configuration = {}, std::uint32_t seed = 4242) {
        driver_.start(game_screens_test::GameDriver::plain_base, configuration);
        // The first screen is pushed by the first update.
        driver_.run(1);
        tovek::game_random().seed(seed);
        tovek::harvora::GameSession& session = driver_.session();
        session.select_user(session.users().create_user("Ann"));
        session.save_slot()->new_game("adventure");
        session.game()->attach_session(&session);
    }

    game_screens_test::GameDriver& driver() { return driver_; }
    tovek::harvora::GameSession& session() { return driver_.session(); }
    tovek::harvora::Game& game() { return *driver_.session().game(); }
    // The root control of the plain first screen (800 x 600).
    tovek::tandry::Control* root() {
        auto* screen = dynamic_cast<tovek::tandry::BasicScreen*>(driver_.screens().stack().at(0));
        EXPECT_NE(screen, nullptr);
        return screen ? screen->control() : nullptr;
    }

    // A picture of one colour in the game folder; the image cache forgets what it had.
    void picture(const std::string& path, int width, int height, std::uint32_t argb) {
        driver_.write_png(path + ".png", game_app_test::solid(width, height, argb));
        tovek::harvora::ResourceManager::instance().clear();
    }
    // The same in place of a picture the sample ships in its archive ("data/..."): written as
    // the language form ("data/en/..."), which the game's picture cache looks up first. A
    // transparent one hides the shipped picture from the drawing.
    void picture_over_shipped(const std::string& path, int width, int height, std::uint32_t argb) {
        picture("data/en/" + path.substr(std::string("data/").size()), width, height, argb);
    }

    // The game's farm of location_1, its day started.
    tovek::harvora::Zeda& farm() {
        if (!farm_) {
            tovek::harvora::Game& world = game();
            world.set_location_name("location_1");
            farm_ = std::static_pointer_cast<tovek::harvora::Zeda>(world.enter_zeda());
            farm_->start_day();
        }
        return *farm_;
    }

private:
    game_screens_test::GameDriver driver_;
    std::shared_ptr<tovek::harvora::Zeda> farm_;
};

}  // namespace field_controls_test
