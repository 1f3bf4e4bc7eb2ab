// The shop drawn over a checkered field at rest: ghost ridge places, the faded next barrel and
// box, the well at half opacity.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/shop/storage_shop_item.h"
#include "tests/game/shop/shop_test_support.h"
#include "tests/support/allocation_watch.h"
#include "tests/support/picture_files.h"

namespace {

std::unique_ptr<Lumo::MemoryImage> checkered_field() {
    return field_test::picture(800, 600,
                               [](int x, int y) { return (x / 50 + y / 50) % 2 ? 0xFF306030u : 0xFF408040u; });
}

std::uint64_t faded_renders(const tovek::harvora::ShopItemList& shop) {
    std::uint64_t renders = 0;
    for (const auto& item : shop.items()) {
        if (auto* storage = dynamic_cast<tovek::harvora::StorageShopItem*>(item.get()))
            renders += storage->faded().renders();
    }
    return renders;
}

TEST(ShopFrameTest, TheShopAtRestMatchesItsGoldenPicture) {
    shop_test::ShopWorld world;
    shop_test::FakeHost host(world.game());
    tovek::harvora::ShopItemList shop(world.game());
    shop.build(host);
    ASSERT_EQ(shop.items().size(), 4u);
    shop.update(0.01f);

    auto frame = checkered_field();
    Lumo::Graphics graphics(frame.get());
    shop.draw(graphics);
    displaytest::Picture picture;
    picture.width = frame->GetWidth();
    picture.height = frame->GetHeight();
    picture.argb.assign(frame->GetBits(), frame->GetBits() + picture.width * picture.height);
    EXPECT_EQ(
        displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/game/shop/shop_at_rest.png", picture),
        "");
    EXPECT_EQ(faded_renders(shop), 2u) << "the next barrel and the next box";

    // The well at half opacity over the field (0x806040 over 0x306030), and the place for
    // sale at 153 of 255 (0x8B5A2B over 0x306030): each channel about that share of the way.
    const auto blended = [](std::uint32_t over, std::uint32_t under, int alpha) {
        std::uint32_t pixel = 0xFF000000u;
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((over >> shift) & 0xFF);
            const int b = static_cast<int>((under >> shift) & 0xFF);
            pixel |= static_cast<std::uint32_t>(b + (a - b) * alpha / 255) << shift;
        }
        return pixel;
    };
    EXPECT_TRUE(shop_test::close_colour(tandry_test::pixel(*frame, 330, 80), blended(0xFF806040u, 0xFF306030u, 128)));
    EXPECT_TRUE(shop_test::close_colour(tandry_test::pixel(*frame, 560, 310), blended(0xFF8B5A2Bu, 0xFF306030u, 153)));

    // The next frame at rest draws the same pixels from the kept pictures.
    shop.update(0.01f);
    auto next = checkered_field();
    Lumo::Graphics next_graphics(next.get());
    shop.draw(next_graphics);
    EXPECT_TRUE(std::equal(next->GetBits(), next->GetBits() + 800 * 600, frame->GetBits()));
    EXPECT_EQ(faded_renders(shop), 2u) << "nothing was drawn again off screen";
}

TEST(ShopFrameTest, FramesAtRestAllocateNothing) {
    if (!test_support::AllocationWatch::available()) GTEST_SKIP() << "no allocation hooks without the address sanitizer";
    shop_test::ShopWorld world;
    shop_test::FakeHost host(world.game());
    tovek::harvora::ShopItemList shop(world.game());
    shop.build(host);
    auto frame = checkered_field();
    Lumo::Graphics graphics(frame.get());
    shop.update(0.01f);
    shop.draw(graphics);
    test_support::AllocationWatch watch;
    for (int i = 0; i < 10; ++i) {
        shop.update(0.01f);
        shop.draw(graphics);
    }
    EXPECT_EQ(watch.largest_allocation(), 0u);
}

}  // namespace
