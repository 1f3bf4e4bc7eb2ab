// The tutorial balloon screen: the balloon of a hint without properties, the balloon near the
// window's edges, the fader's darkness and its cut-out, the balloon's size with and without
// its close button, the keys that do not close it, and a "flower" or "water" hint whose
// vegetation is gone showing its close button.
#include "game/screens/tutorial_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/tooltip.h"
#include "tandry/screens/root_control.h"
#include "tests/game/screens/game_driver.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;
using tovek::math::Point2I;

// The tests address a hint by the group "root/tutorial/" plus its name. Several of them change a
// property while the screen is already built, and expect the next balloon() or fader() call to
// show the new value.
void set_language_property(const std::string& group, const std::string& key, const std::string& value) {
    GameDriver::set_language_property(group, key, value);
}

// Takes the top byte of an ARGB pixel, 0 to 255, at the row-major index y * width + x: (3, 2) in a
// fader 800 wide is pixel 1603. The const_cast only lets GetBits be called on the const fader;
// nothing is written. The coordinates are not checked, so callers must keep them inside the
// picture.
std::uint32_t alpha_at(const Lumo::MemoryImage& fader, int x, int y) {
    return const_cast<Lumo::MemoryImage&>(fader).GetBits()[y * fader.GetWidth() + x] >> 24;
}

// gtest builds a new fixture for each test, so every test starts its own driver on the plain base
// before its body runs.
class TutorialScreenTest : public ::testing::Test {
protected:
    void SetUp() override { game_.start(GameDriver::plain_base); }

    // Pushes the screen and runs the game until it is both visible and on top, so that later key
    // presses and clicks reach it. The push gets a bare pointer, while the caller's shared_ptr
    // holds the screen. A failed ASSERT here leaves this helper only, and the test's body goes on.
    void show(const std::shared_ptr<TutorialScreen>& screen) {
        game_.screens().push_modal_screen(screen.get());
        // The limit of 60 turns a screen that never comes up into a failure instead of an endless
        // run.
        ASSERT_TRUE(
            game_.run_until([&] { return screen->control()->is_visible() && game_.top_screen() == screen.get(); }, 60));
    }

    GameDriver game_;
};

TEST_F(TutorialScreenTest, AHintWithoutPropertiesPointsAtTheCornerOverAHalfDarkFader) {
    auto screen = std::make_shared<TutorialScreen>(game_.session(), "no_such_hint");
    ASSERT_NE(screen->balloon(), nullptr);
    EXPECT_TRUE(screen->balloon()->is_flipped_horizontal());
    EXPECT_TRUE(screen->balloon()->is_flipped_vertical());
    // Without a position of its own the hint points at (0, 0). Flipped both ways, the balloon
    // starts 20 to the left of that point and level with it, hence (-20, 0).
    EXPECT_EQ(screen->balloon()->position(), Point2I(-20, 0));
    EXPECT_EQ(screen->overlay_alpha(), 0.0f);
    EXPECT_EQ(screen->control()->dimensions().width, 800);
    const Lumo::MemoryImage& fader = screen->fader();
    ASSERT_EQ(fader.GetWidth(), 800);
    ASSERT_EQ(fader.GetHeight(), 600);
    // The first pixel, the middle and the last pixel stand for the whole fader. Half of 255 is
    // 127.5, which is expected rounded up to 128, over plain black.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{400, 300}, std::pair{799, 599}}) {
        EXPECT_EQ(alpha_at(fader, x, y), 128u);
        EXPECT_EQ(const_cast<Lumo::MemoryImage&>(fader).GetBits()[y * 800 + x] & 0xFFFFFFu, 0u);
    }
    ASSERT_NE(screen->close_button(), nullptr);
}

TEST_F(TutorialScreenTest, ABalloonNearTheRightEdgeEndsThereUnflipped) {
    // Positions are written as text, "x; y".
    set_language_property("root/tutorial/edge_hint", "baloon_pos", "790; 300");
    auto screen = std::make_shared<TutorialScreen>(game_.session(), "edge_hint");
    tovek::tandry::Tooltip& balloon = *screen->balloon();
    EXPECT_FALSE(balloon.is_flipped_horizontal());
    EXPECT_FALSE(balloon.is_flipped_vertical());
    // Only 10 pixels lie to the right of x 790, so the balloon is pushed left until its right edge
    // meets the window's edge at 800. It stands above its point, so its bottom edge is at y 300.
    EXPECT_EQ(balloon.position().x + balloon.dimensions().width, 800);
    EXPECT_EQ(balloon.position().y, 300 - balloon.dimensions().height);
    // The hint's stored position moves it; near the top-left corner it flips both ways and
    // points from its top-left side.
    set_language_property("root/tutorial/edge_hint", "baloon_pos", "5; 10");
    // The reference `balloon` taken above belongs to the earlier position; from here on each check
    // asks the screen again.
    EXPECT_TRUE(screen->balloon()->is_flipped_horizontal());
    EXPECT_TRUE(screen->balloon()->is_flipped_vertical());
    EXPECT_EQ(screen->balloon()->position(), Point2I(5 - 20, 10));
    // The point itself stays (5, 10); the shift by 20 belongs to the balloon's corner only.
    EXPECT_EQ(screen->pointed_at(), Point2I(5, 10));
    // A new balloon each time: at (105, 210) it is flipped on the left edge only.
    screen->set_hint_position(Point2I(100, 200));
    // The hint's position is added to the stored one: (100, 200) + (5, 10) = (105, 210). That is
    // low enough for the balloon to stand above its point, so its height is subtracted from 210.
    EXPECT_TRUE(screen->balloon()->is_flipped_horizontal());
    EXPECT_FALSE(screen->balloon()->is_flipped_vertical());
    EXPECT_EQ(screen->balloon()->position(), Point2I(105 - 20, 210 - screen->balloon()->dimensions().height));
    EXPECT_EQ(screen->pointed_at(), Point2I(105, 210));
    // A balloon made after the first one must also be attached to the screen's control.
    EXPECT_EQ(screen->balloon()->parent(), screen->control());
}

TEST_F(TutorialScreenTest, TheFaderAlphaIsClamped) {
    struct AlphaCase {
        const char* text;
        std::uint32_t alpha;
    };
    // Values beyond 0 to 1 are expected at the nearer end, "1.5" as 255 and "-1" as 0. Between
    // them the result is rounded: 0.25 * 255 = 63.75 gives 64.
    const AlphaCase cases[] = {{"1.5", 255u}, {"1", 255u}, {"0.25", 64u}, {"0", 0u}, {"-1", 0u}};
    // One screen serves all cases and is built before any alpha is set, so fader() has to follow
    // each change of the property.
    auto screen = std::make_shared<TutorialScreen>(game_.session(), "alpha_hint");
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.text);
        set_language_property("root/tutorial/alpha_hint", "fader_alpha", c.text);
        EXPECT_EQ(alpha_at(screen->fader(), 0, 0), c.alpha);
        EXPECT_EQ(alpha_at(screen->fader(), 799, 599), c.alpha);
    }
}

TEST_F(TutorialScreenTest, TheHighlightedPictureIsCutOutOnlyWhereItLiesInsideTheFader) {
    const std::string picture_name = "data/main_menu/dialog_roll";
    std::shared_ptr<Lumo::Image> picture = ResourceManager::instance().get_image("common", picture_name);
    ASSERT_NE(picture, nullptr);
    // The picture's own alpha is needed to work out what the cut-out leaves, and the test reads it
    // through MemoryImage.
    auto* pixels = dynamic_cast<Lumo::MemoryImage*>(picture.get());
    ASSERT_NE(pixels, nullptr);
    // With a fully dark fader every pixel starts at 255, so any lower alpha comes from the
    // cut-out.
    set_language_property("root/tutorial/cut_hint", "fader_alpha", "1");
    set_language_property("root/tutorial/cut_hint", "unfade_img_path", picture_name);
    // Its lower right part lies outside the window.
    const Point2I at(800 - picture->GetWidth() / 2, 600 - picture->GetHeight() / 2);
    set_language_property("root/tutorial/cut_hint", "unfade_img_pos",
                          std::to_string(at.x) + "; " + std::to_string(at.y));
    auto screen = std::make_shared<TutorialScreen>(game_.session(), "cut_hint");
    const Lumo::MemoryImage& fader = screen->fader();
    int cleared = 0;
    // Walks only the part of the picture inside the window, from its top left corner to the
    // window's right and bottom edges. An opaque source pixel leaves 0, a transparent one leaves
    // 255, and a source alpha of 128 leaves 127.
    for (int y = at.y; y < 600; ++y) {
        for (int x = at.x; x < 800; ++x) {
            const std::uint32_t source = pixels->GetBits()[(y - at.y) * picture->GetWidth() + (x - at.x)] >> 24;
            const std::uint32_t expected = static_cast<std::uint32_t>(255.0 * (255 - source) / 255.0 + 0.5);
            ASSERT_EQ(alpha_at(fader, x, y), expected) << x << "," << y;
            // Counts the pixels cleared completely, since the comparison alone would also pass for
            // a picture without an opaque pixel.
            cleared += expected == 0;
        }
    }
    EXPECT_GT(cleared, 0) << "the picture's opaque pixels clear the fader";
    // The neighbours just left of and just above the picture's corner must keep their full
    // darkness, which catches a cut-out that is off by one.
    EXPECT_EQ(alpha_at(fader, at.x - 1, at.y), 255u);
    EXPECT_EQ(alpha_at(fader, at.x, at.y - 1), 255u);
    EXPECT_EQ(alpha_at(fader, 0, 0), 255u);
    // With the hint's position the picture moves by it and by the balloon's point.
    set_language_property("root/tutorial/cut_hint", "unfade_img_pos", "0; 0");
    set_language_property("root/tutorial/cut_hint", "baloon_pos", "3; 4");
    screen->set_hint_position(Point2I(10, 20));
    // The picture's first pixel now lands at (0, 0) + (10, 20) + (3, 4) = (13, 24), so its alpha
    // decides what is left there.
    const std::uint32_t source = pixels->GetBits()[0] >> 24;
    EXPECT_EQ(alpha_at(screen->fader(), 13, 24), static_cast<std::uint32_t>(255.0 * (255 - source) / 255.0 + 0.5));
}

TEST_F(TutorialScreenTest, TheCloseButtonSitsCentredUnderTheTextOrWidensTheBalloon) {
    struct SizeCase {
        const char* text_dim;
        bool button_wider;
    };
    // A text area 300 wide has room for the button, while one 30 wide is narrower than the button,
    // which then sets the width.
    const SizeCase cases[] = {{"300; 200", false}, {"30; 200", true}};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.text_dim);
        // Set on the group shared by the hints, as the hint shown below has no group of its own
        // here.
        set_language_property("root/tutorial", "text_dim", c.text_dim);
        // Without a text of its own the balloon shows the text's path, a long line.
        auto screen = std::make_shared<TutorialScreen>(game_.session(), "a_hint_with_a_rather_long_name_for_its_text");
        tovek::tandry::StringButton* button = screen->close_button();
        ASSERT_NE(button, nullptr);
        tovek::tandry::Control* content = screen->balloon()->content();
        const tovek::math::Dimensions2I size = content->dimensions();
        // The button's lower edge closes the content, and the text lies above it, so its y must be
        // greater than 0.
        EXPECT_EQ(button->position().y + button->dimensions().height, size.height);
        EXPECT_GT(button->position().y, 0);
        EXPECT_EQ(button->position().x, (size.width - button->dimensions().width) / 2);
        if (c.button_wider) {
            EXPECT_EQ(size.width, button->dimensions().width);
        } else {
            EXPECT_GT(size.width, button->dimensions().width);
        }
        EXPECT_EQ(screen->balloon()->dimensions().width,
                  size.width + screen->balloon()->padding_left() + screen->balloon()->padding_right());
    }
}

TEST_F(TutorialScreenTest, OnlyTheCloseButtonClosesTheBalloon) {
    set_language_property("root/tutorial/close_hint", "baloon_pos", "400; 300");
    auto screen = std::make_shared<TutorialScreen>(game_.session(), "close_hint");
    show(screen);
    // The frames run after each key give a wrong close time to happen before the top screen is
    // checked.
    for (std::uint8_t key : {platform::vk::Escape, platform::vk::Return}) {
        game_.press(key);
        game_.run(5);
        EXPECT_EQ(game_.top_screen(), screen.get());
    }
    tovek::tandry::StringButton* button = screen->close_button();
    // Clicks are given in window coordinates, so the button's position within its balloon would
    // not do.
    const Point2I at = button->absolute_position();
    game_.click(at.x + button->dimensions().width / 2, at.y + button->dimensions().height / 2);
    EXPECT_TRUE(game_.run_until([&] { return game_.stack_size() == 1; }, 10));
}

TEST_F(TutorialScreenTest, FlowerAndWaterWithoutTheirVegetationShowTheCloseButton) {
    for (const char* hint : {"flower", "water"}) {
        SCOPED_TRACE(hint);
        // Without a game there is no vegetation these hints could wait for.
        ASSERT_EQ(game_.session().game(), nullptr);
        set_language_property(std::string("root/tutorial/") + hint, "baloon_pos", "400; 300");
        auto screen = std::make_shared<TutorialScreen>(game_.session(), hint);
        ASSERT_NE(screen->close_button(), nullptr);
        show(screen);
        const Point2I at = screen->close_button()->absolute_position();
        game_.click(at.x + 5, at.y + 5);
        // Waiting until one screen is left also clears the stack for the second hint.
        EXPECT_TRUE(game_.run_until([&] { return game_.stack_size() == 1; }, 10));
    }
}

}  // namespace
