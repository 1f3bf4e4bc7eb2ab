// The water popup: its unit price, its purchases, its buttons and its texts.
#include <gtest/gtest.h>

#include "game/base/resource_cache.h"
#include "game/controls/buy_water_control.h"
#include "game/world/inventory.h"
#include "game/world/item_kinds.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tests/game/controls/shop_controls_test_support.h"

namespace {

using shop_controls_test::PopupWorld;
using tovek::harvora::BuyWaterControl;
using tovek::harvora::Water;

// Water costs 3 a unit; the storage holds 20 (every barrel level bought).
class WaterWorld : public PopupWorld {
public:
    // The three templates fix the strings the tests compare: 4 units of 20 read "4/20", 1003 of
    // money reads "1,003 g" and a price of 2 reads "Price 2".
    WaterWorld() {
        // Buying levels until none is left gives the tests room to work with: they start from the
        // capacity less up to 10 units, which must not go below zero.
        while (farm().can_add_storage_level(tovek::harvora::StorageKind::water))
            farm().add_storage_level(tovek::harvora::StorageKind::water);
        text("root/buy_water/@water", L"%current%/%total%");
        text("root/buy_water/@money", L"%money% g");
        text("root/button/water_price/@label", L"Price %price%");
    }

    int capacity() { return farm().water_storage_capacity(); }
    // The probe is only a key: it picks the inventory that holds water and is then matched against
    // what lies there.
    int water() {
        const Water probe;
        return game().inventory_for(probe).count(probe);
    }
    // Empties the water first and then adds the units one by one, so the result does not depend on
    // what the storage held. If some units do not arrive, the final ASSERT records a failure but
    // leaves only this helper; the calling test runs on.
    void set_water(int units) {
        const Water probe;
        if (auto* section = game().inventory_for(probe).section(probe.category()))
            section->remove(probe, water());
        game().remove_taken_items();
        for (int i = 0; i < units; ++i)
            game().add_item(std::make_shared<Water>());
        ASSERT_EQ(water(), units);
    }
    // The items document's water price.
    void set_water_price(const std::string& price) {
        // Edits a copy of the sample document. If the sample no longer holds this exact price
        // element, find gives npos and replace throws, so a test cannot go on unnoticed with the
        // old price.
        std::string items = game_world_test::items_xml;
        const std::string plain = "<water price=\"3\"/>";
        items.replace(items.find(plain), plain.size(), "<water price=\"" + price + "\"/>");
        // The document is written before the resources are renewed, and tests call this before
        // make(), so the popup is built with the new price in place.
        fixture().data().write("xml/locations/items.xml", items);
        fixture().data().renew_resources();
    }

    // The two callbacks arrive by different ways: the one for changes through the constructor, the
    // one for closing through a setter afterwards. Both capture this world, so the popup must be
    // destroyed before it; the tests declare the world first, which ensures that.
    std::unique_ptr<BuyWaterControl> make() {
        auto popup = std::make_unique<BuyWaterControl>(&game(), [this] { ++changes; });
        popup->set_close_callback([this] { ++closes; });
        return popup;
    }

    int changes = 0;
    int closes = 0;
};

TEST(BuyWaterControlTest, UnitPriceFollowsTheSkillAndNeverFallsBelowOne) {
    // A skill of 0.25 takes a quarter off: 3 becomes 2.25 and is charged as 2, while 1000 becomes
    // exactly 750. A price of 0 is raised to 1.
    const struct {
        const char* price;
        float skill;
        int expected;
    } cases[] = {{"3", 0.0f, 3}, {"3", 0.25f, 2}, {"0", 0.0f, 1}, {"1000", 0.25f, 750}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " at " + std::to_string(c.skill));
        WaterWorld world;
        world.set_water_price(c.price);
        // With no skill the entry is not added at all, so those rows cover a player who lacks it
        // rather than one who has it at zero.
        if (c.skill > 0.0f)
            world.game().skills().add("buy_goods", c.skill);
        auto popup = world.make();
        EXPECT_EQ(popup->unit_price(), c.expected);
        EXPECT_EQ(popup->price_line().text(), L"Price " + std::to_wstring(c.expected));
    }
}

TEST(BuyWaterControlTest, BuyingOneUnitTakesItsPriceAndRefreshes) {
    WaterWorld world;
    world.set_water(4);
    // 1003 less the price of 3 is 1000, so the money line needs its thousands separator both
    // before and after the purchase.
    world.game().set_money(1003);
    auto popup = world.make();
    EXPECT_EQ(popup->water_line().text(), L"4/" + std::to_wstring(world.capacity()));
    EXPECT_EQ(popup->money_line().text(), L"1,003 g");
    // Selecting the button from code stands for pressing it and runs the purchase at once; no
    // update is needed in between.
    popup->buy_button().set_selected(true);
    EXPECT_EQ(world.water(), 5);
    EXPECT_EQ(world.game().money(), 1000);
    EXPECT_EQ(world.changes, 1);
    EXPECT_EQ(world.closes, 0);
    EXPECT_EQ(popup->water_line().text(), L"5/" + std::to_wstring(world.capacity()));
    EXPECT_EQ(popup->money_line().text(), L"1,000 g");
    EXPECT_TRUE(popup->buy_button().is_enabled());

    // With money for one unit exactly, both buttons go off after it.
    world.game().set_money(3);
    // The money was changed behind the popup's back, so this also shows that a purchase works with
    // the game's current money. The last 3 go, and the buttons turn off although the storage still
    // has room.
    popup->buy_one();
    EXPECT_EQ(world.game().money(), 0);
    EXPECT_EQ(world.water(), 6);
    EXPECT_FALSE(popup->buy_button().is_enabled());
    EXPECT_FALSE(popup->buy_all_button().is_enabled());
    // Running out of money does not close the popup; only a purchase that fills the storage does.
    EXPECT_EQ(world.closes, 0);
}

TEST(BuyWaterControlTest, BuyingUntilFullStopsAtTheMoneyOrTheRoom) {
    // The units bought are the smaller of money / 3 and the room: 9 buys 3 of 10, and 30 could buy
    // 10 but only 3 fit, leaving 21. The popup closes whenever the room is used up, even if the
    // money ends with the same unit, as in the last row.
    const struct {
        const char* name;
        int money;
        int room;
        int bought;
        bool closed;
    } cases[] = {
        {"money for 3, room for 10: the popup stays with its buttons off", 9, 10, 3, false},
        {"money for 10, room for 3: the storage fills and the popup closes", 30, 3, 3, true},
        {"money and room for 2", 6, 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaterWorld world;
        world.set_water(world.capacity() - c.room);
        world.game().set_money(c.money);
        auto popup = world.make();
        ASSERT_TRUE(popup->buy_all_button().is_enabled());
        popup->buy_all_button().set_selected(true);
        EXPECT_EQ(world.water(), world.capacity() - c.room + c.bought);
        EXPECT_EQ(world.game().money(), c.money - 3 * c.bought);
        EXPECT_EQ(world.closes, c.closed ? 1 : 0);
        // The listener is told once for the whole purchase, not once for each unit.
        EXPECT_EQ(world.changes, 1);
        EXPECT_FALSE(popup->buy_button().is_enabled());
        EXPECT_FALSE(popup->buy_all_button().is_enabled());
    }
}

// The buttons are off then, but a purchase asked for directly checks the money and the room
// itself: nothing is added, nothing taken, nobody told.
TEST(BuyWaterControlTest, APurchaseWithoutTheMoneyOrTheRoomBuysNothing) {
    // 2 is one short of the unit price, the nearest amount that must fail. 300 would pay for 100
    // units, so in that row only the missing room can stop the purchase.
    const struct {
        const char* name;
        int money;
        int room;
    } cases[] = {
        {"money for less than a unit", 2, 10},
        {"no room", 300, 0},
        {"neither", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WaterWorld world;
        world.set_water(world.capacity() - c.room);
        world.game().set_money(c.money);
        auto popup = world.make();
        popup->buy_one();
        popup->buy_all();
        EXPECT_EQ(world.water(), world.capacity() - c.room);
        EXPECT_EQ(world.game().money(), c.money);
        EXPECT_EQ(world.changes, 0);
    }
}

TEST(BuyWaterControlTest, OpenedOnAFullStorageItStaysUntilItsExitButton) {
    WaterWorld world;
    world.set_water(world.capacity());
    // This test makes the popup itself, with an empty change callback, and counts closings in its
    // own variable instead of using make().
    int closes = 0;
    // The shop installs the close callback after construction: the full storage closes nothing.
    BuyWaterControl popup(&world.game(), {});
    popup.set_close_callback([&] { ++closes; });
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(popup.buy_button().is_enabled());
    EXPECT_FALSE(popup.buy_all_button().is_enabled());
    // Both keys are reported as handled, yet neither closes the popup nor buys water, as the two
    // checks below show.
    EXPECT_TRUE(popup.on_event(world.key(27)).value) << "keys are taken without effect";
    EXPECT_TRUE(popup.on_event(world.key(13)).value);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(world.water(), world.capacity());
    popup.exit_button().set_selected(true);
    EXPECT_EQ(closes, 1);
}

TEST(BuyWaterControlTest, TakesItsSizeAndLooksFromProperties) {
    WaterWorld world;
    auto popup = world.make();
    EXPECT_EQ(popup->dimensions(), tovek::math::Dimensions2I(400, 300));
    // The property is changed while the popup exists, and the same popup must take the new size
    // without being made again.
    world.set(BuyWaterControl::group, "dimensions", "320; 200");
    EXPECT_EQ(popup->dimensions(), tovek::math::Dimensions2I(320, 200));
    // The title reads its properties from a subgroup of the popup's own group, so its font can be
    // set apart from the rest.
    world.set(std::string(BuyWaterControl::group) + "/title", "font", "root/font/default");
    EXPECT_EQ(popup->title().font(), tovek::tandry::skin()->font("root/font/default"));
    EXPECT_TRUE(popup->money_line().is_centered());
}

}  // namespace
