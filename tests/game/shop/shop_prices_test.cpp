// Prices with the skill factors, price texts, and the hover fade's timing.
#include "game/shop/shop_prices.h"

#include <gtest/gtest.h>

#include "game/shop/hover_fade.h"
#include "tests/game/shop/shop_test_support.h"

namespace {

using tovek::harvora::adjusted_price;
using tovek::harvora::HoverFade;
using tovek::harvora::PriceDigits;

// Half is added and the fraction is then cut off: 150 x 0.75 = 112.5, plus 0.5 is 113.0, which
// gives 113. A small price can vanish altogether: 1 x 0.4 + 0.5 = 0.9 gives 0.
TEST(ShopPricesTest, ThePriceIsTheFactoredBaseRoundedHalfUp) {
    struct Case {
        int base;
        double factor;
        int price;
    };
    const Case cases[] = {
        {7, 1.5, 11},                                       // 10.5 + 0.5 = 11.0
        {7, 0.5, 4},                                        // 3.5 + 0.5 = 4.0
        {150, 0.75, 113}, {150, 1.0, 150}, {33, 1.25, 41},  // 41.25 + 0.5 = 41.75
        {30, 1.25, 38},                                     // 37.5 + 0.5 = 38.0
        {0, 0.8, 0},      {1, 0.4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(adjusted_price(c.base, c.factor), c.price) << c.base << " x " << c.factor;
}

TEST(ShopPricesTest, BuyingAndSellingUseTheirOwnSkillFactors) {
    shop_test::ShopWorld world;
    tovek::harvora::Game& game = world.game();
    EXPECT_EQ(tovek::harvora::purchase_price(game, 150), 150) << "no skill learnt: factor 1";
    game.skills().add("buy_goods", 0.25f);   // lowers the factor to 0.75
    game.skills().add("sell_goods", 0.25f);  // raises it to 1.25
    // Learning moves the two factors in opposite directions, and both in the player's favour. They
    // are asserted first so that a wrong price below points to the rounding or to the choice of
    // skill.
    ASSERT_FLOAT_EQ(game.skills().value("buy_goods"), 0.75f);
    ASSERT_FLOAT_EQ(game.skills().value("sell_goods"), 1.25f);
    EXPECT_EQ(tovek::harvora::purchase_price(game, 150), 113);
    EXPECT_EQ(tovek::harvora::sale_price(game, 33), 41);
}

TEST(ShopPricesTest, PriceTextsFillThePlaceholderWithOrWithoutTheDelimiter) {
    shop_test::ShopWorld world;
    EXPECT_EQ(tovek::harvora::price_number(1500), L"1,500");
    EXPECT_EQ(tovek::harvora::price_number(1500, PriceDigits::plain), L"1500");
    // Seven digits need the delimiter twice, which shows that it repeats for each group of three;
    // 999 below needs none.
    EXPECT_EQ(tovek::harvora::price_text("root/shop_screen_zeda/price/@text", 1234567), L"1,234,567 g");
    EXPECT_EQ(tovek::harvora::price_text("root/shop_screen_zeda/price/@text", 1500, PriceDigits::plain), L"1500 g");
    EXPECT_EQ(tovek::harvora::price_text("root/shop_screen_zeda/price/@text", 999), L"999 g");
}

TEST(ShopPricesTest, ASkinWithoutTheDelimiterWritesPlainDigits) {
    shop_test::ShopWorld world;
    tovek::tandry::skin()->remove_attribute("root/delimiter", "text");
    EXPECT_EQ(tovek::harvora::price_number(1500), L"1500") << "not the first letter of the missing text's path";
}

// A fade out covers the whole way from 1 to the rest level in half a second, and a shorter way in
// proportion: (0.9 - 0.75) x 0.5 / 0.25 = 0.3 s.
TEST(HoverFadeTest, AFadeOutFromNinetyPercentToSeventyFiveTakesThreeTenths) {
    HoverFade fade(0.75f);
    fade.reset(0.9f);
    fade.fade_out();
    float elapsed = 0.0f;
    while (fade.update(0.01f))
        elapsed += 0.01f;
    // The tolerance is a little over one step, as summed float steps may need one more update to
    // arrive.
    EXPECT_NEAR(elapsed, 0.3f, 0.011f);
    EXPECT_FLOAT_EQ(fade.value(), 0.75f);
    EXPECT_FLOAT_EQ(fade.fill(), 0.0f);
}

TEST(HoverFadeTest, AFullFadeInTakesATenthWhateverTheRestLevel) {
    for (float rest : {0.0f, 0.5f, 0.75f}) {
        HoverFade fade(rest);
        // A new fade starts at full level, so it has to be put at rest first or the fade in would
        // have nothing to do.
        fade.rest();
        fade.fade_in();
        fade.update(0.05f);
        // The fill is the share of the way from the rest level to 1, not the level itself: with
        // rest 0.75, half the way is a level of 0.875.
        EXPECT_NEAR(fade.fill(), 0.5f, 1e-4f) << "rest " << rest;
        EXPECT_TRUE(fade.update(0.05f)) << "the step that ends it still counts";
        EXPECT_FLOAT_EQ(fade.value(), 1.0f);
        EXPECT_TRUE(fade.opaque());
        EXPECT_FALSE(fade.update(0.01f));
    }
}

TEST(HoverFadeTest, LeavingEarlyFadesOutFromTheLevelReached) {
    HoverFade fade(0.5f);
    fade.rest();
    fade.fade_in();
    fade.update(0.04f);  // 0.5 + 0.5 x 0.4 = 0.7
    EXPECT_NEAR(fade.value(), 0.7f, 1e-5f);
    EXPECT_EQ(fade.alpha(), 179);  // 0.7 x 255 + 0.5 = 179.0
    fade.fade_out();               // (0.7 - 0.5) x 0.5 / 0.5 = 0.2 s
    float elapsed = 0.0f;
    while (fade.update(0.01f))
        elapsed += 0.01f;
    EXPECT_NEAR(elapsed, 0.2f, 0.011f);
    EXPECT_FLOAT_EQ(fade.value(), 0.5f);
}

TEST(HoverFadeTest, NoFadeStartsWhereNothingIsLeftToFade) {
    HoverFade fade(0.5f);
    fade.fade_in();  // already at 1
    EXPECT_FALSE(fade.active());
    // Jumps to the rest level without a fade, so the fade out asked for next finds itself already
    // at its end.
    fade.rest();
    fade.fade_out();
    EXPECT_FALSE(fade.active());
}

}  // namespace
