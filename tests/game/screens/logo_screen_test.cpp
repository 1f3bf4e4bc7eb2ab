// The logo screen at the program's start: the configured pictures that load, read as the screen
// is made and shown in order (no movie, whatever lies in the game folder), none at all, a click
// that skips them and never reaches the menu, the logos' seconds counted in updates, the loading
// screen that follows, and the entry's choice of the first screen by
// "debug/@show_load_progress".
#include "game/screens/logo_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/loading_screen.h"
#include "game/screens/main_menu_screen.h"
#include "framework/display/DDImage.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "game/base/user_list.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tandry/skin/skin.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/game_driver.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::DriverConfiguration;
using game_screens_test::GameDriver;

class LogoScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        DriverConfiguration configuration;
        configuration.show_load_progress = true;
        game_.start(GameDriver::plain_base, configuration);
    }
    tovek::tandry::LogoFaderScreen* logos() {
        return dynamic_cast<tovek::tandry::LogoFaderScreen*>(game_.session().held_screen("logo"));
    }
    // A logo as the screen showed it: a movie, or the colour of a picture in the window's middle.
    struct ShownLogo {
        bool movie = false;
        std::uint32_t middle = 0;
    };
    // The logos the screen shows, stepped by hand with no time to any phase and drawn once
    // shown.
    static std::vector<ShownLogo> shown_logos(tovek::tandry::LogoFaderScreen& screen) {
        using tovek::tandry::LogoFaderScreen;
        screen.set_fade_time(0.0f);
        screen.set_show_time(0.0f);
        Lumo::MemoryImage window;
        window.CreateEmpty(800, 600);
        std::vector<ShownLogo> shown;
        for (int i = 0; i < 100 && screen.logo_count() > 0; ++i) {
            const int before = screen.phase();
            screen.on_calculate();
            if (screen.phase() != LogoFaderScreen::showing || before == LogoFaderScreen::showing)
                continue;
            ShownLogo logo;
            logo.movie = dynamic_cast<const tovek::tandry::FlashLogoFaderObject*>(screen.front_logo()) != nullptr;
            Lumo::Graphics graphics(&window);
            screen.on_draw(graphics);
            logo.middle = window.GetBits()[300 * 800 + 400] & 0xFFFFFFu;
            shown.push_back(logo);
        }
        return shown;
    }
    // The channels of two colours differ by at most one level each: a picture drawn at full
    // opacity through the blitter's colour, which takes 255 as 255 / 256.
    static bool about_equal(std::uint32_t a, std::uint32_t b) {
        for (int shift : {16, 8, 0})
            if (std::abs(static_cast<int>((a >> shift) & 0xFFu) - static_cast<int>((b >> shift) & 0xFFu)) > 1)
                return false;
        return true;
    }
    // The same, each named "movie" or by its colour.
    static std::vector<std::string> shown_colours(tovek::tandry::LogoFaderScreen& screen) {
        std::vector<std::string> names;
        for (const ShownLogo& logo : shown_logos(screen)) {
            if (logo.movie)
                names.push_back("movie");
            else if (about_equal(logo.middle, 0xFF0000u))
                names.push_back("red");
            else if (about_equal(logo.middle, 0x00FF00u))
                names.push_back("green");
            else if (about_equal(logo.middle, 0x0000FFu))
                names.push_back("blue");
            else
                names.push_back("other");
        }
        return names;
    }

    GameDriver game_;
};

TEST_F(LogoScreenTest, ThePicturesThatLoadAreReadAtOnceAndShownInOrderAndNoMovie) {
    // Three pictures of their own colours at the three skin paths; a path left out names a file
    // that does not exist. A movie lies in the game folder and a skin entry names it: the logo
    // screen plays no movie all the same. The screen reads its pictures as it is made and
    // queues only those that loaded: the files gone after that change nothing.
    auto write_pictures = [this] {
        game_.write_png("data/images/logo/red.png", game_app_test::solid(40, 30, 0xFFFF0000u));
        game_.write_png("data/images/logo/green.png", game_app_test::solid(40, 30, 0xFF00FF00u));
        game_.write_png("data/images/logo/blue.png", game_app_test::solid(40, 30, 0xFF0000FFu));
    };
    game_.write("movies/logo.ogv", "OggS");
    GameDriver::set_language_property("root/logo/movie", "path", "movies/logo.ogv");
    using Shown = std::vector<std::string>;
    const char* const missing = "data/images/logo/no_such.png";
    const struct {
        const char* name;
        const char* publisher;
        const char* publisher2;
        const char* developer;
        Shown logos;
    } cases[] = {
        {"all three, in the table's order", "data/images/logo/red.png", "data/images/logo/green.png",
         "data/images/logo/blue.png", {"red", "green", "blue"}},
        {"the second publisher's missing", "data/images/logo/red.png", missing, "data/images/logo/blue.png",
         {"red", "blue"}},
        {"only the developer picture", missing, missing, "data/images/logo/green.png", {"green"}},
        {"nothing loads", missing, missing, missing, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameDriver::set_language_property("root/logo/publisher_large", "path", c.publisher);
        GameDriver::set_language_property("root/logo/publisher2_large", "path", c.publisher2);
        GameDriver::set_language_property("root/logo/developer_large", "path", c.developer);
        write_pictures();
        show_logo_screen(game_.session());
        ASSERT_NE(logos(), nullptr);
        EXPECT_EQ(logos()->logo_count(), c.logos.size()) << "only the pictures that loaded are queued";
        for (const char* colour : {"red", "green", "blue"})
            std::filesystem::remove(game_.game_folder() + "/data/images/logo/" + colour + ".png");
        EXPECT_EQ(shown_colours(*logos()), c.logos);
        release_logo_screen(game_.session());
        game_.step();
    }
}

TEST_F(LogoScreenTest, TheSampleShowsThePublisherThenTheDeveloperPicture) {
    // The shipped skin names the two pictures.
    std::vector<std::uint32_t> expected;
    for (const char* path : {"root/logo/publisher_large", "root/logo/developer_large"}) {
        std::string file;
        ASSERT_TRUE(tovek::tandry::skin()->try_string_value(path, "path", file)) << path;
        const std::unique_ptr<Lumo::DDImage> picture = game_.app().CreateImageFromFile(file, true);
        ASSERT_NE(picture, nullptr) << file;
        expected.push_back(picture->GetBits()[(picture->GetHeight() / 2) * picture->GetWidth() + picture->GetWidth() / 2]);
    }
    show_logo_screen(game_.session());
    ASSERT_NE(logos(), nullptr);
    const std::vector<ShownLogo> shown = shown_logos(*logos());
    ASSERT_EQ(shown.size(), 2u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_FALSE(shown[i].movie) << "logo " << i;
        EXPECT_TRUE(about_equal(shown[i].middle, expected[i])) << "logo " << i << ": " << std::hex << shown[i].middle
                                                               << " for " << expected[i];
    }
}

TEST_F(LogoScreenTest, WithoutPicturesTheLoadingScreenFollowsAtOnce) {
    GameDriver::set_language_property("root/logo/publisher_large", "path", "no_such.png");
    GameDriver::set_language_property("root/logo/developer_large", "path", "no_such.png");
    show_logo_screen(game_.session());
    game_.run(3);
    EXPECT_NE(game_.top<LoadingScreen>(), nullptr);
    EXPECT_EQ(game_.session().held_screen("logo"), nullptr) << "the logo screen went as it left the top";
    EXPECT_NE(game_.session().held_screen("loading"), nullptr);
}

TEST_F(LogoScreenTest, AClickDuringTheFirstPictureSkipsTheRest) {
    show_logo_screen(game_.session());
    game_.run(20);
    ASSERT_NE(logos(), nullptr);
    EXPECT_EQ(game_.top_screen(), logos());
    EXPECT_EQ(logos()->phase(), tovek::tandry::LogoFaderScreen::fading_in);
    game_.click(400, 300);
    ASSERT_TRUE(game_.run_until([&] { return game_.top<LoadingScreen>() != nullptr; }, 5));
    EXPECT_EQ(logos(), nullptr);
}

TEST_F(LogoScreenTest, ThePicturesKeepTheirSecondsOfUpdatesWhateverTheFrameRate) {
    // The two shipped pictures, each fading in, shown and fading out for 0.5 s here (2 s each
    // in the game): 300 updates of 10 ms (a phase may take one more for the rounding of its
    // time), whether every second or every fifth update is drawn (a display of 50 or 20 frames
    // a second) or none is: drawing only shows the logos. The driver's first step may hold a
    // second update, which the count takes as one.
    Lumo::MemoryImage target;
    target.CreateEmpty(800, 600);
    std::vector<int> counts;
    for (const int updates_per_frame : {2, 5, 1 << 30}) {
        SCOPED_TRACE(updates_per_frame);
        show_logo_screen(game_.session());
        tovek::tandry::LogoFaderScreen* screen = logos();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->logo_count(), 2u);
        screen->set_fade_time(0.5f);
        screen->set_show_time(0.5f);
        game_.run(1);  // pushed, and its first update
        int updates = 1;
        while (logos() == screen && screen->logo_count() > 0 && updates < 2000) {
            screen->on_calculate();
            ++updates;
            if (updates % updates_per_frame == 0) {
                Lumo::Graphics graphics(&target);
                screen->on_draw(graphics);
            }
        }
        EXPECT_GE(updates, 300);
        EXPECT_LE(updates, 300 + 6);
        counts.push_back(updates);
        release_logo_screen(game_.session());
        game_.run(2);
    }
    EXPECT_LE(*std::max_element(counts.begin(), counts.end()) - *std::min_element(counts.begin(), counts.end()), 1);
}

TEST_F(LogoScreenTest, ClicksThatSkipTheStartNeverPressAMenuButton) {
    // A player with a profile, so that the menu itself comes up at the end.
    game_.session().select_user(game_.session().users().create_user("Ann"));
    show_logo_screen(game_.session());
    game_.run(20);
    game_.click(400, 300);
    ASSERT_TRUE(game_.run_until([&] { return game_.top<LoadingScreen>() != nullptr; }, 5));
    auto* loading = game_.top<LoadingScreen>();
    ASSERT_TRUE(game_.run_until([&] { return loading->loaded() >= 1.0f; }, 2000));
    // The player clicks on to skip the bar too: it fills and the menu takes the top.
    game_.click(400, 300);
    ASSERT_TRUE(game_.run_until([&] { return game_.top<MainMenuScreen>() != nullptr; }, 20));
    auto* menu = game_.top<MainMenuScreen>();
    // Another click of the player's, arriving as the menu's first frame is shown, right on a
    // button: it was meant for the screens before and presses nothing.
    const tovek::tandry::Control& options = menu->options_button();
    const tovek::math::Point2I at = options.absolute_position();
    const int x = at.x + options.dimensions().width / 2;
    const int y = at.y + options.dimensions().height / 2;
    game_.click(x, y);
    game_.run(10);
    EXPECT_EQ(game_.top_screen(), menu) << "the skip click opened nothing";
    EXPECT_EQ(menu->options_screen(), nullptr);
    // The player's next click is the menu's.
    game_.click(x, y);
    ASSERT_TRUE(game_.run_until([&] { return menu->options_screen() != nullptr; }, 10));
}

TEST(FrontEnd, TheFirstScreenFollowsTheLoadProgressSetting) {
    for (bool progress : {true, false}) {
        SCOPED_TRACE(progress);
        GameDriver game;
        DriverConfiguration configuration;
        configuration.show_load_progress = progress;
        game.start({}, configuration);
        game.step();
        if (progress) {
            EXPECT_NE(dynamic_cast<tovek::tandry::LogoFaderScreen*>(game.top_screen()), nullptr);
            EXPECT_EQ(game.top_screen(), game.session().held_screen("logo"));
        } else {
            ASSERT_EQ(game.stack_size(), 3u) << "the menu, the profile selection and the first profile's screen";
            EXPECT_NE(dynamic_cast<MainMenuScreen*>(game.screens().stack().front()), nullptr);
        }
        game.stop();
    }
}

}  // namespace
