// The well in the shop: its hits, its purchase, its fades and its popup picture.
#include "game/shop/well_shop_item.h"

#include <gtest/gtest.h>

#include "game/base/cursor_kinds.h"
#include "game/controls/well_control.h"
#include "game/zeda/well.h"
#include "game/zeda/change_capacity_object.h"
#include "tests/game/shop/shop_test_support.h"

namespace {

using shop_test::ShopWorld;
using tovek::harvora::ShopPopup;
using tovek::harvora::WellShopItem;
using tovek::math::Point2I;

// The well stands at (300, 50); its picture is clear in its top-left quarter and has alpha 254
// at (40, 40).
TEST(WellShopTest, OnlyFullyOpaquePixelsOfTheWellOrItsPailHit) {
    ShopWorld world;
    // Set before the item is created, so the pail overlaps the clear quarter of the well. At 20 by
    // 16 it covers x 305 to 324 and y 55 to 70, which leaves (330, 80) to the well alone.
    world.fixture().skin().set("root/game_screen/well_ctrl/pail", "position", "305; 55");
    const auto well = world.create<WellShopItem>("well");
    ASSERT_EQ(well->pail_position(), Point2I(305, 55));
    struct Case {
        Point2I point;
        bool hit;
        const char* what;
    };
    // Points are on the screen, so (340, 90) less the well's corner (300, 50) is the picture's
    // pixel (40, 40), whose alpha of 254 must miss. (310, 60) is pixel (10, 10) of the well, which
    // is clear, but also (5, 5) of the pail, so it hits. The right edge is exclusive: 350 is
    // offset 50 in a picture 50 wide.
    const Case cases[] = {
        {{330, 80}, true, "an opaque pixel of the well"},
        {{340, 90}, false, "alpha 254"},
        {{341, 90}, true, "alpha 255 beside it"},
        {{310, 60}, true, "the pail over a clear pixel of the well"},
        {{302, 52}, false, "clear in both"},
        {{299, 80}, false, "left of the well"},
        {{350, 80}, false, "right of the well"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(well->hit_test(c.point), c.hit) << c.what;
}

TEST(WellShopTest, TheWellIsNotSoldForOneLessThanItsPrice) {
    ShopWorld world;
    const auto well = world.create<WellShopItem>("well");
    ASSERT_EQ(well->price(), 400);
    // buy() is called directly, with no popup to stop it first, so the refusal has to come from
    // buy() itself.
    world.game().set_money(399);
    well->buy();
    EXPECT_EQ(world.game().money(), 399);
    EXPECT_FALSE(well->is_bought());
    EXPECT_EQ(world.farm().inventory().count(tovek::harvora::WellItem()), 0);
}

TEST(WellShopTest, ABoughtWellIsOpaqueBusyAndStillFillsItsPail) {
    ShopWorld world;
    world.well_without_pail_control();
    shop_test::FakeHost host(world.game());
    tovek::harvora::ShopItemList shop(world.game());
    const auto well = world.create<WellShopItem>("well");
    shop.append(well, host);
    shop_test::FakeGroup* group = host.group("well/button");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->spec.holder_path, "root/locations/location_1/shop_control/click_obj_buttons/well");
    EXPECT_EQ(group->price_text, L"400 g");
    EXPECT_EQ(shop.move_cursor({330, 80}), tovek::harvora::cursor_buy);
    group->click();
    ASSERT_EQ(host.popups.back().kind, ShopPopup::Kind::standard);
    EXPECT_TRUE(host.popups.back().can_buy);
    EXPECT_EQ(host.popups.back().title, L"Name of well");
    well->buy();

    // The price of 400 leaves 600 of a starting 1000. A second charge would leave 200, which is
    // what the repeated buy() below would show.
    EXPECT_EQ(world.game().money(), 600);
    EXPECT_TRUE(well->is_bought());
    EXPECT_TRUE(well->is_busy());
    EXPECT_TRUE(well->alpha().opaque());
    EXPECT_FALSE(group->visible);
    tovek::harvora::WellItem bought;
    bought.load("well");
    EXPECT_EQ(world.game().inventory_for(bought).count(bought), 1);
    well->buy();
    EXPECT_EQ(world.game().money(), 600) << "bought once";

    // The cursor leaves first, and 0.6 s pass, so that the next move onto the well counts as a new
    // hover. The hover fill takes 0.1 s, and eleven steps of 0.01 s go one past it, so rounding in
    // the summed steps can't leave the pail short of 1.
    shop.move_cursor({10, 10});
    for (int i = 0; i < 60; ++i)
        shop.update(0.01f);
    EXPECT_EQ(shop.move_cursor({330, 80}), tovek::harvora::cursor_normal);
    for (int i = 0; i < 11; ++i)
        shop.update(0.01f);
    EXPECT_FLOAT_EQ(well->pail()->progress(), 1.0f) << "the pail fills on hover after the purchase";
    EXPECT_EQ(tovek::harvora::choose_popup(*well, host, world.game()).kind, ShopPopup::Kind::none);

    // Nothing is handed over from the first item, so the second can learn of the purchase only
    // from the state of the game.
    const auto again = world.create<WellShopItem>("well");
    EXPECT_TRUE(again->is_bought()) << "a new item starts bought";
    EXPECT_TRUE(again->alpha().opaque());
}

TEST(WellShopTest, ABoughtWellWithAPailGivesTheFarmItsWellControl) {
    ShopWorld world;
    EXPECT_FALSE(world.farm().has_well());
    const auto well = world.create<WellShopItem>("well");
    well->buy();
    EXPECT_EQ(world.game().money(), 600);
    // Stops the test here when there is no well, because the next line dereferences the pointer.
    // The farm's well takes its name from the pail, not from the shop item "well".
    ASSERT_TRUE(world.farm().has_well());
    const tovek::harvora::Well& bought = *world.farm().well();
    EXPECT_EQ(bought.name(), "pail");
    EXPECT_EQ(bought.delay(), 12);
    EXPECT_EQ(bought.fill_time(), 8);
    EXPECT_EQ(bought.capacity(), 6);
    EXPECT_EQ(bought.pail_height(), 40);
    const tovek::harvora::WellControl view(world.farm());
    EXPECT_NE(view.picture(), nullptr) << "the pail's pictures";
}

// Hovering takes the opacity from 0.5 to 1 and the pail from 0 to 1 in 0.1 s, so five steps of
// 0.01 s reach 0.75 and 0.5. The tolerance allows for the rounding of five float additions.
TEST(WellShopTest, TheWellRestsAtHalfOpacityAndBrightensUnderTheCursor) {
    ShopWorld world;
    shop_test::FakeHost host(world.game());
    tovek::harvora::ShopItemList shop(world.game());
    const auto well = world.create<WellShopItem>("well");
    shop.append(well, host);
    EXPECT_FLOAT_EQ(well->alpha().value(), 0.5f);
    EXPECT_FLOAT_EQ(well->pail_level().value(), 0.0f);
    shop.move_cursor({330, 80});
    for (int i = 0; i < 5; ++i)
        shop.update(0.01f);
    EXPECT_NEAR(well->alpha().value(), 0.75f, 1e-4f) << "half way after 0.05 s";
    EXPECT_NEAR(well->pail_level().value(), 0.5f, 1e-4f);
    shop.move_cursor({10, 10});
    EXPECT_TRUE(well->alpha().active());
    // 0.3 s, a little more than the fade back needs, so the value has settled at exactly 0.5 when
    // it is compared.
    for (int i = 0; i < 30; ++i)
        shop.update(0.01f);
    EXPECT_FLOAT_EQ(well->alpha().value(), 0.5f) << "0.25 s back to rest";
}

TEST(WellShopTest, TheFirstLocationsPopupShowsTheWellBesideItsPail) {
    ShopWorld world;
    const auto well = world.create<WellShopItem>("well");
    ASSERT_NE(well->picture(), nullptr);
    // max(50, |360 + 20 - 300|) x max(50, |80 + 16 - 50|)
    EXPECT_EQ(well->picture()->GetWidth(), 80);
    // The pail ends only 46 below the well's top, so the minimum of 50 decides the height, while
    // the pail's right edge decides the width.
    EXPECT_EQ(well->picture()->GetHeight(), 50);
    auto* picture = dynamic_cast<Lumo::MemoryImage*>(well->picture());
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(shop_test::close_colour(tandry_test::pixel(*picture, 30, 30), 0xFF806040u)) << "the well, opaque";
    // The pail is drawn at its offset from the well, (360 - 300, 80 - 50) = (60, 30), so (65, 35)
    // is its pixel (5, 5).
    EXPECT_TRUE(shop_test::close_colour(tandry_test::pixel(*picture, 65, 35), 0xFF2040E0u))
        << "the pail, full of water";
    EXPECT_EQ(tandry_test::pixel(*picture, 10, 10), 0u);
    // The picture shows the well opaque and the pail full, but the item itself must keep its
    // resting opacity and empty pail, or the shop would show the popup's state.
    EXPECT_FLOAT_EQ(well->alpha().value(), 0.5f) << "restored";
    EXPECT_FLOAT_EQ(well->pail()->progress(), 0.0f);
    EXPECT_EQ(well->pail_position(), Point2I(360, 80));
}

TEST(WellShopTest, ElsewhereThePopupPictureHasThePailsSize) {
    ShopWorld world;
    // Gives location_2 the same document as location_1, so that the name of the location is all
    // that can change the picture's size. It is written before the location is entered, which
    // needs it.
    world.fixture().data().write("xml/locations/location_2.xml", farm_test::location_1_xml);
    world.game().set_location_name("location_2");
    world.game().enter_zeda();
    const auto well = world.create<WellShopItem>("well");
    ASSERT_NE(well->picture(), nullptr);
    EXPECT_EQ(well->picture()->GetWidth(), 20);
    EXPECT_EQ(well->picture()->GetHeight(), 16);
}

TEST(WellShopTest, NoWellIsOfferedWithoutTheMarkOrTheFarmsSwitch) {
    // Each pass breaks one condition and leaves the other met: first the mark is missing, then the
    // farm's switch is off.
    for (const bool mark : {false, true}) {
        ShopWorld world;
        if (!mark)
            world.game().reset_mark("shop_well");
        if (mark)
            world.farm().set_can_buy_well(false);
        const auto well = world.create<WellShopItem>("well");
        EXPECT_FALSE(well->is_available(world.game())) << "mark " << mark;
        // queue_hint() answers true only when the hint was not queued yet, and queues it by
        // asking. It can therefore be asked once per world, after is_available(), and each pass
        // needs a world of its own.
        EXPECT_TRUE(world.game().tutorial().queue_hint("shop_location_1", "well")) << "no hint was queued";
    }
    ShopWorld world;
    EXPECT_TRUE(world.create<WellShopItem>("well")->is_available(world.game()));
    EXPECT_FALSE(world.game().tutorial().queue_hint("shop_location_1", "well")) << "queued by the offer";
}

TEST(WellShopTest, ALocationWithoutTheWellsDataHasNoWellItem) {
    const std::string well_object = "<well_object well=\"well\" pail=\"pail\"/>";
    // The last case renames the well in both places, so the location still agrees with itself and
    // only the lookup among the items fails.
    const struct {
        std::string document;
        const char* what;
    } cases[] = {
        {shop_test::replaced(farm_test::location_1_xml, well_object, ""), "no well_object"},
        {shop_test::replaced(farm_test::location_1_xml, well_object, "<well_object well=\"well\"/>"), "no pail"},
        {shop_test::replaced(shop_test::replaced(farm_test::location_1_xml, "name=\"well\"", "name=\"stone\""),
                             "well=\"well\"", "well=\"stone\""),
         "not in the items"},
    };
    for (const auto& c : cases) {
        ShopWorld world(c.document);
        const auto well = world.create<WellShopItem>("well");
        // The item must still be created without its data; it is the queries below that report the
        // lack. The mark and the switch stay as ShopWorld sets them, which is enough for an offer
        // when the data is there.
        ASSERT_TRUE(well) << c.what;
        EXPECT_FALSE(well->has_well_data()) << c.what;
        EXPECT_FALSE(well->is_available(world.game())) << c.what;
        EXPECT_EQ(well->picture(), nullptr) << c.what;
    }
}

}  // namespace
