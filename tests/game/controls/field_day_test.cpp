// A stretch of a farm day on the sample's location_1 with the controls Zeda::attach_controls puts
// on a plain screen, driven by clicks through the screen system on the manual clock: a flower
// clicked on its plant is gathered (its experience and the statistics bar's burst follow), a
// thirsty plant clicked is watered, and rewarded on the farm's next update by how soon it was. An injected click is applied by the
// update after the one that takes it from the window, so every click runs two updates.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/game.h"
#include "game/controls/item_stat_control.h"
#include "game/zeda/inventory.h"
#include "game/zeda/item_kinds.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tandry/particles/particles_static.h"
#include "tests/game/controls/field_controls_world.h"

namespace {

class FieldDay : public ::testing::Test {
protected:
    void SetUp() override { farm().attach_controls(world_.root()); }
    void TearDown() override { farm().detach_controls(); }

    tovek::harvora::Game& game() { return world_.game(); }
    tovek::harvora::Zeda& farm() { return world_.farm(); }
    // One frame of the farm screen: the farm's update, then the screens'.
    void frame() {
        farm().update(0.01f);
        world_.driver().run(1);
    }
    void click(const tovek::math::Point2I& at) {
        world_.driver().click(at.x, at.y);
        frame();
        frame();
    }
    int products_held() { return farm().inventory().section("product")->total_count(); }
    // The first plant that carries a flower within the frames, and the flower's node point.
    std::shared_ptr<tovek::harvora::Vegetation> grow_flower(tovek::math::Point2I& node_point) {
        for (int step = 0; step < 3000; ++step) {
            frame();
            for (const auto& plant : farm().planted()) {
                const auto& slots = plant->products().slots();
                for (std::size_t i = 0; i < slots.size(); ++i) {
                    if (!slots[i] || plant->products().appear_progress(slots[i].get()) < 1.0f)
                        continue;
                    const tovek::math::Vector2I offset = plant->products().nodes()[i]->offset;
                    node_point = tovek::math::Point2I(plant->draw_base().x + offset.x, plant->draw_base().y + offset.y);
                    return plant;
                }
            }
        }
        return nullptr;
    }

    field_controls_test::ControlsWorld world_;
};

TEST_F(FieldDay, AFlowerClickedOnItsPlantIsGatheredWithItsExperienceAndTheBarsBurst) {
    tovek::math::Point2I at;
    const auto plant = grow_flower(at);
    ASSERT_NE(plant, nullptr) << "a flower grows within 30 s";
    tovek::harvora::ItemStatControl* bar = farm().stat_control();
    ASSERT_NE(bar, nullptr);
    const std::wstring shown = bar->product_text();
    const int held = products_held();
    const int experience = game().experience();
    const std::size_t flowers = plant->products().product_list().size();
    click(at);
    EXPECT_EQ(products_held(), held + 1);
    EXPECT_EQ(plant->products().product_list().size(), flowers - 1);
    EXPECT_GT(game().experience(), experience) << "the hint layer grants the harvest's experience";
    EXPECT_NE(bar->product_text(), shown);
    EXPECT_TRUE(bar->particles().has_emitters()) << "the product counter bursts";
}

// Watering soon after a plant gets thirsty is rewarded more: within a second's window, by
// what is left of it (above 0.5 s four times the plant's experience, above 0.25 s three times,
// else twice); after the window the plain experience.
struct PourCase {
    int frames_waited;
    int multiple;
};

class FieldDayPour : public FieldDay, public ::testing::WithParamInterface<PourCase> {};

TEST_P(FieldDayPour, AThirstyPlantClickedIsWateredForItsExperience) {
    std::shared_ptr<tovek::harvora::Vegetation> plant;
    for (int step = 0; step < 6000 && !plant; ++step) {
        frame();
        for (const auto& candidate : farm().planted())
            if (candidate->is_hungry())
                plant = candidate;
    }
    ASSERT_NE(plant, nullptr) << "a plant gets thirsty within a minute";
    for (int step = 0; step < GetParam().frames_waited; ++step)
        frame();
    ASSERT_GT(farm().time_left(), 1.0f) << "the day's first second grants nothing";
    ASSERT_GT(plant->water_left(), 3.0f) << "no economical pour";
    // Its flowers go, so that the click only waters.
    plant->products().reset();
    game().add_item(std::make_shared<tovek::harvora::Water>());
    const int water = game().inventory_for(tovek::harvora::Water()).count(tovek::harvora::Water());
    const int experience = game().experience();
    // The click is applied on the second update, after that update's farm step.
    click(plant->ridge()->position());
    EXPECT_FALSE(plant->is_hungry());
    EXPECT_EQ(game().inventory_for(tovek::harvora::Water()).count(tovek::harvora::Water()), water - 1);
    // The plant draws its next water period, and is rewarded, on the farm's next update.
    EXPECT_EQ(game().experience(), experience);
    frame();
    EXPECT_EQ(game().experience(), experience + GetParam().multiple * plant->exp_for_pour());
}

INSTANTIATE_TEST_SUITE_P(Waits, FieldDayPour,
                         ::testing::Values(PourCase{0, 4}, PourCase{60, 3}, PourCase{85, 2}, PourCase{150, 1}),
                         [](const ::testing::TestParamInfo<PourCase>& info) {
                             return "After" + std::to_string(info.param.frames_waited) + "Frames";
                         });

}  // namespace
