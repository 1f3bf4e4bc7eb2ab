// The farm's controls on a screen: making them makes the field (with water bars for the plants
// that are thirsty now) and registers its hint layer once; releasing them releases both. Through
// the field, a product gathered on the ground gives its experience twice: once from the
// farm, once from the hint layer (no fast window).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "game/controls/farm_controls.h"
#include "game/controls/field_control.h"
#include "game/controls/hint_layer.h"
#include "game/controls/hint_layer_impl.h"
#include "game/world/game.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "tests/game/controls/field_controls_world.h"

namespace {

class FieldAttachTest : public ::testing::Test {
protected:
    void TearDown() override { controls_.reset(); }
    void attach() {
        controls_.reset();
        controls_ = std::make_unique<tovek::harvora::FarmControls>(world_.root(), farm());
    }

    tovek::harvora::Zeda& farm() { return world_.farm(); }
    long listeners_of(const tovek::harvora::FieldControl& field) {
        const auto& listeners = world_.game().events().listeners();
        return std::count(listeners.begin(), listeners.end(), field.hint_layer().listener());
    }

    field_controls_test::ControlsWorld world_;
    std::unique_ptr<tovek::harvora::FarmControls> controls_;
};

TEST_F(FieldAttachTest, AttachMakesTheFieldWithBarsOfThirstyPlantsAndDetachReleasesIt) {
    // Thirst every plant of the sample's field.
    ASSERT_FALSE(farm().planted().empty());
    const auto plants = farm().planted();
    for (int step = 0; step < 1000 && !plants.front()->is_hungry(); ++step)
        for (const auto& plant : plants) plant->update(0.05f);
    ASSERT_TRUE(plants.front()->is_hungry());
    const auto hungry =
        std::count_if(plants.begin(), plants.end(), [](const auto& plant) { return plant->is_hungry(); });

    attach();
    EXPECT_EQ(listeners_of(controls_->field()), 1);
    EXPECT_EQ(static_cast<long>(controls_->field().hint_layer().impl().water_bars().size()), hungry);
    EXPECT_EQ(controls_->field().parent(), world_.root());

    attach();
    EXPECT_EQ(listeners_of(controls_->field()), 1) << "made again: one field";
    const auto* listener = controls_->field().hint_layer().listener();
    controls_.reset();
    const auto& listeners = world_.game().events().listeners();
    EXPECT_EQ(std::count(listeners.begin(), listeners.end(), listener), 0);
}

TEST_F(FieldAttachTest, ProductGatheredFromTheGroundGivesItsExperienceFromFarmAndHints) {
    attach();
    const auto plant = farm().planted().front();
    auto flower = std::make_shared<tovek::harvora::Product>();
    flower->set_name("p_romashka_1");
    ASSERT_TRUE(farm().drop_flying_product(plant->ridge()->position(), plant->ridge()->position().y, flower, *plant));
    for (int step = 0; step < 300 && !farm().flying_products().back().has_landed(); ++step) {
        farm().update(0.01f);
        farm().flying_products().back().follow();
    }
    ASSERT_TRUE(farm().flying_products().back().has_landed());
    const tovek::math::Point2F at = farm().flying_products().back().position();
    const std::int32_t before = world_.game().experience();
    farm().click(tovek::math::Point2I(static_cast<int>(at.x), static_cast<int>(at.y)));
    EXPECT_TRUE(farm().flying_products().empty());
    EXPECT_EQ(world_.game().experience() - before, 2 * flower->exp());
}

}  // namespace
