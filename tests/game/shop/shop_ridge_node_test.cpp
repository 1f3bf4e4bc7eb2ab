// A ridge place in the shop: its hot spot, its reach and how it draws.
#include "game/shop/shop_ridge_node.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/shop/shop_test_support.h"

namespace {

using tovek::harvora::Ridge;
using tovek::harvora::ShopRidgeNode;
using tovek::math::Point2I;

// The reference points into the world's farm and holds only while that world lives. The farm must
// have at least one installed ridge, as front is undefined on an empty list.
Ridge& first_installed(shop_test::ShopWorld& world) { return *world.farm().ridges().front(); }

TEST(ShopRidgeNodeTest, TheHotSpotIsTheMiddleOfTheBedsPicture) {
    shop_test::ShopWorld world;
    Ridge& ridge = first_installed(world);
    const auto& bed = *ridge.obstacle();
    // The expected 30 and 20 are half the width and height of the bed's 60 by 40 picture, counted
    // from the corner where it is drawn.
    const ShopRidgeNode node(&ridge, 20, true);
    EXPECT_EQ(node.centre(),
              Point2I(bed.position().x + bed.image_offset().x + 30, bed.position().y + bed.image_offset().y + 20));
    EXPECT_EQ(node.price(), 20);
    EXPECT_TRUE(node.is_installed());
    EXPECT_FALSE(node.is_highlighted());
}

TEST(ShopRidgeNodeTest, PointsCloserThanFifteenPixelsHit) {
    shop_test::ShopWorld world;
    const ShopRidgeNode node(&first_installed(world), 20, true);
    const Point2I c = node.centre();
    struct Case {
        int dx, dy;
        bool inside;
    };
    // The distance is round and the limit itself is outside: 10, 11 gives 100 + 121 = 221, below
    // 225, while 9, 12 gives 81 + 144 = 225 exactly and misses.
    const Case cases[] = {{0, 0, true},   {14, 0, true},  {15, 0, false},  {-14, 0, true},  {0, -15, false},
                          {10, 11, true}, {9, 12, false}, {11, 11, false}, {-10, -11, true}};
    for (const Case& k : cases)
        EXPECT_EQ(node.contains({c.x + k.dx, c.y + k.dy}), k.inside) << "(" << k.dx << ", " << k.dy << ")";
}

TEST(ShopRidgeNodeTest, ABedWithoutPictureHasItsHotSpotAtTheOrigin) {
    shop_test::ShopWorld world;
    Ridge& ridge = first_installed(world);
    ridge.obstacle()->set_image_name("no_such_picture");
    const ShopRidgeNode node(&ridge, 20, false);
    EXPECT_EQ(node.centre(), Point2I(0, 0));
    // The reach still applies around the origin: 25 + 25 = 50 is below 225.
    EXPECT_TRUE(node.contains({5, 5}));
    Lumo::MemoryImage frame;
    frame.CreateEmpty(800, 600);
    Lumo::Graphics graphics(&frame);
    node.draw_ridge(graphics);
    // Every seventh pixel is enough to notice a bed of 60 by 40, and keeps the loop short.
    for (int y = 0; y < 600; y += 7)
        for (int x = 0; x < 800; x += 7)
            ASSERT_EQ(tandry_test::pixel(frame, x, y), 0u) << "the ghost draws nothing";
}

TEST(ShopRidgeNodeTest, APlaceForSaleIsAGhostUntilHighlighted) {
    shop_test::ShopWorld world;
    Ridge& ridge = *world.farm().uninstalled_ridges().front();
    ShopRidgeNode node(&ridge, 20, false);
    const auto& bed = *ridge.obstacle();
    const Point2I inside(bed.position().x + bed.image_offset().x + 5, bed.position().y + bed.image_offset().y + 5);
    // Each call draws on a new clear frame. On a reused one the translucent ghost would add up,
    // and the alpha read back would no longer be the ghost's own.
    auto drawn = [&] {
        Lumo::MemoryImage frame;
        frame.CreateEmpty(800, 600);
        Lumo::Graphics graphics(&frame);
        node.draw_ridge(graphics);
        return tandry_test::pixel(frame, inside.x, inside.y);
    };
    EXPECT_EQ(drawn() >> 24, static_cast<std::uint32_t>(ShopRidgeNode::ghost_alpha));
    // The alpha is forced to full so that only the colour is compared; the ghost keeps the bed's
    // colour and differs in alpha alone.
    EXPECT_TRUE(shop_test::close_colour(drawn() | 0xFF000000u, 0xFF8B5A2Bu));
    node.highlight();
    EXPECT_TRUE(shop_test::close_colour(drawn(), 0xFF8B5A2Bu));
    node.unhighlight();
    // The plain number also pins the constant used above: 153 of 255 is 60 percent.
    EXPECT_EQ(drawn() >> 24, 153u);
}

TEST(ShopRidgeNodeTest, AnInstalledRidgeDrawsTheSameHighlightedOrNot) {
    shop_test::ShopWorld world;
    ShopRidgeNode node(&first_installed(world), 20, true);
    auto frame_of = [&] {
        auto frame = std::make_unique<Lumo::MemoryImage>();
        frame->CreateEmpty(800, 600);
        Lumo::Graphics graphics(frame.get());
        node.draw_ridge(graphics);
        node.draw_vegetation(graphics);
        return std::vector<std::uint32_t>(frame->GetBits(), frame->GetBits() + 800 * 600);
    };
    const auto plain = frame_of();
    node.highlight();
    EXPECT_EQ(frame_of(), plain);
    // Two blank frames would be equal as well, so this makes sure the bed was really drawn.
    EXPECT_NE(std::count_if(plain.begin(), plain.end(),
                            [](std::uint32_t p) { return shop_test::close_colour(p, 0xFF8B5A2Bu); }),
              0)
        << "the bed is drawn opaque";
}

}  // namespace
