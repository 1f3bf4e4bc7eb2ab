// A farm saved in the middle of its day and read back through the save slot goes on as the
// same farm never saved: the clock, the plants' water, product and life, and what they grow.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "game/world/save_slot.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "game/zeda/helper.h"
#include "tests/game/zeda/bug_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::Game;
using tovek::harvora::Vegetation;
using tovek::harvora::Zeda;

Zeda& farm_of(Game& game) { return *std::static_pointer_cast<Zeda>(game.current_zeda()); }

void run(Zeda& farm, int updates) {
    for (int i = 0; i < updates; ++i)
        farm.update(0.01f);
}

// Everything of the day that goes on after a load, one plant a line.
std::string day_state(const Zeda& farm) {
    std::ostringstream out;
    out << "time left " << farm.time_left() << " of " << farm.day_length() << "\n";
    for (const auto& plant : farm.planted()) {
        out << plant->name() << ": water " << plant->water_left() << "/" << plant->water_period() << " thirsty "
            << plant->is_hungry() << " dead " << plant->is_dead() << " product timer " << plant->product_timer()
            << " life " << plant->life() << " products " << plant->has_products() << " upgrade "
            << plant->upgrade_left() << "\n";
    }
    return out.str();
}

TEST(ContinuedFarmDay, AFarmSavedMidDayGoesOnAsTheFarmNeverSaved) {
    bug_test::BugWorld bugs;
    test_support::TempFolder saves("harvora-continued-day");
    tovek::harvora::GameParts parts = bugs.world().parts();
    const auto make_helper = [&bugs] {
        return std::make_shared<tovek::harvora::Helper>([&bugs](const std::string& id) { return bugs.shelf().load(id); });
    };
    parts.make_helper_for_loading = [make_helper](Game&) { return make_helper(); };
    tovek::harvora::SaveSlot slot(saves.path(), parts);
    slot.new_game("adventure");
    Game& game = *slot.game();
    game.set_location_name("location_1");
    game.bug_animations().set_picture_source([&bugs](const std::string& id) { return bugs.shelf().load(id); });
    for (int day = 0; day < 6; ++day)
        game.start_new_day();
    game.enter_zeda();
    Zeda& farm = farm_of(game);
    farm.start_day();
    farm.install_ridge(farm.uninstalled_ridges().front());
    // The bush among camomiles (the game starts with one), one on each ridge.
    for (const char* kind : {"romashka_big", "romashka", "romashka"}) {
        auto plant = std::make_shared<Vegetation>();
        plant->set_name(kind);
        ASSERT_TRUE(farm.plant_vegetation(plant)) << kind;
    }
    std::vector<std::shared_ptr<Vegetation>> plants;
    for (const char* kind : {"romashka", "romashka_big"})
        for (const auto& plant : farm.planted())
            if (plant->name() == std::string(kind)) plants.push_back(plant);
    ASSERT_EQ(plants.size(), 4u);
    // The second camomile is watered once thirsty; the others go on until one withers (a
    // quarter of its water left).
    for (int i = 0; i < 4000 && !plants[1]->is_hungry(); ++i)
        run(farm, 1);
    ASSERT_TRUE(plants[1]->is_hungry()) << day_state(farm);
    plants[1]->poured();
    run(farm, 1);
    const auto withering = [&] {
        for (int i : {0, 2})
            if (plants[i]->water_left() < plants[i]->water_period() / 4.0f)
                return true;
        return false;
    };
    for (int i = 0; i < 2000 && !withering(); ++i)
        run(farm, 1);
    ASSERT_TRUE(withering());
    for (const auto& plant : plants)
        ASSERT_FALSE(plant->is_dead()) << day_state(farm);
    ASSERT_TRUE(plants[3]->has_products() || plants[0]->has_products()) << "a plant flowers";
    ASSERT_GT(farm.time_left(), 15.0f) << "the middle of the day";

    const std::string at_save = day_state(farm);
    ASSERT_TRUE(slot.save());
    tovek::harvora::SaveSlot continued(saves.path(), parts);
    ASSERT_TRUE(continued.load("adventure"));
    Zeda& loaded = farm_of(*continued.game());
    EXPECT_EQ(day_state(loaded), at_save) << "read back as saved";

    // Both run on with the same draws.
    for (int second = 1; second <= 12; ++second) {
        SCOPED_TRACE(second);
        tovek::game_random().seed(777u + second);
        run(farm, 100);
        tovek::game_random().seed(777u + second);
        run(loaded, 100);
        ASSERT_EQ(day_state(loaded), day_state(farm));
    }
}

}  // namespace
