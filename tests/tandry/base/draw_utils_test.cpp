/*
 * Checks the drawing helpers on plain values and on small images in memory. The drawing tests wrap
 * a MemoryImage in a Graphics, draw into it and read single pixels back by row times width plus
 * column. The random test reseeds the game generator, which is shared, and leaves it at seed 1
 * when done.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/game_random.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/base/draw_utils.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Vector2I;

TEST(DrawUtils, GreyKeepsAlpha) {
    Lumo::MemoryImage image;
    // Grey is the truncated mean of the three colours: 10 + 20 + 31 = 61 gives 20, or 0x14, and 1
    // + 1 + 0 = 2 gives 0.
    const std::uint32_t pixels[] = {0x800A141Fu, 0xFF010100u};
    image.SetBits(pixels, 2, 1);
    convert_to_grey(image);
    EXPECT_EQ(image.GetBits()[0], 0x80141414u);
    EXPECT_EQ(image.GetBits()[1], 0xFF000000u);
}

TEST(DrawUtils, FitInto) {
    struct Case {
        Dimensions2I container, size, fitted;
        Vector2I offset;
    };
    // The smaller of the two ratios wins and the rest is split evenly: 100 x 50 could grow 3 times
    // in width and 6 in height, so it becomes 300 x 150 with 75 above. An odd remainder truncates,
    // (100 - 25) / 2 giving 37.
    const Case cases[] = {
        {{300, 300}, {100, 50}, {300, 150}, {0, 75}},
        {{100, 100}, {400, 100}, {100, 25}, {0, 37}},
        {{100, 100}, {0, 50}, {0, 50}, {50, 25}},  // nothing to scale
        {{0, 0}, {10, 10}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        // fit_into changes the size it is given and returns the offset, so it needs a copy.
        Dimensions2I size = c.size;
        EXPECT_EQ(fit_into(c.container, size), c.offset) << c.size.width;
        EXPECT_EQ(size, c.fitted) << c.size.width;
    }
}

TEST(DrawUtils, RandomInRangeUsesTheGameGenerator) {
    tovek::game_random().seed(7);
    EXPECT_EQ(random_in_range(3.0f, 3.0f), 3.0f);
    EXPECT_EQ(random_in_range(5.0f, 1.0f), 5.0f);
    EXPECT_EQ(tovek::game_random().state(), 7u) << "not consulted";
    tovek::GameRandom expected(7);
    for (int i = 0; i < 50; ++i) {
        const float value = random_in_range(0.0f, 10.0f);
        // There are 101 steps, from 0 to 100 hundredths, so the upper bound itself can come out.
        EXPECT_FLOAT_EQ(value, 10.0f * static_cast<float>(expected.next() % 101) / 100.0f);
    }
    tovek::game_random().seed(1);
}

TEST(DrawUtils, PathsColoursAndNumbers) {
    EXPECT_EQ(path_directory("data\\images/plant.png"), "data\\images/");
    EXPECT_EQ(path_directory("plant.png"), "");
    EXPECT_EQ(path_file_name("data/images/plant.v2.png"), "plant.v2.png");
    EXPECT_EQ(path_base_name("data/images/plant.v2.png"), "plant.v2");
    EXPECT_EQ(path_base_name("data.d/plant"), "plant");
    // 0.5 * 255 is 127.5, which rounds up to 128; factors outside 0 to 1 are clamped first.
    EXPECT_EQ(white_with_alpha(0.5f).alpha, 128);
    EXPECT_EQ(white_with_alpha(2.0f).alpha, 255);
    EXPECT_EQ(white_with_alpha(-1.0f).alpha, 0);
    EXPECT_EQ(clamp_float(5.0f, 0.0f, 1.0f), 1.0f);
    EXPECT_EQ(min_float(2.0f, 1.0f), 1.0f);
}

TEST(DrawUtils, MatrixTransformAndQuadDrawing) {
    tovek::math::Matrix4F move{};
    // Elements 0, 5, 10 and 15 are the diagonal of the flat 4 x 4 matrix.
    for (int i = 0; i < 4; ++i)
        move.m[5 * i] = 1.0f;
    move.m[12] = 3.0f;  // x += 3 for row vectors
    const tovek::math::Vector4F moved = transform(tovek::math::Vector4F(1.0f, 2.0f, 0.0f, 1.0f), move);
    EXPECT_EQ(moved.x, 4.0f);
    EXPECT_EQ(moved.y, 2.0f);

    Lumo::MemoryImage source;
    std::uint32_t red[16];
    for (std::uint32_t& pixel : red)
        pixel = 0xFFFF0000u;
    source.SetBits(red, 4, 4);
    Lumo::MemoryImage target;
    target.CreateEmpty(10, 10);
    Lumo::Graphics graphics(&target);
    // The quad moves from columns 0 to 4 to columns 3 to 7. Were the matrix ignored, column 1
    // would be red and column 5 clear.
    DrawImageTransform3F(graphics, &source, 0, 0, 4, 4, move);
    EXPECT_EQ(target.GetBits()[2 * 10 + 5], 0xFFFF0000u) << "inside the moved quad";
    EXPECT_EQ(target.GetBits()[2 * 10 + 1] >> 24, 0u) << "left of it";
}

TEST(DrawUtils, AlphaDrawRestoresTheGraphics) {
    Lumo::MemoryImage source;
    const std::uint32_t white = 0xFFFFFFFFu;
    source.SetBits(&white, 1, 1);
    Lumo::MemoryImage target;
    target.CreateEmpty(2, 2);
    Lumo::Graphics graphics(&target);
    graphics.SetColor(Lumo::Color(1, 2, 3, 4));
    draw_image_alpha(graphics, &source, tovek::math::Point2I(1, 1), 128);
    EXPECT_FALSE(graphics.GetTintImages());
    EXPECT_EQ(graphics.GetColor().alpha, 4);
    // Element 3 is the pixel (1, 1) of the 2 x 2 target.
    const std::uint32_t drawn = target.GetBits()[3];
    EXPECT_GT(drawn >> 24, 0u);
    EXPECT_LT(drawn >> 24, 255u);
}

}  // namespace
