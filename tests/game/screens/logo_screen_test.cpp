// The logo screen at the program's start: the configured pictures that load and the logo
// movie in the developer picture's place (each logo once), none at all, a click that skips
// them and never reaches the menu, the movie playing from its turn at its own size and place,
// the loading screen that follows, and the entry's choice of the first screen by
// "debug/@show_load_progress".
#include "game/screens/logo_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/screens/loading_screen.h"
#include "game/screens/main_menu_screen.h"
#include "framework/display/DDImage.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "platform/theora_video.h"
#include "game/base/user_list.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tandry/skin/skin.h"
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
    // The logos the screen shows, stepped by hand with no time to any phase: each picture is
    // read at its turn, and one that cannot be read is dropped unseen.
    static std::size_t shown_logos(tovek::tandry::LogoFaderScreen& screen) { return shown_kinds(screen).size(); }
    // The same, each logo named by its kind: "picture" or "movie".
    static std::vector<std::string> shown_kinds(tovek::tandry::LogoFaderScreen& screen) {
        using tovek::tandry::LogoFaderScreen;
        screen.set_fade_time(0.0f);
        screen.set_show_time(0.0f);
        std::vector<std::string> shown;
        for (int i = 0; i < 100 && screen.logo_count() > 0; ++i) {
            const int before = screen.phase();
            screen.on_calculate();
            if (screen.phase() == LogoFaderScreen::showing && before != LogoFaderScreen::showing)
                shown.push_back(dynamic_cast<const tovek::tandry::FlashLogoFaderObject*>(screen.front_logo())
                                    ? "movie"
                                    : "picture");
        }
        return shown;
    }
    // The pictures alone, without the logo movie.
    static void without_movie() { GameDriver::set_language_property("root/logo/movie", "path", "movies/none.ogv"); }

    GameDriver game_;
};

TEST_F(LogoScreenTest, EachLogoIsShownOnceTheMovieInTheDeveloperPicturesPlace) {
    // The movie is the developer's logo: where it lies in the program's folder the developer
    // picture is not shown as well; without it the picture is.
    using Kinds = std::vector<std::string>;
    struct PictureCase {
        const char* name;
        const char* publisher;
        const char* developer;
        const char* movie;
        Kinds logos;
    };
    const PictureCase cases[] = {
        {"as shipped: the publisher, then the developer's movie", nullptr, nullptr, nullptr, {"picture", "movie"}},
        {"without the movie: both pictures", nullptr, nullptr, "movies/none.ogv", {"picture", "picture"}},
        {"only the developer and the movie", "data/images/logo/no_such.png", nullptr, nullptr, {"movie"}},
        {"only the movie", "data/images/logo/no_such.png", "data/images/logo/none.png", nullptr, {"movie"}},
        {"only the developer picture", "data/images/logo/no_such.png", nullptr, "movies/none.ogv", {"picture"}},
        {"nothing loads", "data/images/logo/no_such.png", "data/images/logo/none.png", "movies/none.ogv", {}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.publisher)
            GameDriver::set_language_property("root/logo/publisher_large", "path", c.publisher);
        if (c.developer)
            GameDriver::set_language_property("root/logo/developer_large", "path", c.developer);
        if (c.movie)
            GameDriver::set_language_property("root/logo/movie", "path", c.movie);
        show_logo_screen(game_.session());
        ASSERT_NE(logos(), nullptr);
        EXPECT_EQ(shown_kinds(*logos()), c.logos);
        release_logo_screen(game_.session());
        game_.step();
        // The next case starts from the shipped paths.
        GameDriver::set_language_property("root/logo/publisher_large", "path", "data/images/logo/publisher_large.png");
        GameDriver::set_language_property("root/logo/developer_large", "path", "data/images/logo/developer_large.png");
        GameDriver::set_language_property("root/logo/movie", "path", "movies/logo.ogv");
    }
}

TEST_F(LogoScreenTest, WithoutPicturesTheLoadingScreenFollowsAtOnce) {
    GameDriver::set_language_property("root/logo/publisher_large", "path", "no_such.png");
    GameDriver::set_language_property("root/logo/developer_large", "path", "no_such.png");
    without_movie();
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
    without_movie();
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

TEST_F(LogoScreenTest, TheMovieLogoPlaysFromItsTurnAtItsOwnRate) {
    // The pictures shown first for 0.5 s each; the movie's time starts when its turn comes.
    std::vector<std::uint32_t> movie_frame;
    auto video = platform::TheoraVideo::open("movies/logo.ogv", nullptr);
    ASSERT_NE(video, nullptr) << "the shipped movie lies in the program's folder";
    show_logo_screen(game_.session());
    tovek::tandry::LogoFaderScreen* screen = logos();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->logo_count(), 2u) << "the publisher's picture and the developer's movie";
    screen->set_fade_time(0.5f);
    screen->set_show_time(0.5f);
    ASSERT_TRUE(game_.run_until([&] { return screen->logo_count() == 1; }));
    // Fading in now: 0.5 s later the movie shows fully, at its frame of that time.
    ASSERT_TRUE(game_.run_until([&] { return screen->phase() == tovek::tandry::LogoFaderScreen::showing; }));
    game_.run(10);  // about 0.6 s into the movie: frame 7 lies from 583 to 666 ms
    const std::vector<std::uint32_t> shown = game_.frame();
    ASSERT_EQ(shown.size(), 800u * 600u);
    for (int i = 0; i <= 7; ++i)
        ASSERT_TRUE(video->next_frame(movie_frame));
    // The movie at its own size in the middle of the window, pixel for pixel.
    const int width = video->width();
    const int height = video->height();
    const int left = (800 - width) / 2;
    const int top = (600 - height) / 2;
    int matching = 0;
    const int points[][2] = {{400, 300}, {200, 150}, {600, 450}, {300, 320}, {520, 260}};
    for (const auto& point : points) {
        const int x = std::clamp(point[0] - left, 0, width - 1);
        const int y = std::clamp(point[1] - top, 0, height - 1);
        const std::uint32_t expected = movie_frame[static_cast<std::size_t>(y) * width + x] & 0xFFFFFFu;
        matching += game_.pixel(shown, left + x, top + y) == expected;
    }
    EXPECT_EQ(matching, 5) << "the window shows the movie's frame of its time";
    ASSERT_TRUE(game_.run_until([&] { return game_.top<LoadingScreen>() != nullptr; }));
}

TEST_F(LogoScreenTest, TheMovieShowsTheDeveloperPictureInItsPlaceFromItsFirstFrame) {
    // Every frame of the movie is the developer picture at its size and place, lit in part by
    // a passing shine: never a smaller picture, another place or another background.
    auto video = platform::TheoraVideo::open("movies/logo.ogv", nullptr);
    ASSERT_NE(video, nullptr);
    std::string path;
    ASSERT_TRUE(tovek::tandry::skin()->try_string_value("root/logo/developer_large", "path", path));
    const std::unique_ptr<Lumo::DDImage> picture = game_.app().CreateImageFromFile(path, true);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(video->width(), picture->GetWidth()) << "the movie is the picture's size";
    ASSERT_EQ(video->height(), picture->GetHeight());
    const std::uint32_t* expected = picture->GetBits();
    std::vector<std::uint32_t> frame;
    int frames = 0;
    while (video->next_frame(frame)) {
        SCOPED_TRACE(frames);
        ++frames;
        // The mean difference of a channel, in 256ths of a level: the coding's small losses and
        // the shine pass; a moved, scaled or darkened picture does not.
        std::uint64_t difference = 0;
        for (std::size_t i = 0; i < frame.size(); ++i)
            for (int shift : {16, 8, 0})
                difference += static_cast<std::uint64_t>(
                    std::abs(static_cast<int>((frame[i] >> shift) & 0xFFu) - static_cast<int>((expected[i] >> shift) & 0xFFu)));
        const std::uint64_t mean = difference * 256 / (frame.size() * 3);
        EXPECT_LT(mean, 10u * 256u);
        if (frames == 1) {
            EXPECT_LT(mean, 3u * 256u) << "the first frame is the picture as it is";
        }
    }
    EXPECT_GT(frames, 1);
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
