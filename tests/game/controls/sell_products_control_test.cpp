// The row of product sale slots: filling, selling one and all, the picture's fit.
#include <gtest/gtest.h>

#include "game/controls/sell_products_control.h"
#include "game/zeda/product.h"
#include "tandry/buttons/string_button.h"
#include "tests/game/controls/shop_controls_test_support.h"

namespace {

using shop_controls_test::PopupWorld;
using tovek::harvora::Product;
using tovek::harvora::SellProductsControl;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// Products sell for p_romashka_1 4, p_romashka_2 9 and a_seed, a kind without data or picture, 1.
class SaleWorld : public PopupWorld {
public:
    // The slot count and the texts are put in place before make() builds a control. The price text
    // is a pattern: a price of 4 comes out as "4 g".
    explicit SaleWorld(int slots = 4) {
        set(SellProductsControl::group, "slots_count", std::to_string(slots));
        text("root/shop_screen_zeda/sell_prod/@price", L"%price% g");
        text("root/item_names/@p_romashka_1_desc", L"A small daisy");
    }
    // Each unit is a product object of its own, so a count of 3 adds three items that share one
    // name. The row gathers them again by that name.
    void store(const std::string& kind, int count) {
        for (int i = 0; i < count; ++i) {
            auto product = std::make_shared<Product>();
            product->set_name(kind);
            game().add_item(product);
        }
    }
    // The callback keeps a pointer to this world and runs once for each product sold, so the world
    // must outlive the control. The tests declare the world first for that reason.
    std::unique_ptr<SellProductsControl> make() {
        return std::make_unique<SellProductsControl>(&game(), [this](const std::shared_ptr<Product>& product) {
            sold.push_back(product->name());
        });
    }
    // An empty slot gives an empty string, so a comparison with an expected name fails with a
    // readable message instead of reading the front of an empty list.
    static std::string front(const SellProductsControl::Slot& slot) {
        return slot.products().empty() ? "" : slot.products().front()->name();
    }

    std::vector<std::string> sold;
};

TEST(SellProductsControlTest, FillsOneSlotPerNameInAscendingOrder) {
    SaleWorld world(2);
    // Stored out of order on purpose, so the row has to sort: a_seed, then p_romashka_1, then
    // p_romashka_2, which finds no slot left.
    world.store("p_romashka_2", 2);
    world.store("p_romashka_1", 3);
    world.store("a_seed", 1);
    auto row = world.make();
    ASSERT_EQ(row->slots().size(), 2u);
    const auto& first = *row->slots()[0];
    const auto& second = *row->slots()[1];
    EXPECT_EQ(SaleWorld::front(first), "a_seed");
    EXPECT_EQ(SaleWorld::front(second), "p_romashka_1") << "names beyond the slots are not shown";
    EXPECT_EQ(row->slots()[1]->count_line().text(), L"3");
    // The price is that of one product, 4, and not of the three in the slot.
    EXPECT_EQ(row->slots()[1]->price_line().text(), L"4 g");
    EXPECT_TRUE(row->slots()[1]->sell_button().is_visible());
    EXPECT_TRUE(row->slots()[1]->sell_all_button().is_visible());
    EXPECT_TRUE(row->slots()[1]->tooltip_area().is_visible());
    EXPECT_EQ(row->slots()[1]->tooltip_area().dimensions(), Dimensions2I(50, 50));
}

TEST(SellProductsControlTest, SellingOneKeepsTheSlotUntilTheLastWhichMovesTheRowLeft) {
    SaleWorld world;
    world.store("p_romashka_1", 2);
    world.store("p_romashka_2", 1);
    world.game().set_money(100);
    auto row = world.make();
    auto& slot = *row->slots()[0];
    // Selecting the button stands for a click and sells at once: 100 + 4 = 104.
    slot.sell_button().set_selected(true);
    EXPECT_EQ(world.game().money(), 104);
    EXPECT_EQ(world.sold, std::vector<std::string>{"p_romashka_1"});
    EXPECT_EQ(slot.count_line().text(), L"1");
    EXPECT_EQ(SaleWorld::front(slot), "p_romashka_1");
    // The empty Product is only a probe that picks the inventory products are kept in; the name
    // does the counting.
    EXPECT_EQ(world.game().inventory_for(Product()).count("product", "p_romashka_1"), 1);

    slot.sell_one();
    EXPECT_EQ(world.game().money(), 108);
    // The slot is read again from the row because the sale of the last unit refilled it: 104 + 4 =
    // 108, and what stood in slot 1 now stands in slot 0.
    EXPECT_EQ(SaleWorld::front(*row->slots()[0]), "p_romashka_2") << "the next name moved into the emptied slot";
    EXPECT_TRUE(row->slots()[1]->is_empty());
    EXPECT_FALSE(row->slots()[1]->sell_button().is_visible());
}

TEST(SellProductsControlTest, SellingAllPaysEveryProductAndRefreshesTheRow) {
    SaleWorld world;
    world.store("p_romashka_2", 5);
    world.store("a_seed", 1);
    world.game().set_money(0);
    auto row = world.make();
    ASSERT_EQ(SaleWorld::front(*row->slots()[1]), "p_romashka_2");
    row->slots()[1]->sell_all_button().set_selected(true);
    // Five products at 9 each pay 45, and the callback hears five names, not one for the whole
    // sale.
    EXPECT_EQ(world.game().money(), 45);
    EXPECT_EQ(world.sold, std::vector<std::string>(5, "p_romashka_2"));
    EXPECT_EQ(world.game().inventory_for(Product()).count("product", "p_romashka_2"), 0);
    EXPECT_EQ(SaleWorld::front(*row->slots()[0]), "a_seed");
    EXPECT_TRUE(row->slots()[1]->is_empty());

    // An empty slot sells nothing.
    row->slots()[1]->sell_one();
    row->slots()[1]->sell_all();
    EXPECT_EQ(world.game().money(), 45);
}

TEST(SellProductsControlTest, PictureKeepsItsProportionsAndIsNeverEnlarged) {
    // The picture is scaled by the smallest of 1, 50 / width and 50 / height, then centred in the
    // 50 x 50 area. 100 x 40 halves to 50 x 20 and starts at (50 - 20) / 2 = 15. 200 x 150 shrinks
    // to a quarter, where 37.5 rounds up to 38 and leaves (50 - 38) / 2 = 6 above it. 30 x 30 fits
    // already and keeps its size.
    const struct {
        int width, height;
        Point2I at;
        Dimensions2I size;
    } cases[] = {{100, 40, {0, 15}, {50, 20}}, {30, 30, {10, 10}, {30, 30}}, {40, 100, {15, 0}, {20, 50}},
                 {200, 150, {0, 6}, {50, 38}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SaleWorld world;
        world.fixture().skin().add_image("root/products/p_romashka_1", farm_test::plain(c.width, c.height));
        world.store("p_romashka_1", 1);
        auto row = world.make();
        const tovek::math::Rect2 rect = row->slots()[0]->picture_rect();
        EXPECT_EQ(rect.top_left, c.at);
        EXPECT_EQ(rect.size(), c.size);
    }
}

TEST(SellProductsControlTest, NoSlotsShowAndSellNothingAndTheCountIsLive) {
    SaleWorld world(0);
    world.store("p_romashka_1", 2);
    auto row = world.make();
    EXPECT_TRUE(row->slots().empty());
    // The same control is used on: it follows the changed count when its slots are next read, but
    // puts products into them only in refresh_slots().
    world.set(SellProductsControl::group, "slots_count", "3");
    ASSERT_EQ(row->slots().size(), 3u);
    EXPECT_TRUE(row->slots()[0]->is_empty()) << "new slots wait for a refresh";
    row->refresh_slots();
    EXPECT_EQ(SaleWorld::front(*row->slots()[0]), "p_romashka_1");
}

}  // namespace
