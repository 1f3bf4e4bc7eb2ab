/*
 * Checks an animation spot's clock, frame choice, drawing, copying and loading from a skin. The
 * fixture supplies a trimmed two-frame picture with a saved frame table, and a plain ten-frame
 * strip whose frame positions follow from simple arithmetic. Timing tests step the strip and
 * compare times and frame numbers. Drawing tests render the spot on one canvas and the equivalent
 * direct Graphics calls on another, then compare the bytes; their fixture starts with a spot
 * already playing in its second frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Transform2D.h"
#include "framework/media/ResourceManager.h"
#include "tandry/spots/animation_spot.h"
#include "tandry/base/draw_utils.h"
#include "tests/tandry/support/fx_skin_fixture.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Matrix4F;
using tovek::math::Point2F;
using tovek::math::Point2I;
using tovek::math::Rect2;

class AnimationSpotTest : public fx_test::SkinFixture {
protected:
    void SetUp() override {
        temp_.write("properties/resources.xml", R"(<ResourceManifest><Resources id="Common">
            <Image id="root/farm/bee" path="data/img/bee.png" nopal="1"/></Resources></ResourceManifest>)");
        make_skins(R"(<root><farm><bee position="7; 9" play_time="0.2" loop="true" additive="true"/>
                        <fly position="1; 1"/></farm></root>)",
                   "<root/>", &resources_);
        // Two trimmed frames in a 24 x 26 box, cut from a 40 x 20 picture.
        host_.add_file("data/img/bee.png", 40, 20);
        AnimationOptimizedData table;
        // The point is the trimmed picture's place in the frame box and the rectangle is its
        // source. Frame 0 covers 2..12 by 3..23 of the 24 x 26 box, frame 1 covers 0..20 by 5..17.
        table.add_frame({Point2I(2, 3), Rect2(Point2I(0, 0), Dimensions2I(10, 20))});
        table.add_frame({Point2I(0, 5), Rect2(Point2I(10, 0), Dimensions2I(20, 12))});
        table.set_frame_size(Dimensions2I(24, 26));
        temp_.make_folder("data/img");
        // The table is saved before the picture is requested, so it is already in place when the
        // image is first loaded.
        ASSERT_TRUE(table.save("data/img/bee_anim.dat"));
        bee_ = skin()->shared_image("data/img/bee.png");
        ASSERT_TRUE(bee_);
        // Ten 10 x 10 frames side by side, without a file (a grid of its own).
        strip_.CreateEmpty(100, 10);
        strip_.SetCols(10);
        strip_.SetRows(1);
    }

    Lumo::ResourceManager resources_{nullptr};
    // Spots keep the bare image address, so this pointer has to hold the picture for the whole
    // test.
    std::shared_ptr<Lumo::Image> bee_;
    Lumo::MemoryImage strip_;
};

TEST_F(AnimationSpotTest, PeriodFrameChoiceWrappingAndEndOfPass) {
    struct Case {
        const char* name;
        float play_time;
        bool loop;
        int direction;
        float start, step;
        int time_ms;
        bool changed;
        int frame;
        bool stopped;
    };
    // Ten frames over one second make 100 ms each, so 549 ms is frame 5 and 600 ms frame 6. At
    // exactly 1000 ms the division would give 10, so the last frame, 9, is held. Beyond the end a
    // looped spot restarts at 0 and loses the extra 50 ms, or at 1000 ms when running backward; an
    // unlooped one stops at 0. A finished pass reports a change even when, as in the last row, the
    // frame was 0 before.
    const Case cases[] = {
        {"within a frame", 1.0f, false, 0, 0.5f, 0.049f, 549, false, 5, false},
        {"next frame", 1.0f, false, 0, 0.5f, 0.1f, 600, true, 6, false},
        {"last frame at the end", 1.0f, false, 0, 0.85f, 0.15f, 1000, true, 9, false},
        {"end of a pass", 1.0f, false, 0, 1.0f, 0.001f, 0, true, 0, true},
        {"looped wrap drops the overshoot", 1.0f, true, 0, 0.95f, 0.1f, 0, true, 0, false},
        {"backward", 1.0f, false, 1, 0.5f, 0.2f, 300, true, 3, false},
        {"backward looped wrap", 1.0f, true, 1, 0.03f, 0.05f, 1000, true, 9, false},
        {"backward end of a pass", 1.0f, false, 1, 0.03f, 0.05f, 0, true, 0, true},
    };
    for (const Case& test : cases) {
        AnimationSpot spot;
        spot.set_image(&strip_);
        EXPECT_EQ(spot.frame_count(), 10);
        EXPECT_EQ(spot.dimensions(), Dimensions2I(10, 10)) << "sized to the frame box";
        spot.set_play_time(test.play_time);
        spot.set_loop(test.loop);
        spot.set_direction(test.direction);
        spot.play();
        // Set after play, so that starting cannot disturb the chosen time.
        spot.set_time(test.start);
        EXPECT_EQ(spot.calculate(test.step), test.changed) << test.name;
        EXPECT_EQ(std::lround(spot.time() * 1000.0f), test.time_ms) << test.name;
        EXPECT_EQ(spot.current_frame(), test.frame) << test.name;
        EXPECT_EQ(spot.frame_source_rect(), Lumo::Rect(10 * test.frame, 0, 10, 10)) << test.name;
        EXPECT_EQ(spot.is_stopped(), test.stopped) << test.name;
        EXPECT_EQ(spot.is_playing(), !test.stopped) << test.name;
    }

    AnimationSpot spot;
    spot.set_image(&strip_);
    spot.set_play_time(0.004f);  // 0.4 ms a frame rounds to 0
    spot.set_time(0.25f);
    // A period of zero cannot divide the time, so 100 ms takes its place: 250 / 100 gives frame 2.
    EXPECT_EQ(spot.current_frame(), 2) << "a period of 100 ms";
    spot.set_play_time(1.0f);
    spot.play();
    spot.set_time(0.25f);
    spot.pause();
    EXPECT_FALSE(spot.calculate(0.5f));
    EXPECT_EQ(spot.time(), 0.25f) << "paused";
    // The spot must be running for the next step to reach the direction check; the setter itself
    // accepts 2.
    spot.resume();
    spot.set_direction(2);
    EXPECT_THROW(spot.calculate(0.01f), tovek::Exception);
    spot.set_direction(AnimationSpot::forward);
    spot.set_play_time(1e30f);  // from a damaged skin: held in range
    EXPECT_EQ(spot.play_time(), 1e6f);
    spot.set_time(-1e30f);
    EXPECT_EQ(spot.current_frame(), 0);

    AnimationSpot empty;
    empty.set_play_time(1.0f);
    empty.play();
    EXPECT_FALSE(empty.is_playing()) << "nothing to play without an image";
    EXPECT_EQ(empty.current_frame(), 0);
    EXPECT_FALSE(empty.calculate(1.0f));
}

TEST_F(AnimationSpotTest, FloatPositionAlphaAndMatrix) {
    AnimationSpot spot;
    spot.set_float_position(Point2F(10.75f, -3.5f));
    // The whole part is cut towards zero, -3.5 to -3 and not -4. The remainder is kept apart, so
    // setting the same whole position again still drops it.
    EXPECT_EQ(spot.position(), Point2I(10, -3));
    EXPECT_EQ(spot.float_position(), Point2F(10.75f, -3.5f));
    spot.set_position(Point2I(10, -3));
    EXPECT_EQ(spot.float_position(), Point2F(10.0f, -3.0f)) << "any set_position clears the offset";
    // Alpha is stored as a byte: 0.5 x 255 = 127.5 rounds to 128, which reads back as about 0.502.
    spot.set_alpha(0.5f);
    EXPECT_EQ(spot.color().alpha, 128);
    EXPECT_FLOAT_EQ(spot.alpha(), 128.0f / 255.0f);
    spot.set_alpha(3.0f);
    EXPECT_EQ(spot.alpha(), 1.0f);
    spot.set_alpha(-1.0f);
    EXPECT_EQ(spot.color().alpha, 0);
}

// Draws the spot and, separately, what the matching direct Graphics calls draw; both must be
// the same pixels.
class AnimationSpotDraw : public AnimationSpotTest {
protected:
    void SetUp() override {
        AnimationSpotTest::SetUp();
        for (Lumo::MemoryImage* canvas : {&drawn_, &expected_}) {
            canvas->CreateEmpty(80, 80);
            canvas->ClearPixels();
        }
        spot_.set_image(bee_.get());
        spot_.set_play_time(0.2f);
        spot_.play();
        // Two frames in 0.2 s last 100 ms each, so 150 ms falls in frame 1.
        spot_.set_time(0.15f);  // the second frame
    }
    void expect_same(const char* what) {
        EXPECT_EQ(std::memcmp(drawn_.GetBits(), expected_.GetBits(), 80 * 80 * 4), 0) << what;
        // Two blank canvases would compare equal, so a minimum of lit pixels guards against a draw
        // that did nothing.
        int lit = 0;
        for (int i = 0; i < 80 * 80; ++i)
            lit += drawn_.GetBits()[i] != 0;
        EXPECT_GT(lit, 50) << what << ": something was drawn";
    }
    // The draw transform built step by step: the frame box turns and scales about its centre.
    Matrix4F expected_transform(Point2F at, float scale, float angle, bool mirrored) {
        // Values are listed in storage order with the shift in elements 12 to 14, so points are
        // row vectors and the first matrix in a product acts first.
        auto matrix = [](std::initializer_list<float> values) {
            Matrix4F m;
            std::copy(values.begin(), values.end(), m.m);
            return m;
        };
        const float c = std::cos(angle), s = std::sin(angle);
        // The numbers belong to the second frame: its offset (0, 5) less half of the 24 x 26 box,
        // (12, 13). The first frame would need its own offset here.
        const Matrix4F to_centre = matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0 - 12.0f, 5 - 13.0f, 0, 1});
        const Matrix4F scaling = matrix({mirrored ? -scale : scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1});
        const Matrix4F turn = matrix({c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        const Matrix4F back = matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at.x + 12.0f, at.y + 13.0f, 0, 1});
        using tovek::math::multiply_matrix4f;
        // Scaling and turning come between the two shifts; placing the box first would swing it
        // about the canvas origin.
        return multiply_matrix4f(multiply_matrix4f(multiply_matrix4f(to_centre, scaling), turn), back);
    }

    AnimationSpot spot_;
    Lumo::MemoryImage drawn_, expected_;
};

TEST_F(AnimationSpotDraw, PlainPathWithMirroringTintAndAdditive) {
    ASSERT_EQ(spot_.frame_source_rect(), Lumo::Rect(10, 0, 20, 12));
    spot_.set_position(Point2I(20, 30));
    spot_.set_mirrored(true);
    spot_.set_additive(true);
    spot_.set_color(Lumo::Color(200, 100, 50, 255));
    Lumo::Graphics graphics(&drawn_);
    // An unusual colour is set beforehand so the checks below can show that drawing puts mode,
    // colour and tinting back.
    graphics.SetColor(Lumo::Color(1, 2, 3, 4));
    spot_.draw(graphics);
    EXPECT_EQ(graphics.GetDrawMode(), 0);
    EXPECT_EQ(graphics.GetColor(), Lumo::Color(1, 2, 3, 4));
    EXPECT_FALSE(graphics.GetTintImages());

    Lumo::Graphics direct(&expected_);
    direct.SetDrawMode(1);
    direct.SetColor(Lumo::Color(200, 100, 50, 255));
    direct.SetTintImages(true);
    // Mirrored, the trimmed frame lands at box width - offset - source width = 4.
    direct.DrawImageMirrored(bee_.get(), 20 + 4, 30 + 5, Lumo::Rect(10, 0, 20, 12), true);
    expect_same("mirrored, tinted, additive");
}

TEST_F(AnimationSpotDraw, TurnedAndScaledPath) {
    spot_.set_float_position(Point2F(20.25f, 30.5f));
    spot_.set_rotation(0.5f);
    spot_.set_scale(1.5f);
    Lumo::Graphics graphics(&drawn_);
    spot_.draw(graphics);

    const Matrix4F m = expected_transform(Point2F(20.25f, 30.5f), 1.5f, 0.5f, false);
    // The direct call places the source by its centre, (10, 6) in the 20 x 12 frame. That is (-2,
    // -2) from the box centre, (-3, -3) after scaling, then turned and moved by (32.25, 43.5).
    const tovek::math::Point3F centre = tovek::math::transform_point3f(tovek::math::Point3F(10.0f, 6.0f, 0.0f), m);
    Lumo::Transform2D transform;
    transform.Scale(1.5f, 1.5f);
    transform.RotateRad(0.5f);
    transform.Translate(centre.x, centre.y);
    Lumo::Graphics direct(&expected_);
    direct.DrawImageRegionTransformF(bee_.get(), transform, Lumo::Rect(10, 0, 20, 12), 0.0f, 0.0f);
    expect_same("rotated and scaled");
}

TEST_F(AnimationSpotDraw, MatrixPath) {
    spot_.set_position(Point2I(20, 30));
    spot_.set_rotation(0.25f);
    spot_.set_mirrored(true);
    Matrix4F shear = Matrix4F::make_identity();
    shear.m[4] = 0.2f;  // x += 0.2 y
    shear.m[12] = 5.0f;
    spot_.set_matrix(shear);
    Lumo::Graphics graphics(&drawn_);
    spot_.draw(graphics);

    // The free matrix multiplies last and so acts on canvas coordinates: a point already at (20,
    // 30) goes to x = 20 + 6 + 5 = 31.
    const Matrix4F m =
        tovek::math::multiply_matrix4f(expected_transform(Point2F(20.0f, 30.0f), 1.0f, 0.25f, true), shear);
    Lumo::Graphics direct(&expected_);
    DrawImageTransform3F(direct, bee_.get(), 10, 0, 20, 12, m);
    expect_same("free transform after the draw transform");
}

TEST_F(AnimationSpotDraw, DrawnOnlyWhilePlayingOrShownWhenStopped) {
    Lumo::Graphics graphics(&drawn_);
    AnimationSpot fresh;
    fresh.set_image(bee_.get());
    fresh.set_play_time(0.2f);
    fresh.draw(graphics);
    spot_.stop();
    spot_.draw(graphics);
    spot_.play();
    spot_.set_visible(false);
    spot_.draw(graphics);
    for (int i = 0; i < 80 * 80; ++i)
        ASSERT_EQ(drawn_.GetBits()[i], 0u) << "never played, hidden when stopped, invisible";

    spot_.set_visible(true);
    spot_.stop();
    spot_.set_hide_when_stopped(false);
    spot_.set_position(Point2I(3, 4));
    spot_.draw(graphics);
    Lumo::Graphics direct(&expected_);
    // Stopping returns to frame 0, so its offset (2, 3) and 10 x 20 source apply in place of the
    // second frame's.
    direct.DrawImageMirrored(bee_.get(), 3 + 2, 4 + 3, Lumo::Rect(0, 0, 10, 20), false);
    expect_same("stopped on its first frame");
}

TEST_F(AnimationSpotTest, CopyFromAndClone) {
    AnimationSpot source;
    source.set_image(&strip_);
    source.set_play_time(0.5f);
    source.set_loop(true);
    source.set_additive(true);
    source.set_color(Lumo::Color(10, 20, 30, 100));
    source.set_mirrored(true);
    source.set_hide_when_stopped(false);
    source.set_direction(AnimationSpot::backward);
    source.set_float_position(Point2F(4.5f, 6.25f));
    source.set_rotation(0.75f);
    source.set_scale(2.0f);
    Matrix4F moved = Matrix4F::make_identity();
    moved.m[13] = 3.0f;
    source.set_matrix(moved);
    source.play();
    source.set_time(0.3f);

    // The copy takes settings, not progress: the source plays at 0.3 s, yet the clone is at 0 and
    // neither playing nor stopped.
    const std::unique_ptr<AnimationSpot> copy = source.clone();
    EXPECT_EQ(copy->image(), &strip_);
    EXPECT_EQ(copy->frame_count(), 10);
    EXPECT_EQ(copy->play_time(), 0.5f);
    EXPECT_EQ(copy->time(), 0.0f);
    EXPECT_FALSE(copy->is_playing());
    EXPECT_FALSE(copy->is_stopped());
    EXPECT_TRUE(copy->is_looped());
    EXPECT_TRUE(copy->is_additive());
    EXPECT_EQ(copy->color(), Lumo::Color(255, 255, 255, 100)) << "only the alpha is taken";
    EXPECT_FALSE(copy->is_mirrored()) << "not copied";
    EXPECT_FALSE(copy->hides_when_stopped());
    EXPECT_EQ(copy->direction(), AnimationSpot::backward);
    EXPECT_EQ(copy->float_position(), Point2F(4.5f, 6.25f));
    EXPECT_EQ(copy->dimensions(), Dimensions2I(10, 10));
    EXPECT_EQ(copy->rotation(), 0.75f);
    EXPECT_EQ(copy->scale(), 2.0f);
    EXPECT_EQ(copy->matrix().m[13], 3.0f);

    AnimationSpot reused;
    reused.set_image(&strip_);
    reused.play();
    // Copying from an empty spot must clear the image and end the play, or the target would go on
    // animating an image its source lacks.
    reused.copy_from(AnimationSpot());
    EXPECT_FALSE(reused.has_image());
    EXPECT_FALSE(reused.is_playing());
}

TEST_F(AnimationSpotTest, LoadedFromTheMainSkin) {
    // The resource group has to be loaded first, because the spot's picture is looked up under its
    // own skin path, root/farm/bee.
    skin()->load_resources("Common");
    AnimationSpot spot;
    load_animation_spot(spot, "root/farm/bee");
    EXPECT_EQ(spot.position(), Point2I(7, 9));
    ASSERT_TRUE(spot.has_image());
    EXPECT_EQ(spot.frame_count(), 2) << "the table beside the image file";
    EXPECT_EQ(spot.play_time(), 0.2f);
    EXPECT_TRUE(spot.is_looped());
    EXPECT_TRUE(spot.is_additive());

    AnimationSpot fly;
    EXPECT_THROW(load_animation_spot(fly, "root/farm/fly"), std::exception) << "no image resource";
}

}  // namespace
