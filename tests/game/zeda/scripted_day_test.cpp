// The scripted day on the test farm: planting, watering, gathering, a bonus, an upgrade, the
// day's end and the next day end in a canonical digest that matches its golden text and is the
// same on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/zeda/scripted_day.h"

namespace {

const std::string golden_digest = std::string(HARVORA_TEST_FIXTURES) + "/game/zeda/scripted_day.txt";

std::string scripted_digest() {
    farm_test::FarmGame world;
    farm_test::run_scripted_day(world);
    return farm_test::farm_digest(world);
}

TEST(ScriptedDay, TheDigestMatchesItsGolden) {
    const std::string digest = scripted_digest();
    const char* update = std::getenv("HARVORA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::ofstream(golden_digest, std::ios::binary) << digest;
    }
    std::ifstream file(golden_digest, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << golden_digest << " (HARVORA_UPDATE_GOLDEN=1 writes it)";
    std::ostringstream golden;
    golden << file.rdbuf();
    EXPECT_EQ(digest, golden.str());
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
