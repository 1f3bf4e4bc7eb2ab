// The loading screen: the loaded and shown progress update by update, a click that catches the
// shown progress up, the percentage text, a group without entries, the walking bug (mirrored,
// from the right edge to the left) and the screen without one, and the main menu at the end.
#include "game/screens/loading_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "game/screens/main_menu_screen.h"
#include "platform/clock.h"
#include "tandry/app/app.h"
#include "tandry/skin/skin.h"
#include "tandry/skin/resource_manager.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/screens/loading_frames.h"
#include "tests/game/screens/walker_sheet.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::DriverConfiguration;
using game_screens_test::GameDriver;

std::wstring percent_text(float shown) {
    return L"Loading... " + std::to_wstring(static_cast<int>(shown * 100.0f + 0.5f)) + L"%";
}

// The percentage's rectangle and the bug's share no pixel.
bool text_clear_of(const tovek::tandry::AnimationSpot& bug, const tovek::tandry::StringSpot& text) {
    const tovek::math::Rect2 bug_rect(bug.position(), bug.dimensions());
    return tovek::math::Rect2(text.position(), text.dimensions()).intersection(bug_rect).is_empty();
}

class LoadingScreenTest : public ::testing::Test {
protected:
    void start() {
        DriverConfiguration configuration;
        configuration.show_load_progress = true;
        game_.start(GameDriver::plain_base, configuration);
    }
    LoadingScreen* loading() { return dynamic_cast<LoadingScreen*>(game_.session().held_screen("loading")); }

    GameDriver game_;
};

TEST_F(LoadingScreenTest, TheShownProgressFollowsTheLoadedAtAnEighthOfTheBarASecond) {
    start();
    GameDriver::set_language_property("root/loading", "bugs", "");
    show_loading_screen(game_.session());
    ASSERT_NE(loading(), nullptr);
    const int total = game_.app().resource_manager()->total_count();
    ASSERT_GT(total, 10) << "the sample's group \"Common\"";
    EXPECT_EQ(loading()->shown(), 0.0f);
    // One entry an update (the pauses of the screen move the manual clock on, so a step of the
    // driver may hold two updates); the shown progress rises by 0.01 s / 8 s an update.
    for (int i = 0; i < 8; ++i) {
        game_.step();
        const float loaded = loading()->loaded();
        const double updates = static_cast<double>(loaded) * total;
        EXPECT_NEAR(updates, std::round(updates), 1e-4) << "a whole number of entries";
        EXPECT_FLOAT_EQ(loaded, static_cast<float>(std::round(updates) / total));
        EXPECT_NEAR(loading()->shown(), std::round(updates) * (0.01 / 8.0), 1e-6);
        // Without a bug to carry it the percentage is never filled in.
        EXPECT_TRUE(loading()->text().text().empty());
    }
    EXPECT_LT(loading()->shown(), loading()->loaded());
    // A click catches the shown progress up (the updates after it go on from there).
    const float before = loading()->loaded();
    ASSERT_LT(loading()->shown(), before - 0.1f);
    game_.click(400, 300);
    game_.step();
    EXPECT_GE(loading()->shown(), before);
    EXPECT_LT(loading()->shown(), before + 0.01f);
    EXPECT_LE(loading()->shown(), loading()->loaded());
    EXPECT_EQ(loading()->snail(), nullptr);
}

TEST_F(LoadingScreenTest, TheBarFillsForAboutEightSecondsWhateverTheLanguageFileSays) {
    // No click: the group loads in about a second, one entry an update, while the bar rises an
    // eighth of its length a second; the menu follows when it is full. A "fill_time" in the
    // loading screen's language properties changes nothing. Seconds of the game's clock, which
    // the driver moves by hand (10 ms an update, and the screen's pauses).
    const struct {
        const char* what;
        const char* fill_time;  // null: the sample's properties as shipped
    } cases[] = {
        {"the sample as shipped", nullptr},
        {"a fill time of 1.5 s in the language file", "1.5"},
        {"a fill time of 3 s in the language file", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver game;
        DriverConfiguration configuration;
        configuration.show_load_progress = true;
        game.start(GameDriver::plain_base, configuration);
        if (c.fill_time)
            GameDriver::set_language_property("root/loading", "fill_time", c.fill_time);
        const std::uint32_t shown_at = platform::tick_count();
        show_loading_screen(game.session());
        ASSERT_NE(game.session().held_screen("loading"), nullptr);
        ASSERT_TRUE(game.run_until([&] { return game.session().held_screen("main_menu") != nullptr; }, 3000));
        const std::uint32_t took = platform::tick_count() - shown_at;
        EXPECT_GE(took, 8000u) << "the bar took " << took << " ms";
        EXPECT_LE(took, 8000u * 13u / 10u) << "the bar took " << took << " ms";
        game.stop();
    }
}

TEST_F(LoadingScreenTest, AGroupWithoutEntriesIsLoaded) {
    start();
    LoadProgress progress{game_.app().resource_manager(), 0.0f};
    progress.resources->start_group_load("NoSuchGroup");
    load_step(progress);
    EXPECT_EQ(progress.loaded, 1.0f);
    load_step(progress);
    EXPECT_EQ(progress.loaded, 1.0f);
}

TEST_F(LoadingScreenTest, TheBugWalksInFromTheRightEdgeAfterDrawsWithThePercentRightOfIt) {
    // Two walk frames of 20 x 16 facing right, a red edge on the first one's left, a green one
    // on the second's.
    game_.write_png("data/bugs/beetle/move/right.png", walker_sheet::two_frames());
    start();
    GameDriver::set_language_property("root/loading", "bugs", "beetle");
    GameDriver::set_language_property("root/loading", "pos_y", "250");
    GameDriver::set_language_property("root/bugs/beetle/anims/move", "anim_cols", "2");
    GameDriver::set_language_property("root/bugs/beetle/anims/move", "play_time", "0.5");
    show_loading_screen(game_.session());
    tovek::tandry::AnimationSpot* snail = loading()->snail();
    ASSERT_NE(snail, nullptr);
    EXPECT_EQ(snail->dimensions(), tovek::math::Dimensions2I(20, 16));
    EXPECT_EQ(snail->position(), tovek::math::Point2I(800, 250 - 8));
    EXPECT_TRUE(snail->is_looped());
    // The whole picture mirrored: the frames in reverse column order, each turned, so the
    // second frame comes first with its green edge on the right.
    auto* sheet = dynamic_cast<Lumo::MemoryImage*>(snail->image());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetBits()[19], 0xFF00FF00u);
    EXPECT_EQ(sheet->GetBits()[39], 0xFFFF0000u);
    EXPECT_EQ(sheet->GetBits()[0], 0xFF0000FFu);
    EXPECT_EQ(sheet->GetBits()[20], 0xFF0000FFu);
    EXPECT_EQ(sheet->GetCols(), 2);
    EXPECT_FALSE(snail->is_mirrored()) << "the copy is drawn as it is";
    EXPECT_EQ(ResourceManager::instance().group_size("loading"), 0u) << "the cached source picture went";
    // The text is filled in with the bug, right of it and centred on its height.
    const tovek::tandry::StringSpot& text = loading()->text();
    EXPECT_EQ(text.text(), percent_text(0.0f));
    EXPECT_EQ(text.position().x, 800 + 20);
    EXPECT_EQ(text.position().y, 242 + (16 - text.dimensions().height) / 2);
    // The bug, its text and the fade move only on updates that follow a draw: the first update
    // comes before any draw, and updates without frames leave them as they are while the
    // progress goes on.
    game_.step();
    EXPECT_EQ(snail->position().x, 800);
    EXPECT_EQ(loading()->alpha(), 0.0f);
    game_.step();
    EXPECT_NEAR(snail->position().x, static_cast<int>((1.0f - loading()->shown()) * 800.0f + 0.5f), 1);
    EXPECT_GT(loading()->alpha(), 0.0f);
    game_.run_undrawn(1);  // this update followed the last step's draw
    const int walked_to = snail->position().x;
    const float faded_to = loading()->alpha();
    const std::wstring counted = text.text();
    const float shown_before = loading()->shown();
    game_.run_undrawn(40);
    EXPECT_GT(loading()->shown(), shown_before + 0.04f) << "the progress does not wait for draws";
    EXPECT_EQ(snail->position().x, walked_to);
    EXPECT_EQ(loading()->alpha(), faded_to);
    EXPECT_EQ(text.text(), counted);
    game_.step();  // this update followed no draw
    EXPECT_EQ(snail->position().x, walked_to);
    // Drawn again, it follows the shown progress, its text right of it (a step of the driver
    // may hold two updates), until a fifth of the group is loaded, whatever the group's size.
    for (int i = 0; i < 3 || (loading()->loaded() < 0.2f && i < 200); ++i) {
        game_.step();
        EXPECT_NEAR(snail->position().x, static_cast<int>((1.0f - loading()->shown()) * 800.0f + 0.5f), 1);
        EXPECT_EQ(loading()->text().position().x, snail->position().x + 20);
        EXPECT_TRUE(text_clear_of(*snail, loading()->text())) << "the bug at " << snail->position().x;
    }
    ASSERT_GE(loading()->loaded(), 0.2f);
    ASSERT_LT(loading()->loaded(), 0.9f);
    game_.click(10, 10);
    // The click is taken where the next update begins by pumping the messages: a step of two
    // updates may hold none, so the next step or the one after (which way depends on how many
    // resources the group holds). The bar alone moves a thousandth or so a step.
    game_.step();
    if (loading()->shown() < 0.2f)
        game_.step();
    game_.step();
    EXPECT_NEAR(snail->position().x, static_cast<int>((1.0f - loading()->shown()) * 800.0f + 0.5f), 1);
    EXPECT_LT(snail->position().x, 800 - 100) << "the click caught the bug up";
    EXPECT_EQ(loading()->text().position().x, snail->position().x + 20);
}

TEST_F(LoadingScreenTest, WhileThePictureFadesInTheBarLiesOverTheText) {
    // The bug's line laid across the middle of the sample's bar, the bar about half full
    // (updates without draws load and move the bar, not the fade): the percentage text rides
    // over the bar's empty trough.
    game_.write_png("data/bugs/beetle/move/right.png", game_app_test::solid(40, 16, 0xFF20C020u));
    start();
    const tovek::math::Point2I bar_at = tovek::tandry::skin()->position("root/loading/progress");
    GameDriver::set_language_property("root/loading", "bugs", "beetle");
    GameDriver::set_language_property("root/loading", "pos_y", std::to_string(bar_at.y + 14));
    show_loading_screen(game_.session());
    ASSERT_NE(loading(), nullptr);
    for (int i = 0; i < 2000 && loading()->shown() < 0.48f; ++i)
        game_.run_undrawn(1);
    game_.step();
    game_.step();
    ASSERT_NE(loading()->snail(), nullptr);
    ASSERT_NEAR(loading()->snail()->position().x, 400, 20);
    const tovek::math::Rect2 bar(loading()->progress().position(), loading()->progress().dimensions());
    const tovek::tandry::StringSpot& text = loading()->text();
    const tovek::math::Rect2 overlap =
        loading_frames::text_over_bar(tovek::math::Rect2(text.position(), text.dimensions()), bar);
    ASSERT_GE(overlap.width(), 60);
    ASSERT_GE(overlap.height(), 10);
    ASSERT_GT(loading()->alpha(), 0.0f);
    ASSERT_LT(loading()->alpha(), 0.5f);
    auto frame = [this] {
        return displaytest::Picture{game_.app().width, game_.app().height, game_.frame()};
    };
    const std::set<std::uint32_t> fading = loading_frames::colours(frame(), overlap);
    ASSERT_EQ(fading.size(), 1u) << "the bar's trough alone, the text under it";
    EXPECT_NE(*fading.begin(), 0u) << "the bar shows, faded";
    for (int i = 0; i < 30; ++i)
        game_.step();
    ASSERT_EQ(loading()->alpha(), 1.0f);
    EXPECT_GT(loading_frames::colours(frame(), overlap).size(), 1u) << "faded in, the text lies over the bar";
}

TEST_F(LoadingScreenTest, AMissingBugPictureGivesNoBug) {
    start();
    GameDriver::set_language_property("root/loading", "bugs", "ghost; phantom");
    show_loading_screen(game_.session());
    EXPECT_EQ(loading()->snail(), nullptr);
    game_.run(3);
    EXPECT_GT(loading()->shown(), 0.0f);
    EXPECT_TRUE(loading()->text().text().empty()) << "the percentage rides only with a bug";
}

TEST_F(LoadingScreenTest, WhenTheBarIsFullTheMainMenuFollows) {
    start();
    show_loading_screen(game_.session());
    // The shown progress needs 8 s, or less after a click once everything is loaded.
    ASSERT_TRUE(game_.run_until([&] { return loading() && loading()->loaded() >= 1.0f; }, 2000));
    EXPECT_LT(loading()->shown(), 1.0f);
    game_.click(400, 300);
    ASSERT_TRUE(game_.run_until([&] { return game_.session().held_screen("main_menu") != nullptr; }, 900));
    game_.run(3);
    EXPECT_EQ(loading(), nullptr) << "the loading screen went as it left the top";
    EXPECT_NE(dynamic_cast<MainMenuScreen*>(game_.session().held_screen("main_menu")), nullptr);
}

}  // namespace
