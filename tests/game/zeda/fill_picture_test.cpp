// The fill-level picture of a container: its contents sink with the level, cut by the mask;
// and the float tween that animates shown levels.
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/float_tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tests/game/zeda/field_test_support.h"
#include "tests/support/picture_files.h"

namespace {

using tovek::harvora::ChangeCapacityObject;
using tovek::harvora::FloatTween;

// Contents, mask and container share this size, and the figures below depend on it: the mask's
// centre and half axes, the colour steps, and a sink of 20 rows meaning that nothing shows.
constexpr int fill_width = 16;
constexpr int fill_height = 20;

// Coloured by place; translucent in the left quarter.
std::uint32_t contents_pixel(int x, int y) {
    // Red grows by 12 a column and green by 10 a row, so contents shifted by one pixel no longer
    // match. The largest values, 40 + 15 * 12 and 30 + 19 * 10, are both 220; a size that took one
    // past 255 would spill into the next channel.
    const std::uint32_t alpha = x < 4 ? 0x80 : 0xFF;
    return alpha << 24 | static_cast<std::uint32_t>(40 + x * 12) << 16 | static_cast<std::uint32_t>(30 + y * 10) << 8 | 0x90;
}

// A round shape: opaque inside, half on its rim, clear outside.
std::uint32_t mask_pixel(int x, int y) {
    // The distance is 1 on an ellipse with half axes 8 and 10 around the picture's middle. Pixel
    // (8, 10) lies at about 0.08 and is opaque, (0, 9) at about 0.94 is half, and the corner (0,
    // 0) at about 1.33 is clear.
    const double dx = x - 7.5;
    const double dy = y - 9.5;
    const double distance = std::sqrt(dx * dx / 64.0 + dy * dy / 100.0);
    const std::uint32_t alpha = distance < 0.8 ? 0xFF : distance < 1.0 ? 0x80 : 0x00;
    // The mask has a colour of its own so that a fill taking more than the mask's alpha would fail
    // the comparison.
    return alpha << 24 | 0x00123456u;
}

std::uint32_t container_pixel(int x, int y) {
    return x == 0 || y == 0 || x == fill_width - 1 || y == fill_height - 1 ? 0xFF603010u : 0x00000000u;
}

// alpha x mask alpha / 255 + 0.5, truncated, in doubles.
std::uint32_t masked(std::uint32_t pixel, std::uint32_t mask) {
    // An alpha of 0x80 under a mask of 0x80 gives 128 * 128 / 255 + 0.5 = 64.75, so 64. The colour
    // stays even where the alpha becomes 0, so a pixel cut by the mask differs from an empty one,
    // which is 0 throughout.
    const auto alpha = static_cast<std::uint32_t>((pixel >> 24) * ((mask >> 24) / 255.0) + 0.5);
    return (pixel & 0x00FFFFFFu) | alpha << 24;
}

std::uint32_t fill_at(const ChangeCapacityObject& fill, int x, int y) {
    return fill.fill_image()->GetBits()[y * fill.fill_image()->GetWidth() + x];
}

// The fixture owns the images and the tests hand out bare pointers to them; each fill object is a
// local of its test and goes before they do.
class FillPictureTest : public ::testing::Test {
protected:
    std::unique_ptr<Lumo::MemoryImage> contents_ = field_test::picture(fill_width, fill_height, contents_pixel);
    std::unique_ptr<Lumo::MemoryImage> mask_ = field_test::picture(fill_width, fill_height, mask_pixel);
    std::unique_ptr<Lumo::MemoryImage> container_ = field_test::picture(fill_width, fill_height, container_pixel);
};

TEST_F(FillPictureTest, TheContentsSinkByTheLevelAndTheMaskCutsThem) {
    // The sink is (1 - level) * progress_height rounded to the nearest row: 0.95 of 12 gives 0.6,
    // so 1 row, and 0.96 gives 0.48, so none. It is held between 0 and the picture's height: 0.2
    // of 50 would be 40 and becomes 20, and a height of -30 gives 0. Level 0 shows nothing, even
    // where the product is only 12.
    const struct {
        float level;
        int progress_height;
        int sink;  // rows the contents moved down; fill_height: nothing shown
    } cases[] = {
        {1.0f, 12, 0},  {0.5f, 12, 6},   {0.25f, 12, 9},  {0.96f, 12, 0},   {0.95f, 12, 1},
        {0.0f, 12, 20}, {0.5f, 20, 10},  {0.2f, 50, 20},  {0.5f, -30, 0},   {0.01f, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " of " + std::to_string(c.progress_height));
        ChangeCapacityObject fill(container_.get(), contents_.get(), mask_.get(), c.progress_height);
        fill.set_progress(c.level);
        EXPECT_EQ(fill.dimensions(), tovek::math::Dimensions2I(fill_width, fill_height));
        for (int y = 0; y < fill_height; ++y) {
            for (int x = 0; x < fill_width; ++x) {
                // Only the contents move; the mask stays in place. With a sink of 6, row 6 shows
                // row 0 of the contents under row 6 of the mask.
                const std::uint32_t expected =
                    y < c.sink ? 0u : masked(contents_pixel(x, y - c.sink), mask_pixel(x, y));
                ASSERT_EQ(fill_at(fill, x, y), expected) << x << ", " << y;
            }
        }
    }
}

// A level is compared with the one shown before it is clamped: a level in range given again
// is not rebuilt, one out of range is, every time.
TEST_F(FillPictureTest, LevelsAreClampedAndARepeatedLevelInRangeIsNotRebuilt) {
    ChangeCapacityObject fill(container_.get(), contents_.get(), mask_.get(), 12);
    EXPECT_EQ(fill.rebuilds(), 1u) << "built at construction, level 0";
    EXPECT_EQ(fill.progress(), 0.0f);
    fill.set_progress(0.0f);
    EXPECT_EQ(fill.rebuilds(), 1u);
    // The steps share one object, so the counts add up and a step put in between changes all later
    // ones. 1.5 differs from the shown 1.0 each time and rebuilds twice, then 1.0 equals it and
    // does not. NaN equals nothing, so it rebuilds each time and shows as 0.
    const struct {
        float level;
        float shown;
        std::uint64_t rebuilds;
    } steps[] = {
        {0.5f, 0.5f, 2},  {0.5f, 0.5f, 2},  {1.5f, 1.0f, 3}, {1.5f, 1.0f, 4},
        {1.0f, 1.0f, 4},  {-0.2f, 0.0f, 5}, {-0.2f, 0.0f, 6}, {0.0f, 0.0f, 6},
        {0.3f, 0.3f, 7},  {std::numeric_limits<float>::quiet_NaN(), 0.0f, 8}, {std::numeric_limits<float>::quiet_NaN(), 0.0f, 9},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.level);
        fill.set_progress(step.level);
        EXPECT_EQ(fill.progress(), step.shown);
        EXPECT_EQ(fill.rebuilds(), step.rebuilds);
    }
    fill.set_progress(1.5f);
    EXPECT_EQ(fill_at(fill, 8, 10), masked(contents_pixel(8, 10), mask_pixel(8, 10))) << "1.5 shows as full";
}

TEST_F(FillPictureTest, AMaskOfAnotherSizeIsRefusedAndTheContentsShowWhole) {
    const auto small_mask = field_test::picture(8, 8, [](int, int) { return 0xFF000000u; });
    // The capture has to start before the fill is constructed, because the text is checked before
    // any level is set.
    tandry_test::LogCapture log;
    ChangeCapacityObject fill(container_.get(), contents_.get(), small_mask.get(), 20);
    EXPECT_TRUE(field_test::contains(log.text(), "A fill mask of 8 x 8 does not fit contents of 16 x 20")) << log.text();
    EXPECT_EQ(fill.dimensions(), tovek::math::Dimensions2I(fill_width, fill_height));
    fill.set_progress(1.0f);
    for (int y = 0; y < fill_height; ++y)
        for (int x = 0; x < fill_width; ++x) ASSERT_EQ(fill_at(fill, x, y), contents_pixel(x, y));

    // Without contents there is still a fill image, of width 0, and drawing it only has to return.
    ChangeCapacityObject empty(container_.get(), nullptr, nullptr, 20);
    empty.set_progress(1.0f);
    EXPECT_EQ(empty.fill_image()->GetWidth(), 0);
    auto target = field_test::picture(4, 4, [](int, int) { return 0xFF000000u; });
    Lumo::Graphics graphics(target.get());
    empty.draw(graphics);
}

TEST_F(FillPictureTest, TheContainerAndItsFillAtFourLevels) {
    // Four containers side by side over an opaque ground, full to empty.
    const int width = 4 * (fill_width + 2);
    // The opaque checks of 3 pixels make the translucent parts visible as blends with two greys.
    auto frame = field_test::picture(width, fill_height + 4, [](int x, int y) {
        return (x / 3 + y / 3) % 2 ? 0xFF404040u : 0xFFB0B0B0u;
    });
    Lumo::Graphics graphics(frame.get());
    const float levels[] = {1.0f, 0.6f, 0.25f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        ChangeCapacityObject fill(container_.get(), contents_.get(), mask_.get(), 16);
        // Each container has a slot of 18 pixels, so the left edges are at 1, 19, 37 and 55 in a
        // frame of 72.
        fill.set_position({1 + i * (fill_width + 2), 2});
        fill.set_progress(levels[i]);
        fill.draw(graphics);
    }
    displaytest::Picture picture;
    picture.width = frame->GetWidth();
    picture.height = frame->GetHeight();
    picture.argb.assign(frame->GetBits(), frame->GetBits() + picture.width * picture.height);
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/game/zeda/fill_levels.png", picture),
              "");
}

TEST(FloatTweenTest, StepsToTheTargetOverTheDuration) {
    FloatTween tween;
    tween.reset(2.0f);
    tween.start(4.0f, 0.0f);
    EXPECT_FALSE(tween.active()) << "a duration of 0 does nothing";
    tween.start(4.0f, -1.0f);
    EXPECT_FALSE(tween.update(0.1f));
    EXPECT_EQ(tween.value(), 2.0f);

    tween.start(4.0f, 1.0f);
    // update() tells whether the tween was running before the step, so the step that ends it still
    // returns true. A quarter of the way from 2 to 4 is 2.5; the third step brings the time to
    // 1.25 s of 1 s and stops at 4 without passing it.
    const struct {
        float dt;
        bool was_active;
        float value;
        bool active;
    } steps[] = {{0.25f, true, 2.5f, true}, {0.25f, true, 3.0f, true}, {0.75f, true, 4.0f, false},
                 {0.25f, false, 4.0f, false}};
    for (const auto& step : steps) {
        EXPECT_EQ(tween.update(step.dt), step.was_active);
        EXPECT_EQ(tween.value(), step.value);
        EXPECT_EQ(tween.active(), step.active);
    }

    tween.start(0.0f, 2.0f);
    tween.update(0.5f);
    EXPECT_EQ(tween.value(), 3.0f);
    // set_value() changes only the value shown. After 1 s of 2 the next update computes 4 + (0 -
    // 4) * 0.5 = 2 from the tween's own start, and the 10 is lost.
    tween.set_value(10.0f);
    EXPECT_EQ(tween.value(), 10.0f);
    tween.update(0.5f);
    EXPECT_EQ(tween.value(), 2.0f) << "a running tween goes on from its own start";
    tween.finish();
    EXPECT_FALSE(tween.active());
    EXPECT_EQ(tween.value(), 0.0f);
    tween.set_value(5.0f);
    tween.finish();
    EXPECT_EQ(tween.value(), 5.0f) << "finishing an idle tween changes nothing";
    tween.reset(7.0f);
    EXPECT_EQ(tween.value(), 7.0f);
    EXPECT_FALSE(tween.update(1.0f));
}

}  // namespace
