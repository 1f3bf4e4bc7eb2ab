// The loading screens' fade: how it rises with the updates, the blend's rounding, and the
// picture kept for the fade, cleared for each frame so nothing of the last frame shows through.
#include "game/screens/screen_fade.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/screens/root_control.h"
#include "tests/game/screens/game_driver.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;

TEST(ScreenFadeTest, RisesByFiveASecondToOneAndStays) {
    ScreenFade fade;
    EXPECT_TRUE(fade.fading());
    EXPECT_FLOAT_EQ(fade.alpha(), 0.0f);
    int updates = 0;
    while (fade.fading() && updates < 100) {
        fade.advance(0.01f);
        ++updates;
    }
    EXPECT_EQ(updates, 20);
    fade.advance(0.01f);
    EXPECT_EQ(fade.alpha(), 1.0f);
}

TEST(ScreenFadeTest, TheBlendAlphaIsTheNearestByte) {
    const struct {
        float alpha;
        int blend;
    } cases[] = {{0.0f, 0}, {0.05f, 13}, {0.1f, 26}, {0.4f, 102}, {0.5f, 128}, {0.998f, 254}, {1.0f, 255}};
    for (const auto& c : cases) EXPECT_EQ(ScreenFade::blend_alpha(c.alpha), c.blend) << c.alpha;
}

class ScreenFadeDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        game_.start(GameDriver::plain_base);
        window_.CreateEmpty(game_.app().width, game_.app().height);
    }
    // Draws a frame of the screen with an opaque white square at x, y, the fade at its alpha.
    void frame(ScreenFade& fade, int x, int y) {
        Lumo::Graphics graphics(&window_);
        fade.draw(graphics, game_.app().width, game_.app().height, [&](Lumo::Graphics& into) {
            into.SetColor(Lumo::Color(255, 255, 255, 255));
            into.FillRect(x, y, 10, 10);
        });
    }
    std::uint32_t pixel(int x, int y) { return window_.GetBits()[y * window_.GetWidth() + x]; }
    // White blended at the level over black: the blitter's channel, within one step of it.
    static ::testing::AssertionResult blended(std::uint32_t argb, std::uint32_t level) {
        const std::uint32_t blue = argb & 0xFFu;
        if (blue + 1 >= level && blue <= level + 1)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "blue " << blue << " is not near " << level;
    }

    GameDriver game_;
    Lumo::MemoryImage window_;
};

TEST_F(ScreenFadeDrawTest, EachFrameBlendsOnlyWhatItDrewOverBlack) {
    ScreenFade fade;
    for (int i = 0; i < 8; ++i) fade.advance(0.01f);
    const std::uint32_t level = static_cast<std::uint32_t>(ScreenFade::blend_alpha(fade.alpha()));
    frame(fade, 10, 10);
    EXPECT_TRUE(blended(pixel(15, 15), level));
    EXPECT_EQ(pixel(55, 55) & 0xFFFFFFu, 0u);
    // The next frame draws elsewhere: the first square is black again.
    frame(fade, 50, 50);
    EXPECT_EQ(pixel(15, 15) & 0xFFFFFFu, 0u);
    EXPECT_TRUE(blended(pixel(55, 55), level));
    // Faded in, the parts are drawn straight.
    for (int i = 0; i < 20; ++i) fade.advance(0.01f);
    frame(fade, 10, 10);
    EXPECT_EQ(pixel(15, 15) & 0xFFFFFFu, 0xFFFFFFu);
}

}  // namespace
