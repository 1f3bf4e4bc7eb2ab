// The farm-day screen over the sample's first farm: Space that no control took and the focus
// loss pause it on the next update and a click resumes; Escape opens the menu; skill points
// are spent before the day's end and points no skill can take vanish one a frame; the day's
// end is processed once, with one day-end sound and the farm reset before the day-end screen,
// which leads back off the farm; the first-flower and well balloons come when they should and
// the helper's and the bugs' hints point where their thing is when they show;
// special-skill notices show 10 s each and the day's end drops those waiting; the farm stands
// still while its bug types load; the map starts a day on this screen and builds it again for
// a game saved on the farm.
#include "game/screens/game_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "framework/display/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/user_list.h"
#include "game/controls/farm_controls.h"
#include "game/controls/field_control.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/level_up_control.h"
#include "game/controls/progress_spot.h"
#include "game/controls/well_control.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/continue_day_screen.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/level_up_screen.h"
#include "game/screens/pause_screen.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shell/app.h"
#include "game/towns/quest_manager.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/world/session.h"
#include "game/world/skill_table.h"
#include "game/world/tutorial_balloons.h"
#include "game/zeda/helper.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/well.h"
#include "game/zeda/zeda.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/buttons/basic_button.h"
#include "tandry/controls/events.h"
#include "tandry/particles/particles_static.h"
#include "tandry/controls/tooltip.h"
#include "tandry/screens/root_control.h"
#include "tandry/spots/spot.h"
#include "tests/game/screens/balloon_targets.h"
#include "tests/game/screens/readme_keys.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/game/screens/window_frames.h"
#include "tests/support/demo_run.h"
#include "tests/tandry/support/sound_test_support.h"

namespace {

using namespace tovek::harvora;
using tovek::math::Point2I;

// A file of the source tree.
std::string read_source(const std::string& relative) {
    std::ifstream file(std::string(HARVORA_SOURCE_ROOT) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The hints of the farm's own context that would cover the screen while a test runs.
const char* const farm_hints[] = {"bug", "water", "flower", "helper", "first_vegetation_dead", "first_no_room",
                                  "first_no_water"};

class GameScreenTest : public screens_test::ShippedGameScreens {
protected:
    void SetUp() override {
        ShippedGameScreens::SetUp();
        update(2);
        ASSERT_TRUE(app().IsActive());
        app().set_pause_requested(false);
        start_new_adventure("Ann");
        ASSERT_FALSE(HasFatalFailure());
        for (const char* hint : farm_hints)
            user().add_seen_hint(hint);
        world().set_location_name("location_1");
        world().enter_zeda();
        farm().start_day();
    }
    void TearDown() override { farm_screen_.reset(); }

    Game& world() { return *session().game(); }
    User& user() { return *session().user(); }
    Zeda& farm() { return *dynamic_cast<Zeda*>(world().current_zeda().get()); }


    // The vegetation of the first ridge that has one; null for none.
    std::shared_ptr<Vegetation> first_plant() {
        for (const auto& ridge : farm().ridges())
            if (auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation()))
                return plant;
        return nullptr;
    }

    // The farm screen pushed, its bug types loaded (a click skips the loading's pace) and its
    // push fade over.
    GameScreen& open_farm() {
        farm_screen_ = std::make_shared<GameScreen>(session());
        screens().push_screen(farm_screen_.get());
        update(2);
        if (bug_loading_active(session())) {
            game_.click(400, 300);
            EXPECT_TRUE(game_.run_until([&] { return !bug_loading_active(session()); }, 600));
        }
        EXPECT_TRUE(game_.run_until(
            [&] { return game_.top_screen() == farm_screen_.get() && farm_screen_->control()->is_visible(); }, 60));
        update(30);
        return *farm_screen_;
    }
    bool farm_on_top() { return game_.top_screen() == farm_screen_.get(); }
    // After an update, `hint`'s balloon is the one shown and points where a balloon placed at
    // `at` would; then it is closed and the farm is on top again.
    void expect_hint_shown_at(const std::string& hint, const Point2I& at) {
        update(1);
        TutorialScreen* shown = dynamic_cast<TutorialScreen*>(world().tutorial().current());
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->hint(), hint);
        TutorialScreen placed(session(), hint);
        placed.set_hint_position(at);
        EXPECT_EQ(shown->pointed_at(), placed.pointed_at());
        ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == shown; }, 5));
        screens().pop_screen();
        ASSERT_TRUE(game_.run_until([&] { return farm_on_top(); }, 10));
    }
    // The farm screen popped and gone.
    void close_farm() {
        if (!farm_screen_)
            return;
        screens().pop_screen();
        update(2);
        farm_screen_.reset();
    }
    // Runs until the screen is the top one and its push fade is over.
    void wait_for_top(tovek::tandry::BasicScreen* screen) {
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == screen && screen->control()->is_visible(); }, 60));
        update(30);
    }
    // Experience enough for exactly the points.
    void give_skill_points(int points) {
        world().add_experience(100000);
        world().spend_skill_points(world().skill_points() - points);
        ASSERT_EQ(world().skill_points(), points);
    }

    std::shared_ptr<GameScreen> farm_screen_;
};

TEST_F(GameScreenTest, TheFarmPutsItsControlsOnTheScreenAndTheDayRuns) {
    GameScreen& screen = open_farm();
    EXPECT_EQ(screen.farm_controls().field().parent(), screen.control());
    EXPECT_EQ(app().music_player().playlist_file(), "data/music/game_list.txt");
    EXPECT_EQ(app().music_player().mode(), tovek::tandry::MusicPlayer::at_random);
    const float before = farm().time_left();
    update(100);
    EXPECT_NEAR(farm().time_left(), before - 1.0f, 0.02f) << "one farm update of 0.01 s a frame";
    farm_screen_->on_escape();
    ASSERT_NE(screen.game_menu(), nullptr);
    wait_for_top(screen.game_menu());
    const float frozen = farm().time_left();
    update(20);
    EXPECT_EQ(farm().time_left(), frozen) << "the menu freezes the farm";
    screen.game_menu()->close();
    ASSERT_TRUE(game_.run_until([&] { return farm_on_top(); }, 10));
    update(1);
    EXPECT_EQ(screen.game_menu(), nullptr) << "dropped once the farm is top again";
    EXPECT_LT(farm().time_left(), frozen);
}

TEST_F(GameScreenTest, EscapeOpensTheMenuWhoseExitTakesTheFarmScreenOff) {
    readme_keys::expect_readme_row(readme_keys::escape_on_the_farm);
    GameScreen& screen = open_farm();
    game_.press(platform::vk::Escape);
    ASSERT_TRUE(game_.run_until([&] { return screen.game_menu() != nullptr; }, 3));
    wait_for_top(screen.game_menu());
    screen.game_menu()->exit_game();
    EXPECT_TRUE(game_.run_until([&] { return only_first_screen(); }, 10)) << "the farm popped itself";
    EXPECT_TRUE(session().exit_requested()) << "left for the main menu to clear";
    session().set_exit_requested(false);
}

TEST_F(GameScreenTest, TheStatisticsBarsMenuButtonOpensTheMenu) {
    GameScreen& screen = open_farm();
    click_centre(screen.farm_controls().stat_bar().menu_button());
    ASSERT_TRUE(game_.run_until([&] { return screen.game_menu() != nullptr; }, 5));
    EXPECT_FALSE(screen.farm_controls().stat_bar().menu_requested()) << "the request is taken";
    wait_for_top(screen.game_menu());
    const float frozen = farm().time_left();
    update(10);
    EXPECT_EQ(farm().time_left(), frozen);
}

TEST_F(GameScreenTest, SpaceAndTheFocusLossPauseOnTheNextUpdateAndAClickResumes) {
    readme_keys::expect_readme_row(readme_keys::space_on_the_farm);
    GameScreen& screen = open_farm();
    // Space already taken by another control leaves the game running.
    tovek::tandry::KeyPressEvent taken(nullptr, platform::vk::Space, false);
    taken.set_processed_by(screen.control());
    screen.input_handler().on_event(taken);
    EXPECT_FALSE(app().pause_requested());
    tovek::tandry::KeyPressEvent other(nullptr, 'A', false);
    screen.input_handler().on_event(other);
    EXPECT_FALSE(app().pause_requested());
    tovek::tandry::KeyPressEvent space(nullptr, platform::vk::Space, false);
    EXPECT_FALSE(screen.input_handler().on_event(space).value) << "never takes the key";
    EXPECT_TRUE(app().pause_requested());
    EXPECT_EQ(screen.pause_screen(), nullptr) << "the handler only raises the flag";
    app().set_pause_requested(false);

    const struct {
        const char* what;
        std::function<void()> pause;
    } cases[] = {{"space", [&] { game_.press(platform::vk::Space); }}, {"focus loss", [&] { app().OnLostFocus(); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.pause();
        // The key reaches the screens with the next update's messages.
        ASSERT_TRUE(game_.run_until([&] { return screen.pause_screen() != nullptr; }, 2));
        EXPECT_TRUE(app().pause_requested());
        wait_for_top(screen.pause_screen());
        const float frozen = farm().time_left();
        update(10);
        EXPECT_EQ(farm().time_left(), frozen);
        game_.click(400, 300);
        ASSERT_TRUE(game_.run_until([&] { return farm_on_top(); }, 10));
        update(1);
        EXPECT_FALSE(app().pause_requested());
        EXPECT_EQ(screen.pause_screen(), nullptr);
        EXPECT_LT(farm().time_left(), frozen) << "the farm runs again";
    }
}

TEST_F(GameScreenTest, AHintOfTheFarmsContextComesFirstAndStopsTheFarm) {
    open_farm();
    user().remove_seen_hint("bug");
    world().tutorial().queue_hint("zeda_location_2", "water");
    world().tutorial().queue_hint("zeda_location_1", "bug");
    update(1);
    ASSERT_NE(world().tutorial().current(), nullptr);
    EXPECT_TRUE(user().has_seen_hint("bug"));
    EXPECT_EQ(world().tutorial().queues().count("zeda_location_2"), 1u) << "another farm's hint waits";
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == dynamic_cast<TutorialScreen*>(world().tutorial().current()); }, 5));
    const float frozen = farm().time_left();
    update(20);
    EXPECT_EQ(farm().time_left(), frozen);
}

// The helper's hint points where the helper stood when the farm queued it, as every hint of a
// thing that stays where it is keeps the place it was queued with; the helper may have walked
// on meanwhile.
TEST_F(GameScreenTest, TheHelpersHintPointsWhereTheHelperStoodWhenItWasQueued) {
    open_farm();
    hire_helper(world(), "enable_helper");
    ASSERT_NE(world().helper(), nullptr);
    world().helper()->enter_zeda(farm());
    const Helper* hand = farm().helper();
    ASSERT_NE(hand, nullptr);
    const Point2I now = rounded_point(hand->position());
    const Point2I then(now.x < 400 ? now.x + 300 : now.x - 300, now.y);
    user().remove_seen_hint("helper");
    world().tutorial().queue_hint("zeda_location_1", "helper");
    world().tutorial().set_hint_position("zeda_location_1", "helper", then);
    ASSERT_NO_FATAL_FAILURE(expect_hint_shown_at("helper", then));

    user().remove_seen_hint("water");
    world().tutorial().queue_hint("zeda_location_1", "water");
    world().tutorial().set_hint_position("zeda_location_1", "water", then);
    expect_hint_shown_at("water", then);
}

// A bug's hint may wait after it was queued (a balloon or a screen over the farm): when it
// shows, its balloon points where the bug stood when the hint was queued, whether the bug has
// walked on or died meanwhile.
TEST_F(GameScreenTest, TheBugsHintPointsWhereTheBugStoodWhenItWasQueued) {
    open_farm();
    // No wave brings a bug the cases do not know of.
    farm().bug_arriver().set_pests_key("no_waves_here");
    const struct {
        const char* what;
        bool dies;
    } cases[] = {{"the bug walks on", false}, {"the bug dies", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        farm().start_day();
        ASSERT_FALSE(farm().has_bugs());
        ASSERT_TRUE(farm().spawn_bug("snail", Point2I(300, 420)));
        ASSERT_TRUE(farm().spawn_bug("snail", Point2I(600, 420)));
        // The later bug queues: the farm's first bug is not the one pointed at by chance.
        const std::shared_ptr<Bug> queuing = farm().bugs().back();
        user().remove_seen_hint("bug");
        queuing->queue_hint();
        Point2I queued_at;
        ASSERT_TRUE(world().tutorial().hint_position("zeda_location_1", "bug", queued_at));
        EXPECT_EQ(queued_at, rounded_point(queuing->position())) << "queued at the bug";

        // The farm runs on for a second (less than a new bug's wait for its own hint).
        for (int step = 0; step < 100; ++step)
            farm().update(0.01f);
        ASSERT_NE(rounded_point(queuing->position()), queued_at) << "the bug walked";
        if (c.dies) {
            queuing->hit(1000.0f);
            ASSERT_TRUE(queuing->is_dead());
        }
        ASSERT_NO_FATAL_FAILURE(expect_hint_shown_at("bug", queued_at));
    }
}

TEST_F(GameScreenTest, SkillPointsAreSpentBeforeTheDayEnds) {
    GameScreen& screen = open_farm();
    give_skill_points(1);
    farm().end_day_now();
    update(1);
    ASSERT_NE(screen.level_up_screen(), nullptr);
    EXPECT_FALSE(screen.day_over());
    EXPECT_EQ(screen.day_end_screen(), nullptr);
    wait_for_top(screen.level_up_screen());
    EXPECT_EQ(screen.day_end_screen(), nullptr) << "nothing of the day's end while the level-up screen is open";
    dynamic_cast<LevelUpControl&>(screen.level_up_screen()->panel()).on_level_up_clicked();
    EXPECT_EQ(world().skill_points(), 0);
    ASSERT_TRUE(game_.run_until([&] { return screen.day_end_screen() != nullptr; }, 60));
    EXPECT_EQ(screen.level_up_screen(), nullptr);
    EXPECT_TRUE(screen.day_over());
}

TEST_F(GameScreenTest, PointsNoSkillCanTakeAreDiscardedOneAFrame) {
    SkillTable& skills = world().skills();
    std::map<std::string, tovek::harvora::SkillLevelProgress> progress;
    for (int round = 0; round < 1000 && skills.can_level_up(); ++round) {
        skills.level_progress(progress);
        for (const auto& [name, entry] : progress)
            if (!entry.next_steps.empty())
                skills.apply_level(entry);
    }
    ASSERT_FALSE(skills.can_level_up());
    GameScreen& screen = open_farm();
    give_skill_points(3);
    const float before = farm().time_left();
    for (int left = 2; left >= 0; --left) {
        update(1);
        EXPECT_EQ(world().skill_points(), left);
        EXPECT_EQ(screen.level_up_screen(), nullptr);
    }
    EXPECT_LT(farm().time_left(), before) << "the farm ran meanwhile";
}

TEST_F(GameScreenTest, TheDayEndsOnceWithTheFarmResetBeforeTheDayEndScreen) {
    GameScreen& screen = open_farm();
    tandry_test::RecordedSounds sounds(app());
    bool reset_when_pushed = false;
    farm().end_day_now();
    ASSERT_TRUE(game_.run_until(
        [&] {
            if (!screen.day_end_screen())
                return false;
            reset_when_pushed = farm().time_left() == farm().day_length();
            return true;
        },
        5));
    EXPECT_TRUE(reset_when_pushed);
    EXPECT_TRUE(screen.day_over());
    EXPECT_FALSE(farm().day_over()) << "the farm stands ready for the next day";
    update(40);
    EXPECT_EQ(sounds.played("data\\sounds\\day_end"), 1);
    EXPECT_EQ(farm().time_left(), farm().day_length()) << "the farm is not updated after the day's end";
    ASSERT_NE(screen.day_end_screen(), nullptr);
    screen.day_end_screen()->request_leave();
    update(3);
    EXPECT_TRUE(only_first_screen()) << "the day-end screen took the farm screen with it";
    EXPECT_FALSE(world().is_in_zeda());
    EXPECT_EQ(sounds.played("data\\sounds\\day_end"), 1);
}

// Losing the top empties the farm screen's two balloons and nothing else: a burst of the
// statistics bar that starts as the day ends is still there when the day-end panel comes up.
TEST_F(GameScreenTest, TheStatisticsBarsBurstsOutliveThePanelCoveringTheFarm) {
    GameScreen& screen = open_farm();
    tovek::tandry::StaticParticles& bursts = screen.farm_controls().stat_bar().particles();
    farm().end_day_now();
    ASSERT_TRUE(game_.run_until([&] { return screen.day_end_screen() != nullptr; }, 5));
    const tovek::harvora::Water water;
    tovek::harvora::InventoryManager& barrels = world().inventory_for(water);
    ASSERT_GT(barrels.count(water), 0);
    barrels.remove(water, 1);
    barrels.remove_taken();
    ASSERT_TRUE(bursts.has_emitters()) << "the water counter bursts";
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == screen.day_end_screen(); }, 60));
    EXPECT_TRUE(bursts.has_emitters()) << "the farm screen losing the top leaves the bar's bursts alone";
}

TEST_F(GameScreenTest, TheFirstFlowerBalloonComesOverThePlantOnTheFirstDayOnly) {
    const struct {
        const char* what;
        bool keep_plants;
        int day;
        bool seen;
        bool shown;
    } cases[] = {{"first day", true, 1, false, true},
                 {"second day", true, 2, false, false},
                 {"seen", true, 1, true, false},
                 {"no plant", false, 1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        close_farm();
        session().save_slot()->new_game("adventure");
        user().remove_seen_hint("first_flower");
        if (c.seen)
            user().add_seen_hint("first_flower");
        world().set_location_name("location_1");
        world().enter_zeda();
        while (world().day() < c.day)
            world().start_new_day();
        farm().start_day();
        // A new game starts with its camomile planted.
        std::shared_ptr<Vegetation> plant_on_ridge = first_plant();
        ASSERT_NE(plant_on_ridge, nullptr);
        if (!c.keep_plants)
            for (const auto& ridge : farm().ridges())
                ridge->remove_vegetation();
        GameScreen& screen = open_farm();
        EXPECT_EQ(screen.first_flower_balloon() != nullptr, c.shown);
        EXPECT_EQ(user().has_seen_hint("first_flower"), c.seen || c.day > 1);
        if (!c.shown)
            continue;
        EXPECT_GT(plant_on_ridge->product_timer(), 4.0f) << "its first flower grows 5 s into play";
        EXPECT_LE(plant_on_ridge->product_timer(), 5.0f);
        // Every return to the top shows it again and sets the timer again.
        update(100);
        EXPECT_LT(plant_on_ridge->product_timer(), 4.0f);
        screen.on_escape();
        wait_for_top(screen.game_menu());
        EXPECT_EQ(screen.first_flower_balloon(), nullptr) << "a covered farm drops its balloons";
        screen.game_menu()->close();
        ASSERT_TRUE(game_.run_until([&] { return farm_on_top(); }, 10));
        EXPECT_NE(screen.first_flower_balloon(), nullptr);
        EXPECT_GT(plant_on_ridge->product_timer(), 4.9f);
    }
}

TEST_F(GameScreenTest, OutsideTheFirstFarmTheFirstDayHintsAreSeen) {
    game_.write("xml/locations/location_2.xml", read_source("content/xml/locations/location_1.xml"));
    for (const char* hint : farm_hints)
        user().remove_seen_hint(hint);
    world().leave_zeda();
    world().set_location_name("location_2");
    world().enter_zeda();
    farm().start_day();
    open_farm();
    for (const char* hint : {"first_no_water", "first_no_room", "first_vegetation_dead"})
        EXPECT_TRUE(user().has_seen_hint(hint)) << hint;
    EXPECT_FALSE(user().has_seen_hint("bug"));
}

TEST_F(GameScreenTest, TheWellBalloonComesWhileTheFullWellFitsTheStorage) {
    farm().create_well_control("pail", 10, 10, 3, 16);
    ASSERT_TRUE(farm().has_well());
    farm().well()->refill();
    const Water water{};
    world().remove_item(water, world().inventory_for(water).count(water));
    GameScreen& screen = open_farm();
    ASSERT_EQ(farm().well()->water_amount(), 3);
    const int room = farm().water_storage_capacity();
    ASSERT_GE(room, 3);
    update(1);
    ASSERT_NE(screen.well_balloon(), nullptr) << "full and the storage takes it all";
    EXPECT_EQ(screen.well_balloon()->parent(), screen.control());
    // Water enough that the storage cannot take the well's three any more.
    for (int n = 0; n < room - 2; ++n)
        world().add_item(std::make_shared<Water>());
    update(1);
    EXPECT_EQ(screen.well_balloon(), nullptr);
    world().remove_item(water, 1);
    update(1);
    ASSERT_NE(screen.well_balloon(), nullptr) << "room again for exactly the well's water";
    screen.on_escape();
    update(1);
    EXPECT_EQ(screen.well_balloon(), nullptr) << "leaving the top drops it";
}

TEST_F(GameScreenTest, SkillNoticesShowTenSecondsEachAndTheDayEndDropsThoseWaiting) {
    GameScreen& screen = open_farm();
    SkillEvents& events = world().skill_events();
    // Three bug kills of the "attack_specific" schedule and three sunflower harvests pay a gain each.
    for (int n = 0; n < 3; ++n) {
        events.count_event(world().skills(), "attack_specific_snail", "kill_bugs_specific");
        events.count_event(world().skills(), "new_product_specific_sunflower", "gather_product");
    }
    ASSERT_EQ(events.gained().size(), 2u);
    const float attack_before = world().skills().progress("attack_specific_snail");
    update(1);
    ASSERT_EQ(screen.skill_up_queue().size(), 2u);
    EXPECT_TRUE(events.gained().empty());
    EXPECT_GT(world().skills().progress("attack_specific_snail"), attack_before) << "applied when made";
    const auto& first = *screen.skill_up_queue().front().control;
    const auto& second = *screen.skill_up_queue().back().control;
    EXPECT_EQ(first.parent(), screen.control()) << "names in order: attack_specific_snail first";
    EXPECT_EQ(second.parent(), nullptr) << "the second waits detached";
    update(990);
    ASSERT_EQ(screen.skill_up_queue().size(), 2u);
    int more = 0;
    while (screen.skill_up_queue().size() == 2u && more < 30) {
        update(1);
        ++more;
    }
    EXPECT_NEAR(more, 10, 2) << "gone after 10 s of 0.01 s steps";
    ASSERT_EQ(screen.skill_up_queue().size(), 1u);
    EXPECT_EQ(screen.skill_up_queue().front().control->parent(), screen.control());
    farm().end_day_now();
    update(2);
    EXPECT_TRUE(screen.skill_up_queue().empty()) << "the day's end drops the notice";
}

TEST_F(GameScreenTest, TheFarmStandsStillWhileItsBugTypesLoad) {
    farm_screen_ = std::make_shared<GameScreen>(session());
    screens().push_screen(farm_screen_.get());
    update(1);
    ASSERT_TRUE(bug_loading_active(session())) << "the sample's snails are not loaded before";
    const float before = farm().time_left();
    update(50);
    EXPECT_TRUE(bug_loading_active(session()));
    EXPECT_EQ(farm().time_left(), before);
    game_.click(400, 300);
    ASSERT_TRUE(game_.run_until([&] { return !bug_loading_active(session()); }, 600));
    update(40);
    EXPECT_LT(farm().time_left(), before);
    // A second farm screen finds the types loaded.
    farm_screen_.reset();
    update(2);
    open_farm();
    EXPECT_EQ(bug_loading_screen(session()), nullptr);
}

TEST_F(GameScreenTest, TheMapStartsTheDayOnTheFarmScreenAndBuildsItForAGameSavedOnTheFarm) {
    world().leave_zeda();
    world().set_comics_shown(true);
    user().add_seen_hint("first_town");
    auto map = std::make_shared<GlobalMapScreen>(session());
    screens().push_screen(map.get());
    update(40);
    world().set_location_name("location_1");
    const int day = world().day();
    map->start_day();
    EXPECT_EQ(world().day(), day + 1);
    EXPECT_TRUE(world().is_in_zeda());
    auto* started = dynamic_cast<GameScreen*>(map->zeda_screen());
    ASSERT_NE(started, nullptr);
    update(2);
    if (bug_loading_active(session()))
        game_.click(400, 300);
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == started; }, 600));
    // Left as the day-end screen leaves it.
    world().leave_zeda();
    screens().pop_screen();
    update(2);
    map->end_day();
    EXPECT_EQ(map->zeda_screen(), nullptr);
    // A game saved on the farm: the map builds the farm screen again when it is top.
    world().set_location_name("location_1");
    world().enter_zeda();
    auto cover = std::make_shared<game_app_test::FillScreen>(app(), 0xFF000000u);
    screens().push_screen(cover.get());
    update(2);
    screens().pop_screen();
    update(2);
    auto* rebuilt = dynamic_cast<GameScreen*>(map->zeda_screen());
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(game_.top_screen(), rebuilt);
    EXPECT_EQ(game_.stack_size(), 3u) << "first screen, map, farm";
    world().leave_zeda();
    screens().pop_screen();
    update(2);
    EXPECT_EQ(map->zeda_screen(), nullptr);
    screens().pop_screen();
    update(2);
    map.reset();
}

// A control that counts the passes that draw it.
class DrawCounter : public tovek::tandry::Control {
public:
    void on_draw(Lumo::Graphics&) override { ++draws; }
    int draws = 0;
};

// The town the day starts from stays beneath the farm screen, which covers it wholly: a frame
// of the farm day draws nothing of the town (not even its grey inactive picture), even when the
// whole tree is marked for drawing.
TEST_F(GameScreenTest, AFarmDayFrameDrawsNothingOfTheTownBeneath) {
    world().leave_zeda();
    world().set_comics_shown(true);
    user().add_seen_hint("first_town");
    auto map = std::make_shared<GlobalMapScreen>(session());
    screens().push_screen(map.get());
    update(40);
    map->on_town_button("location_1");
    update(40);
    TownScreen* town = map->town_screen();
    ASSERT_NE(town, nullptr);
    DrawCounter probe;
    town->control()->add_child(&probe);
    probe.set_dimensions(town->control()->dimensions());
    update(2);
    frame();
    EXPECT_GT(probe.draws, 0) << "the town is drawn while it shows";

    world().set_location_name("location_1");
    map->start_day();
    auto* day = dynamic_cast<GameScreen*>(map->zeda_screen());
    ASSERT_NE(day, nullptr);
    update(2);
    if (bug_loading_active(session()))
        game_.click(400, 300);
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == day && day->control()->is_visible(); }, 600));
    update(30);
    probe.draws = 0;
    // The farm's own frames, and whole frames drawn anew (every widget marked).
    for (int step = 0; step < 10; ++step) {
        update(1);
        frame();
        ASSERT_EQ(probe.draws, 0) << "frame " << step;
    }

    probe.detach();
    world().leave_zeda();
    screens().pop_screen();
    update(2);
    map->end_day();
}

// The beekeeper's key a butterfly drops lies on the field in the shipped picture, so a player
// sees where it landed: the key's gold fills part of the 28 x 28 square around its position,
// where only grass was before.
TEST_F(GameScreenTest, ADroppedKeyLiesOnTheFieldInItsPicture) {
    GameScreen& screen = open_farm();
    const auto gold_around = [&](const displaytest::Picture& shown, const Point2I& middle) {
        int count = 0;
        for (int y = middle.y - 14; y < middle.y + 14; ++y) {
            for (int x = middle.x - 14; x < middle.x + 14; ++x) {
                const std::uint32_t colour = shown.argb.at(static_cast<std::size_t>(y) * shown.width + x);
                const int red = colour >> 16 & 0xFF, green = colour >> 8 & 0xFF, blue = colour & 0xFF;
                if (red > 0xE0 && green > 0xB0 && green < 0xE0 && blue < 0x70)
                    ++count;
            }
        }
        return count;
    };
    const displaytest::Picture before = frame();
    world().enable_bug_item("lost_key", 1);
    farm().drop_bug_items({"lost_key"}, {400, 520});
    ASSERT_EQ(farm().dropped_items().size(), 1u);
    const auto key = farm().dropped_items().begin()->second;
    update(200);
    const Point2I at = screen.farm_controls().field().absolute_position() +
                       tovek::math::Vector2I(key->position().x, key->position().y);
    EXPECT_EQ(gold_around(before, at), 0);
    EXPECT_GT(gold_around(frame(), at), 60);
}

using window_frames::differences;
using window_frames::drawn_pixels;
using window_frames::whole_redraw;

// The farm's controls tell their look by their drawing, so a farm frame is drawn only where
// something changed: over a running day, with a key dropped on the field and a click on it, every
// frame is what a whole redraw paints, and most are drawn in part.
TEST_F(GameScreenTest, FarmFramesDrawnWhereTheyChangedAreWhatWholeRedrawsPaint) {
    open_farm();
    Lumo::WidgetManager& manager = *app().widgetManager;
    ASSERT_TRUE(manager.partialRedraws);
    ASSERT_NE(manager.screenImage, nullptr);
    world().enable_bug_item("lost_key", 1);
    int partial = 0;
    for (int step = 0; step < 240; ++step) {
        update(1);
        partial += manager.lastDrawPartial ? 1 : 0;
        if (step == 100)
            farm().drop_bug_items({"lost_key"}, {400, 520});
        if (step == 160)
            game_.click(400, 320);
        if (step % 40 != 0 && step != 101 && step != 102 && step != 161 && step != 162)
            continue;
        const std::vector<std::uint32_t> drawn = drawn_pixels(*manager.screenImage);
        ASSERT_FALSE(drawn.empty());
        ASSERT_EQ(differences(drawn, whole_redraw(manager), manager.screenImage->GetWidth()), "")
            << "after update " << step;
    }
    EXPECT_GT(partial, 100);
}

// Under a hint's balloon the farm holds still: once the balloon is in, updates draw nothing,
// and what was drawn is what a whole redraw paints.
TEST_F(GameScreenTest, AFarmUnderAHintBalloonDrawsNothingAtRest) {
    open_farm();
    auto balloon = std::make_shared<TutorialScreen>(session(), "helper");
    screens().push_modal_screen(balloon.get());
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == balloon.get(); }, 100));
    update(100);
    Lumo::WidgetManager& manager = *app().widgetManager;
    const std::vector<std::uint32_t> drawn = drawn_pixels(*manager.screenImage);
    EXPECT_EQ(differences(drawn, whole_redraw(manager), manager.screenImage->GetWidth()), "");
    for (int step = 0; step < 50; ++step) {
        app().RunOneUpdate();
        EXPECT_FALSE(manager.DrawWidgetTree()) << "update " << step << " drew";
    }
    screens().pop_screen();
    ASSERT_TRUE(game_.run_until([&] { return farm_on_top(); }, 100));
}

// Pixels of the window's rectangle whose red, green and blue are not all the same.
int coloured_pixels(const std::vector<std::uint32_t>& frame, int width, const tovek::math::Rect2& area) {
    int coloured = 0;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x) {
            const std::uint32_t pixel = frame[static_cast<std::size_t>(y) * width + x];
            const int red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
            coloured += red != green || green != blue;
        }
    return coloured;
}

// A screen over the farm greys the whole farm, the part-filled experience bar with it: while
// the pointer goes over the covering screen's buttons and parts of the window are drawn anew,
// the bar stays grey in every frame, and the window is what a whole redraw paints.
TEST_F(GameScreenTest, APartFilledExperienceBarStaysGreyUnderAScreenOverTheFarm) {
    const ExpLevels& levels = world().exp_levels();
    world().add_experience((levels.threshold_for(world().level() + 1) - levels.threshold_for(world().level())) / 2);
    const char* const coverings[] = {"a hint's balloon", "the game menu", "the day's end"};
    for (const std::string covering : coverings) {
        SCOPED_TRACE(covering);
        GameScreen& screen = open_farm();
        const ItemStatControl& stat_bar = screen.farm_controls().stat_bar();
        const ProgressSpot& spot = stat_bar.experience_bar();
        const Point2I corner = stat_bar.absolute_position();
        const tovek::math::Rect2 bar(Point2I(corner.x + spot.position().x, corner.y + spot.position().y),
                                     spot.dimensions());
        Lumo::WidgetManager& manager = *app().widgetManager;
        const int width = manager.screenImage->GetWidth();
        ASSERT_GT(coloured_pixels(drawn_pixels(*manager.screenImage), width, bar), 0) << "the bar's fill on the farm";
        std::shared_ptr<TutorialScreen> balloon;
        tovek::tandry::BasicScreen* cover = nullptr;
        if (covering == "a hint's balloon") {
            balloon = std::make_shared<TutorialScreen>(session(), "helper");
            screens().push_modal_screen(balloon.get());
            cover = balloon.get();
        } else if (covering == "the game menu") {
            screen.on_escape();
            cover = screen.game_menu();
        } else {
            farm().end_day_now();
            ASSERT_TRUE(game_.run_until([&] { return screen.day_end_screen() != nullptr; }, 5));
            cover = screen.day_end_screen();
        }
        ASSERT_NE(cover, nullptr);
        ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == cover; }, 100));
        // The grey picture is opaque a second after the farm lost the top.
        update(150);
        const auto buttons = scripted_play::balloon_targets::controls_of<tovek::tandry::BasicButton>(
            scripted_play::BalloonView{cover, nullptr});
        ASSERT_FALSE(buttons.empty());
        int partial = 0, coloured = 0;
        for (const tovek::tandry::BasicButton* button : buttons) {
            const tovek::math::Rect2 place = scripted_play::balloon_targets::rect_of(*button);
            for (const Point2I& pointer : {Point2I(place.left() + place.width() / 2, place.top() + place.height() / 2),
                                           Point2I(place.left() - 5, place.top() - 5)}) {
                game_.move_mouse(pointer.x, pointer.y);
                for (int step = 0; step < 5; ++step) {
                    update(1);
                    partial += manager.lastDrawPartial ? 1 : 0;
                    coloured += coloured_pixels(drawn_pixels(*manager.screenImage), width, bar);
                }
            }
        }
        EXPECT_GT(partial, 0) << "frames drawn in part";
        EXPECT_EQ(coloured, 0) << "pixels of the experience bar in colour, summed over the frames";
        const std::vector<std::uint32_t> drawn = drawn_pixels(*manager.screenImage);
        EXPECT_EQ(differences(drawn, whole_redraw(manager), width), "");
        EXPECT_EQ(coloured_pixels(drawn, width, bar), 0);
        // Off the farm, to a new farm screen for the next covering.
        if (covering == "the day's end") {
            screen.day_end_screen()->request_leave();
            update(3);
            ASSERT_TRUE(only_first_screen());
            farm_screen_.reset();
            world().enter_zeda();
            farm().start_day();
        } else {
            screens().pop_screen();
            ASSERT_TRUE(game_.run_until([&] { return farm_on_top(); }, 100));
            close_farm();
        }
    }
}

TEST_F(GameScreenTest, TheFarmScreenFrame) {
    user().add_seen_hint("first_flower");
    open_farm();
    update(100);
    expect_golden("game_screen_location_1");
}

}  // namespace

// The middle of a spot of the panel, in window coordinates.
tovek::math::Point2I middle_of_spot(const LevelUpControl& panel, const tovek::tandry::BasicSpot& spot) {
    const tovek::math::Point2I corner = panel.absolute_position();
    return {corner.x + spot.position().x + spot.dimensions().width / 2,
            corner.y + spot.position().y + spot.dimensions().height / 2};
}

// The shipped panel over the farm: a click on a skill's icon selects it, a click on "Learn"
// spends the point on it and the farm goes on; the statistics bar's experience area opens the
// panel that only shows the progress, and its OK button closes it. The places clicked are the
// panel's own, read from the shipped layout.
TEST_F(GameScreenTest, ThePanelSpendsAPointByClicksAtItsOwnPlaces) {
    world().attach_session(&session());  // as the game's start does: the statistics bar opens screens
    user().add_seen_hint("first_flower");
    GameScreen& screen = open_farm();
    give_skill_points(1);
    update(1);
    ASSERT_NE(screen.level_up_screen(), nullptr);
    wait_for_top(screen.level_up_screen());
    auto& panel = dynamic_cast<LevelUpControl&>(screen.level_up_screen()->panel());
    EXPECT_EQ(panel.absolute_position(), tovek::math::Point2I(50, 80)) << "700 x 440, in the middle";
    game_.move_mouse(790, 590);
    update(2);
    expect_golden("level_up");

    // The icons are in the order of the skills' names; every skill has one.
    const auto& progress = panel.level_progress();
    ASSERT_EQ(panel.icons().size(), progress.size());
    const std::string skill = "gardening";
    const auto found = progress.find(skill);
    ASSERT_NE(found, progress.end());
    const auto index = static_cast<std::size_t>(std::distance(progress.begin(), found));
    const tovek::tandry::ImageSpot& icon = panel.icons().at(index)->spot;
    ASSERT_NE(icon.image(), nullptr) << "the icon's picture is shipped";
    ASSERT_NE(panel.selection(), nullptr) << "a skill is chosen beforehand";
    EXPECT_EQ(panel.selection()->name().find("helper"), std::string::npos) << "no helper is hired";
    const tovek::math::Point2I at = middle_of_spot(panel, icon);
    game_.click(at.x, at.y);
    update(2);
    ASSERT_NE(panel.selection(), nullptr);
    EXPECT_EQ(panel.selection()->name(), skill) << "the click on the icon lands on its row";
    const float next = found->second.next_progress;
    EXPECT_GT(next, found->second.progress);

    click_centre(panel.level_up_button());
    ASSERT_TRUE(game_.run_until([&] { return farm_on_top(); }, 60)) << "the panel closes";
    update(1);
    EXPECT_EQ(screen.level_up_screen(), nullptr);
    EXPECT_EQ(world().skill_points(), 0);
    std::map<std::string, tovek::harvora::SkillLevelProgress> after;
    world().skills().level_progress(after);
    EXPECT_FLOAT_EQ(after.at(skill).progress, next) << "the point went to the clicked skill";
    const float time_left = farm().time_left();
    update(20);
    EXPECT_LT(farm().time_left(), time_left) << "the day goes on";

    ItemStatControl* bar = &screen.farm_controls().stat_bar();
    click_centre(bar->exp_button());
    ASSERT_TRUE(game_.run_until([&] { return game_.top<LevelUpScreen>() != nullptr; }, 60));
    auto* shown = game_.top<LevelUpScreen>();
    wait_for_top(shown);
    auto& view = dynamic_cast<LevelUpControl&>(shown->panel());
    EXPECT_TRUE(view.is_view_only());
    EXPECT_FALSE(view.level_up_button().is_visible());
    ASSERT_TRUE(view.ok_button().is_visible());
    click_centre(view.ok_button());
    ASSERT_TRUE(game_.run_until([&] { return farm_on_top(); }, 60)) << "OK closes it";
    EXPECT_TRUE(view.closed());
    EXPECT_EQ(world().skill_points(), 0);
}

// A special skill gained shows its paper notice at the bottom middle of the field, the bar
// with the gain in the second colour; the frame once it has faded in.
TEST_F(GameScreenTest, TheSkillNoticeFrame) {
    user().add_seen_hint("first_flower");
    GameScreen& screen = open_farm();
    for (int n = 0; n < 3; ++n)
        world().skill_events().count_event(world().skills(), "attack_specific_snail", "kill_bugs_specific");
    update(1);
    ASSERT_EQ(screen.skill_up_queue().size(), 1u);
    const auto& notice = *screen.skill_up_queue().front().control;
    EXPECT_EQ(notice.position(), tovek::math::Point2I(250, 488));
    EXPECT_EQ(notice.dimensions(), tovek::math::Dimensions2I(300, 104)) << "the paper sizes it";
    update(150);
    expect_golden("skill_up_notice");
}
