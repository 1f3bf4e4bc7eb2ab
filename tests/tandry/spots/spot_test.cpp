/*
 * Checks the base spot's geometry, hooks and visibility, and how an image spot draws. The base
 * spot is tested through a subclass that records its hooks in the order they run. Image spots are
 * drawn into a cleared memory image whose pixels are then compared with those of the source image,
 * which shows the placing, the cut to the spot's size and the stretch.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/spots/spot.h"
#include "tests/tandry/support/skin_resource_support.h"

namespace {

using namespace tovek::tandry;
using skin_test_support::coordinate_pixel;
using skin_test_support::fill_image;
using skin_test_support::pixel_at;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Rect2;

// Each hook adds its name to one list, so a test can check which hooks ran, how often and in what
// order. Tests clear the list between steps.
class HookRecordingSpot : public BasicSpot {
public:
    std::vector<std::string> hooks;
    // What on_calculate returns; calculate() is expected to hand it back to its caller.
    bool changed = true;
    void on_draw(Lumo::Graphics&) override { hooks.push_back("draw"); }
    bool on_calculate(float) override {
        hooks.push_back("calculate");
        return changed;
    }
    void on_position_changed() override { hooks.push_back("position"); }
    void on_dimensions_changed() override { hooks.push_back("dimensions"); }
};

using Hooks = std::vector<std::string>;

TEST(BasicSpot, GeometryHooksAndVisibility) {
    HookRecordingSpot spot;
    EXPECT_EQ(spot.rect(), Rect2(Point2I(0, 0), Dimensions2I(0, 0)));
    spot.set_position(Point2I(0, 0));
    EXPECT_EQ(spot.hooks, (Hooks{"position"})) << "the position hook runs also without a change";
    spot.hooks.clear();
    // Unlike the position hook, the dimensions hook stays silent when the size is already the one
    // given.
    spot.set_dimensions(Dimensions2I(0, 0));
    EXPECT_TRUE(spot.hooks.empty());
    spot.set_dimensions(Dimensions2I(10, 20));
    spot.set_position(Point2I(5, 6));
    EXPECT_EQ(spot.rect(), Rect2(Point2I(5, 6), Dimensions2I(10, 20))) << "a move keeps the size";
    spot.hooks.clear();
    // set_rect compares both parts first: the position is the same, so its hook does not run here,
    // though set_position would run it. The second call changes nothing and adds no hook.
    spot.set_rect(Rect2(Point2I(5, 6), Dimensions2I(3, 4)));
    spot.set_rect(Rect2(Point2I(5, 6), Dimensions2I(3, 4)));
    EXPECT_EQ(spot.hooks, (Hooks{"dimensions"}));
    spot.hooks.clear();
    // With both parts changed the position hook runs before the dimensions hook.
    spot.set_rect(Rect2(Point2I(1, 1), Dimensions2I(2, 2)));
    EXPECT_EQ(spot.hooks, (Hooks{"position", "dimensions"}));
    spot.set_dimensions(Dimensions2I(-3, 2));
    EXPECT_EQ(spot.dimensions(), Dimensions2I(-3, 2)) << "nothing keeps the size non-negative";

    Lumo::MemoryImage target;
    Lumo::Graphics graphics(&target);
    spot.hooks.clear();
    spot.hide();
    spot.draw(graphics);
    EXPECT_TRUE(spot.calculate(0.01f));
    spot.set_visible(true);
    spot.draw(graphics);
    EXPECT_EQ(spot.hooks, (Hooks{"calculate", "draw"})) << "a hidden spot is calculated, not drawn";
}

// The destination pixels an image spot leaves, after a clear destination of the size.
std::vector<std::uint32_t> spot_pixels(ImageSpot& spot, int width, int height) {
    Lumo::MemoryImage target;
    // Cleared to 0 so that a pixel the spot does not touch reads as 0 afterwards.
    fill_image(target, width, height, [](int, int) { return 0u; });
    Lumo::Graphics graphics(&target);
    spot.draw(graphics);
    // Copied out because the target image ends with this function.
    return std::vector<std::uint32_t>(target.GetBits(), target.GetBits() + width * height);
}

TEST(ImageSpot, CutToTheSpotCentredOrStretched) {
    Lumo::MemoryImage wide;
    fill_image(wide, 40, 20, coordinate_pixel);
    ImageSpot spot;
    EXPECT_EQ(spot.image_dimensions(), Dimensions2I(0, 0));
    spot.set_rect(Rect2(Point2I(2, 3), Dimensions2I(10, 10)));
    const std::vector<std::uint32_t> nothing(24 * 24, 0u);
    EXPECT_EQ(spot_pixels(spot, 24, 24), nothing) << "no image, nothing drawn";

    spot.set_image(&wide);
    EXPECT_EQ(spot.image_dimensions(), Dimensions2I(40, 20));
    EXPECT_EQ(spot.dimensions(), Dimensions2I(10, 10)) << "the image does not size the spot";
    std::vector<std::uint32_t> pixels = spot_pixels(spot, 24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            // Neither centred nor scaled, the image starts at the spot's corner and is cut to 10 x
            // 10: target (2, 3) shows image (0, 0) and target (11, 12) shows image (9, 9).
            const bool inside = x >= 2 && x < 12 && y >= 3 && y < 13;
            ASSERT_EQ(pixels[y * 24 + x], inside ? coordinate_pixel(x - 2, y - 3) : 0u) << x << "," << y;
        }

    spot.set_dimensions(Dimensions2I(0, 0));
    EXPECT_EQ(spot_pixels(spot, 24, 24), nothing) << "0 by 0 at scale 1";
    // The scale stays at 2 for the rest of this test, and the stretched case below relies on it.
    spot.set_scale(2.0f);
    EXPECT_EQ(spot_pixels(spot, 24, 24), nothing) << "0 by 0 stretched";

    // The stretched size follows the spot, not the image: 2 x 1 at scale 2 covers 4 x 2 (how
    // the stretch samples is the blitter's).
    Lumo::MemoryImage small;
    fill_image(small, 4, 2, coordinate_pixel);
    spot.set_image(&small);
    spot.set_rect(Rect2(Point2I(1, 1), Dimensions2I(2, 1)));
    pixels = spot_pixels(spot, 8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // 4 x 2 pixels from (1, 1): columns 1 to 4 and rows 1 to 2.
            const bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
            ASSERT_EQ(pixels[y * 8 + x] != 0u, inside) << x << "," << y;
        }
    EXPECT_EQ(pixels[1 * 8 + 1], coordinate_pixel(0, 0));
}

TEST(ImageSpot, CentredPositionTruncatesTowardZero) {
    Lumo::MemoryImage square;
    fill_image(square, 15, 15, coordinate_pixel);
    ImageSpot spot;
    spot.set_image(&square);
    spot.set_centered(true);
    // The image is 5 larger than the spot each way, an odd difference, so half of it has to be
    // rounded.
    spot.set_rect(Rect2(Point2I(5, 5), Dimensions2I(10, 10)));
    const std::vector<std::uint32_t> pixels = spot_pixels(spot, 20, 20);
    // (10 - 15) / 2 = -2: drawn from (3, 3), cut to the spot's 10 x 10.
    EXPECT_EQ(pixels[3 * 20 + 3], coordinate_pixel(0, 0));
    // The 10 x 10 cut starts at the centred place and not at the spot's corner, so pixels 3 to 12
    // are drawn instead of 5 to 14. (13, 13) is therefore empty although it lies within the spot.
    EXPECT_EQ(pixels[12 * 20 + 12], coordinate_pixel(9, 9));
    EXPECT_EQ(pixels[13 * 20 + 13], 0u);
    // Rounding down to -3 would have started the image here, at (2, 2).
    EXPECT_EQ(pixels[2 * 20 + 2], 0u);
}

}  // namespace
