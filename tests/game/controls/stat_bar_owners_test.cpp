// The statistics bar's owners on the sample game: the farm attaches the bar, the day clock and
// the well to the screen and forwards the bar's menu request; the town shows a new bar each
// time and finishes when its menu button is pressed; the farm shop holds the bar and the small
// clock.
#include <gtest/gtest.h>

#include <memory>

#include "game/app/game.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/shop_control.h"
#include "game/controls/well_control.h"
#include "game/zeda/well.h"
#include "game/controls/whether_time_control.h"
#include "game/towns/town.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/static_controls.h"
#include "tandry/skin/skin.h"
#include "tests/game/controls/field_controls_world.h"

namespace {

using tovek::harvora::ItemStatControl;
using tovek::math::Point2I;

class BarOwnersTest : public ::testing::Test {
protected:
    tovek::harvora::Game& game() { return world_.game(); }
    tovek::harvora::Zeda& farm() { return world_.farm(); }
    void draw() { world_.driver().run(1); }
    Point2I middle_of(const tovek::tandry::Control& control) {
        const Point2I at = control.absolute_position();
        return {at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2};
    }

    field_controls_test::ControlsWorld world_;
};

// The farm's attached controls hold the bar and the clock.
TEST_F(BarOwnersTest, TheFarmAttachesTheBarAndTheClockAndForwardsTheMenuRequest) {
    tovek::harvora::Zeda& zeda = farm();
    EXPECT_FALSE(zeda.menu_requested()) << "no controls attached";
    zeda.attach_controls(world_.root());
    ASSERT_NE(zeda.stat_control(), nullptr);
    ASSERT_NE(zeda.whether_time_control(), nullptr);
    EXPECT_EQ(zeda.stat_control()->parent(), world_.root());
    EXPECT_EQ(zeda.whether_time_control()->parent(), world_.root());
    EXPECT_FLOAT_EQ(zeda.whether_time_control()->day_length(), zeda.day_length());
    EXPECT_FLOAT_EQ(zeda.whether_time_control()->time_left(), zeda.time_left());
    EXPECT_EQ(zeda.whether_time_control()->weather(), zeda.weather());
    zeda.update(0.5f);
    EXPECT_FLOAT_EQ(zeda.whether_time_control()->time_left(), zeda.time_left()) << "every update";

    const Point2I at = middle_of(zeda.stat_control()->menu_button());
    draw();
    world_.driver().click(at.x, at.y);
    world_.driver().run(2);
    EXPECT_TRUE(zeda.menu_requested());
    zeda.clear_menu_request();
    EXPECT_FALSE(zeda.menu_requested());

    zeda.detach_controls();
    EXPECT_EQ(zeda.stat_control(), nullptr);
    EXPECT_EQ(zeda.whether_time_control(), nullptr);
    EXPECT_FALSE(zeda.menu_requested());
    zeda.update(0.01f);
}

TEST_F(BarOwnersTest, TheFarmPutsItsWellOnTheScreenAndOnlyTakesItOffAgain) {
    tovek::harvora::Zeda& zeda = farm();
    zeda.create_well_control("pail", 10, 10, 5, 16);
    zeda.attach_controls(world_.root());
    tovek::harvora::Well* well = zeda.well();
    ASSERT_NE(well, nullptr);
    tovek::harvora::WellControl* view = zeda.well_control();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->well(), well);
    EXPECT_EQ(view->parent(), world_.root());
    EXPECT_EQ(view->position(), tovek::tandry::skin()->position("root/game_screen/well_ctrl/pail"));
    EXPECT_EQ(view->dimensions(), tovek::tandry::skin()->dimensions("root/game_screen/well_ctrl/pail"));
    zeda.detach_controls();
    EXPECT_EQ(zeda.well(), well) << "the farm keeps its well";
    EXPECT_EQ(zeda.well_control(), nullptr);
}

TEST_F(BarOwnersTest, TheTownShowsANewBarEachTimeAndItsMenuButtonFinishesTheTown) {
    farm();
    auto town = std::make_shared<tovek::harvora::SimpleTown>(game(), "location_1");
    town->show(*world_.root());
    ItemStatControl* first = town->stat_bar();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), world_.root());
    EXPECT_EQ(town->picture().parent(), world_.root());
    town->show(*world_.root());
    ASSERT_NE(town->stat_bar(), nullptr);

    town->update(0.01f);
    EXPECT_FALSE(town->is_finished());
    draw();
    const Point2I at = middle_of(town->stat_bar()->menu_button());
    world_.driver().click(at.x, at.y);
    world_.driver().run(2);
    ASSERT_TRUE(town->stat_bar()->menu_requested());
    town->update(0.01f);
    EXPECT_TRUE(town->is_finished());
    town->reset_finished();
    EXPECT_FALSE(town->is_finished());
    EXPECT_FALSE(town->stat_bar()->menu_requested()) << "cleared with the flag";
    town->update(0.01f);
    EXPECT_FALSE(town->is_finished());

    town->hide();
    EXPECT_EQ(town->stat_bar(), nullptr);
    EXPECT_EQ(town->picture().parent(), nullptr);
}

TEST_F(BarOwnersTest, TheShopHoldsTheBarAndTheSmallClockAndForwardsTheMenuRequest) {
    tovek::harvora::Zeda& zeda = farm();
    tovek::harvora::ShopControl shop(world_.root(), &zeda, world_.driver().screens());
    EXPECT_EQ(shop.stat_bar().parent(), &shop);
    EXPECT_EQ(shop.whether_time_control().parent(), &shop);
    EXPECT_TRUE(shop.whether_time_control().is_small());
    EXPECT_EQ(shop.whether_time_control().weather(), zeda.weather());
    EXPECT_FALSE(shop.menu_requested());
    draw();
    const Point2I at = middle_of(shop.stat_bar().menu_button());
    world_.driver().click(at.x, at.y);
    world_.driver().run(2);
    EXPECT_TRUE(shop.menu_requested());
    shop.clear_menu_request();
    EXPECT_FALSE(shop.menu_requested());
}

}  // namespace
