// The fading button group of the shop: out, jump, in; the same target twice; a reversal.
#include <gtest/gtest.h>

#include "game/controls/shop_button_ctrl.h"
#include "tandry/controls/control.h"
#include "tests/game/controls/shop_controls_test_support.h"

namespace {

using tovek::harvora::ShopButtonCtrl;
using tovek::math::Point2I;

// One update and the state expected after it: dt goes in, the other fields are compared. The rate
// is the change of alpha per second, negative while fading out.
struct FadeStep {
    float dt;
    float alpha;
    float rate;
    Point2I position;
    bool snapshot;       // drawn from its snapshot
    bool buttons_shown;  // the live buttons
};

class FadeWorld : public shop_controls_test::PopupWorld {
public:
    // The button is made with the group as its parent, so the group has to be declared before it.
    FadeWorld() : button(std::make_shared<tovek::tandry::Control>(&group, "")) {
        group.set_dimensions({40, 20});
        button->set_dimensions({10, 10});
        group.add_control(button);
    }
    // Each call runs exactly one update, so the order of the checks is the course of time. The
    // update that ends a fade still returns true; only the next one reports rest.
    void check(const FadeStep& step, bool active) {
        EXPECT_EQ(group.update(step.dt), active);
        EXPECT_NEAR(group.alpha(), step.alpha, 1e-5f);
        EXPECT_FLOAT_EQ(group.rate(), step.rate);
        EXPECT_EQ(group.position(), step.position);
        EXPECT_EQ(group.snapshot() != nullptr, step.snapshot);
        EXPECT_EQ(button->is_visible(), step.buttons_shown);
    }

    ShopButtonCtrl group;
    std::shared_ptr<tovek::tandry::Control> button;
};

TEST(ShopButtonCtrlTest, MovesByFadingOutJumpingAndFadingIn) {
    FadeWorld world;
    EXPECT_FALSE(world.group.update(0.1f)) << "at rest nothing happens";
    world.group.move_to({50, 60});
    const Point2I start(0, 0);
    const Point2I target(50, 60);
    // A step changes alpha by 0.05 * 8 = 0.4. The third would pass 0, so alpha stops there, the
    // group jumps and the rate turns; the 0.2 left over is not carried into the fade in. The last
    // step stops at 1 in the same way and brings the live buttons back.
    const FadeStep steps[] = {
        {0.05f, 0.6f, -8.0f, start, true, false},   {0.05f, 0.2f, -8.0f, start, true, false},
        {0.05f, 0.0f, 8.0f, target, true, false},   {0.05f, 0.4f, 8.0f, target, true, false},
        {0.05f, 0.8f, 8.0f, target, true, false},   {0.05f, 1.0f, 8.0f, target, false, true},
    };
    int index = 0;
    for (const FadeStep& step : steps) {
        SCOPED_TRACE(index++);
        world.check(step, true);
    }
    EXPECT_FALSE(world.group.update(0.05f)) << "back at rest";
    EXPECT_EQ(world.group.target(), target);
}

TEST(ShopButtonCtrlTest, TheSameTargetTwiceStartsOneFade) {
    FadeWorld world;
    world.group.move_to({0, 0});
    EXPECT_FALSE(world.group.is_fading()) << "the target it has already";
    world.group.move_to({30, 0});
    // Half a fade, as 0.0625 * 8 = 0.5. If the second move_to() started the fade again, the next
    // update would end at 0.5 and the group would not have jumped.
    world.group.update(0.0625f);
    world.group.move_to({30, 0});
    EXPECT_FLOAT_EQ(world.group.rate(), -8.0f) << "still fading out";
    world.group.update(0.0625f);
    EXPECT_EQ(world.group.position(), Point2I(30, 0));
    EXPECT_FLOAT_EQ(world.group.rate(), 8.0f);
}

TEST(ShopButtonCtrlTest, AMoveWhileFadingInTurnsTheFadeAround) {
    FadeWorld world;
    world.group.move_to({30, 0});
    world.group.update(0.125f);  // out and moved
    world.group.update(0.05f);   // fading in
    ASSERT_NEAR(world.group.alpha(), 0.4f, 1e-5f);
    world.group.move_to({90, 0});
    EXPECT_FLOAT_EQ(world.group.rate(), -8.0f);
    // The fade out starts from the alpha reached, 0.4, not from 1: 0.06 * 8 = 0.48 is enough to
    // reach 0 and jump. A full fade in then takes 0.125 s.
    world.check({0.06f, 0.0f, 8.0f, {90, 0}, true, false}, true);
    world.check({0.125f, 1.0f, 8.0f, {90, 0}, false, true}, true);
}

}  // namespace
