// What the shop's items tell the tutorial.
#include <gtest/gtest.h>

#include "game/shop/product_storage_shop_item.h"
#include "game/shop/ridges_shop_item.h"
#include "game/shop/water_storage_shop_item.h"
#include "game/shop/well_shop_item.h"
#include "tests/game/shop/shop_test_support.h"

namespace {

using shop_test::ShopWorld;

// Two worlds are used per kind, because a hint once queued would make a later attempt in the same
// world fail whatever the second item did.
TEST(ShopHintsTest, EachItemOnSaleQueuesItsHintInTheLocationsShop) {
    const struct {
        const char* kind;
        const char* hint;
        const char* mark;
    } cases[] = {
        {"water_storage", "barrel", "shop_barrel"},
        {"product_storage", "box", "shop_box"},
        {"ridges", "new_ridge", "shop_ridges"},
    };
    for (const auto& c : cases) {
        {
            ShopWorld world;
            ASSERT_TRUE(world.game().shop_items().create(c.kind)) << c.kind;
            // The refusal is the evidence: the hint can't be queued again because create already
            // did it.
            EXPECT_FALSE(world.game().tutorial().queue_hint("shop_location_1", c.hint)) << c.kind << " queued it";
        }
        ShopWorld world;
        // With its mark reset the item queues nothing, so the test's own attempt is the first and
        // succeeds.
        world.game().reset_mark(c.mark);
        ASSERT_TRUE(world.game().shop_items().create(c.kind)) << c.kind;
        EXPECT_TRUE(world.game().tutorial().queue_hint("shop_location_1", c.hint)) << c.kind << " sells nothing";
    }
}

}  // namespace
