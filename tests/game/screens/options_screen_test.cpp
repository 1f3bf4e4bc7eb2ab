// The options screen: what is heard at once and what is stored when, the screen mode switched
// by its box and by Alt+Enter, the box following a mode changed elsewhere, the 3-D box showing
// a 3-D start that fell back to 2-D, and the test sound.
#include "game/screens/options_screen.h"

#include <gtest/gtest.h>

#include "game/base/options.h"
#include "game/shell/app.h"
#include "platform/raw_input.h"
#include "platform/virtual_keys.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/buttons/image_button.h"
#include "tandry/widgets/slidebar.h"
#include "tests/game/screens/readme_keys.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/support/demo_run.h"

namespace {

using namespace tovek::harvora;

class OptionsScreenTest : public screens_test::ShippedGameScreens {
protected:
    std::shared_ptr<OptionsScreen> open() {
        auto screen = std::make_shared<OptionsScreen>(session());
        screens().push_modal_screen(screen.get());
        update();
        return screen;
    }
    // As the player drags a slider to the value.
    static void drag(tovek::tandry::Slidebar& slider, double value) {
        slider.SetValue(value);
        slider.notify_change(value);
    }
    struct Stored {
        int music;
        int sound;
        bool full_screen;
        bool acceleration;
        bool custom_cursor;
        bool warnings;
        friend bool operator==(const Stored&, const Stored&) = default;
    };
    static Stored stored() {
        return {music_volume_option(),  sound_volume_option(),  full_screen_option(),
                acceleration_option(),  custom_cursor_option(), game_warnings_enabled()};
    }
};

TEST_F(OptionsScreenTest, TheControlsStartFromTheOptions) {
    auto screen = open();
    EXPECT_NEAR(screen->music_slider().value, 0.40, 1e-9);
    EXPECT_NEAR(screen->sound_slider().value, 0.70, 1e-9);
    EXPECT_FALSE(screen->full_screen_box().is_checked());
    EXPECT_FALSE(screen->acceleration_box().is_checked());
    EXPECT_FALSE(screen->custom_cursor_box().is_checked());
    EXPECT_TRUE(screen->game_warnings_box().is_checked());
}

TEST_F(OptionsScreenTest, WhatIsStoredWhen) {
    const Stored before = stored();
    const struct {
        const char* what;
        void (*act)(OptionsScreenTest&, OptionsScreen&);
        bool stores;
    } cases[] = {
        {"music slider", [](OptionsScreenTest&, OptionsScreen& s) { drag(s.music_slider(), 0.255); }, false},
        {"sound slider", [](OptionsScreenTest&, OptionsScreen& s) { drag(s.sound_slider(), 1.0); }, false},
        {"warnings box", [](OptionsScreenTest&, OptionsScreen& s) { s.game_warnings_box().set_checked(false); }, false},
        {"custom cursor box", [](OptionsScreenTest&, OptionsScreen& s) { s.custom_cursor_box().set_checked(true); },
         true},
    };
    auto screen = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act(*this, *screen);
        if (!c.stores) {
            EXPECT_EQ(stored(), before);
        }
    }
    // The cursor box stored every value as the controls show them.
    EXPECT_EQ(stored(), (Stored{25, 100, false, false, true, false})) << "the slider's percentage is truncated";
    EXPECT_TRUE(app().cursor_manager().enabled()) << "applied at once";

    drag(screen->music_slider(), 0.6);
    screen->game_warnings_box().set_checked(true);
    screen->on_escape();
    EXPECT_EQ(stored(), (Stored{60, 100, false, false, true, true})) << "Escape stores them";
    update();
    EXPECT_FALSE(screens().contains(screen.get()));
}

TEST_F(OptionsScreenTest, UntouchedVolumesAreStoredAsTheyWere) {
    // Every percentage whose fraction times 100 truncates lower must survive a visit.
    for (const int percent : {29, 57, 58, 70, 100, 0}) {
        SCOPED_TRACE(percent);
        set_music_volume_option(percent);
        set_sound_volume_option(percent);
        auto screen = open();
        screen->on_escape();
        update();
        EXPECT_EQ(music_volume_option(), percent);
        EXPECT_EQ(sound_volume_option(), percent);
    }
}

TEST_F(OptionsScreenTest, VolumesFollowTheSlidersAtOnce) {
    auto screen = open();
    drag(screen->music_slider(), 0.1);
    EXPECT_EQ(tovek::tandry::music_volume(), 10);
    drag(screen->sound_slider(), 0.9);
    EXPECT_EQ(tovek::tandry::sound_volume(), 90);
    EXPECT_EQ(music_volume_option(), 40) << "not stored yet";
    // The sample has no Ogg test song: the music test stays silent and tries again next time.
    EXPECT_EQ(screen->test_song(), -1);
    EXPECT_NE(screen->test_sound(), -1) << "the test sound was started";
}

TEST_F(OptionsScreenTest, TheFullScreenBoxSwitchesTheModeAndFollowsIt) {
    auto screen = open();
    ASSERT_TRUE(app().windowed);
    screen->full_screen_box().set_checked(true);
    EXPECT_FALSE(app().windowed) << "switched at once";
    EXPECT_TRUE(full_screen_option());
    screen->on_ok();
    update();

    // Back to a window from elsewhere: the next options screen shows the actual state.
    app().ChangeScreenMode(true, false, false);
    auto next = open();
    EXPECT_FALSE(next->full_screen_box().is_checked());
    EXPECT_FALSE(full_screen_option());
}

// Alt+Enter switches between a window and full screen wherever the player is, and the options
// then show the mode it left.
TEST_F(OptionsScreenTest, AltEnterSwitchesTheWindowAndTheFullScreenBoxFollows) {
    readme_keys::expect_readme_row(readme_keys::alt_enter_anywhere);
    const auto alt_enter = [&] {
        const platform::Modifiers alt{false, false, true};
        test_support::Inject(app(), platform::RawKey{platform::vk::Menu, true, alt});
        test_support::Inject(app(), platform::RawKey{platform::vk::Return, true, alt});
        test_support::Inject(app(), platform::RawKey{platform::vk::Return, false, alt});
        test_support::Inject(app(), platform::RawKey{platform::vk::Menu, false, {}});
        update();
    };
    ASSERT_TRUE(app().windowed);
    alt_enter();
    EXPECT_FALSE(app().windowed);
    auto screen = open();
    EXPECT_TRUE(screen->full_screen_box().is_checked());
    EXPECT_TRUE(full_screen_option());
    screen->on_ok();
    update();
    alt_enter();
    EXPECT_TRUE(app().windowed);
    auto next = open();
    EXPECT_FALSE(next->full_screen_box().is_checked());
    EXPECT_FALSE(full_screen_option());
}

// Headless there is no 3-D device, so every 3-D start falls back to 2-D. The box still shows
// the stored option, and the option stays as the player set it: the display alone decides
// whether 3-D runs.
TEST_F(OptionsScreenTest, TheThreeDBoxShowsItsStoredOption) {
    // Settings with 3-D on, applied as the program's start applies them.
    set_acceleration_option(true);
    apply_options(app());
    EXPECT_FALSE(app().Is3DAccelerated()) << "no 3-D device headless";
    auto screen = open();
    EXPECT_TRUE(screen->acceleration_box().is_checked()) << "checked from its option";
    EXPECT_TRUE(acceleration_option());
    screen->on_escape();
    update();
    EXPECT_TRUE(acceleration_option()) << "stored as the box shows it";
    EXPECT_FALSE(app().Is3DAccelerated());

    auto next = open();
    EXPECT_TRUE(next->acceleration_box().is_checked());
    next->acceleration_box().set_checked(false);
    EXPECT_FALSE(acceleration_option()) << "a toggle stores at once";
    next->acceleration_box().set_checked(true);
    EXPECT_TRUE(acceleration_option());
    EXPECT_TRUE(next->acceleration_box().is_checked());
    next->on_ok();
    update();
    EXPECT_TRUE(acceleration_option());
}

}  // namespace

namespace {

class OptionsScreenFrame : public screens_test::ShippedGameScreens {};

TEST_F(OptionsScreenFrame, LooksAsItsGoldenPicture) {
    auto screen = std::make_shared<tovek::harvora::OptionsScreen>(session());
    screens().push_modal_screen(screen.get());
    update(40);
    expect_golden("options");
}

TEST_F(OptionsScreenFrame, TheThreeDBoxTickedFromItsOption) {
    tovek::harvora::set_acceleration_option(true);
    tovek::harvora::apply_options(app());
    auto screen = std::make_shared<tovek::harvora::OptionsScreen>(session());
    screens().push_modal_screen(screen.get());
    update(40);
    expect_golden("options_3d_stored");
}

}  // namespace
