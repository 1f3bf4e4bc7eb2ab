// The front end played through as a player would, with clicks and keys only, on the sample game:
// the logos and the loading bar (each skipped by a click), the first profile typed, the main
// menu, options, credits, high scores, a second profile made and deleted, the exit, and the
// next start choosing the profile unseen. Then a tutorial balloon and the bug loading screen
// over the farm of location_1. Each screen's frame is compared with its golden picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/base/options.h"
#include "game/base/user_list.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/credits_screen.h"
#include "game/screens/high_scores_screen.h"
#include "game/screens/loading_screen.h"
#include "game/screens/main_menu_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_user_screen.h"
#include "game/screens/options_screen.h"
#include "game/screens/select_user_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/world/bug_animation.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "platform/files.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tandry/widgets/edit_box.h"
#include "tandry/widgets/list_box.h"
#include "tandry/widgets/slidebar.h"
#include "tests/game/screens/location_1_farm.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/support/picture_files.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::DriverConfiguration;

// Where the pointer rests while a frame is taken: on no button.
constexpr int rest_x = 4;
constexpr int rest_y = 596;
// The list's lines start below its top margin.
constexpr int list_margin = 4;

class FrontEndWalk : public screens_test::ShippedGameScreens {
protected:
    void SetUp() override { start_program(true); }
    // The program's start as its entry does it: the logos and loading bar first, or the menu.
    void start_program(bool show_load_progress) {
        tovek::game_random().seed(7);
        DriverConfiguration configuration;
        configuration.show_load_progress = show_load_progress;
        game_.start({}, configuration);
        app().set_jobs_on_main_thread(true);
    }

    template <class Screen>
    Screen* wait_for(int limit = 300) {
        EXPECT_TRUE(game_.run_until([&] { return game_.top<Screen>() != nullptr; }, limit));
        return game_.top<Screen>();
    }
    // Waits until the screen is on top and its push effect has ended.
    template <class Screen>
    Screen* wait_shown(int limit = 300) {
        Screen* screen = wait_for<Screen>(limit);
        if (screen) {
            EXPECT_TRUE(game_.run_until([&] { return screen->control()->is_visible(); }, 60));
            update(30);
        }
        return screen;
    }
    void click_slider(tovek::tandry::Slidebar& slider, double fraction) {
        const Lumo::Point at = slider.GetScreenPosition();
        game_.click(at.x + static_cast<int>(slider.width * fraction), at.y + slider.height / 2);
    }
    void click_line(tovek::tandry::ListBox& list, int index) {
        const Lumo::Point at = list.GetScreenPosition();
        const int row = list.GetRowHeight();
        game_.click(at.x + list.width / 2, at.y + list_margin + index * row + row / 2);
    }
    void rest_pointer() {
        game_.move_mouse(rest_x, rest_y);
        update(2);
    }
    void expect_greeting(MainMenuScreen& menu, const std::wstring& name) {
        EXPECT_TRUE(menu.change_user_line(0).is_visible());
        EXPECT_NE(menu.change_user_line(0).label().find(name), std::wstring::npos);
    }
};

TEST_F(FrontEndWalk, FromTheLogosToTheExitAndTheNextStartChoosesTheProfileUnseen) {
    // Logos: the first picture fades in; a click skips the rest (the developer's movie).
    game_.step();
    auto* logos = game_.top<tovek::tandry::LogoFaderScreen>();
    ASSERT_NE(logos, nullptr);
    EXPECT_EQ(logos->logo_count(), 2u);
    update(20);
    EXPECT_EQ(logos->phase(), tovek::tandry::LogoFaderScreen::fading_in);
    expect_golden("walk_logo");
    game_.click(400, 300);

    // The loading bar with the walking bug; a click catches the shown progress up.
    auto* loading = wait_for<LoadingScreen>(5);
    ASSERT_NE(loading, nullptr);
    EXPECT_NE(loading->snail(), nullptr) << "the sample's loading bug";
    update(20);
    rest_pointer();
    expect_golden("walk_loading");
    // Once a fifth of the group is loaded the shown bar lags well behind, whatever the group's size.
    ASSERT_TRUE(game_.run_until([&] { return loading->loaded() >= 0.2f; }, 2000));
    const float loaded = loading->loaded();
    ASSERT_LT(loading->shown(), loaded - 0.05f);
    game_.click(400, 300);
    update();
    EXPECT_GE(loading->shown(), loaded);
    ASSERT_TRUE(game_.run_until([&] { return loading->loaded() >= 1.0f; }, 2000));
    game_.click(400, 300);

    // Without a profile the menu's selection opens the new-profile screen at once.
    auto* new_user = wait_shown<NewUserScreen>(900);
    ASSERT_NE(new_user, nullptr);
    EXPECT_EQ(game_.session().held_screen("loading"), nullptr) << "the loading screen went";
    game_.type_text("Ann");
    rest_pointer();
    EXPECT_EQ(new_user->edit().edited_text(), L"Ann");
    expect_golden("walk_new_user");
    game_.press(platform::vk::Return);

    auto* menu = wait_shown<MainMenuScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(game_.stack_size(), 1u);
    ASSERT_TRUE(session().has_user());
    EXPECT_EQ(session().user()->name(), "Ann");
    expect_greeting(*menu, L"Ann");
    rest_pointer();
    expect_golden("walk_main_menu");

    // Options: both sliders moved, the warnings box toggled, Escape stores them.
    click_centre(menu->options_button());
    auto* options = wait_shown<OptionsScreen>();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(game_warnings_enabled());
    click_slider(options->music_slider(), 0.25);
    update();
    click_slider(options->sound_slider(), 0.8);
    update();
    click_centre(options->game_warnings_box());
    update(3);
    const int music = options->music_slider().value_percent();
    const int sound = options->sound_slider().value_percent();
    EXPECT_NEAR(music, 25, 2);
    EXPECT_NEAR(sound, 80, 2);
    EXPECT_FALSE(options->game_warnings_box().is_checked());
    EXPECT_EQ(music_volume_option(), 40) << "stored only on the way out";
    EXPECT_TRUE(game_warnings_enabled());
    rest_pointer();
    expect_golden("walk_options");
    game_.press(platform::vk::Escape);
    ASSERT_EQ(wait_for<MainMenuScreen>(), menu);
    EXPECT_EQ(music_volume_option(), music);
    EXPECT_EQ(sound_volume_option(), sound);
    EXPECT_FALSE(game_warnings_enabled());
    EXPECT_FALSE(full_screen_option());
    EXPECT_FALSE(custom_cursor_option());

    // Credits from the version; Escape leaves.
    click_centre(menu->version_button());
    auto* credits = wait_for<CreditsScreen>();
    ASSERT_NE(credits, nullptr);
    rest_pointer();
    update(200);
    EXPECT_FALSE(credits->chunks().empty());
    expect_golden("walk_credits");
    game_.press(platform::vk::Escape);
    ASSERT_EQ(wait_for<MainMenuScreen>(), menu);
    EXPECT_EQ(session().held_screen("credits"), nullptr);

    // High scores; OK closes.
    click_centre(menu->highscores_button());
    auto* scores = wait_shown<HighScoresScreen>();
    ASSERT_NE(scores, nullptr);
    rest_pointer();
    expect_golden("walk_high_scores");
    click_centre(scores->ok_button());
    ASSERT_EQ(wait_for<MainMenuScreen>(), menu);

    // Change user, a new profile "Bo": the menu greets Bo.
    click_centre(menu->change_user_line(0));
    auto* selection = wait_shown<SelectUserScreen>();
    ASSERT_NE(selection, nullptr);
    EXPECT_FALSE(session().has_user());
    EXPECT_EQ(selection->list().line_count(), 1);
    click_centre(selection->new_button());
    new_user = wait_shown<NewUserScreen>();
    ASSERT_NE(new_user, nullptr);
    game_.type_text("Bo");
    update(2);
    click_centre(new_user->ok_button());
    ASSERT_EQ(wait_for<MainMenuScreen>(), menu);
    ASSERT_TRUE(session().has_user());
    EXPECT_EQ(session().user()->name(), "Bo");
    expect_greeting(*menu, L"Bo");

    // Change user, delete Bo (yes), choose Ann.
    click_centre(menu->change_user_line(1));
    selection = wait_shown<SelectUserScreen>();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->list().line_count(), 2);
    EXPECT_EQ(selection->list().line_text(selection->list().selected_index()), L"Bo") << "the last user";
    rest_pointer();
    expect_golden("walk_select_user");
    click_centre(selection->delete_button());
    auto* question = wait_shown<MessageScreen>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->button_set(), MessageScreen::yes_no);
    rest_pointer();
    expect_golden("walk_delete_question");
    click_centre(question->yes_button());
    ASSERT_EQ(wait_for<SelectUserScreen>(), selection);
    EXPECT_EQ(users().names(), (std::set<std::string>{"Ann"}));
    ASSERT_EQ(selection->list().line_count(), 1);
    click_line(selection->list(), 0);
    update();
    EXPECT_EQ(selection->list().selected_index(), 0);
    click_centre(selection->ok_button());
    ASSERT_EQ(wait_for<MainMenuScreen>(), menu);
    EXPECT_EQ(session().user()->name(), "Ann");
    expect_greeting(*menu, L"Ann");

    click_centre(menu->exit_button());
    update(3);
    EXPECT_TRUE(app().shutdown.load());

    // The options went into the user configuration as the program ended.
    const std::string configuration = app().user_config_path();
    game_.stop();
    const std::optional<std::vector<std::uint8_t>> bytes = platform::read_file(configuration);
    ASSERT_TRUE(bytes.has_value());
    const std::string stored(bytes->begin(), bytes->end());
    for (const std::string& attribute :
         {"music_volume=\"" + std::to_string(music) + "\"", "sound_volume=\"" + std::to_string(sound) + "\"",
          std::string("game_warnings=\"0\"")})
        EXPECT_NE(stored.find(attribute), std::string::npos) << attribute << " in " << stored;

    // The next start on the same folders (the driver writes the options anew): Ann is chosen
    // before the menu is first drawn.
    start_program(false);
    game_.move_mouse(rest_x, rest_y);
    game_.step();
    EXPECT_EQ(game_.stack_size(), 1u) << "no selection was left to draw";
    menu = game_.top<MainMenuScreen>();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(session().has_user());
    EXPECT_EQ(session().user()->name(), "Ann");
    expect_greeting(*menu, L"Ann");
    update(30);
    expect_golden("walk_main_menu_restart");
}

class FarmWalk : public FrontEndWalk {
protected:
    void SetUp() override {
        screens_test::write_location_1_files(game_);
        screens_test::ShippedGameScreens::SetUp();
        ASSERT_NO_FATAL_FAILURE(location_.open(game_));
    }
    void TearDown() override { location_ = {}; }

    screens_test::Location1Farm location_;
};

TEST_F(FarmWalk, ATutorialBalloonAndTheBugLoadingScreenOverTheFarm) {
    // The farm queues its hints as the day goes on (the first bug's first); the farm screen
    // shows the next one when it is on top.
    Game& world = *session().game();
    const auto queued = [&](const char* hint) {
        const auto found = world.tutorial().queues().find("zeda_location_1");
        return found != world.tutorial().queues().end() && !found->second.empty() && found->second.front() == hint;
    };
    ASSERT_TRUE(location_.run_until([&] { return queued("bug"); }));
    ASSERT_TRUE(world.tutorial().show_next_hint(session(), "zeda_location_1"));
    TutorialScreen* balloon = wait_shown<TutorialScreen>(60);
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon, world.tutorial().current());
    EXPECT_EQ(balloon->hint(), "bug");
    ASSERT_NE(balloon->close_button(), nullptr);
    rest_pointer();
    expect_golden("walk_tutorial_balloon");
    click_centre(*balloon->close_button());
    ASSERT_TRUE(game_.run_until([&] { return only_first_screen(); }, 10));
    EXPECT_TRUE(session().user()->has_seen_hint("bug"));

    // The farm's bug types load behind their screen; a click shows the real progress.
    start_bug_loading(session(), {"caterpillar", "snail"});
    ASSERT_NE(wait_for<BugLoadingScreen>(2), nullptr);
    rest_pointer();
    update(40);
    ASSERT_TRUE(bug_loading_active(session()));
    expect_golden("walk_bug_loading");
    for (const char* type : {"caterpillar", "snail"})
        EXPECT_TRUE(world.bug_animations().has_pictures("move", type)) << type;
    game_.click(400, 300);
    ASSERT_TRUE(game_.run_until([&] { return !bug_loading_active(session()); }, 10));
    update();
    EXPECT_EQ(bug_loading_screen(session()), nullptr);
    EXPECT_TRUE(only_first_screen());
}

}  // namespace
