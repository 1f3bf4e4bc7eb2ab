// The global map: its buttons and stars follow the enabled towns, the comics come once a game
// with the first-town balloon after them (once per player), the town balloon
// waits 10 s, a town click enters the
// town, the stack of a game saved in a town or on a farm is built again, the farm days start
// and end through it, and a won game gets its high score and then the closing message, once.
#include "game/screens/global_map_screen.h"

#include <gtest/gtest.h>

#include "framework/display/Image.h"
#include "game/base/high_scores.h"
#include "game/screens/credits_screen.h"
#include "game/screens/high_scores_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tests/support/scoped_env.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/controls/tooltip.h"
#include "tandry/particles/particles_static.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/screens/adventure_fixture.h"
#include "tests/game/screens/readme_keys.h"

namespace {

using namespace adventure_test;

// Adds two steps to AdventureFixture. The tests first put the game into the state they need, then
// call open_map, because the map acts on that state as it opens: comics, a saved town or farm and
// a won game all show up without a further call.
class GlobalMapTest : public AdventureFixture {
protected:
    // The stack is handed a bare pointer and the shared_ptr goes back to the caller, so each test
    // keeps the result in a local for as long as it uses the screen. A different set of screens,
    // such as an empty AdventureScreens, is passed in to see what the map does without them.
    std::shared_ptr<GlobalMapScreen> open_map(AdventureScreens screens) {
        auto map = std::make_shared<GlobalMapScreen>(*session_, std::move(screens));
        game_.screens().push_screen(map.get());
        // Past the push's fade, which takes every input while it runs.
        game_.run(40);
        return map;
    }
    // A game past its comics, whose player has seen the first-town balloon.
    void skip_first_balloons() {
        // Must run before open_map. The two facts live in different places: the comics belong to
        // the game, the seen hint to the player. With only the first one set, the balloon would
        // still come up over the map.
        game().set_comics_shown(true);
        user().add_seen_hint("first_town");
    }
};

TEST_F(GlobalMapTest, ButtonsAndStarsFollowTheEnabledTowns) {
    skip_first_balloons();
    auto map = open_map(stand_ins());
    // Asserted, not just expected, because the loop below indexes both lists up to 3.
    ASSERT_EQ(map->town_buttons().size(), 4u);
    ASSERT_EQ(map->zeda_buttons().size(), 4u);
    // Index n stands for location_(n + 1), so a new game has location_1 open and the other three
    // locked. No farm button is enabled, not even the one of the open town.
    const bool enabled_before[] = {true, false, false, false};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(map->town_buttons()[static_cast<std::size_t>(n)]->button->is_enabled(), enabled_before[n]);
        EXPECT_FALSE(map->zeda_buttons()[static_cast<std::size_t>(n)]->button->is_enabled());
    }
    EXPECT_TRUE(map->particles().has_emitters()) << "the open town has its stars";
    game().enable_town("location_3");
    // The change is made in the game, not on the map, so the buttons are read only after
    // refresh_locations. Index 2 is location_3, and index 1 shows that its neighbour stayed
    // locked.
    map->refresh_locations();
    EXPECT_TRUE(map->town_buttons()[2]->button->is_enabled());
    EXPECT_FALSE(map->town_buttons()[1]->button->is_enabled());
    // The particles are asked about as a whole, so both open towns have to be closed: location_1,
    // open from the start, and location_3, opened above. One left open would keep its stars.
    game().disable_town("location_1");
    game().disable_town("location_3");
    map->refresh_locations();
    EXPECT_FALSE(map->particles().has_emitters()) << "no open town, no stars";
    EXPECT_EQ(make_location_name(3), "location_3");
}

TEST_F(GlobalMapTest, ALocationButtonTakesItsPicturesLive) {
    // The odd size of 70 x 50 lets the button's dimensions tell which picture it took. The
    // property below names the file without folder or extension.
    game_.write_png("data/game/global_map/town_one.png", game_app_test::solid(70, 50, 0xFF2060A0u));
    skip_first_balloons();
    auto map = open_map(stand_ins());
    tovek::tandry::ImagePushButton& button = *map->town_buttons()[0]->button;
    // Kept only to compare addresses, since a changed picture shows as a different pointer.
    const Lumo::Image* shipped = button.current_image();
    GameDriver::set_language_property("root/global_map/town_1", "normal_image", "town_one");
    ASSERT_NE(button.current_image(), nullptr);
    EXPECT_NE(button.current_image(), shipped) << "the new picture shows at once";
    EXPECT_EQ(button.dimensions(), tovek::math::Dimensions2I(70, 50)) << "the picture sizes the button";
    // A second image property is used here, so the 70 x 50 taken from the normal image must
    // survive a failed load of the active one.
    GameDriver::set_language_property("root/global_map/town_1", "active_image", "no_such_picture");
    EXPECT_EQ(button.dimensions(), tovek::math::Dimensions2I(70, 50)) << "a missing picture changes nothing";
}

// Leaves out skip_first_balloons on purpose, so the map opens as it does for a new player in a new
// game.
TEST_F(GlobalMapTest, TheComicsComeOnceAGameAndTheFirstTownBalloonAfterThem) {
    auto map = open_map(stand_ins());
    ASSERT_NE(map->comics_screen(), nullptr);
    EXPECT_TRUE(game_.run_until([&] { return game_.top<ComicsScreen>() != nullptr; }, 10));
    // The comics are pushed as a screen too, so their fade has to pass before the Return below can
    // reach them.
    game_.run(30);
    // The flag is already set while the comics are still on top, not when they are closed. The
    // balloon has to wait until the map is uncovered.
    EXPECT_TRUE(game().comics_shown());
    EXPECT_EQ(map->first_town_balloon(), nullptr);
    game_.press(platform::vk::Return);
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == map.get(); }, 60));
    EXPECT_EQ(map->comics_screen(), nullptr) << "dropped once the map is top again";
    ASSERT_NE(map->first_town_balloon(), nullptr);
    // The balloon is a control inside the map, not a screen of its own, which is why the map can
    // be the top screen while the balloon shows.
    EXPECT_EQ(map->first_town_balloon()->parent(), map->control());
    EXPECT_TRUE(user().has_seen_hint("first_town")) << "seen the moment it shows";
    // Escape twice, the game menu and back: the comics stay gone, and so does the balloon,
    // shown once for the player although it was not followed.
    game_.press(platform::vk::Escape);
    game_.run(2);
    ASSERT_EQ(game_.top_screen(), map->game_menu());
    EXPECT_EQ(map->first_town_balloon(), nullptr) << "a covered map drops its balloons";
    close_top();
    EXPECT_EQ(game_.top_screen(), map.get());
    EXPECT_EQ(map->comics_screen(), nullptr);
    game_.run(2);
    EXPECT_EQ(map->first_town_balloon(), nullptr) << "once per player";
    // A town entered and left: the map shows it no more.
    const tovek::tandry::ImagePushButton& meadowbrook = *map->town_buttons()[0]->button;
    // Half the size added to the absolute position gives the middle of the button in window
    // coordinates, so this goes through the same input path as a player's click.
    game_.click(meadowbrook.absolute_position().x + meadowbrook.dimensions().width / 2,
                meadowbrook.absolute_position().y + meadowbrook.dimensions().height / 2);
    game_.run(3);
    ASSERT_EQ(game_.top_screen(), map->town_screen());
    map->town_screen()->leave_town();
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == map.get(); }, 60));
    game_.run(2);
    EXPECT_EQ(map->first_town_balloon(), nullptr);
}

TEST_F(GlobalMapTest, TheTownBalloonComesAfterTenSecondsAtTheHighestOpenTown) {
    skip_first_balloons();
    // With two towns open the map has to choose which one the balloon points at.
    game().enable_town("location_2");
    // The towns are set far apart, at 80; 100 and 500; 300, so a balloon at the wrong one cannot
    // pass the position check below. This is done before the map is built.
    GameDriver::set_language_property("root/global_map/town_1", "position", "80; 100");
    GameDriver::set_language_property("root/global_map/town_2", "position", "500; 300");
    auto map = open_map(stand_ins());
    // The balloon comes when the ten seconds have been counted down to nothing.
    float last = 0.0f;
    ASSERT_TRUE(wait_for_balloon([&] { return map->town_balloon() != nullptr; },
                                 [&] { return map->balloon_countdown(); }, last));
    EXPECT_LT(last, 0.05f);
    // The countdown is back at its full ten seconds once the balloon is up.
    EXPECT_FLOAT_EQ(map->balloon_countdown(), 10.0f);
    // It points at the second town, not at the first.
    const tovek::math::Point2I at = map->town_balloon()->position();
    const tovek::math::Dimensions2I size = map->town_balloon()->dimensions();
    // The target is 525; 325, which is 25 right of and below the second town's position. Its
    // distance from the balloon's middle may be half the balloon plus 40. For a balloon 200 wide
    // that allows a middle from 385 to 665 across, far from the first town at 80.
    EXPECT_LE(std::abs(at.x + size.width / 2 - 525), size.width / 2 + 40);
    EXPECT_LE(std::abs(at.y + size.height / 2 - 325), size.height / 2 + 40);
    game_.run(1500);
    EXPECT_NE(map->town_balloon(), nullptr) << "it stays while the map is top";
}

TEST_F(GlobalMapTest, ATownClickEntersTheTown) {
    skip_first_balloons();
    auto map = open_map(stand_ins());
    // Calls the handler directly, so this test does not depend on where the button lies. The click
    // by position is covered by AClickOnMeadowbrooksPlaceEntersIt.
    map->on_town_button("location_1");
    game_.run(3);
    EXPECT_EQ(game().location_name(), "location_1");
    EXPECT_TRUE(game().is_in_town());
    ASSERT_NE(map->town_screen(), nullptr);
    EXPECT_EQ(game_.top_screen(), map->town_screen());
}

TEST_F(GlobalMapTest, AGameSavedOnAFarmBuildsMapTownShopAndFarm) {
    skip_first_balloons();
    // Puts the game in the state of a save made on a farm: the location first, then the town, then
    // the farm inside it.
    game().set_location_name("location_1");
    game().enter_town();
    game().enter_zeda();
    auto map = open_map(stand_ins());
    const auto& stack = game_.screens().stack();
    // Five screens: the one already there at index 0, then map, town, shop and farm. The order
    // matters, because closing the top one must lead back through the others.
    ASSERT_EQ(stack.size(), 5u);
    EXPECT_EQ(stack[1], map.get());
    EXPECT_EQ(stack[2], map->town_screen());
    EXPECT_EQ(stack[3], map->town_screen()->zeda_shop_screen());
    EXPECT_EQ(stack[4], map->zeda_screen());
    // The whole journal is compared, so the shop has to come before the day and neither may come
    // twice.
    EXPECT_EQ(journal, (std::vector<std::string>{"shop", "day"}));
    EXPECT_FALSE(map->town_screen()->day_finished_pending()) << "the town let the moment it was top between them pass";
}

TEST_F(GlobalMapTest, AGameSavedInATownBuildsMapAndTown) {
    skip_first_balloons();
    game().set_location_name("location_1");
    game().enter_town();
    auto map = open_map(stand_ins());
    // The screen at the bottom, the map and the town. A shop or a farm built by mistake would make
    // the count larger.
    ASSERT_EQ(game_.stack_size(), 3u);
    EXPECT_EQ(game_.top_screen(), map->town_screen());
}

TEST_F(GlobalMapTest, AGameSavedOnAFarmWithoutTheFarmDayScreenSaysSo) {
    skip_first_balloons();
    game().set_location_name("location_1");
    game().enter_town();
    game().enter_zeda();
    // A default AdventureScreens brings no farm day screen, so the map cannot rebuild the saved
    // stack and puts up a notice instead.
    auto map = open_map(AdventureScreens{});
    ASSERT_NE(map->notice(), nullptr);
    EXPECT_EQ(game_.top_screen(), map->notice());
    EXPECT_EQ(map->notice()->text().spot()->text(), L"The farm day screen is not built yet.");
    EXPECT_TRUE(game().is_in_zeda()) << "the saved state is left as it is";
}

TEST_F(GlobalMapTest, StartDayEntersTheFarmAndCountsTheDayAndEndDayDropsItsScreen) {
    skip_first_balloons();
    game().set_location_name("location_1");
    game().enter_town();
    auto map = open_map(stand_ins());
    // Remembered because the check is relative: start_day has to add exactly one, whatever day the
    // game begins with.
    const int day = game().day();
    map->start_day();
    game_.run(2);
    EXPECT_TRUE(game().is_in_zeda());
    EXPECT_EQ(game().day(), day + 1);
    ASSERT_NE(map->zeda_screen(), nullptr);
    EXPECT_EQ(game_.top_screen(), map->zeda_screen());
    // The farm's screen leaves the stack first and end_day drops it afterwards, so nothing on the
    // stack is let go of while still in use.
    close_top();
    map->end_day();
    EXPECT_EQ(map->zeda_screen(), nullptr);
}

TEST_F(GlobalMapTest, WithoutTheFarmDayScreenNoDayStarts) {
    skip_first_balloons();
    game().set_location_name("location_1");
    game().enter_town();
    auto map = open_map(AdventureScreens{});
    // Both the day and the farm state are checked after the refused start, since a refusal that
    // came after the game had changed would cost the player a day or leave the game on a farm with
    // no screen.
    const int day = game().day();
    map->start_day();
    game_.run(2);
    EXPECT_EQ(game().day(), day);
    EXPECT_FALSE(game().is_in_zeda());
    ASSERT_NE(map->notice(), nullptr);
    EXPECT_EQ(game_.top_screen(), map->notice());
}

TEST_F(GlobalMapTest, EscapeOpensTheGameMenuOrSaysItIsNotBuilt) {
    readme_keys::expect_readme_row(readme_keys::escape_on_the_map);
    skip_first_balloons();
    auto map = open_map(stand_ins());
    game_.press(platform::vk::Escape);
    game_.run(2);
    EXPECT_EQ(top_name(), "menu");
    EXPECT_EQ(game_.top_screen(), map->game_menu());
    close_top();
    // The map holds the menu only while it is open, so a closed one reads as null again.
    EXPECT_EQ(map->game_menu(), nullptr);

    // A second map is pushed over the first one, which stays on the stack below it. The checks
    // therefore ask this map for its notice.
    auto bare = std::make_shared<GlobalMapScreen>(*session_, AdventureScreens{});
    game_.screens().push_screen(bare.get());
    game_.run(40);
    game_.press(platform::vk::Escape);
    game_.run(2);
    ASSERT_NE(bare->notice(), nullptr);
    EXPECT_EQ(bare->notice()->text().spot()->text(), L"The game menu screen is not built yet.");
}

TEST_F(GlobalMapTest, TheExitRequestPopsTheMap) {
    skip_first_balloons();
    auto map = open_map(stand_ins());
    // The map has to be covered first: it acts on the exit request when it becomes the top screen
    // again, so the request is set while the cover still lies over it.
    auto cover = made("cover");
    game_.screens().push_screen(cover.get());
    game_.run(2);
    session_->set_exit_requested(true);
    close_top();
    // The one screen left is the one that was there before open_map.
    EXPECT_EQ(game_.stack_size(), 1u) << "the map popped itself";
}

TEST_F(GlobalMapTest, AWonGameGetsItsHighScoreAndThenTheClosingMessageOnce) {
    skip_first_balloons();
    // Money and mark are set before the map opens, because the score is already given and its
    // screen on top when open_map returns.
    game().add_money(345);
    game().set_mark("win");
    auto map = open_map(stand_ins());
    ASSERT_NE(map->scores_screen(), nullptr);
    EXPECT_EQ(game_.top_screen(), map->scores_screen());
    // The mark is kept in the game and not in the screen, so the game itself knows that its score
    // was given.
    EXPECT_TRUE(game().has_mark("highscored"));
    const HighScoreTable& table = app().high_scores().high_score_table("adventure");
    bool found = false;
    // The row is searched for instead of read at a fixed place, because its rank depends on what
    // else the table holds. Name, money and days must match within one entry.
    for (const HighScoreEntry& entry : table.entries())
        found = found || (entry.name == "Ann" && entry.money == game().money_earned() && entry.days == game().day());
    EXPECT_TRUE(found) << "the game's row is in the table";
    game_.run(30);
    game_.press(platform::vk::Escape);
    ASSERT_TRUE(game_.run_until([&] { return map->game_fin_message() != nullptr; }, 60));
    EXPECT_EQ(map->scores_screen(), nullptr);
    // Compared with the skin's own text, so rewording the message does not break the test.
    EXPECT_EQ(map->game_fin_message()->text().spot()->text(), tovek::tandry::skin()->text("root/tutorial/@game_fin"));
    // The message exists before it can be seen, so there are two waits: one for the object and one
    // for its control to show. Only then do the 30 steps run ahead of Return.
    ASSERT_TRUE(game_.run_until([&] { return map->game_fin_message()->control()->is_visible(); }, 60));
    game_.run(30);
    game_.press(platform::vk::Return);
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == map.get(); }, 60));
    // These steps with the map on top give it the chance to bring up either screen again, which it
    // must not do.
    game_.run(2);
    EXPECT_EQ(map->game_fin_message(), nullptr);
    EXPECT_EQ(map->scores_screen(), nullptr) << "both come once";
}

TEST_F(GlobalMapTest, TheMapsFrame) {
    skip_first_balloons();
    game().enable_town("location_2");
    auto map = open_map(stand_ins());
    // The steps run before the comparison are part of the setup, as are the two open towns:
    // changing either can change the picture.
    game_.run(60);
    expect_golden("global_map");
}

// A plain TEST, because it compares pictures directly and needs no running game.
TEST(GoldenFrameTest, AFrameThatWasNotDrawnMatchesNoGoldenPicture) {
    // Without kept frames the driver hands back no pixels: that must fail, not match.
    displaytest::Picture undrawn;
    // The size is filled in but the pixels are left empty, so a check of width and height alone
    // would let this frame through.
    undrawn.width = 800;
    undrawn.height = 600;
    const std::string golden = std::string(HARVORA_TEST_FIXTURES) + "/game/screens/global_map.png";
    EXPECT_EQ(displaytest::golden_difference(golden, undrawn), "the frame holds 0 pixels, not 800 x 600");
    // One row short: 800 x 599 is 479200 pixels where 480000 are needed. This catches a check that
    // asks only whether there are any pixels.
    undrawn.argb.assign(800 * 599, 0u);
    EXPECT_EQ(displaytest::golden_difference(golden, undrawn), "the frame holds 479200 pixels, not 800 x 600");
    // Set last because it holds for the rest of the test. Even when golden pictures are being
    // updated, an incomplete frame must still report a difference.
    test_support::ScopedEnv update("HARVORA_UPDATE_GOLDEN", "1");
    EXPECT_NE(displaytest::golden_difference(golden, undrawn), "") << "nor is it written";
}

TEST_F(GlobalMapTest, TheSampleShowsItsValleyWithEveryTownAndFarmAtItsPlace) {
    skip_first_balloons();
    auto map = open_map(stand_ins());
    const Lumo::Image* back = map->control()->background_image();
    ASSERT_NE(back, nullptr) << "the map has its own picture";
    EXPECT_EQ(map->control()->dimensions(), tovek::math::Dimensions2I(800, 600));
    const tovek::math::Rect2 window(tovek::math::Point2I(0, 0), tovek::math::Dimensions2I(800, 600));
    // Collects towns and farms together, so a farm button lying over a town button is found as
    // well.
    std::vector<tovek::math::Rect2> placed;
    for (const auto* buttons : {&map->town_buttons(), &map->zeda_buttons()})
        for (const auto& location : *buttons) {
            const tovek::tandry::ImagePushButton& button = *location->button;
            SCOPED_TRACE(location->holder->name());
            ASSERT_NE(button.current_image(), nullptr) << "every button shows a picture, open or locked";
            EXPECT_EQ(button.dimensions(),
                      tovek::math::Dimensions2I(button.current_image()->GetWidth(), button.current_image()->GetHeight()));
            const tovek::math::Rect2 rect(button.position(), button.dimensions());
            // The intersection equals the rectangle only when all of it lies inside. A button 70
            // wide at x 760 would be cut to 40 and fail.
            EXPECT_EQ(window.intersection(rect), rect) << "inside the window";
            for (const tovek::math::Rect2& other : placed)
                EXPECT_TRUE(rect.intersection(other).is_empty()) << "no button covers another";
            // Added only after the comparison, or each button would be found to overlap itself.
            placed.push_back(rect);
        }
    // Only Meadowbrook is open in a new game: it shows its own look, the others their clouds.
    const auto& towns = map->town_buttons();
    // The pictures are compared by pointer: the open town and a locked one must not share the same
    // image.
    EXPECT_NE(towns[0]->button->current_image(), towns[1]->button->current_image());
    EXPECT_EQ(towns[1]->button->is_enabled(), false);
}

TEST_F(GlobalMapTest, AClickOnMeadowbrooksPlaceEntersIt) {
    skip_first_balloons();
    auto map = open_map(stand_ins());
    const tovek::tandry::ImagePushButton& meadowbrook = *map->town_buttons()[0]->button;
    const tovek::math::Point2I at =
        meadowbrook.absolute_position() +
        tovek::math::Vector2I(meadowbrook.dimensions().width / 2, meadowbrook.dimensions().height / 2);
    // Catches a button that was never given its place: at 0; 0 with a size of 70 x 50 its middle
    // would be 35; 25.
    EXPECT_GT(at.x, 50) << "not in the window's corner";
    EXPECT_GT(at.y, 50);
    // A locked town's place does nothing.
    const tovek::tandry::ImagePushButton& locked = *map->town_buttons()[1]->button;
    // The locked town is clicked first, while the map is still on top. After the click on the open
    // one, the town screen would cover it.
    game_.click(locked.absolute_position().x + locked.dimensions().width / 2,
                locked.absolute_position().y + locked.dimensions().height / 2);
    game_.run(3);
    EXPECT_EQ(game_.top_screen(), map.get());
    game_.click(at.x, at.y);
    game_.run(3);
    EXPECT_EQ(game().location_name(), "location_1");
    EXPECT_TRUE(game().is_in_town());
    ASSERT_NE(map->town_screen(), nullptr);
    EXPECT_EQ(game_.top_screen(), map->town_screen());
}

TEST_F(GlobalMapTest, TheMainMenusAdventureOpensTheMap) {
    // Uses the running game's own session instead of the fixture's session_, so the map is built
    // by new_or_continue and not by open_map.
    GameSession& session = game_.session();
    session.select_user(session.users().create_user("Cid"));
    session.new_or_continue("adventure");
    EXPECT_TRUE(game_.run_until([&] { return game_.top<ComicsScreen>() != nullptr; }, 30))
        << "a new game's map shows the comics first";
    // The first screen, the map and the comics. Asserted so that index 1 below exists.
    ASSERT_GE(game_.stack_size(), 3u);
    EXPECT_NE(dynamic_cast<GlobalMapScreen*>(game_.screens().stack()[1]), nullptr);
}

TEST_F(GlobalMapTest, TheRunningGameShowsTheMapsAndThenTheTownsFirstHint) {
    GameSession& session = game_.session();
    session.select_user(session.users().create_user("Dee"));
    session.new_or_continue("adventure");
    // Taken after new_or_continue, which makes the game these lines go on to use.
    Game& world = *session.game();
    User& player = *session.user();
    // The hint is queued for the map's context while the comics are still to come, so the test can
    // see that it waits for them.
    world.tutorial().queue_hint("global_map", "box");
    ASSERT_TRUE(game_.run_until([&] { return game_.top<ComicsScreen>() != nullptr; }, 30));
    game_.run(40);
    EXPECT_FALSE(player.has_seen_hint("box")) << "not while the comics cover the map";
    game_.press(platform::vk::Return);
    ASSERT_TRUE(game_.run_until([&] { return game_.top<TutorialScreen>() != nullptr; }, 60))
        << "the map shows its context's hint once it is top";
    TutorialScreen* balloon = game_.top<TutorialScreen>();
    EXPECT_EQ(balloon->hint(), "box");
    EXPECT_TRUE(player.has_seen_hint("box"));
    // A reference to the live stack, not a copy. The same expression near the end of the test
    // relies on this: size minus 2 is the map here and the town there, the screen right under the
    // balloon each time.
    const auto& stack = game_.screens().stack();
    auto* map = dynamic_cast<GlobalMapScreen*>(stack[stack.size() - 2]);
    ASSERT_NE(map, nullptr) << "the balloon lies over the map";
    game_.run(30);
    ASSERT_NE(balloon->close_button(), nullptr);
    // Clicks the middle of any control, so the balloon's close button and the town button go
    // through real input.
    const auto click_middle = [&](const tovek::tandry::Control& control) {
        const tovek::math::Point2I at = control.absolute_position();
        game_.click(at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2);
    };
    click_middle(*balloon->close_button());
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == map; }, 60));

    // Into Meadowbrook: the new game's own hint for its town comes over the town.
    game_.run(5);
    click_middle(*map->town_buttons()[0]->button);
    ASSERT_TRUE(game_.run_until([&] { return game_.top<TutorialScreen>() != nullptr; }, 60));
    // The test queued only the hint "box", so this one comes from the game itself.
    EXPECT_EQ(game_.top<TutorialScreen>()->hint(), "town_talker");
    EXPECT_NE(dynamic_cast<TownScreen*>(stack[stack.size() - 2]), nullptr) << "over the town";
    EXPECT_TRUE(player.has_seen_hint("town_talker"));
}

}  // namespace
