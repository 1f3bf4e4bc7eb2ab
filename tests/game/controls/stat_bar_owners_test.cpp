// The statistics bar's owners on the sample game: the farm attaches the bar, the day clock and
// the well to the screen and forwards the bar's menu request; the town shows a new bar each
// time and finishes when its menu button is pressed; the farm shop holds the bar and the small
// clock.
#include <gtest/gtest.h>

#include <memory>

#include "game/world/game.h"
#include "game/controls/farm_controls.h"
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

// Checks the statistics bar where a farm, a town and a shop each hold one, with the controls hung
// under the root of the shared ControlsWorld. The tests follow one path: build the owner, run a
// frame, click the middle of the bar's menu button, run two more frames, then read the request
// from the bar or its owner. A request stays set until it is cleared. Since world_ belongs to the
// fixture, it outlives the controls that the test bodies create.
class BarOwnersTest : public ::testing::Test {
protected:
    tovek::harvora::Game& game() { return world_.game(); }
    tovek::harvora::Zeda& farm() { return world_.farm(); }
    void draw() { world_.driver().run(1); }
    // Clicks are given in screen coordinates, so the absolute position is used: a button may sit
    // inside a bar that itself sits inside a shop. Halves round down, so a button at x 100 with
    // width 41 is clicked at 120.
    Point2I middle_of(const tovek::tandry::Control& control) {
        const Point2I at = control.absolute_position();
        return {at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2};
    }

    field_controls_test::ControlsWorld world_;
};

// The farm's controls hold the bar and the clock; the clock follows the farm when told, the
// bar's menu request waits for its owner.
TEST_F(BarOwnersTest, TheFarmsControlsHoldTheBarAndTheClockThatFollowsTheFarm) {
    tovek::harvora::Zeda& zeda = farm();
    auto controls = std::make_unique<tovek::harvora::FarmControls>(world_.root(), zeda);
    ItemStatControl& bar = controls->stat_bar();
    tovek::harvora::WhetherTimeControl& clock = controls->clock();
    EXPECT_EQ(bar.parent(), world_.root());
    EXPECT_EQ(clock.parent(), world_.root());
    EXPECT_FLOAT_EQ(clock.day_length(), zeda.day_length());
    EXPECT_FLOAT_EQ(clock.time_left(), zeda.time_left());
    EXPECT_EQ(clock.weather(), zeda.weather());
    // Copied before the farm moves on, so that the next check compares the clock with its old
    // value and not with the farm's new one.
    const float shown = clock.time_left();
    zeda.update(0.5f);
    EXPECT_FLOAT_EQ(clock.time_left(), shown) << "the farm's update touches no control";
    controls->follow_farm();
    EXPECT_FLOAT_EQ(clock.time_left(), zeda.time_left()) << "followed";

    const Point2I at = middle_of(bar.menu_button());
    draw();
    world_.driver().click(at.x, at.y);
    world_.driver().run(2);
    EXPECT_TRUE(bar.menu_requested());
    bar.clear_menu_request();
    EXPECT_FALSE(bar.menu_requested());

    // From here bar and clock refer to destroyed controls and must not be used. The farm outlives
    // them, and the update after this shows that it runs without them.
    controls.reset();
    zeda.update(0.01f);
}

TEST_F(BarOwnersTest, TheWellControlIsPlacedByTheFarmsWellAndLeavesWithTheControls) {
    tovek::harvora::Zeda& zeda = farm();
    // The well is made before the controls, which then show it. The name given here is also the
    // last part of the skin path that supplies the view's place and size below.
    zeda.create_well_control("pail", 10, 10, 5, 16);
    auto controls = std::make_unique<tovek::harvora::FarmControls>(world_.root(), zeda);
    tovek::harvora::Well* well = zeda.well();
    ASSERT_NE(well, nullptr);
    tovek::harvora::WellControl& view = controls->well();
    EXPECT_EQ(view.well(), well);
    EXPECT_EQ(view.parent(), world_.root());
    EXPECT_EQ(view.position(), tovek::tandry::skin()->position("root/game_screen/well_ctrl/pail"));
    EXPECT_EQ(view.dimensions(), tovek::tandry::skin()->dimensions("root/game_screen/well_ctrl/pail"));
    controls.reset();
    EXPECT_EQ(zeda.well(), well) << "the farm keeps its well";
}

TEST_F(BarOwnersTest, TheTownShowsANewBarEachTimeAndItsMenuButtonFinishesTheTown) {
    farm();
    auto town = std::make_shared<tovek::harvora::SimpleTown>(game(), "location_1");
    town->show(*world_.root());
    ItemStatControl* first = town->stat_bar();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), world_.root());
    EXPECT_EQ(town->picture().parent(), world_.root());
    // Shown again with no hide between. The pointer in first is not used after this, because the
    // bar it names may be gone; the town is asked for its bar afresh.
    town->show(*world_.root());
    ASSERT_NE(town->stat_bar(), nullptr);

    // An update with no request pending must leave the town running, so the finish seen later
    // comes from the button.
    town->update(0.01f);
    EXPECT_FALSE(town->is_finished());
    draw();
    const Point2I at = middle_of(town->stat_bar()->menu_button());
    world_.driver().click(at.x, at.y);
    world_.driver().run(2);
    ASSERT_TRUE(town->stat_bar()->menu_requested());
    town->update(0.01f);
    EXPECT_TRUE(town->is_finished());
    // Both the town's flag and the bar's request have to go: a request left on the bar would
    // finish the town again at the next update.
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
    // Here the bar's parent is the shop and not the root, unlike on the farm and in the town.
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
    // The shop answers straight from the click, without the update call that the town needs.
    EXPECT_TRUE(shop.menu_requested());
    shop.clear_menu_request();
    EXPECT_FALSE(shop.menu_requested());
}

}  // namespace
