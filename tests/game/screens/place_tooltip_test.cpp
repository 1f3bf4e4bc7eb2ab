// Where place_tooltip puts a balloon of 200 x 100 in the 800 x 600 window with the offset 20:
// above the point, pushed back inside at the right and bottom edges, flipped at the left and
// top edges, and a flipped balloon placed as it is flipped without corrections.
#include "game/controls/place_tooltip.h"

#include <gtest/gtest.h>

#include "tandry/controls/tooltip.h"
#include "tests/game/screens/game_driver.h"

namespace {

using game_screens_test::GameDriver;

struct PlaceCase {
    const char* name;
    int x, y;
    bool flipped_horizontal_before, flipped_vertical_before;
    int expected_x, expected_y;
    bool flipped_horizontal, flipped_vertical;
};

TEST(PlaceTooltip, EdgesAndFlips) {
    GameDriver game;
    game.start(GameDriver::plain_base);
    ASSERT_EQ(game.app().width, 800);
    ASSERT_EQ(game.app().height, 600);
    const PlaceCase cases[] = {
        {"in the middle", 400, 300, false, false, 220, 200, false, false},
        {"past the right edge", 790, 300, false, false, 600, 200, false, false},
        {"past the bottom", 400, 650, false, false, 220, 500, false, false},
        {"right and bottom", 795, 690, false, false, 600, 500, false, false},
        {"past the left edge", 100, 300, false, false, 80, 200, true, false},
        {"past the top", 400, 50, false, false, 220, 50, false, true},
        {"top-left corner", 0, 0, false, false, -20, 0, true, true},
        {"a right correction wins over the top flip", 790, 50, false, false, 600, -50, false, false},
        {"flipped horizontally, not corrected", 790, 300, true, false, 770, 200, true, false},
        {"flipped vertically, not corrected", 400, 550, false, true, 220, 550, false, true},
        {"flipped both ways", 10, 20, true, true, -10, 20, true, true},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        tovek::tandry::Tooltip balloon("root/no_such_frame");
        balloon.set_dimensions(tovek::math::Dimensions2I(200, 100));
        if (c.flipped_horizontal_before)
            balloon.flip_horizontal();
        if (c.flipped_vertical_before)
            balloon.flip_vertical();
        tovek::harvora::place_tooltip(balloon, c.x, c.y, 20);
        EXPECT_EQ(balloon.position().x, c.expected_x);
        EXPECT_EQ(balloon.position().y, c.expected_y);
        EXPECT_EQ(balloon.is_flipped_horizontal(), c.flipped_horizontal);
        EXPECT_EQ(balloon.is_flipped_vertical(), c.flipped_vertical);
        EXPECT_EQ(balloon.dimensions().width, 200);
    }
}

}  // namespace
