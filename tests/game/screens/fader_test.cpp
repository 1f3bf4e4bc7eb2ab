// The push fade of the game's screens: how long it runs, the darkening of the window behind it,
// the snapshot centred in the window, a draw that keeps to the part of the window being redrawn,
// and a hidden screen still caught in the snapshot.
#include "game/screens/fader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/Rect.h"
#include "tandry/screens/root_control.h"
#include "tests/game/screens/game_driver.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;

// A screen of one colour and a given size with the fader as its push effect.
class SolidScreen : public tovek::tandry::BasicScreen {
public:
    SolidScreen(App& app, int width, int height, std::uint32_t argb)
        : BasicScreen(&app.zeda_screen_system(), std::string()), fader(this, app, 0.25f), argb_(argb) {
        control()->set_position(tovek::math::Point2I(0, 0));
        control()->set_dimensions(tovek::math::Dimensions2I(width, height));
    }
    void on_draw(Lumo::Graphics& graphics) override {
        graphics.SetColor(Lumo::Color(argb_));
        graphics.FillRect(0, 0, control()->dimensions().width, control()->dimensions().height);
    }
    tovek::tandry::ScreenEffect* push_effect() override { return &fader; }

    FaderPushScreenEffect fader;

private:
    std::uint32_t argb_;
};

// A window-sized picture in one opaque colour.
std::unique_ptr<Lumo::MemoryImage> window_picture(App& app, std::uint32_t argb) {
    auto picture = std::make_unique<Lumo::MemoryImage>();
    picture->CreateEmpty(app.width, app.height);
    std::uint32_t* bits = picture->GetBits();
    std::fill(bits, bits + app.width * app.height, argb);
    picture->MarkBitsChanged();
    return picture;
}

std::uint32_t channel(std::uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

class FaderTest : public ::testing::Test {
protected:
    void SetUp() override { game_.start(GameDriver::plain_base); }
    GameDriver game_;
};

TEST_F(FaderTest, AQuarterSecondFadeRunsFor24CallsAndStopsOnThe25th) {
    SolidScreen screen(game_.app(), 200, 100, 0xFFFF0000u);
    screen.fader.start();
    int running = 0;
    while (screen.fader.is_running()) {
        ++running;
        ASSERT_LT(running, 100);
    }
    EXPECT_EQ(running, 24);
    EXPECT_FLOAT_EQ(screen.fader.progress(), 1.0f);
    // Once done it stays done; a new start runs the whole fade again.
    EXPECT_FALSE(screen.fader.is_running());
    screen.fader.start();
    EXPECT_FLOAT_EQ(screen.fader.progress(), 0.0f);
    EXPECT_TRUE(screen.fader.is_running());
}

TEST_F(FaderTest, TheWholeWindowDarkensWhileTheSmallerSnapshotFadesInCentred) {
    App& app = game_.app();
    SolidScreen screen(app, 200, 100, 0xFFFF0000u);
    screen.set_overlay_alpha(0.5f);
    screen.fader.start();
    for (int i = 0; i < 10; ++i)
        screen.fader.is_running();
    const float progress = screen.fader.progress();
    ASSERT_NEAR(progress, 0.4f, 1e-5f);

    auto picture = window_picture(app, 0xFFFFFFFFu);
    Lumo::Graphics graphics(picture.get());
    screen.fader.draw(graphics);

    // Outside the snapshot: white under black of alpha round(0.5 x 0.4 x 255) = 51.
    const int dark = static_cast<int>(screen.overlay_alpha() * progress * 255.0f + 0.5f);
    const std::uint32_t corner = picture->GetBits()[0];
    const int darkened = 255 * (255 - dark) / 255;
    EXPECT_NEAR(static_cast<int>(channel(corner, 16)), darkened, 1);
    EXPECT_NEAR(static_cast<int>(channel(corner, 0)), darkened, 1);
    const std::uint32_t far_corner = picture->GetBits()[app.width * app.height - 1];
    EXPECT_EQ(far_corner, corner);

    // The snapshot lies centred: (300, 250) to (500, 350), red at alpha round(0.4 x 255) = 102.
    const int shown = static_cast<int>(progress * 255.0f + 0.5f);
    auto at = [&](int x, int y) { return picture->GetBits()[y * app.width + x]; };
    for (auto [x, y] : {std::pair{300, 250}, std::pair{499, 349}, std::pair{400, 300}}) {
        const std::uint32_t inside = at(x, y);
        EXPECT_NEAR(static_cast<int>(channel(inside, 16)), darkened + (255 - darkened) * shown / 255, 2)
            << x << "," << y;
        EXPECT_NEAR(static_cast<int>(channel(inside, 0)), darkened * (255 - shown) / 255, 2) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{299, 250}, std::pair{500, 300}, std::pair{400, 249}, std::pair{400, 350}})
        EXPECT_EQ(at(x, y), corner) << x << "," << y;
}

// Drawn while a part of the window is redrawn, the fade keeps to that part: there it paints what
// a whole draw paints, the rest of the window keeps its pixels.
TEST_F(FaderTest, DrawnInARedrawOfPartOfTheWindowTheFadeKeepsToThatPart) {
    App& app = game_.app();
    SolidScreen screen(app, 200, 100, 0xFFFF0000u);
    screen.fader.start();
    for (int i = 0; i < 10; ++i)
        screen.fader.is_running();
    auto whole = window_picture(app, 0xFFFFFFFFu);
    Lumo::Graphics whole_graphics(whole.get());
    screen.fader.draw(whole_graphics);
    // Across the snapshot's left edge (x 300) and top edge (y 250).
    const Lumo::Rect region(280, 230, 60, 50);
    auto part = window_picture(app, 0xFFFFFFFFu);
    Lumo::Graphics part_graphics(part.get());
    part_graphics.SetRegion(region);
    screen.fader.draw(part_graphics);
    int inside = 0, outside = 0;
    for (int y = 0; y < app.height; ++y) {
        for (int x = 0; x < app.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * app.width + x;
            if (x >= region.x && x < region.x + region.width && y >= region.y && y < region.y + region.height)
                inside += part->GetBits()[at] != whole->GetBits()[at];
            else
                outside += part->GetBits()[at] != 0xFFFFFFFFu;
        }
    }
    EXPECT_EQ(inside, 0) << "pixels in the part unlike the whole draw's";
    EXPECT_EQ(outside, 0) << "pixels changed outside the part";
}

TEST_F(FaderTest, AHiddenScreenIsStillCaughtInTheSnapshotAndStaysHidden) {
    SolidScreen screen(game_.app(), 64, 32, 0xFF00FF00u);
    screen.control()->set_visible(false);
    screen.fader.start();
    ASSERT_NE(screen.fader.picture(), nullptr);
    EXPECT_EQ(screen.fader.picture()->GetWidth(), 64);
    EXPECT_EQ(screen.fader.picture()->GetHeight(), 32);
    EXPECT_EQ(screen.fader.picture()->GetBits()[5 * 64 + 7], 0xFF00FF00u);
    EXPECT_FALSE(screen.control()->is_visible());
}

TEST_F(FaderTest, APushedScreenIsShownWhenItsFadeEnds) {
    SolidScreen screen(game_.app(), 800, 600, 0xFF0000FFu);
    game_.screens().push_screen(&screen);
    game_.step();
    ASSERT_TRUE(screen.fader.is_active());
    EXPECT_FALSE(screen.control()->is_visible());
    ASSERT_TRUE(game_.run_until([&] { return !screen.fader.is_active(); }, 40));
    EXPECT_TRUE(screen.control()->is_visible());
    // Blue at full strength (the display's depth may take a step off a channel).
    const std::uint32_t shown = game_.pixel(game_.frame(), 400, 300);
    EXPECT_LE(channel(shown, 16), 4u);
    EXPECT_LE(channel(shown, 8), 4u);
    EXPECT_GE(channel(shown, 0), 250u);
    game_.screens().pop_screen();
    game_.step();
}

}  // namespace
