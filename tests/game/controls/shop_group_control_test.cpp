// The click-object button groups the shop control makes for its items.
#include <gtest/gtest.h>

#include "game/controls/shop_button_ctrl.h"
#include "game/controls/shop_group_control.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/controls/shop_controls_test_support.h"

namespace {

using tovek::harvora::ShopGroupControl;
using tovek::harvora::ShopGroupSpec;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

class GroupWorld : public shop_controls_test::PopupWorld {
public:
    GroupWorld() {
        shop.set_dimensions({800, 600});
        // The shop stands off the origin so that button_centre has to add the shop's own position;
        // with the shop at (0, 0) a group that left it out would still pass.
        shop.set_position({10, 20});
        set("root/shop/group/button", "position", "30; 12");
    }
    std::shared_ptr<ShopGroupControl> make(const std::string& price, const std::string& holder, bool moving) {
        return std::make_shared<ShopGroupControl>(
            shop, ShopGroupSpec{"root/shop/group/button", L"Buy", price, holder, moving});
    }
    // The base class is built before this member, so the fixture's skin is in place when the
    // control is made. A group's frame has this control as its parent, so tests declare the world
    // before their groups and the groups are released first.
    tovek::tandry::Control shop;
};

TEST(ShopGroupControlTest, TakesItsBackgroundsSizeAndShowsItsButtonAndPrice) {
    GroupWorld world;
    auto group = world.make("root/shop/group/price", "", false);
    EXPECT_EQ(group->frame().parent(), &world.shop);
    EXPECT_FALSE(group->is_visible()) << "the item shows it";
    EXPECT_EQ(group->button().label(), L"Buy");
    group->set_background(farm_test::plain(120, 50));
    EXPECT_EQ(group->dimensions(), Dimensions2I(120, 50));
    ASSERT_NE(group->price(), nullptr);
    group->set_price_text(L"400 g");
    EXPECT_EQ(group->price()->spot()->text(), L"400 g");
    group->set_position({100, 200});
    const Dimensions2I button = group->button().dimensions();
    // The sum runs shop, group, button, then half the button: x is 10 + 100 + 30 = 140 plus half
    // its width, y is 20 + 200 + 12 = 232 plus half its height.
    EXPECT_EQ(group->button_centre(), Point2I(10 + 100 + 30 + button.width / 2, 20 + 200 + 12 + button.height / 2));
    int clicks = 0;
    group->set_on_click([&] { ++clicks; });
    group->button().set_selected(true);
    EXPECT_EQ(clicks, 1);
    group->set_visible(true);
    EXPECT_TRUE(group->is_visible());
    group->detach();
    EXPECT_EQ(group->frame().parent(), nullptr);

    // With an empty price path there is no price spot, and set_price_text has to accept that and
    // do nothing.
    auto plain = world.make("", "", false);
    EXPECT_EQ(plain->price(), nullptr);
    plain->set_price_text(L"ignored");
}

TEST(ShopGroupControlTest, AGroupOnItsOwnFollowsItsHolderAndWritesItsSize) {
    GroupWorld world;
    world.set("root/shop/group", "position", "300; 40");
    auto group = world.make("", "root/shop/group", false);
    EXPECT_EQ(group->position(), Point2I(300, 40));
    group->set_background(farm_test::plain(90, 30));
    // A separate holder reads the skin back; its default {0, 0} would come out if the group had
    // not written its size there.
    tovek::tandry::TandryPropertyHolder holder("root/shop/group", false);
    EXPECT_EQ(holder.get_dimensions("dimensions", {0, 0}), Dimensions2I(90, 30));
    world.set("root/shop/group", "position", "320; 60");
    EXPECT_EQ(group->position(), Point2I(320, 60));
}

TEST(ShopGroupControlTest, AMovingGroupFadesToItsPlaceAndAStillOneJumps) {
    GroupWorld world;
    auto still = world.make("", "", false);
    still->move_to({50, 60});
    EXPECT_EQ(still->position(), Point2I(50, 60));
    EXPECT_FALSE(still->update(0.01f));

    auto moving = world.make("", "", true);
    moving->set_position({10, 10});
    EXPECT_FALSE(moving->update(0.01f)) << "set_position puts it there at once";
    moving->move_to({50, 60});
    // move_to alone leaves the group where it was: after 0.1 s it is still at the old place, by
    // 0.15 s at the new one. At 0.275 s update still reports true, and the call after that reports
    // false with alpha at 1.
    EXPECT_TRUE(moving->update(0.1f));
    EXPECT_EQ(moving->position(), Point2I(10, 10));
    EXPECT_TRUE(moving->update(0.05f));
    EXPECT_EQ(moving->position(), Point2I(50, 60));
    EXPECT_TRUE(moving->update(0.125f));
    EXPECT_FALSE(moving->update(0.01f));
    EXPECT_FLOAT_EQ(moving->frame().alpha(), 1.0f);
}

}  // namespace
