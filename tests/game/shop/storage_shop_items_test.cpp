// The water barrels and the product boxes in the shop.
#include <gtest/gtest.h>

#include "game/base/cursor_kinds.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/product.h"
#include "tests/game/shop/shop_test_support.h"

namespace {

using shop_test::FakeHost;
using shop_test::ShopWorld;
using tovek::harvora::ProductStorageShopItem;
using tovek::harvora::ShopItemList;
using tovek::harvora::ShopPopup;
using tovek::harvora::WaterStorageShopItem;
using tovek::math::Point2I;

// The first barrel stands at (600, 400), the next one at (630, 400), each 25 x 30.
const Point2I on_first_barrel(610, 410);
// Ten in from the barrel's corner, and clear of the first barrel, which ends at x = 625.
const Point2I on_next_barrel(640, 410);
// The first box stands at (690, 150), the next one at (720, 150).
const Point2I on_first_box(700, 160);
const Point2I on_next_box(730, 160);

// A shop of the one item, attached to the host.
template <class Item>
struct OneItemShop {
    // The members' order matters: host and list exist before append hands the item to both, and at
    // the end they are destroyed after the item pointer.
    OneItemShop(ShopWorld& world, const std::string& kind) : host(world.game()), list(world.game()) {
        item = world.create<Item>(kind);
        list.append(item, host);
    }
    // The cursor moves to the point and the player presses there.
    ShopPopup click(const Point2I& point) {
        // The list and the host's input are told of the cursor separately, so both are moved
        // before the press.
        list.move_cursor(point);
        host.set_cursor(point);
        const std::size_t before = host.popups.size();
        if (tovek::harvora::ShopItem* pressed = list.press(point))
            host.open_item_popup(*pressed, point);
        // A press that opened nothing returns a default popup; popups.back() alone would give the
        // one from an earlier click, or fail on an empty vector.
        return host.popups.size() > before ? host.popups.back() : ShopPopup();
    }

    FakeHost host;
    ShopItemList list;
    std::shared_ptr<Item> item;
};

// These tests start with one barrel holding two waters, and with water not for sale. update_fill
// comes after the removal so that the storage takes the new amount into account.
class WaterShopTest : public ::testing::Test {
protected:
    WaterShopTest() {
        world_.farm().set_buy_water_enabled(false);
        // Two of the five waters are left, so the first barrel is not full.
        world_.farm().remove_water(3);
        world_.farm().water_storage().update_fill();
    }
    ShopWorld world_;
};

// Each setting gets its own shop, and the buy-water group is expected in the second alone. The
// first barrel answers the press either way; the setting decides whether it does so with the next
// barrel's offer or with the water popup.
TEST_F(WaterShopTest, WhetherWaterCanBeBoughtDecidesWhichPopupABarrelOpens) {
    {
        OneItemShop<WaterStorageShopItem> shop(world_, "water_storage");
        EXPECT_FALSE(shop.item->water_buying_available());
        EXPECT_EQ(shop.list.move_cursor(on_first_barrel), tovek::harvora::cursor_normal);
        const ShopPopup popup = shop.click(on_first_barrel);
        EXPECT_EQ(popup.kind, ShopPopup::Kind::standard) << "the next barrel's popup";
        EXPECT_EQ(popup.title, L"Name of barrel");
        EXPECT_EQ(popup.description, L"About barrel");
        EXPECT_EQ(popup.price_line, L"Price: 60");
        EXPECT_EQ(shop.host.group("buy_water/button"), nullptr) << "no buy-water group";
    }
    world_.farm().set_buy_water_enabled(true);
    OneItemShop<WaterStorageShopItem> shop(world_, "water_storage");
    EXPECT_TRUE(shop.item->water_buying_available());
    EXPECT_EQ(shop.list.move_cursor(on_first_barrel), tovek::harvora::cursor_buy);
    const ShopPopup popup = shop.click(on_first_barrel);
    ASSERT_EQ(popup.kind, ShopPopup::Kind::own);
    EXPECT_EQ(shop.host.contents.back()->kind, "water");
    EXPECT_EQ(shop.click(on_next_barrel).kind, ShopPopup::Kind::standard) << "the next barrel still sells a barrel";

    shop_test::FakeGroup* water = shop.host.group("buy_water/button");
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->spec.holder_path,
              "root/locations/location_1/shop_control/click_obj_buttons/water_storage/buy_water");
    EXPECT_TRUE(water->visible);
    water->click();
    EXPECT_EQ(shop.host.popups.back().kind, ShopPopup::Kind::own) << "the buy-water button opens the water popup";
    EXPECT_EQ(shop.host.contents.back()->kind, "water");

    // With the water full no barrel is hot, and the button hides.
    world_.game().add_item(std::make_shared<tovek::harvora::Water>());
    // Two waters were left, and three more make the five that fill the barrel.
    world_.game().add_item(std::make_shared<tovek::harvora::Water>());
    world_.game().add_item(std::make_shared<tovek::harvora::Water>());
    world_.farm().water_storage().update_fill();
    ASSERT_TRUE(shop.item->water_full());
    shop.host.contents.back()->on_accept();  // the water popup after a purchase
    EXPECT_FALSE(water->visible);
    EXPECT_FLOAT_EQ(shop.item->level_pictures().front()->progress(), 1.0f);
    EXPECT_FALSE(shop.item->hit_test(on_first_barrel));
    shop.item->update(0.01f);
    EXPECT_FALSE(water->visible);
}

// Each turn of the loop checks the offer, buys and updates, and the next turn relies on that
// update having moved the item to its next level. From 1000 the two prices, 60 and 150, leave 790,
// so the money lasts.
TEST_F(WaterShopTest, EveryBarrelLevelCanBeBoughtAndThenNoneIsOffered) {
    OneItemShop<WaterStorageShopItem> shop(world_, "water_storage");
    shop_test::FakeGroup* group = shop.host.group("buy_barrel/button");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->visible);
    EXPECT_EQ(group->at, Point2I(630, 400)) << "at the next barrel, offset (0, 0)";
    EXPECT_EQ(group->spec.label, L"root/button/buy_barrel/@label") << "the skin's label (missing here)";

    const struct {
        int price;
        Point2I next;
    } levels[] = {{60, {630, 400}}, {150, {660, 400}}};
    for (const auto& level : levels) {
        ASSERT_NE(shop.item->next_picture(), nullptr);
        EXPECT_EQ(shop.item->next_picture()->position(), level.next);
        EXPECT_EQ(shop.item->price(), level.price);
        const int money = world_.game().money();
        // The click proves that the popup would allow the purchase; the host's popup buys nothing,
        // so buy is called directly.
        group->click();
        ASSERT_TRUE(shop.host.popups.back().can_buy);
        shop.item->buy();
        EXPECT_EQ(world_.game().money(), money - level.price);
        shop.item->update(0.01f);
    }
    EXPECT_EQ(world_.farm().water_storage().barrel_count(), 3);
    EXPECT_EQ(shop.item->level_pictures().size(), 3u);
    EXPECT_EQ(shop.item->next_picture(), nullptr);
    EXPECT_EQ(shop.item->picture(), nullptr);
    EXPECT_FALSE(group->visible);
    EXPECT_EQ(shop.click(on_first_barrel).kind, ShopPopup::Kind::empty)
        << "no barrel popup is left: an empty frame, nothing shown";
}

// Tries one below the price and then the price exactly: 59 buys nothing and stays whole, 60 buys
// the second barrel and leaves 0.
TEST_F(WaterShopTest, ABarrelIsNotSoldForLessThanItsPrice) {
    OneItemShop<WaterStorageShopItem> shop(world_, "water_storage");
    world_.game().set_money(59);
    shop.item->buy();
    EXPECT_EQ(world_.game().money(), 59);
    EXPECT_EQ(world_.farm().water_storage().barrel_count(), 1);
    world_.game().set_money(60);
    shop.item->buy();
    shop.item->buy();  // the second sees the next level's price, 150, which the money does not cover
    EXPECT_EQ(world_.game().money(), 0);
    EXPECT_EQ(world_.farm().water_storage().barrel_count(), 2);
}

// The barrel can be bought here, yet the cursor gives no sign of it: the hover flag and the popup
// work without the buy cursor.
TEST_F(WaterShopTest, TheCursorOverTheNextBarrelIsNormalWhileWaterIsNotSold) {
    OneItemShop<WaterStorageShopItem> shop(world_, "water_storage");
    EXPECT_EQ(shop.list.move_cursor(on_next_barrel), tovek::harvora::cursor_normal);
    EXPECT_TRUE(shop.item->next_hovered());
    EXPECT_EQ(shop.click(on_next_barrel).kind, ShopPopup::Kind::standard);
}

// The next barrel and the next box answer the cursor alike: under it the item fades in and the
// next level's picture fills; left, both fade back while the item keeps its next-hovered flag,
// so that coming straight back starts no fade in; a move within the item off the next level
// clears the flag.
// Each row makes its first level hot: a barrel that is not full, boxes after day 0.
template <class Item>
struct NextLevelHover {
    std::string kind;
    Point2I on_first;
    Point2I on_next;
    float rest;  // the item's fade level at rest
    void (*make_first_level_hot)(ShopWorld&);
};

template <class Item>
void check_next_level_hover(const NextLevelHover<Item>& row) {
    // Both rows fail on the same lines; the trace says which storage it was.
    SCOPED_TRACE(row.kind);
    const Point2I& on_first = row.on_first;
    const Point2I& on_next = row.on_next;
    ShopWorld world;
    row.make_first_level_hot(world);
    OneItemShop<Item> shop(world, row.kind);
    // Needed by the last steps: if the first level were not hot, moving to it would leave the item
    // instead of moving within it, and the flag would stay set.
    ASSERT_TRUE(shop.item->hit_test(on_first));
    EXPECT_FLOAT_EQ(shop.item->fade().value(), row.rest);
    shop.list.move_cursor(on_next);
    EXPECT_TRUE(shop.item->fade().active());
    // Ten updates of 0.01 are enough to reach the full level; the way back gets sixty.
    for (int i = 0; i < 10; ++i)
        shop.list.update(0.01f);
    EXPECT_FLOAT_EQ(shop.item->fade().value(), 1.0f);
    EXPECT_FLOAT_EQ(shop.item->next_picture()->progress(), 1.0f);
    shop.list.move_cursor({10, 10});
    EXPECT_TRUE(shop.item->next_hovered()) << "leaving the item fades it out and keeps the flag";
    for (int i = 0; i < 60; ++i)
        shop.list.update(0.01f);
    EXPECT_FLOAT_EQ(shop.item->fade().value(), row.rest);
    EXPECT_NEAR(shop.item->next_picture()->progress(), 0.0f, 1e-5f);
    shop.list.move_cursor(on_next);
    EXPECT_FALSE(shop.item->fade().active()) << "the kept flag: coming straight back starts no fade in";
    EXPECT_FLOAT_EQ(shop.item->fade().value(), row.rest);
    // Two moves on purpose: the first clears the flag, and the second then counts as a new arrival
    // and starts the fade.
    shop.list.move_cursor(on_first);
    shop.list.move_cursor(on_next);
    EXPECT_TRUE(shop.item->fade().active()) << "a move off the next level within the item clears the flag";
}

TEST(StorageShopTest, TheNextLevelFillsUnderTheCursorAndFadesBackWhenLeft) {
    check_next_level_hover(NextLevelHover<WaterStorageShopItem>{
        "water_storage", on_first_barrel, on_next_barrel, 0.5f, [](ShopWorld& world) {
            world.farm().remove_water(3);
            world.farm().water_storage().update_fill();
        }});
    check_next_level_hover(NextLevelHover<ProductStorageShopItem>{
        "product_storage", on_first_box, on_next_box, 0.75f, [](ShopWorld& world) { world.game().start_new_day(); }});
}

// One price in two forms: 1500 reads "1500 g" on the group and "1,500" in the popup. It takes four
// digits to show this, as 60 has no delimiter in either.
TEST(WaterShopPriceTest, TheBarrelGroupWritesPlainDigitsAndThePopupTheDelimiter) {
    ShopWorld world(shop_test::replaced(farm_test::location_1_xml, "price=\"60\"", "price=\"1500\""));
    // More than the world's usual 1000, so that the price of 1500 is covered.
    world.game().set_money(5000);
    OneItemShop<WaterStorageShopItem> shop(world, "water_storage");
    EXPECT_EQ(shop.host.group("buy_barrel/button")->price_text, L"1500 g");
    shop.host.group("buy_barrel/button")->click();
    EXPECT_EQ(shop.host.popups.back().price_line, L"Price: 1,500");
}

// The day does not hold barrels back as it does boxes. Water has to be taken out first, or the
// full barrel would not be hot for another reason.
TEST(WaterShopPriceTest, BarrelsAreHotOnDayZero) {
    ShopWorld world;
    world.farm().remove_water(3);
    world.farm().water_storage().update_fill();
    ASSERT_EQ(world.game().day(), 0);
    OneItemShop<WaterStorageShopItem> shop(world, "water_storage");
    EXPECT_TRUE(shop.item->hit_test(on_first_barrel));
}

// On day 0 the box that is already there ignores the cursor and the press, while the next one can
// be bought. The press on the first must open neither a popup nor the bouquets screen, hence the
// check of the counter.
TEST(ProductShopTest, BoxesAreNotHotOnDayZero) {
    ShopWorld world;
    ASSERT_EQ(world.game().day(), 0);
    OneItemShop<ProductStorageShopItem> shop(world, "product_storage");
    EXPECT_FALSE(shop.item->hit_test(on_first_box));
    EXPECT_EQ(shop.list.move_cursor(on_first_box), tovek::harvora::cursor_normal);
    EXPECT_EQ(shop.click(on_first_box).kind, ShopPopup::Kind::none);
    EXPECT_EQ(world.bouquet_screens, 0);
    EXPECT_EQ(shop.list.move_cursor(on_next_box), tovek::harvora::cursor_buy);
    const ShopPopup popup = shop.click(on_next_box);
    EXPECT_EQ(popup.kind, ShopPopup::Kind::standard);
    EXPECT_EQ(popup.title, L"Name of box");
    EXPECT_EQ(popup.price_line, L"Price: 80");
    ASSERT_NE(popup.picture, nullptr);
    EXPECT_EQ(popup.picture->GetWidth(), 25);
}

// Opening the screen shows no popup: the press gives kind none, and the world's counter is what
// tells that it happened.
TEST(ProductShopTest, ABoughtBoxOpensTheBouquetsScreenAfterDayZero) {
    ShopWorld world;
    world.game().start_new_day();
    ASSERT_NE(world.game().day(), 0);
    OneItemShop<ProductStorageShopItem> shop(world, "product_storage");
    EXPECT_EQ(shop.list.move_cursor(on_first_box), tovek::harvora::cursor_buy);
    EXPECT_EQ(shop.click(on_first_box).kind, ShopPopup::Kind::none);
    EXPECT_EQ(world.bouquet_screens, 1);
}

// One box stands from the start, so a limit of 1 is already reached. It is set before the shop is
// built, so the item finds no next box to offer.
TEST(ProductShopTest, TheBoxLimitLeavesNothingToBuy) {
    ShopWorld world;
    world.farm().product_storage().set_max_boxes(1);
    OneItemShop<ProductStorageShopItem> shop(world, "product_storage");
    EXPECT_EQ(shop.item->next_picture(), nullptr);
    EXPECT_EQ(shop.click(on_next_box).kind, ShopPopup::Kind::none);
    const shop_test::FakeGroup* group = shop.host.group("buy_box/button");
    // Either outcome will do: no group made, or one made and left hidden.
    EXPECT_TRUE(group == nullptr || !group->visible);
    EXPECT_EQ(shop.item->on_click(shop.host), true) << "nothing to buy: no popup";
}

// Runs on day 0, when pressing the box does nothing: the sell button is a separate way to the
// bouquets screen, and holding a product is what brings it up.
TEST(ProductShopTest, TheSellButtonAppearsOnceAProductIsHeldAndOpensTheBouquetsScreen) {
    ShopWorld world;
    OneItemShop<ProductStorageShopItem> shop(world, "product_storage");
    shop_test::FakeGroup* sell = shop.host.group("sell_prod/button");
    ASSERT_NE(sell, nullptr);
    EXPECT_EQ(sell->spec.holder_path,
              "root/locations/location_1/shop_control/click_obj_buttons/product_storage/sell_prod");
    EXPECT_FALSE(sell->visible);
    auto flower = std::make_shared<tovek::harvora::Product>();
    flower->set_name("p_romashka_1");
    world.game().add_item(flower);
    EXPECT_FALSE(sell->visible) << "until the next update";
    shop.list.update(0.01f);
    EXPECT_TRUE(sell->visible);
    sell->click();
    // The host still records a popup for this click, of kind none, so popups.back() is there to
    // read.
    EXPECT_EQ(shop.host.popups.back().kind, ShopPopup::Kind::none);
    EXPECT_EQ(world.bouquet_screens, 1);
}

// A box costs 80: with 79 the number of boxes stays at 1, and with 80 the second box is bought and
// 0 is left.
TEST(ProductShopTest, ABoxIsBoughtThroughTheStandardPopupOnlyForItsPrice) {
    ShopWorld world;
    OneItemShop<ProductStorageShopItem> shop(world, "product_storage");
    world.game().set_money(79);
    shop.item->buy();
    EXPECT_EQ(world.farm().product_storage().box_count(), 1);
    world.game().set_money(80);
    shop.item->buy();
    EXPECT_EQ(world.game().money(), 0);
    EXPECT_EQ(world.farm().product_storage().box_count(), 2);
    // The item catches up with the purchase in the update; the next picture and the level pictures
    // are read after it.
    shop.list.update(0.01f);
    EXPECT_EQ(shop.item->next_picture(), nullptr) << "both boxes bought";
    EXPECT_EQ(shop.item->level_pictures().size(), 2u);
}

}  // namespace
