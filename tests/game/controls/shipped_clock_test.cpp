// The farm's day clock as the sample game ships it: its pictures, pivot and angles from the
// built game folder, drawn as the farm screen draws it. The hand turns clockwise through the day.
#ifdef HARVORA_GAME_FOLDER
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/controls/whether_time_control.h"
#include "tests/game/screens/game_driver.h"

namespace {

using game_screens_test::GameDriver;
using tovek::harvora::WhetherTimeControl;

// The clock drawn on a clear picture of its size, with the time left.
std::vector<std::uint32_t> draw_clock(WhetherTimeControl& clock, float time_left) {
    clock.set_time_left(time_left);
    Lumo::MemoryImage image;
    EXPECT_TRUE(image.CreateEmpty(clock.dimensions().width, clock.dimensions().height));
    Lumo::Graphics graphics(&image);
    clock.on_draw(graphics);
    const std::uint32_t* bits = image.GetBits();
    return std::vector<std::uint32_t>(bits, bits + static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
}

struct Sides {
    int left = 0;
    int right = 0;
};

// The pixels that differ between two drawings, left and right of the pivot's column (the hand
// is 8 pixels wide: a column of 6 on each side of the pivot is neither).
Sides changed_sides(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width, int pivot_x) {
    Sides sides;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i])
            continue;
        const int x = static_cast<int>(i % static_cast<std::size_t>(width));
        if (x < pivot_x - 6)
            ++sides.left;
        else if (x > pivot_x + 6)
            ++sides.right;
    }
    return sides;
}

TEST(ShippedClock, TheHandTurnsClockwiseThroughTheDay) {
    GameDriver game;
    game.start(GameDriver::plain_base);
    WhetherTimeControl clock(nullptr, "root/game_screen/whether_time_ctrl");
    const int width = clock.dimensions().width;
    ASSERT_GT(width, 0);
    ASSERT_GT(clock.dimensions().height, 0);
    clock.set_day_length(100.0f);

    const auto start = draw_clock(clock, 100.0f);
    const auto quarter = draw_clock(clock, 75.0f);
    const auto three_quarters = draw_clock(clock, 25.0f);
    const int pivot_x = clock.pivot().x;

    // A quarter through the day the hand points right (three o'clock), three quarters through
    // it points left (nine o'clock).
    const Sides first = changed_sides(start, quarter, width, pivot_x);
    EXPECT_GT(first.right, 40) << "the hand is at the right after a quarter of the day";
    EXPECT_LT(first.left, first.right / 10) << "and not at the left";
    const Sides third = changed_sides(start, three_quarters, width, pivot_x);
    EXPECT_GT(third.left, 40) << "the hand is at the left after three quarters of the day";
    EXPECT_LT(third.right, third.left / 10) << "and not at the right";
}

}  // namespace
#endif
