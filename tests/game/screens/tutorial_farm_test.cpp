// The "flower" and "water" balloons over a farm of location_1: no close button while their
// vegetation waits, every cursor event reaches the balloon, the cursor shows what a click there
// does, and the balloon closes only after a successful gather or watering through it; when the
// vegetation dies meanwhile the balloon gets its close button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/base/cursor_manager.h"
#include "game/screens/tutorial_screen.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/screens/location_1_farm.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;
using tovek::math::Point2I;

class TutorialFarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        screens_test::write_location_1_files(game_);
        game_.start(GameDriver::plain_base);
        ASSERT_NO_FATAL_FAILURE(location_.open(game_));
        farm_ = location_.farm;
        plant_ = location_.plant;
    }
    void TearDown() override {
        plant_.reset();
        farm_.reset();
        location_ = {};
    }

    template <class Test>
    bool farm_until(Test test) {
        return location_.run_until(test);
    }
    std::shared_ptr<TutorialScreen> show(const char* hint) {
        GameDriver::set_language_property(std::string("root/tutorial/") + hint, "baloon_pos", "600; 500");
        auto screen = std::make_shared<TutorialScreen>(game_.session(), hint);
        game_.screens().push_modal_screen(screen.get());
        EXPECT_TRUE(
            game_.run_until([&] { return screen->control()->is_visible() && game_.top_screen() == screen.get(); }, 60));
        return screen;
    }
    bool closed() {
        return game_.run_until([&] { return game_.stack_size() == 1; }, 5);
    }

    GameDriver game_;
    screens_test::Location1Farm location_;
    std::shared_ptr<Zeda> farm_;
    std::shared_ptr<Vegetation> plant_;
};

TEST_F(TutorialFarmTest, TheFlowerBalloonClosesWhenTheProductIsGatheredThroughIt) {
    ASSERT_TRUE(farm_until([&] { return !plant_->products().has_free_node(); }));
    for (int tick = 0; tick < 20; ++tick)
        farm_->update(0.01f);
    auto screen = show("flower");
    EXPECT_EQ(screen->close_button(), nullptr);
    const Point2I node = plant_->draw_base() + plant_->products().nodes()[1]->offset;
    // Over the product the cursor offers to gather it.
    game_.move_mouse(node.x, node.y);
    game_.run(2);
    EXPECT_EQ(game_.app().cursor_manager().kind(), 2);
    // A click beside it gathers nothing: the balloon stays.
    game_.click(700, 80);
    game_.run(3);
    EXPECT_EQ(game_.top_screen(), screen.get());
    EXPECT_EQ(plant_->products().product_list().size(), 2u);
    game_.click(node.x, node.y);
    EXPECT_TRUE(closed());
    EXPECT_EQ(plant_->products().product_list().size(), 1u);
    EXPECT_EQ(game_.session().game()->tutorial_vegetation(), nullptr);
}

TEST_F(TutorialFarmTest, TheWaterBalloonClosesOnlyAfterAWateringWithThePourCursor) {
    ASSERT_TRUE(farm_until([&] { return plant_->is_hungry(); }));
    auto screen = show("water");
    EXPECT_EQ(screen->close_button(), nullptr);
    const Point2I centre = plant_->ridge()->position();
    // Away from the plant the cursor is the normal one, and a click there waters nothing.
    game_.move_mouse(700, 80);
    game_.run(2);
    EXPECT_EQ(game_.app().cursor_manager().kind(), 1);
    game_.click(700, 80);
    game_.run(3);
    EXPECT_EQ(game_.top_screen(), screen.get());
    EXPECT_TRUE(plant_->is_hungry());
    game_.move_mouse(centre.x, centre.y);
    game_.run(2);
    EXPECT_EQ(game_.app().cursor_manager().kind(), 5);
    game_.click(centre.x, centre.y);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(plant_->is_hungry());
}

TEST_F(TutorialFarmTest, ABalloonWhoseVegetationDiesGetsItsCloseButton) {
    ASSERT_TRUE(farm_until([&] { return plant_->is_hungry(); }));
    auto screen = show("water");
    ASSERT_EQ(screen->close_button(), nullptr);
    plant_->take_damage(1000.0f);
    ASSERT_TRUE(plant_->is_dead());
    game_.run(2);
    tovek::tandry::StringButton* button = screen->close_button();
    ASSERT_NE(button, nullptr);
    const Point2I at = button->absolute_position();
    game_.click(at.x + 5, at.y + 5);
    EXPECT_TRUE(closed());
}

}  // namespace
