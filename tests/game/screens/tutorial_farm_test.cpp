// The "flower" and "water" balloons over a farm of location_1: no close button while their
// vegetation waits, every cursor event reaches the balloon, the cursor shows what a click there
// does, and the balloon closes only after a successful gather or watering through it; when the
// vegetation dies meanwhile the balloon gets its close button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/cursor_manager.h"
#include "game/app/game.h"
#include "game/app/save_slot.h"
#include "game/app/session.h"
#include "game/app/user_list.h"
#include "game/screens/tutorial_screen.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/skin/skin.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/app/game_world_fixtures.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/zeda/farm_test_support.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;
using tovek::math::Point2I;

// The farm's pictures, a group of their own beside the sample's.
const char* const farm_picture_ids[] = {"root/vegetations/romashka",
                                        "root/vegetations/romashka_big",
                                        "root/vegetations/bluebell",
                                        "root/products/p_romashka_1",
                                        "root/products/p_romashka_2",
                                        "root/products/b_dew",
                                        "root/waterpot",
                                        "root/obstacles/rock",
                                        "root/water_storage/barrel_1/barrel",
                                        "root/water_storage/barrel_1/water",
                                        "root/water_storage/barrel_1/mask",
                                        "root/water_storage/barrel_2/barrel",
                                        "root/water_storage/barrel_2/water",
                                        "root/water_storage/barrel_2/mask",
                                        "root/product_storage/box_1/storage",
                                        "root/product_storage/box_1/content",
                                        "root/product_storage/box_1/mask"};

class TutorialFarmTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string manifest =
            "<ResourceManifest><Resources id=\"FarmPictures\"><SetDefaults path=\"data\" idprefix=\"\"/>";
        int n = 0;
        for (const char* id : farm_picture_ids) {
            const std::string file = "farm_pictures/p" + std::to_string(n++);
            game_.write_png("data/" + file + ".png", game_app_test::solid(20, 20, 0xFF40A040u));
            manifest += std::string("<Image id=\"") + id + "\" path=\"" + file + "\"/>";
        }
        manifest += "</Resources></ResourceManifest>";
        game_.write("farm_pictures.xml", manifest);
        game_.write("xml/locations/items.xml", game_world_test::items_xml);
        game_.write("xml/locations/skills.xml", game_world_test::skills_xml);
        game_.write("xml/locations/location_1.xml", farm_test::location_1_xml);
        game_.start(GameDriver::plain_base);
        ASSERT_TRUE(game_.app().resourceManager->ReadManifestFile("farm_pictures.xml"));
        tovek::tandry::skin()->load_resources("FarmPictures");
        game_.set_properties(farm_test::farm_language_xml, false);
        game_.set_properties(farm_test::farm_common_xml, true);
        tovek::game_random().seed(12345);

        GameSession& session = game_.session();
        session.select_user(session.users().create_user("Ann"));
        session.save_slot()->new_game("adventure");
        Game& game = *session.game();
        game.set_location_name("location_1");
        game.enter_zeda();
        farm_ = std::static_pointer_cast<Zeda>(game.current_zeda());
        farm_->start_day();
        ASSERT_FALSE(farm_->planted().empty());
        plant_ = farm_->planted().front();
        game.set_tutorial_vegetation(plant_);
    }
    void TearDown() override {
        plant_.reset();
        farm_.reset();
    }

    template <class Test>
    bool farm_until(Test test) {
        for (int tick = 0; tick < 6000; ++tick) {
            if (test())
                return true;
            farm_->update(0.01f);
        }
        return test();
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
