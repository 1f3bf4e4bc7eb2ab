/*
 * Checks the image drawing calls by the pixels they leave in a destination, and the rotated draw
 * by the arguments it passes on. A test wraps a cleared image in a Graphics, sets translation and
 * clip, draws and then reads the image itself. Most sources are filled with a pattern that depends
 * on the position, so a copy that is shifted or cut in the wrong place shows as a wrong pixel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/base/image_draw.h"
#include "tests/tandry/support/skin_resource_support.h"

namespace {

using namespace tovek::tandry;
using skin_test_support::coordinate_pixel;
using skin_test_support::fill_image;
using tovek::math::Point2F;

// A clear destination of the size.
class DrawTarget {
public:
    // Filling with 0 lets the tests take a zero pixel as one that no draw has touched.
    DrawTarget(int width, int height) : width_(width), height_(height) {
        fill_image(image, width, height, [](int, int) { return 0u; });
    }
    // Returns a copy in row order, so two targets can be compared whole with one check.
    std::vector<std::uint32_t> pixels() {
        return std::vector<std::uint32_t>(image.GetBits(), image.GetBits() + width_ * height_);
    }
    // The coordinates must lie within the size given to the constructor. On a target 10 wide, (7,
    // 5) is element 57.
    std::uint32_t at(int x, int y) { return image.GetBits()[y * width_ + x]; }
    Lumo::MemoryImage image;

private:
    int width_, height_;
};

// Keeps the arguments of the rotated blit it receives.
class RotationRecorder : public Lumo::Image {
public:
    // The size has to hold the clip used below, which reaches to (41, 62); a smaller image could
    // cut it and change the recorded rectangle.
    RotationRecorder() { SetSize(64, 64); }
    // Draws nothing. A later call overwrites the recorded arguments, so they are read after
    // checking that calls is 1.
    void BlitRotated(Lumo::Image*, float at_x, float at_y, const Lumo::Rect& source_rect, const Lumo::Rect& clip_rect,
                     const Lumo::Color& tint, int draw_mode, double turn, float centre_x, float centre_y) override {
        ++calls;
        x = at_x;
        y = at_y;
        source = source_rect;
        clip = clip_rect;
        color = tint;
        mode = draw_mode;
        angle = turn;
        center_x = centre_x;
        center_y = centre_y;
    }
    int calls = 0;
    float x = 0, y = 0, center_x = 0, center_y = 0;
    double angle = 0;
    Lumo::Rect source, clip;
    Lumo::Color color;
    int mode = -1;
};

TEST(ImageDraw, FadedClampsAlphaAndFollowsTranslationAndClip) {
    Lumo::MemoryImage source;
    fill_image(source, 4, 4, coordinate_pixel);
    const std::vector<std::uint32_t> clear(10 * 10, 0u);

    DrawTarget faded(10, 10);
    Lumo::Graphics graphics(&faded.image);
    graphics.Translate(2, 1);
    // The clip is given in translated coordinates, so it has to follow Translate to be moved along
    // with it.
    graphics.ClipRect(0, 0, 5, 4);  // in destination pixels: (2, 1) to (7, 5)
    // An alpha of 1.7 counts as 1, so the source pixels arrive unchanged; unclamped, 1.7 * 255
    // would not fit a colour byte.
    draw_image_faded(&source, &graphics, 2, 2, 1.7f, Lumo::kDrawModeNormal);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Placed at (4, 3), cut by the clip at x 7 and y 5.
            const bool inside = x >= 4 && x < 7 && y >= 3 && y < 5;
            ASSERT_EQ(faded.at(x, y), inside ? coordinate_pixel(x - 4, y - 3) : 0u) << x << "," << y;
        }

    DrawTarget none(10, 10);
    Lumo::Graphics plain(&none.image);
    // None of the draws from here to the check may touch the target: zero alpha, a place outside
    // it, no image, no graphics, no width and zero scale.
    draw_image_faded(&source, &plain, 0, 0, 0.0f, Lumo::kDrawModeNormal);
    draw_image_faded(&source, &plain, 20, 20, 1.0f, Lumo::kDrawModeNormal);
    // Starting at -4, the four columns end at -1, just short of the target.
    draw_image_faded(&source, &plain, -5, 0, 1.0f, Lumo::kDrawModeNormal);  // -4.5 truncates to -4
    draw_image_faded(nullptr, &plain, 0, 0, 1.0f, Lumo::kDrawModeNormal);
    draw_image_faded(&source, nullptr, 0, 0, 1.0f, Lumo::kDrawModeNormal);
    draw_image_sized(&source, &plain, 0, 0, 0, 4);
    draw_image_scaled(&source, &plain, 0, 0, 1.0f, 0.0f, Lumo::kDrawModeNormal);
    draw_image_rotated(&source, &plain, 0, 0, 0.0f, 1.0f, Lumo::kDrawModeNormal);
    EXPECT_EQ(none.pixels(), clear);

    // The position is rounded by adding 0.5 and truncating, so -4 lands on -3.
    DrawTarget left(10, 10);
    Lumo::Graphics left_graphics(&left.image);
    draw_image_faded(&source, &left_graphics, -4, 0, 1.0f, Lumo::kDrawModeNormal);
    // With the left edge at -3, source column 3 falls on x 0. It is the last column, so x 1 stays
    // clear.
    EXPECT_EQ(left.at(0, 0), coordinate_pixel(3, 0));
    EXPECT_EQ(left.at(1, 0), 0u);

    // Half alpha is the tint (255, 255, 255, 128) of the image's own blit.
    DrawTarget half(10, 10);
    Lumo::Graphics half_graphics(&half.image);
    draw_image_faded(&source, &half_graphics, 1, 1, 0.5f, Lumo::kDrawModeNormal);
    DrawTarget reference(10, 10);
    reference.image.BlitImage(&source, 1, 1, Lumo::Rect(0, 0, 4, 4), Lumo::Color(255, 255, 255, 128),
                              Lumo::kDrawModeNormal);
    EXPECT_EQ(half.pixels(), reference.pixels());
    // Guards against both targets agreeing merely because the tint had no effect in either.
    EXPECT_NE(half.at(1, 1), coordinate_pixel(0, 0));
}

TEST(ImageDraw, PlainScaledSizedAndRotated) {
    Lumo::MemoryImage source;
    fill_image(source, 4, 2, coordinate_pixel);

    DrawTarget plain(8, 8);
    Lumo::Graphics plain_graphics(&plain.image);
    draw_image_plain(&source, &plain_graphics, 1, 2);
    DrawTarget unscaled(8, 8);
    Lumo::Graphics unscaled_graphics(&unscaled.image);
    // The first of the two factors is the alpha and the second the scale.
    draw_image_scaled(&source, &unscaled_graphics, 1, 2, 1.0f, 1.0f, Lumo::kDrawModeNormal);
    EXPECT_EQ(unscaled.pixels(), plain.pixels()) << "scale 1 is the faded draw";
    EXPECT_EQ(plain.at(4, 3), coordinate_pixel(3, 1));

    // Scale 1.5 of 4 x 2 covers (2, 1) to (8, 4) with the rounded size 6 x 3.
    DrawTarget scaled(10, 10);
    Lumo::Graphics scaled_graphics(&scaled.image);
    draw_image_scaled(&source, &scaled_graphics, 2, 1, 1.0f, 1.5f, Lumo::kDrawModeNormal);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Coverage alone is checked, not the colours, which works because the source pattern
            // has no zero pixel in the scaled result.
            const bool inside = x >= 2 && x < 8 && y >= 1 && y < 4;
            ASSERT_EQ(scaled.at(x, y) != 0u, inside) << x << "," << y;
        }

    DrawTarget sized(10, 10);
    Lumo::Graphics sized_graphics(&sized.image);
    // The last two numbers are the size in destination pixels, not factors: 8 x 4 ends at pixel
    // (7, 3).
    draw_image_sized(&source, &sized_graphics, 0, 0, 8, 4);
    EXPECT_NE(sized.at(7, 3), 0u);
    EXPECT_EQ(sized.at(8, 4), 0u);

    // The rotated draw hands the destination the rounded, translated corner, the negated angle
    // and the image's centre.
    RotationRecorder recorder;
    Lumo::Graphics rotated_graphics(&recorder);
    rotated_graphics.Translate(10, 20);
    // Translation moves the clip's corner, (1, 2) to (11, 22), and leaves its size of 30 x 40
    // alone.
    rotated_graphics.ClipRect(1, 2, 30, 40);
    draw_image_rotated(&source, &rotated_graphics, 2, 3, 0.5f, 0.25f, Lumo::kDrawModeAdditive);
    // Without a call the fields would still hold their starting values, so the checks below would
    // say nothing about the draw.
    ASSERT_EQ(recorder.calls, 1);
    EXPECT_EQ(recorder.x, 12.0f);
    EXPECT_EQ(recorder.y, 23.0f);
    EXPECT_EQ(recorder.angle, -0.25);
    // The centre is half the 4 x 2 source, counted from the image's own corner and not from the
    // destination's.
    EXPECT_EQ(recorder.center_x, 2.0f);
    EXPECT_EQ(recorder.center_y, 1.0f);
    EXPECT_EQ(recorder.source, Lumo::Rect(0, 0, 4, 2));
    EXPECT_EQ(recorder.clip, Lumo::Rect(11, 22, 30, 40));
    EXPECT_EQ(recorder.color, Lumo::Color(255, 255, 255, 128));
    EXPECT_EQ(recorder.mode, Lumo::kDrawModeAdditive);
}

TEST(ImageDraw, QuadDrawsTwoTrianglesAndRestoresTheDrawMode) {
    Lumo::MemoryImage solid;
    fill_image(solid, 4, 4, [](int, int) { return 0xFF00FF00u; });
    DrawTarget quad(10, 10);
    Lumo::Graphics graphics(&quad.image);
    // This differs from the mode passed to the draw, so a mode left behind by the quad would be
    // noticed.
    graphics.SetDrawMode(Lumo::kDrawModeMultiply);
    // The corners go round from the top left by way of the top right. The two triangles share the
    // diagonal from (2, 2) to (8, 8), so one sample from either side is needed to see both drawn.
    draw_image_quad(&solid, &graphics, Point2F(2, 2), Point2F(8, 2), Point2F(8, 8), Point2F(2, 8), 1.0f,
                    Lumo::kDrawModeNormal);
    EXPECT_EQ(graphics.GetDrawMode(), Lumo::kDrawModeMultiply);
    // The vertex colour modulates the texel, white by a hair less than 1.
    EXPECT_EQ(quad.at(3, 3) & 0xFFFF00FFu, 0xFF000000u);
    EXPECT_GE((quad.at(3, 3) >> 8) & 0xFF, 0xFEu) << "upper-right triangle";
    EXPECT_EQ(quad.at(3, 6), quad.at(3, 3)) << "lower-left triangle";
    EXPECT_EQ(quad.at(7, 7), quad.at(3, 3));
    EXPECT_EQ(quad.at(1, 1), 0u);
    EXPECT_EQ(quad.at(9, 9), 0u);
}

}  // namespace
