/*
 * Builds a running game from XML text and generated pictures, so that a test can work on a real
 * farm at once. The FarmGame constructor registers the pictures, writes the location, seeds the
 * shared random generator, puts real factories for farm, plants, skill counter and rewards into
 * otherwise fake parts, and then makes the game and enters the farm. That order matters, as the
 * game is made from the finished parts and the farm is entered by location name. The XML constants
 * and the picture paths are tied together by names, so a new kind or object has to be added in
 * each place that mentions it.
 */
#pragma once
// A game on a small farm for the tests of the farm: location_1 with a rock, a well and its pail,
// three barrels and two boxes, three installed ridges and one not installed, a bouquet set of
// six entries (the last naming two products); the plant kinds
// romashka (two nodes of p_romashka_1, upgrading to romashka_big after three waterings) and
// bluebell (shooting b_dew); a skin with every picture they draw; the random generator seeded.
//
//     farm_test::FarmGame world;
//     Zeda& farm = world.farm();
//     farm.start_day();
//     farm.update(0.01f);
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "foundation/game_random.h"
#include "game/world/game.h"
#include "game/zeda/farm_rewards.h"
#include "game/zeda/skill_event_counter.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tests/game/app/game_world_fixtures.h"
#include "tests/game/zeda/field_test_support.h"

namespace farm_test {

// The object of a storage level names both an obstacle above it and the picture folder registered
// in FarmGame. Two levels may share one object: the third water level shows barrel_2 again, 30
// further right. In each storage the first level has price 0 and the later ones cost gold.
inline const char* const location_1_xml =
    "<zeda time=\"60\">"
    "<obstacle position=\"100 100\" dimensions=\"50 30\" image=\"rock\"/>"
    "<dynamic_obstacle name=\"well\" position=\"300 50\" dimensions=\"50 50\"/>"
    "<dynamic_obstacle name=\"pail\" position=\"360 80\" dimensions=\"25 15\"/>"
    "<dynamic_obstacle name=\"barrel_1\" position=\"600 400\" dimensions=\"25 30\"/>"
    "<dynamic_obstacle name=\"barrel_2\" position=\"630 400\" dimensions=\"25 30\"/>"
    "<dynamic_obstacle name=\"box_1\" position=\"690 150\" dimensions=\"25 30\"/>"
    "<water_storage>"
    "<level object=\"barrel_1\" position=\"600 400\" progress_height=\"16\" capacity=\"5\" price=\"0\"/>"
    "<level object=\"barrel_2\" position=\"630 400\" progress_height=\"16\" capacity=\"5\" price=\"60\"/>"
    "<level object=\"barrel_2\" position=\"660 400\" progress_height=\"16\" capacity=\"10\" price=\"150\"/>"
    "</water_storage>"
    "<product_storage>"
    "<level object=\"box_1\" position=\"690 150\" progress_height=\"16\" capacity=\"6\" price=\"0\"/>"
    "<level object=\"box_1\" position=\"720 150\" progress_height=\"16\" capacity=\"6\" price=\"80\"/>"
    "</product_storage>"
    "<buy_vegetation_set vegetations=\"romashka; bluebell\"/>"
    "<well_object well=\"well\" pail=\"pail\"/>"
    "<shop><buy items=\"ridges;water_storage;product_storage;well\"/></shop>"
    "</zeda>";

// The counts (ridges_count, bouquet_count, nodes_count, available_products) stand beside numbered
// elements and have to be changed along with them. Where a minimum equals its maximum, as in the
// product delay of 2 for bluebell or the hunger of 40 for romashka_big, the random draw has no
// room and a test can count on the value. The starting gold of 60 is exactly the price of the
// second water level.
inline const char* const farm_language_xml =
    "<root><common gold_at_start=\"60\" vegetations_at_start=\"romashka\" water_at_start=\"5\"/>"
    "<locations><location_1><zeda><ridges>"
    "<at_start ridges_count=\"3\">"
    "<ridge_1 position=\"100; 300\" dimensions=\"60; 40\"/>"
    "<ridge_2 position=\"250; 300\" dimensions=\"60; 40\"/>"
    "<ridge_3 position=\"400; 300\" dimensions=\"60; 40\"/>"
    "</at_start>"
    "<not_installed ridges_count=\"1\"><ridge_1 position=\"550; 300\" dimensions=\"60; 40\"/></not_installed>"
    "</ridges></zeda>"
    "<bouquet_set bouquet_count=\"6\">"
    "<bouquet.00001 bouquet=\"p_romashka_1; p_romashka_1; p_romashka_2\"/>"
    "<bouquet.00002 bouquet=\"f1a; f1b; f1c\"/><bouquet.00003 bouquet=\"f2a; f2b; f2c\"/>"
    "<bouquet.00004 bouquet=\"f3a; f3b; f3c\"/><bouquet.00005 bouquet=\"f4a; f4b; f4c\"/>"
    "<bouquet.00006 bouquet=\"f5a; f5b\"/>"
    "</bouquet_set></location_1></locations>"
    "<vegetations>"
    "<romashka image_offset=\"-20; -60\" upgrade=\"3\" upgrade_to_vegetation=\"romashka_big\" min_product_delay=\"4\" "
    "max_product_delay=\"8\" hunger_min=\"20\" hunger_max=\"30\" life=\"10\" exp_for_pour=\"2\" price_sell=\"5\" "
    "price_buy=\"10\">"
    "<nodes nodes_count=\"2\"><node_1 offset=\"10; 10\" base_angle=\"0\" available_products=\"0\"/>"
    "<node_2 offset=\"60; 10\" base_angle=\"10\" available_products=\"0\"/></nodes>"
    "<products available_products=\"1\"><product_1 product=\"p_romashka_1\" probability=\"1\"/></products>"
    "</romashka>"
    "<romashka_big image_offset=\"-20; -60\" upgrade=\"-1\" hunger_min=\"40\" hunger_max=\"40\" life=\"20\">"
    "<nodes nodes_count=\"1\"><node_1 offset=\"20; 10\"/></nodes>"
    "<products available_products=\"1\"><product_1 product=\"p_romashka_2\" probability=\"1\"/></products>"
    "</romashka_big>"
    "<bluebell image_offset=\"-20; -60\" min_product_delay=\"2\" max_product_delay=\"2\" hunger_min=\"50\" "
    "hunger_max=\"50\">"
    "<nodes nodes_count=\"1\"><node_1 offset=\"20; 10\"/></nodes>"
    "<products available_products=\"1\"><product_1 product=\"b_dew\" probability=\"1\"/></products>"
    "</bluebell>"
    "</vegetations></root>";

// The product names here are those the plant kinds refer to in farm_language_xml. The flowers f1a
// to f5b of the bouquets have pictures but no entry here, so they have no price or exp. The bonus
// of b_dew is listed twice and the list ends in a semicolon.
inline const char* const farm_common_xml =
    "<root><vegetations vegetations=\"romashka; romashka_big; bluebell\"/><products>"
    "<p_romashka_1 price=\"4\" exp=\"3\"/>"
    "<p_romashka_2 price=\"9\" exp=\"5\"/>"
    "<b_dew price=\"1\" exp=\"7\" shooting=\"true\" bonuses=\"add_water; add_water;\"/>"
    "</products></root>";

// A picture of one colour.
inline std::unique_ptr<Lumo::MemoryImage> plain(int width, int height, std::uint32_t colour = 0xFF40A040u) {
    // The colour carries its alpha in the top byte, so the default is opaque and the whole
    // rectangle is solid, unlike sprite().
    return field_test::picture(width, height, [colour](int, int) { return colour; });
}

// A sprite as plant art is: opaque inside an ellipse, half transparent on its rim, clear outside.
inline std::unique_ptr<Lumo::MemoryImage> sprite(int width, int height, std::uint32_t colour) {
    return field_test::picture(width, height, [=](int x, int y) {
        // Measures from the middle of the pixel and scales by half the width, so the picture spans
        // -1 to 1. In a 40 wide picture x = 0 gives (0.5 - 20) / 20 = -0.975.
        const double dx = (x + 0.5 - width / 2.0) / (width / 2.0);
        const double dy = (y + 0.5 - height / 2.0) / (height / 2.0);
        const double distance = dx * dx + dy * dy;
        // The distance is squared, so the opaque part ends at about 0.89 of the radius. In a 40 by
        // 60 picture the pixel (0, 30) gives about 0.95 and is half transparent, while the corner
        // (0, 0) gives about 1.92 and is clear.
        const std::uint32_t alpha = distance < 0.8 ? 0xFF : distance < 1.0 ? 0x80 : 0x00;
        // The alpha of the given colour is replaced: 0xFF40A040 becomes 0x8040A040 on the rim.
        return alpha << 24 | (colour & 0x00FFFFFFu);
    });
}

class FarmGame {
public:
    // adjust_parts may change the game's parts before the game is made.
    explicit FarmGame(const std::string& location = location_1_xml, std::uint32_t seed = 12345,
                      const std::string& language = farm_language_xml,
                      const std::function<void(tovek::harvora::GameParts&)>& adjust_parts = {})
        : data_(game_world_test::items_xml, game_world_test::skills_xml, language, farm_common_xml) {
        // The size fits the image_offset of -20; -60 in the plant kinds: half the width and the
        // full height, which sets the picture centred above its anchor point.
        for (const char* kind : {"romashka", "romashka_big", "bluebell"}) skin_.add_image(std::string("root/vegetations/") + kind, sprite(40, 60, 0xFF40A040u));
        for (const char* kind : {"p_romashka_1", "p_romashka_2", "b_dew"}) skin_.add_image(std::string("root/products/") + kind, plain(10, 12, 0xFFE0E020u));
        // The flowers the bouquet set asks for.
        for (const char* kind : {"f1a", "f1b", "f1c", "f2a", "f2b", "f2c", "f3a", "f3b", "f3c", "f4a", "f4b", "f4c", "f5a", "f5b"})
            skin_.add_image(std::string("root/products/") + kind, plain(10, 12, 0xFFE0E020u));
        skin_.add_image("root/waterpot", plain(16, 16, 0xFF2040E0u));
        // As large as the rock's dimensions in location_1_xml.
        skin_.add_image("root/obstacles/rock", plain(50, 30, 0xFF808080u));
        // Two sets of pictures serve the three water levels, since the last two share barrel_2.
        for (const char* object : {"barrel_1", "barrel_2"}) {
            for (const char* part : {"barrel", "water", "mask"}) {
                skin_.add_image(std::string("root/water_storage/") + object + "/" + part, plain(25, 30));
            }
        }
        for (const char* part : {"storage", "content", "mask"}) skin_.add_image(std::string("root/product_storage/box_1/") + part, plain(25, 30));
        // The file name must match the location name set below. A test that passes its own
        // location changes the text, not the name.
        data_.write("xml/locations/location_1.xml", location);
        // Seeded before the game is made, so that draws during its making and on entering the farm
        // repeat as well. The generator is shared by the whole program: making a second FarmGame
        // restarts the sequence for the first one too.
        tovek::game_random().seed(seed);
        tovek::harvora::GameParts parts = game_world_test::fake_parts(&journal_, data_.common());
        parts.make_zeda = [](tovek::harvora::Game& game, const std::string& name) {
            return std::make_shared<tovek::harvora::Zeda>(game, name);
        };
        parts.make_zeda_for_loading = [](tovek::harvora::Game& game) { return std::make_shared<tovek::harvora::Zeda>(game); };
        // The return type is spelled out because the lambda would otherwise return a pointer to
        // Vegetation, not to the InventoryItem named here. The kind is not checked; whatever name
        // is asked for is given to the plant.
        parts.make_vegetation = [](const std::string& kind) -> std::shared_ptr<tovek::harvora::InventoryItem> {
            auto plant = std::make_shared<tovek::harvora::Vegetation>();
            plant->set_name(kind);
            return plant;
        };
        // The counter works on the skill events of the game it is made for, so every game made
        // from these parts gets its own.
        parts.make_skill_event_counter = [](tovek::harvora::Game& game) -> std::unique_ptr<tovek::harvora::GameEventsListener> {
            return std::make_unique<tovek::harvora::SkillEventCounter>(game.skill_events());
        };
        parts.make_farm_rewards = [](tovek::harvora::Game& game) -> std::unique_ptr<tovek::harvora::FarmRewardsSite> {
            return std::make_unique<tovek::harvora::FarmRewards>(game);
        };
        // Runs after the factories are set, so a test can replace any of them. The check is needed
        // because calling an empty std::function throws.
        if (adjust_parts) adjust_parts(parts);
        // Copied after the adjustment, so a further game made from parts() gets the same changes.
        parts_ = parts;
        game_ = std::make_unique<tovek::harvora::Game>("adventure", parts);
        game_->set_location_name("location_1");
        // Needs the location name set just before. It also gives the game its current farm,
        // without which farm() would have nothing to return.
        game_->enter_zeda();
    }

    tovek::harvora::Game& game() { return *game_; }
    // The cast is unchecked and holds because make_zeda creates a Zeda; a test whose adjust_parts
    // makes another type must not call this. The reference doesn't keep the farm alive, so fetch
    // it again after the game changes farms.
    tovek::harvora::Zeda& farm() { return *std::static_pointer_cast<tovek::harvora::Zeda>(game_->current_zeda()); }
    field_test::FieldWorld& skin() { return skin_; }
    game_world_test::DataFolder& data() { return data_; }
    // The parts the game was made of, for more games of the same world (a save slot's).
    const tovek::harvora::GameParts& parts() const { return parts_; }

private:
    field_test::FieldWorld skin_;
    game_world_test::DataFolder data_;
    // The fake parts are given its address, so it has to outlive the game made from them.
    game_world_test::Journal journal_;
    tovek::harvora::GameParts parts_;
    // Declared last so that it is destroyed first, while the parts, journal, data and skin it was
    // built on still exist.
    std::unique_ptr<tovek::harvora::Game> game_;
};

}  // namespace farm_test
