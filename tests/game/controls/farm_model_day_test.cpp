// The farm is a model its controls only show: a whole farm day on the sample's location_1, ticked
// on the farm alone (no control made), ends in the same farm digest as the same day with the
// farm's controls on a screen, shown after every tick and drawn every fifth: the same money and
// experience too, which the farm gives and the field's hint layer only shows. A second player
// starts without water and with full boxes, waters and gathers but never sells: until the first
// runs out of water and of room have queued their hints and the water they bring has come,
// both ways end in the same digest, the water and the tutorial's queues included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "game/controls/farm_controls.h"
#include "game/world/game.h"
#include "game/world/tutorial_balloons.h"
#include "game/zeda/first_run_hints.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tests/game/controls/field_controls_world.h"
#include "tests/game/zeda/scripted_day.h"

namespace {

using tovek::harvora::Game;

enum class Player { away, thirsty_hoarder };

bool queued(Game& game, const std::string& hint) {
    const tovek::harvora::TutorialBalloons& tutorial = game.tutorial();
    const auto farm = tutorial.queues().find("zeda_location_1");
    return farm != tutorial.queues().end() &&
           std::find(farm->second.begin(), farm->second.end(), hint) != farm->second.end();
}

// The away player's day is over; the hoarder's first runs out of water and room are.
bool over(Player player, Game& game, tovek::harvora::Zeda& farm) {
    if (player == Player::away)
        return farm.day_over();
    return queued(game, "first_no_water") && queued(game, "first_no_room") &&
           game.farm_rewards()->first_run_hints().pending_water() == 0;
}

// The farm's digest, then its water and every tutorial queue.
std::string day_digest(bool with_controls, Player player) {
    field_controls_test::ControlsWorld world;
    Game& game = world.game();
    tovek::harvora::Zeda& farm = world.farm();
    std::unique_ptr<tovek::harvora::FarmControls> controls;
    if (with_controls)
        controls = std::make_unique<tovek::harvora::FarmControls>(world.root(), farm);
    if (player == Player::thirsty_hoarder) {
        farm.remove_water(farm.water_held());
        for (std::int32_t held = 0; held < farm.product_storage_capacity(); ++held) {
            auto flower = std::make_shared<tovek::harvora::Product>();
            flower->set_name("p_romashka_1");
            game.add_item(flower);
        }
    }
    int ticks = 0;
    for (; ticks < 100000 && !farm.day_over() && !over(player, game, farm); ++ticks) {
        if (player == Player::thirsty_hoarder && ticks % 40 == 0)
            farm_test::player_round(farm);
        farm.update(0.01f);
        if (controls) {
            controls->follow_farm();
            if (ticks % 5 == 0)
                world.driver().run(1);
        }
    }
    EXPECT_TRUE(over(player, game, farm)) << "after " << ticks << " ticks";
    controls.reset();
    std::ostringstream out;
    out << farm_test::farm_digest(game, farm) << "ticks " << ticks << " water held " << farm.water_held() << "\n";
    for (const auto& [context, hints] : game.tutorial().queues()) {
        out << "hints " << context << ":";
        for (const std::string& hint : hints) out << " " << hint;
        out << "\n";
    }
    return out.str();
}

TEST(FarmModelDay, ADayOfTheFarmAloneEndsAsTheSameDayShownOnItsControls) {
    const std::string alone = day_digest(false, Player::away);
    EXPECT_NE(alone.find("day 0 time 0 "), std::string::npos) << alone;
    EXPECT_NE(alone.find("\nridge 0 "), std::string::npos) << alone;
    EXPECT_EQ(alone.find(" exp 0 "), std::string::npos) << "the farm alone gives the day's experience: " << alone;
    EXPECT_EQ(day_digest(true, Player::away), alone);
}

TEST(FarmModelDay, TheFirstRunOutOfWaterAndRoomIsTheFarmsOwn) {
    const std::string alone = day_digest(false, Player::thirsty_hoarder);
    EXPECT_EQ(alone.find(" water held 0\n"), std::string::npos) << "the first barrel's water came: " << alone;
    EXPECT_EQ(day_digest(true, Player::thirsty_hoarder), alone);
}

}  // namespace
