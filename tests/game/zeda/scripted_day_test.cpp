// The scripted day on the test farm: planting, watering, gathering, a bonus, an upgrade, the
// day's end and the next day end in a canonical digest that matches its golden text and is the
// same on every run.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "game/world/events_broadcaster.h"
#include "game/zeda/product.h"
#include "tests/game/zeda/golden_digest.h"
#include "tests/game/zeda/scripted_day.h"

namespace {

const std::string golden_digest = std::string(HARVORA_TEST_FIXTURES) + "/game/zeda/scripted_day.txt";

std::string scripted_digest() {
    farm_test::FarmGame world;
    farm_test::run_scripted_day(world);
    return farm_test::farm_digest(world);
}

TEST(ScriptedDay, TheDigestMatchesItsGolden) { farm_test::expect_golden_digest(scripted_digest(), golden_digest); }

// The products gathered during the script, by name, and the plants watered.
struct HarvestTally : tovek::harvora::GameEventsListener {
    std::map<std::string, int> harvested;
    int poured = 0;
    void on_product_harvest(tovek::harvora::Vegetation*, tovek::harvora::Product* product) override {
        ++harvested[product->name()];
    }
    void on_vegetation_poured(tovek::harvora::Vegetation*) override { ++poured; }
};

TEST(ScriptedDay, TheScriptWatersAndGathersABonusThatAddsWater) {
    farm_test::FarmGame world;
    HarvestTally tally;
    world.game().events().add_listener(&tally);
    farm_test::run_scripted_day(world);
    world.game().events().remove_listener(&tally);
    EXPECT_GT(tally.harvested["b_dew"], 0) << "the bluebell's shooting dew, whose bonus adds water, was gathered";
    EXPECT_GT(tally.harvested["p_romashka_1"], 0);
    EXPECT_GT(tally.poured, 0) << "thirsty plants were watered";
}

TEST(ScriptedDay, TwoRunsAreEqualAndTheScriptCoversTheFarmsDay) {
    const std::string first = scripted_digest();
    EXPECT_EQ(scripted_digest(), first);
    EXPECT_NE(first.find("day 1 "), std::string::npos) << "the next day began\n" << first;
    EXPECT_NE(first.find("romashka_big"), std::string::npos) << "the start plant was upgraded\n" << first;
    EXPECT_NE(first.find("bluebell"), std::string::npos) << "a bought plant grows\n" << first;
    EXPECT_NE(first.find("barrels 2"), std::string::npos) << "a barrel was bought\n" << first;
    EXPECT_NE(first.find("farm product/p_romashka"), std::string::npos) << "products were gathered\n" << first;
}

}  // namespace
