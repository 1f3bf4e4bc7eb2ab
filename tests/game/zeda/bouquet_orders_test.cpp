// The farm's bouquet orders: made from the location's set in order, the second half repeating,
// at most four at once, paid when submitted, and made anew by the quests' reset, which gives
// the flowers placed on them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/property.h"
#include "game/world/game.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tandry/properties/property_manager_registry.h"
#include "tests/game/zeda/farm_test_support.h"

namespace {

using tovek::harvora::Bouquet;
using tovek::harvora::ProductBouquetItem;
using tovek::harvora::Zeda;

// The first wanted product of the order, which tells the entry it was made from.
std::string first_flower(const Bouquet& order) {
    if (order.item_count() == 0) return "";
    return static_cast<const ProductBouquetItem&>(order.wanted_flower(0)).product_name();
}

std::vector<std::string> first_flowers(Zeda& farm) {
    std::vector<std::string> names;
    for (int i = 0; i < farm.bouquet_order_count(); ++i) names.push_back(first_flower(farm.bouquet_order(i)));
    return names;
}

TEST(BouquetOrdersTest, SixEntriesMakeFourOrdersUsedInOrderThenTheSecondHalfRepeats) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    ASSERT_EQ(farm.bouquet_set().size(), 6u);
    EXPECT_EQ(farm.bouquet_set()[5], std::vector<std::string>({"f5a", "f5b"}));
    EXPECT_EQ(first_flowers(farm), std::vector<std::string>({"p_romashka_1", "f1a", "f2a", "f3a"}));
    EXPECT_EQ(farm.bouquet_order(2).item_count(), 3);

    // Submitting slot 0 again and again uses the entries 4, 5 (two names: the slot stays), then 3, 4, 5, 3 ...
    std::vector<std::string> used;
    for (int i = 0; i < 6; ++i) {
        farm.submit_bouquet(farm.bouquet_order(0));
        used.push_back(first_flower(farm.bouquet_order(0)));
    }
    EXPECT_EQ(used, std::vector<std::string>({"f4a", "f4a", "f3a", "f4a", "f4a", "f3a"}));

    // A bouquet that is no order changes nothing.
    const std::int32_t counter = farm.bouquet_counter();
    const Bouquet stranger;
    farm.submit_bouquet(stranger);
    EXPECT_EQ(farm.bouquet_counter(), counter);
}

// An order of 10 pays 10 × "sell_goods" + 0.5, truncated, in double precision: at the factor
// 1.05 (the float 1.0499999523) that is 10, where single precision rounds up to 11.
TEST(BouquetOrdersTest, AnOrderPaysItsPriceTimesTheSellingFactorInDoublePrecision) {
    struct Case {
        float sell_step;
        std::int32_t paid;
    };
    const Case cases[] = {{0.0f, 10}, {0.05f, 10}, {0.25f, 13}, {0.3f, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sell_step);
        farm_test::FarmGame world;
        Zeda& farm = world.farm();
        // An order is priced once its flowers have their places.
        for (int k = 1; k <= 3; ++k)
            world.skin().set("root/bouquets_screen/bouquet_points/c3/p" + std::to_string(k), "position", "0; 0");
        Bouquet::reset_points();
        // The first entry's flowers cost 4, 4 and 0: an order of 8 × 1.3 + 0.5 = 10.9, so 10.
        tovek::tandry::common_property_manager()
            ->find_properties("root/products/p_romashka_2")
            ->find_property("price")
            ->set_value("0");
        farm.reset_bouquet_orders();
        Bouquet::reset_points();
        ASSERT_EQ(farm.bouquet_order(0).price(), 10);
        world.game().skills().add("sell_goods", c.sell_step);
        const std::int32_t money = world.game().money();
        farm.submit_bouquet(farm.bouquet_order(0));
        EXPECT_EQ(world.game().money() - money, c.paid) << "factor " << world.game().skills().value("sell_goods");
    }
}

TEST(BouquetOrdersTest, TheResetStartsFromTheFirstEntryAndGivesPlacedFlowersBack) {
    farm_test::FarmGame world;
    Zeda& farm = world.farm();
    farm.submit_bouquet(farm.bouquet_order(1));
    auto flower = std::make_shared<tovek::harvora::Product>();
    flower->set_name("p_romashka_1");
    farm.bouquet_order(0).set_placed(std::make_shared<ProductBouquetItem>(flower), 0);
    EXPECT_EQ(farm.inventory().count("product", "p_romashka_1"), 0);

    farm.reset_bouquet_orders();
    EXPECT_EQ(first_flowers(farm), std::vector<std::string>({"p_romashka_1", "f1a", "f2a", "f3a"}));
    EXPECT_EQ(farm.inventory().count("product", "p_romashka_1"), 1) << "the placed flower's product is back";
    EXPECT_FALSE(farm.bouquet_order(0).placed(0));
}

// A flower's picture is its product's from the skin; a kind the skin has no picture for is the
// skin's error, raised when the picture is first asked for, not a flower drawn as nothing.
TEST(BouquetOrdersTest, AFlowerOfAKindWithoutAPictureIsTheSkinsError) {
    farm_test::FarmGame world;
    auto known = std::make_shared<tovek::harvora::Product>();
    known->set_name("f1a");
    ProductBouquetItem shown(known);
    EXPECT_NE(shown.image(), nullptr);

    auto unknown = std::make_shared<tovek::harvora::Product>();
    unknown->set_name("no_such_flower");
    ProductBouquetItem missing(unknown);
    try {
        missing.image();
        ADD_FAILURE() << "a kind without a picture was drawn as nothing";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("Image resource not found: root/products/no_such_flower"), std::string::npos)
            << error.what();
    }
}

}  // namespace
