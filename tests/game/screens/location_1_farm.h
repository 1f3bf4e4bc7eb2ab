#pragma once
// The farm tests' small location_1 (farm_test_support.h) opened in the game driver: a new
// adventure of the player "Ann" on that farm, its day started, the first planted vegetation the
// game's tutorial vegetation of the hints "flower" and "water". The farm's pictures the sample does not declare are plain squares
// of a group of their own.
//
//     screens_test::write_location_1_files(game_);      // before the driver's start
//     game_.start(GameDriver::plain_base);
//     screens_test::Location1Farm farm;
//     ASSERT_NO_FATAL_FAILURE(farm.open(game_));
//     farm.farm->update(0.01f);
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/game_random.h"
#include "game/base/user_list.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/skin/skin.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/app/game_world_fixtures.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/zeda/farm_test_support.h"

namespace screens_test {

// The farm's pictures, a group of their own beside the sample's.
inline const char* const location_1_picture_ids[] = {"root/vegetations/romashka",
                                                      "root/vegetations/romashka_big",
                                                      "root/vegetations/bluebell",
                                                      "root/products/p_romashka_1",
                                                      "root/products/p_romashka_2",
                                                      "root/products/b_dew",
                                                      // The flowers the bouquet set asks for.
                                                      "root/products/f1a",
                                                      "root/products/f1b",
                                                      "root/products/f1c",
                                                      "root/products/f2a",
                                                      "root/products/f2b",
                                                      "root/products/f2c",
                                                      "root/products/f3a",
                                                      "root/products/f3b",
                                                      "root/products/f3c",
                                                      "root/products/f4a",
                                                      "root/products/f4b",
                                                      "root/products/f4c",
                                                      "root/products/f5a",
                                                      "root/products/f5b",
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

// The item catalogue, skills and location a new adventure on the farm reads.
inline void write_location_1_files(game_screens_test::GameDriver& game) {
    game.write("xml/locations/items.xml", game_world_test::items_xml);
    game.write("xml/locations/skills.xml", game_world_test::skills_xml);
    game.write("xml/locations/location_1.xml", farm_test::location_1_xml);
}

struct Location1Farm {
    // After the driver's start: the pictures and properties, then the game on the farm.
    void open(game_screens_test::GameDriver& game) {
        std::string manifest =
            "<ResourceManifest><Resources id=\"FarmPictures\"><SetDefaults path=\"data\" idprefix=\"\"/>";
        int n = 0;
        for (const char* id : location_1_picture_ids) {
            if (game.app().resourceManager->GetImageMap().count(id))
                continue;
            const std::string file = "farm_pictures/p" + std::to_string(n++);
            game.write_png("data/" + file + ".png", game_app_test::solid(20, 20, 0xFF40A040u));
            manifest += std::string("<Image id=\"") + id + "\" path=\"" + file + "\"/>";
        }
        manifest += "</Resources></ResourceManifest>";
        game.write("farm_pictures.xml", manifest);
        ASSERT_TRUE(game.app().resourceManager->ReadManifestFile("farm_pictures.xml"));
        tovek::tandry::skin()->load_resources("FarmPictures");
        game.set_properties(farm_test::farm_language_xml, false);
        game.set_properties(farm_test::farm_common_xml, true);
        tovek::game_random().seed(12345);

        tovek::harvora::GameSession& session = game.session();
        session.select_user(session.users().create_user("Ann"));
        session.save_slot()->new_game("adventure");
        tovek::harvora::Game& world = *session.game();
        world.set_location_name("location_1");
        world.enter_zeda();
        farm = std::static_pointer_cast<tovek::harvora::Zeda>(world.current_zeda());
        farm->start_day();
        ASSERT_FALSE(farm->planted().empty());
        plant = farm->planted().front();
        for (const char* hint : {"flower", "water"})
            world.set_tutorial_vegetation(hint, plant);
    }

    // Farm updates of 10 ms until the test holds (at most a minute of farm time).
    template <class Test>
    bool run_until(Test test) {
        for (int tick = 0; tick < 6000; ++tick) {
            if (test())
                return true;
            farm->update(0.01f);
        }
        return test();
    }

    std::shared_ptr<tovek::harvora::Zeda> farm;
    std::shared_ptr<tovek::harvora::Vegetation> plant;
};

}  // namespace screens_test
