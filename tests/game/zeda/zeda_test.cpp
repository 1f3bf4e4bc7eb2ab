// The farm of a location: what a new farm reads from its document, its dynamic obstacles and
// ridges, the day's clock and weather, and the quest actions on the field.
#include "game/zeda/zeda.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/world/events_broadcaster.h"
#include "game/world/item_kinds.h"
#include "game/zeda/obstacle.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tests/game/zeda/farm_test_support.h"
#include "tests/support/picture_files.h"

namespace {

using tovek::harvora::LocationError;
using tovek::harvora::Obstacle;
using tovek::harvora::Ridge;
using tovek::harvora::Vegetation;
using tovek::harvora::Zeda;
using tovek::math::Point2I;

// How many cells of the rectangle the way map counts as blocked.
int blocked_cells(const tovek::harvora::WayMap& map, const Point2I& top_left, int width, int height) {
    // Counts cells by their points, with all four edges of the rectangle included. Rows lie 15
    // apart, so for the rock at y 100 to 130 the rows at 105 and 120 fall inside, and its 6
    // blocked cells are two rows of three.
    int blocked = 0;
    for (int column = 0; column < map.columns(); ++column) {
        for (int row = 0; row < map.rows(); ++row) {
            const Point2I point = map.cell_to_point(column, row);
            const bool inside = point.x >= top_left.x && point.x <= top_left.x + width && point.y >= top_left.y &&
                                point.y <= top_left.y + height;
            if (inside && !map.is_passable(column, row)) ++blocked;
        }
    }
    return blocked;
}

// The names come in the order of the obstacle list, which is the order of placing. An obstacle is
// matched by being the same object, so the rock, which has no name, is left out, and one placed
// twice would be listed twice.
std::vector<std::string> placed_names(const Zeda& farm) {
    std::vector<std::string> names;
    for (const auto& obstacle : farm.obstacles()) {
        for (const auto& [name, dynamic] : farm.dynamic_obstacles()) {
            if (dynamic == obstacle) names.push_back(name);
        }
    }
    return names;
}

TEST(ZedaTest, ANewFarmStandsAsItsDocumentAndPropertiesSay) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    EXPECT_EQ(farm.location_name(), "location_1");
    EXPECT_EQ(farm.day_length(), 60.0f);
    EXPECT_EQ(farm.time_left(), 60.0f);
    // The new farm's weather counts as chosen already, so starting its first day does not draw
    // one.
    EXPECT_EQ(farm.day_weather(), (tovek::harvora::DayWeather{true, tovek::harvora::weather_normal}));
    EXPECT_EQ(farm.well_name(), "well");
    EXPECT_EQ(farm.pail_name(), "pail");
    EXPECT_EQ(farm.buyable_vegetations(), std::vector<std::string>({"romashka", "bluebell"}));
    // The document names five, but only the first barrel and the first box are placed at the
    // start; with the rock that makes the three obstacles below.
    EXPECT_EQ(farm.dynamic_obstacles().size(), 5u);
    ASSERT_NE(farm.inventory().section("product"), nullptr);

    // The rock, then the first barrel and the first box.
    ASSERT_EQ(farm.obstacles().size(), 3u);
    EXPECT_EQ(farm.obstacles().front()->image_name(), "rock");
    EXPECT_EQ(placed_names(farm), std::vector<std::string>({"barrel_1", "box_1"}));
    EXPECT_EQ(farm.water_storage().barrel_count(), 1);
    EXPECT_EQ(farm.product_storage().box_count(), 1);
    EXPECT_EQ(farm.water_storage_capacity(), 5);
    EXPECT_EQ(farm.product_storage_capacity(), 6);
    EXPECT_EQ(blocked_cells(farm.way_map(), Point2I(100, 100), 50, 30), 6);

    // Three installed ridges where their groups say, one more waiting; the start plant on one.
    ASSERT_EQ(farm.installed_ridge_count(), 3);
    // The count takes in the installed ridges and the waiting one.
    EXPECT_EQ(farm.ridge_count(), 4);
    EXPECT_EQ(farm.ridges().front()->position(), Point2I(130, 320));
    EXPECT_TRUE(farm.ridges().front()->on_way_map());
    EXPECT_FALSE(farm.uninstalled_ridges().front()->on_way_map());
    EXPECT_EQ(farm.uninstalled_ridges().front()->position(), Point2I(580, 320));
    // The waiting ridge is centred on (580, 320) and is 60 by 40, so it would cover 550 to 610 and
    // 300 to 340. Until it is installed, those cells stay open.
    EXPECT_EQ(blocked_cells(farm.way_map(), Point2I(550, 300), 60, 40), 0);
    EXPECT_EQ(farm.planted_ridge_count(), 1);
    EXPECT_TRUE(farm.any_ridge_free());
    // As much as the one barrel holds, so the farm starts with its water full.
    EXPECT_EQ(farm.inventory().count(tovek::harvora::Water()), 5);
}

TEST(ZedaTest, DocumentsThatMakeNoFarmAreRefusedWithTheirProblem) {
    struct Case {
        std::string document;
        const char* message;
    };
    const std::string good = farm_test::location_1_xml;
    const auto without = [&](const std::string& part) {
        std::string text = good;
        // If the part is not in the document, erase throws, so a case cannot pass on by with a
        // document that was never changed.
        const std::size_t at = text.find(part);
        return text.erase(at, part.size());
    };
    const Case cases[] = {
        {"<farm/>", "location_7.xml: no \"zeda\" node."},
        {without("<product_storage>"), "has no box level"},
        {std::string(good).replace(good.find("100 100"), 7, "100"), "\"position\" is not two integers"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.message);
        farm_test::FarmGame world;
        // The broken document gets a location of its own. The world's farm has been built from the
        // good one by then, so only the farm made below can fail.
        world.data().write("xml/locations/location_7.xml", test.document);
        try {
            Zeda farm(world.game(), "location_7");
            // Reached only when the constructor throws nothing. Any error other than a
            // LocationError leaves the test as a failure too.
            ADD_FAILURE() << "a farm was made";
        } catch (const LocationError& error) {
            EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos) << error.what();
        }
    }
}

// A storage level whose "position" is not two integers stands at (0, 0), and a well or pail
// name that no dynamic obstacle has places nothing: the farm is made all the same.
TEST(ZedaTest, OddLevelPositionsAndUnknownWellObstaclesStillMakeAFarm) {
    struct Case {
        const char* written;
        const char* instead;
        Point2I first_barrel;
        const char* well;
        const char* pail;
    };
    // The text includes progress_height so that the search hits the barrel level and no other
    // position. No number, three numbers and one number are tried, and each gives (0, 0) instead
    // of an error.
    const Case cases[] = {
        {"position=\"600 400\" progress_height", "position=\"x\" progress_height", Point2I(0, 0), "well", "pail"},
        {"position=\"600 400\" progress_height", "position=\"600 400 7\" progress_height", Point2I(0, 0), "well", "pail"},
        {"position=\"600 400\" progress_height", "position=\"600\" progress_height", Point2I(0, 0), "well", "pail"},
        {"pail=\"pail\"", "pail=\"bucket\"", Point2I(600, 400), "well", "bucket"},
        {"well=\"well\"", "well=\"spring\"", Point2I(600, 400), "spring", "pail"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.instead);
        std::string document = farm_test::location_1_xml;
        document.replace(document.find(test.written), std::string(test.written).size(), test.instead);
        farm_test::FarmGame world(document);
        Zeda& farm = world.farm();
        EXPECT_EQ(farm.water_storage().level_position(0), test.first_barrel);
        EXPECT_EQ(farm.water_storage().barrel_count(), 1);
        EXPECT_EQ(farm.well_name(), test.well);
        EXPECT_EQ(farm.pail_name(), test.pail);
        // Counted before placing, as the start obstacles are there already.
        const std::size_t obstacles = farm.obstacles().size();
        farm.place_dynamic_obstacle(test.well);
        farm.place_dynamic_obstacle(test.pail);
        // Each comparison adds 1 or 0. With both names known the count goes from 3 to 5, with one
        // renamed it goes to 4. The names are made strings because comparing two char pointers
        // would compare addresses.
        EXPECT_EQ(farm.obstacles().size(), obstacles + (test.well == std::string("well")) + (test.pail == std::string("pail")))
            << "an unknown name places nothing";
        // Neither name belongs to a dynamic obstacle, even where the document uses it for the well
        // or the pail, so there is nothing to take off.
        EXPECT_FALSE(farm.remove_dynamic_obstacle("bucket"));
        EXPECT_FALSE(farm.remove_dynamic_obstacle("spring"));
    }
}

// An obstacle's "position" or "dimensions" of more than two numbers gives its rectangle the
// first two.
TEST(ZedaTest, AnObstacleTakesTheFirstTwoOfMoreNumbers) {
    std::string document = farm_test::location_1_xml;
    const std::string rock = "position=\"100 100\" dimensions=\"50 30\"";
    // The same extra number makes a storage level fall back to (0, 0), while here the 7 and the
    // two 9s are simply dropped.
    document.replace(document.find(rock), rock.size(), "position=\"100 100 7\" dimensions=\"50 30 9 9\"");
    farm_test::FarmGame world(document);
    const auto& obstacles = world.farm().obstacles();
    const auto found = std::find_if(obstacles.begin(), obstacles.end(),
                                    [](const auto& obstacle) { return obstacle->position() == Point2I(100, 100); });
    // Guards the dereference below, should no obstacle stand at the expected place.
    ASSERT_NE(found, obstacles.end());
    EXPECT_EQ((*found)->dimensions(), tovek::math::Dimensions2I(50, 30));
}

TEST(ZedaTest, ADynamicObstacleIsPlacedOnceAndRemovedOnlyWhenPlaced) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    // False for two different reasons: "well" is known but not placed yet, and "no_such" is not
    // known at all.
    EXPECT_FALSE(farm.remove_dynamic_obstacle("well"));
    EXPECT_FALSE(farm.remove_dynamic_obstacle("no_such"));
    farm.place_dynamic_obstacle("well");
    farm.place_dynamic_obstacle("well");
    // Placing an unknown name is passed over in silence, whereas asking for the obstacle by that
    // name throws, as the last check shows.
    farm.place_dynamic_obstacle("no_such");
    const std::vector<std::string> placed = placed_names(farm);
    EXPECT_EQ(std::count(placed.begin(), placed.end(), "well"), 1);
    EXPECT_EQ(blocked_cells(farm.way_map(), Point2I(300, 50), 50, 50), 9);
    EXPECT_TRUE(farm.remove_dynamic_obstacle("well"));
    // One removal must free all nine cells. Had the second placing been counted on the way map as
    // well, they would still be blocked here.
    EXPECT_EQ(blocked_cells(farm.way_map(), Point2I(300, 50), 50, 50), 0);
    EXPECT_THROW(farm.dynamic_obstacle("no_such"), LocationError);
}

// A quest gives the farm its well and takes it away again: the well item, its control and the
// obstacles of the well and its pail come and go together.
TEST(ZedaTest, AQuestGivesAndTakesTheWellWithItsItemAndObstacles) {
    farm_test::FarmGame world;
    // The pictures are in the skin before add_well is called, since that call builds the well's
    // control.
    for (const char* part : {"pail", "water", "mask"})
        world.skin().add_image(std::string("root/pail/") + part, farm_test::plain(20, 16));
    Zeda& farm = world.farm();
    tovek::harvora::WellItem well_item;
    well_item.load("well");
    // Asks the game which inventory holds such an item and counts there, anew at each call, so it
    // shows the state at the moment of the check.
    const auto wells = [&] { return world.game().inventory_for(well_item).count(well_item); };
    const auto placed = [&](const char* name) {
        const std::vector<std::string> names = placed_names(farm);
        return std::count(names.begin(), names.end(), name);
    };
    ASSERT_FALSE(farm.has_well());

    // Taking the well from a farm that has none must do nothing and must not fail.
    farm.remove_well();
    EXPECT_EQ(wells(), 0) << "nothing to take away";
    farm.add_well();
    // The second call finds the well in place and changes nothing; the counts below stay at 1 for
    // the item and for both obstacles.
    farm.add_well();
    ASSERT_TRUE(farm.has_well()) << "the catalogue's well built its control";
    EXPECT_EQ(wells(), 1) << "a farm with a well is given none";
    EXPECT_EQ(placed("well"), 1);
    EXPECT_EQ(placed("pail"), 1);
    EXPECT_EQ(blocked_cells(farm.way_map(), Point2I(300, 50), 50, 50), 9);

    farm.remove_well();
    EXPECT_FALSE(farm.has_well());
    EXPECT_EQ(wells(), 0);
    EXPECT_EQ(placed("well"), 0);
    EXPECT_EQ(placed("pail"), 0);
    EXPECT_EQ(blocked_cells(farm.way_map(), Point2I(300, 50), 50, 50), 0);

    // Switching the well's sale off takes the well too; switching it on gives none.
    farm.add_well();
    // Allowing the sale while a well stands leaves the well alone. Only the switch to false takes
    // it away.
    farm.set_can_buy_well(true);
    EXPECT_TRUE(farm.has_well());
    farm.set_can_buy_well(false);
    EXPECT_FALSE(farm.can_buy_well());
    EXPECT_FALSE(farm.has_well());
    EXPECT_EQ(wells(), 0);
    farm.set_can_buy_well(true);
    EXPECT_FALSE(farm.has_well());
}

TEST(ZedaTest, AFarmThatNamesNoWellOfTheCatalogueIsGivenNone) {
    struct Case {
        const char* what;
        const char* well_object;
    };
    // In the second case "pail" is the name of a dynamic obstacle but of no well in the catalogue.
    // An obstacle could therefore be placed by that name, which is why the placed names are
    // compared before and after.
    const Case cases[] = {
        {"no well object", ""},
        {"a well the catalogue lacks", "<well_object well=\"pail\" pail=\"pail\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string location = farm_test::location_1_xml;
        const std::string well_object = "<well_object well=\"well\" pail=\"pail\"/>";
        location.replace(location.find(well_object), well_object.size(), c.well_object);
        farm_test::FarmGame world(location);
        const std::vector<std::string> placed = placed_names(world.farm());
        world.farm().add_well();
        EXPECT_FALSE(world.farm().has_well());
        EXPECT_EQ(placed_names(world.farm()), placed) << "no obstacle was placed";
        world.farm().remove_well();
        EXPECT_FALSE(world.farm().has_well());
    }
}

TEST(ZedaTest, StoragesAreBoughtThroughTheFarm) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    EXPECT_EQ(farm.next_storage_price(tovek::harvora::StorageKind::water), 60);
    EXPECT_TRUE(farm.can_add_storage_level(tovek::harvora::StorageKind::product));
    farm.add_storage_level(tovek::harvora::StorageKind::water);
    EXPECT_EQ(farm.water_capacity(), 10);
    // At the start the barrel stood before the box. After the purchase both barrels come behind
    // it, so the old barrel has moved to the end together with the new one.
    EXPECT_EQ(placed_names(farm), std::vector<std::string>({"box_1", "barrel_1", "barrel_2"}));

    // A quest takes a barrel away: the water beyond the capacity goes with it.
    for (int i = 0; i < 4; ++i) world.game().add_item(std::make_shared<tovek::harvora::Water>());
    EXPECT_EQ(farm.water_held(), 9);
    farm.water_storage().set_barrels(1);
    // One barrel holds 5, so 4 of the 9 are lost.
    EXPECT_EQ(farm.water_held(), 5);
    EXPECT_EQ(placed_names(farm), std::vector<std::string>({"box_1", "barrel_1"}));
}

TEST(ZedaTest, TheDayRunsDownAndEndsExactlyAtZero) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    farm.start_day();
    const auto plant = farm.planted().front();
    farm.update(0.01f);
    // Taken after one small tick, so that the tick that ends the day is the only thing between the
    // two readings.
    const float water_left = plant->water_left();
    EXPECT_FLOAT_EQ(farm.time_left(), 59.99f);
    // Far more than the 59.99 left. The time stops at exactly 0 and does not go below, which is
    // why the next check compares without a tolerance.
    farm.update(100.0f);
    EXPECT_EQ(farm.time_left(), 0.0f);
    EXPECT_TRUE(farm.day_over());
    EXPECT_EQ(plant->water_left(), water_left) << "nothing else moves on the tick that ends the day";
}

TEST(ZedaTest, TheWeatherIsDrawnOnceADayAndNormalUntilTheFifthDay) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    farm.start_day();
    EXPECT_EQ(farm.weather(), 0) << "a new farm's first day is normal";
    for (int day = 1; day <= 12; ++day) {
        // A new day clears the choice of weather and arms the start sound. The weather is drawn by
        // start_day and not here.
        world.game().start_new_day();
        EXPECT_FALSE(farm.day_weather().chosen);
        EXPECT_TRUE(farm.day_start_sound_armed());
        farm.start_day();
        const std::int32_t kind = farm.weather();
        farm.start_day();  // travelling to the farm again the same day
        // A second draw could give the same kind by chance, so a single day would prove little;
        // the loop repeats the check over twelve days.
        EXPECT_EQ(farm.weather(), kind);
        // Later days may also turn out normal, so for them only the range from 0 to 2 can be
        // checked.
        if (world.game().day() <= 4) {
            EXPECT_EQ(kind, 0);
        }
        EXPECT_GE(kind, 0);
        EXPECT_LE(kind, 2);
        // The first tick of the day uses up the start sound.
        farm.update(0.01f);
        EXPECT_FALSE(farm.day_start_sound_armed());
    }
}

TEST(ZedaTest, SetRidgesKeepsPlantedRidgesInstalledFirst) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    // The first installed ridge with a plant, or null when there is none. The shared pointer keeps
    // the ridge for comparison after the lists have changed.
    const std::shared_ptr<Ridge> planted_ridge = [&] {
        for (const auto& ridge : farm.ridges())
            if (ridge->vegetation()) return ridge;
        return std::shared_ptr<Ridge>();
    }();
    ASSERT_TRUE(planted_ridge);

    // Asking for more ridges than exist changes nothing: three stay installed and one waits.
    farm.set_ridges(4, 1);  // five asked, four exist
    EXPECT_EQ(farm.installed_ridge_count(), 3);

    farm.set_ridges(1, 1);
    ASSERT_EQ(farm.installed_ridge_count(), 1);
    // Only one ridge may stay installed, and it is the planted one, so the plant is not lost.
    EXPECT_EQ(farm.ridges().front(), planted_ridge);
    EXPECT_EQ(farm.uninstalled_ridges().size(), 1u);
    EXPECT_EQ(farm.spare_ridges().size(), 2u);
    // One installed and one waiting; the two spare ridges are not part of the count.
    EXPECT_EQ(farm.ridge_count(), 2);

    // With no place left even the planted ridge goes, and its plant goes with it.
    farm.set_ridges(0, 0);
    EXPECT_EQ(farm.installed_ridge_count(), 0);
    EXPECT_EQ(farm.planted_ridge_count(), 0);
    EXPECT_EQ(farm.inventory().count("vegetation", "romashka"), 0) << "the plant left with its ridge";
    for (int column = 0; column < farm.way_map().columns(); ++column) {
        for (int row = 0; row < farm.way_map().rows(); ++row) {
            const Point2I point = farm.way_map().cell_to_point(column, row);
            // The strip from the first bed's left edge, 130 less 30, over all three beds that were
            // installed. Every cell in it must be open again.
            if (point.y >= 300 && point.y <= 340 && point.x >= 100 && point.x <= 460) {
                EXPECT_TRUE(farm.way_map().is_passable(column, row)) << column << ", " << row;
            }
        }
    }

    // The ridges come back from the spare ones. Two of the four are installed, none waits and two
    // stay spare, so no ridge was destroyed on the way to zero.
    farm.set_ridges(2, 0);
    EXPECT_EQ(farm.installed_ridge_count(), 2);
    EXPECT_TRUE(farm.uninstalled_ridges().empty());
    EXPECT_EQ(farm.spare_ridges().size(), 2u);
}

TEST(ZedaTest, InstallingARidgeTakesOnlyOneThatWaits) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    const std::shared_ptr<Ridge> waiting = farm.uninstalled_ridges().front();
    // This ridge is installed already, so the call must not add it again.
    farm.install_ridge(farm.ridges().front());
    EXPECT_EQ(farm.installed_ridge_count(), 3);
    farm.install_ridge(waiting);
    EXPECT_EQ(farm.installed_ridge_count(), 4);
    EXPECT_TRUE(farm.uninstalled_ridges().empty());
    EXPECT_TRUE(waiting->on_way_map());
    EXPECT_GT(blocked_cells(farm.way_map(), Point2I(550, 300), 60, 40), 0);
}

TEST(ZedaTest, BuyableVegetationsMoveToTheEndOrLeave) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    // The name is on the list already. Enabling it again moves it behind "bluebell" instead of
    // adding a second entry.
    farm.enable_buy_vegetation("romashka");
    EXPECT_EQ(farm.buyable_vegetations(), std::vector<std::string>({"bluebell", "romashka"}));
    farm.enable_buy_vegetation("sunflower");
    farm.disable_buy_vegetation("bluebell");
    // Disabling a name that is not on the list leaves the list as it is.
    farm.disable_buy_vegetation("no_such");
    EXPECT_EQ(farm.buyable_vegetations(), std::vector<std::string>({"romashka", "sunflower"}));
}

// The document's list is taken as written: a name the item catalogue does not know stays.
TEST(ZedaTest, TheBuyableVegetationsAreTheDocumentsList) {
    std::string location = farm_test::location_1_xml;
    const std::string list = "vegetations=\"romashka; bluebell\"";
    // Blanks around a name are cut off, with or without a blank after the semicolon.
    location.replace(location.find(list), list.size(), "vegetations=\" romashka ; cactus;bluebell\"");
    farm_test::FarmGame world(location);
    EXPECT_EQ(world.farm().buyable_vegetations(), std::vector<std::string>({"romashka", "cactus", "bluebell"}));
}

TEST(ZedaTest, TheFieldDrawsInDepthOrder) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    farm.start_day();
    const auto plant = farm.planted().front();
    // Products on both nodes, and thirsty enough to show red.
    const auto ready = [&] { return plant->water_left() < plant->water_period() * 0.2f && !plant->products().has_free_node(); };
    // At most 6000 ticks of 0.01, a whole day of 60, so a plant that never gets ready ends the
    // loop and does not hang the test.
    for (int tick = 0; tick < 6000 && !ready(); ++tick) farm.update(0.01f);
    // The loop may also have ended by its limit; without a thirsty plant the picture compared
    // below would be a different one.
    ASSERT_TRUE(plant->is_hungry());
    tovek::harvora::DrawOrder order;
    farm.order_objects(order);
    // The storages, the rock, the barrel and box obstacles, three beds and the plant.
    ASSERT_EQ(order.size(), 2u + 3u + 3u + 1u);
    EXPECT_EQ(order.at(0), farm.ridges().front()->obstacle().get()) << "beds lie under everything";
    // Equal keys are allowed, so the order among objects of the same depth is not checked here.
    for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LE(order.key_at(i - 1), order.key_at(i));

    // A chequered ground of two greens in squares of 50, so that a wrong blend or a gap in the
    // drawing shows against it.
    auto frame = field_test::picture(800, 600, [](int x, int y) { return (x / 50 + y / 50) % 2 ? 0xFF306030u : 0xFF408040u; });
    Lumo::Graphics graphics(frame.get());
    farm.draw_field(graphics, order);
    displaytest::Picture picture;
    picture.width = frame->GetWidth();
    picture.height = frame->GetHeight();
    picture.argb.assign(frame->GetBits(), frame->GetBits() + picture.width * picture.height);
    // The helper returns an empty text when the drawing matches the stored picture, and otherwise
    // tells the difference. Any change to how the field looks needs a new stored picture.
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/game/zeda/field.png", picture), "");
}

TEST(ZedaTest, AQuestItemLyingOnTheFieldIsDrawnUnderTheFieldObjects) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    farm.start_day();
    constexpr std::uint32_t key_colour = 0xFFFF00FFu;
    world.skin().add_image("root/quest_items/lost_key", farm_test::plain(12, 12, key_colour));
    // Draws the whole field on a fresh plain ground at each call and returns one pixel, so nothing
    // from an earlier call is left in it.
    const auto field_at = [&farm](const Point2I& point) {
        auto frame = farm_test::plain(800, 600, 0xFF306030u);
        Lumo::Graphics graphics(frame.get());
        tovek::harvora::DrawOrder order;
        farm.draw_field(graphics, order);
        return frame->GetBits()[point.y * frame->GetWidth() + point.x];
    };

    world.game().enable_bug_item("lost_key", 1);
    const Point2I dropped_at(500, 250);
    // Shows that the key's colour does not come from the ground or from another object at this
    // point.
    EXPECT_NE(field_at(dropped_at), key_colour) << "nothing lies there yet";
    farm.drop_bug_items({"lost_key"}, dropped_at);
    ASSERT_EQ(farm.dropped_items().size(), 1u);
    const auto key = farm.dropped_items().begin()->second;
    // Three seconds, enough for the key to land. It need not lie where it was dropped, so the
    // place is read from the key itself.
    for (int tick = 0; tick < 300; ++tick) farm.update(0.01f);
    const Point2I landed = key->position();
    EXPECT_EQ(field_at(landed), key_colour) << "the key lies where it landed";
    // The picture is 12 wide, so centred it reaches 6 to each side: 5 away is still the key and 7
    // away is the ground.
    EXPECT_EQ(field_at(Point2I(landed.x + 5, landed.y + 5)), key_colour) << "centred on its position";
    EXPECT_NE(field_at(Point2I(landed.x + 7, landed.y + 7)), key_colour);

    // Under the rock (its picture covers 100..150 x 100..130), the rock hides the key.
    key->set_position(Point2I(125, 115));
    EXPECT_EQ(field_at(Point2I(125, 115)), 0xFF808080u);
}

TEST(ZedaTest, AReversedLandingWindowUsesItsFirstRowAlone) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    auto product = std::make_shared<tovek::harvora::Product>();
    product->set_name("p_romashka_1");
    // Thrown from 400 px above the ridge's centre: the rows run from the ridge (row 33) up to
    // 200 px below the start (row 17), a window upside down.
    ASSERT_TRUE(farm.drop_flying_product({400, 100}, 500, product, *farm.planted().front()));
    // The ridge's centre is at y 500, and row 33 is the one that holds it, at 33 times 15, which
    // is 495.
    EXPECT_EQ(product->position().y, 33 * 15);
}

// "time" is read as its leading number, 0 and below included; only a text that gives no finite
// number keeps the ten seconds, since such a day would never end.
TEST(ZedaTest, TheDayLengthIsTheLeadingNumberOfTime) {
    const struct {
        const char* time;
        float length;
    } cases[] = {{"0", 0.0f}, {"-5", -5.0f}, {"soon", 0.0f}, {"12.5 s", 12.5f}, {"nan", 10.0f}, {"inf", 10.0f}};
    // "soon" has no leading number and gives 0, and "12.5 s" gives the 12.5 in front of its unit.
    // Negative lengths are kept too, so -5 is both the length and the time left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        std::string location = farm_test::location_1_xml;
        // The 9 is the length of the text time="60", quotes included, and must change along with
        // it.
        location.replace(location.find("time=\"60\""), 9, std::string("time=\"") + c.time + "\"");
        farm_test::FarmGame world(location);
        EXPECT_EQ(world.farm().day_length(), c.length);
        EXPECT_EQ(world.farm().time_left(), c.length);
    }
}

}  // namespace
