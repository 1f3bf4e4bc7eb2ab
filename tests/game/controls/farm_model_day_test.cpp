// The farm is a model its controls only show: a whole farm day on the sample's location_1, ticked
// on the farm alone (no control made), ends in the same farm digest as the same day with the
// farm's controls on a screen, shown after every tick and drawn every fifth: the same money and
// experience too, which the farm gives and the field's hint layer only shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/controls/farm_controls.h"
#include "game/zeda/zeda.h"
#include "tests/game/controls/field_controls_world.h"
#include "tests/game/zeda/scripted_day.h"

namespace {

std::string day_digest(bool with_controls) {
    field_controls_test::ControlsWorld world;
    tovek::harvora::Zeda& farm = world.farm();
    std::unique_ptr<tovek::harvora::FarmControls> controls;
    if (with_controls)
        controls = std::make_unique<tovek::harvora::FarmControls>(world.root(), farm);
    int ticks = 0;
    for (; ticks < 100000 && !farm.day_over(); ++ticks) {
        farm.update(0.01f);
        if (controls) {
            controls->follow_farm();
            if (ticks % 5 == 0)
                world.driver().run(1);
        }
    }
    EXPECT_TRUE(farm.day_over()) << "after " << ticks << " ticks";
    controls.reset();
    return farm_test::farm_digest(world.game(), farm);
}

TEST(FarmModelDay, ADayOfTheFarmAloneEndsAsTheSameDayShownOnItsControls) {
    const std::string alone = day_digest(false);
    EXPECT_NE(alone.find("day 0 time 0 "), std::string::npos) << alone;
    EXPECT_NE(alone.find("\nridge 0 "), std::string::npos) << alone;
    EXPECT_EQ(alone.find(" exp 0 "), std::string::npos) << "the farm alone gives the day's experience: " << alone;
    EXPECT_EQ(day_digest(true), alone);
}

}  // namespace
