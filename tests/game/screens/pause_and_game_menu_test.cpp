// The pause screen (a click or Space resumes, other keys do nothing, the flag is cleared
// before the pop), the in-game menu (Escape as back, exit raising the session's request, the
// options screen it owns) and their frames.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/display/Image.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/options_screen.h"
#include "game/screens/pause_screen.h"
#include "tandry/buttons/string_button.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/game/screens/readme_keys.h"

namespace {

using namespace tovek::harvora;

// The tests put a pause screen or a game menu on top of the first screen, send it keys or clicks,
// and let update() carry out the effects. They then compare two things: whether only the first
// screen is left, and the state of a shared flag, which is the app's pause request or the
// session's exit request. Those flags outlive a single case, so each loop sets its flag again
// before building the next screen. The unique_ptr in the test owns the screen, which has to leave
// the stack before that pointer ends.
class PlayMenusTest : public screens_test::ShippedGameScreens {
public:
    // For the case tables' actions.
    using ShippedGameScreens::game_;

    void show(tovek::tandry::BasicScreen& screen) { show_modal(screen); }
    // Public because the table's lambdas live in a class derived from this one and receive a
    // PlayMenusTest&, through which C++ gives them no access to protected members.
    void click_on(tovek::tandry::Control& control) { click_centre(control); }
};

TEST_F(PlayMenusTest, ThePauseScreenResumesOnAClickOrSpaceOnly) {
    readme_keys::expect_readme_row(readme_keys::space_or_click_while_paused);
    const struct {
        const char* what;
        std::uint8_t key;  // 0: a click
        bool resumes;
    } cases[] = {
        {"space", platform::vk::Space, true},   {"click", 0, true},     {"escape", platform::vk::Escape, false},
        {"enter", platform::vk::Return, false}, {"letter", 'P', false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Raised anew for every case, since a case that resumes has cleared it.
        app().set_pause_requested(true);
        auto pause = std::make_unique<PauseScreen>(app());
        show(*pause);
        if (c.key == 0)
            game_.click(700, 80);
        else
            game_.press(c.key);
        update(3);
        // Both checks hang on the same column: a resume removes the screen and clears the flag,
        // and any other key must leave both as they were.
        EXPECT_EQ(only_first_screen(), c.resumes);
        EXPECT_EQ(app().pause_requested(), !c.resumes);
        if (!c.resumes) {
            // Escape, Enter and the letter leave the pause screen up, so it is popped by hand
            // before its owner ends and the next case starts.
            screens().pop_screen();
            update(2);
            ASSERT_TRUE(only_first_screen());
        }
    }
}

TEST_F(PlayMenusTest, ThePauseFlagIsClearedBeforeThePop) {
    app().set_pause_requested(true);
    auto pause = std::make_unique<PauseScreen>(app());
    show(*pause);
    game_.press(platform::vk::Space);
    // Whenever the screen under it is the top again, the flag is already down.
    bool popped = false;
    // Advances one update at a time to catch the first moment the lower screen is on top again.
    // Checking only after several updates would miss a flag that was cleared too late. Ten passes
    // bound the wait, and the check after the loop fails if the pop never came.
    for (int i = 0; i < 10 && !popped; ++i) {
        update();
        popped = only_first_screen();
        if (popped) {
            EXPECT_FALSE(app().pause_requested());
        }
    }
    EXPECT_TRUE(popped);
    EXPECT_FALSE(app().pause_requested());
}

TEST_F(PlayMenusTest, ThePauseTextIsCentredOnItsSkinPoint) {
    PauseScreen pause(app());
    const tovek::tandry::TextSpot& text = pause.text();
    EXPECT_EQ(text.text(), L"Paused. Click to go on.");
    const tovek::math::Point2I centre = tovek::tandry::skin()->position("root/pause_screen/text");
    EXPECT_GT(text.dimensions().width, 0);
    // The skin point is the middle of the text, so half the size is taken off to get its corner.
    // With a width of 151 the text starts 75 to the left, as the half is rounded down.
    EXPECT_EQ(text.position().x, centre.x - text.dimensions().width / 2);
    EXPECT_EQ(text.position().y, centre.y - text.dimensions().height / 2);
}

TEST_F(PlayMenusTest, TheMenuKeysAndButtons) {
    readme_keys::expect_readme_row(readme_keys::escape_in_the_game_menu);
    const struct {
        const char* what;
        void (*act)(PlayMenusTest&, GameMenuScreen&);
        bool closes;
        bool exit_requested;
    } cases[] = {
        {"escape", [](PlayMenusTest& t, GameMenuScreen&) { t.game_.press(platform::vk::Escape); }, true, false},
        {"enter", [](PlayMenusTest& t, GameMenuScreen&) { t.game_.press(platform::vk::Return); }, false, false},
        {"back", [](PlayMenusTest& t, GameMenuScreen& m) { t.click_on(m.back_button()); }, true, false},
        {"exit", [](PlayMenusTest& t, GameMenuScreen& m) { t.click_on(m.exit_button()); }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Lowers the request in case an earlier exit raised it, so that each case shows only its
        // own effect.
        session().set_exit_requested(false);
        auto menu = std::make_unique<GameMenuScreen>(session());
        show(*menu);
        c.act(*this, *menu);
        update(3);
        EXPECT_EQ(only_first_screen(), c.closes);
        // Escape and the back button close the menu without a request; of the four actions only
        // exit raises it.
        EXPECT_EQ(session().exit_requested(), c.exit_requested);
        if (!c.closes) {
            // Enter leaves the menu open, so it is closed here to give the next case a stack with
            // only the first screen.
            menu->close();
            update(2);
            ASSERT_TRUE(only_first_screen());
        }
    }
}

TEST_F(PlayMenusTest, TheMenuOwnsItsOptionsScreenUntilItIsTopAgain) {
    auto menu = std::make_unique<GameMenuScreen>(session());
    show(*menu);
    click_on(menu->options_button());
    ASSERT_TRUE(game_.run_until([&] { return game_.top<OptionsScreen>() != nullptr; }, 20));
    EXPECT_EQ(game_.top_screen(), menu->options_screen());
    // The three are the first screen, the menu and the options screen.
    EXPECT_EQ(game_.stack_size(), 3u);
    update(30);
    game_.press(platform::vk::Escape);
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == menu.get(); }, 20));
    update();
    // The menu has released the options screen by now, so a pointer taken from options_screen()
    // earlier is no longer valid.
    EXPECT_EQ(menu->options_screen(), nullptr);
    EXPECT_FALSE(session().exit_requested());
}

TEST_F(PlayMenusTest, TheMenuTakesItsPictureAndLabels) {
    GameMenuScreen menu(session());
    Lumo::Image* picture = menu.control()->background_image();
    ASSERT_NE(picture, nullptr);
    // The menu has no size of its own to compare with: it must be exactly as large as its picture.
    EXPECT_EQ(menu.control()->dimensions(), tovek::math::Dimensions2I(picture->GetWidth(), picture->GetHeight()));
    EXPECT_EQ(menu.back_button().label(), L"Back to the game");
    EXPECT_EQ(menu.options_button().label(), L"Options");
    EXPECT_EQ(menu.exit_button().label(), L"Main menu");
}

TEST_F(PlayMenusTest, ThePauseScreenLooksAsItsGoldenPicture) {
    auto pause = std::make_unique<PauseScreen>(app());
    show(*pause);
    expect_golden("pause");
}

TEST_F(PlayMenusTest, TheMenuLooksAsItsGoldenPicture) {
    auto menu = std::make_unique<GameMenuScreen>(session());
    show(*menu);
    expect_golden("game_menu");
}

}  // namespace
