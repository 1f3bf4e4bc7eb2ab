// The town: its givers rebuilt from the quest manager, the large talker taking the givers in
// turn, dialogues and the choice between sub-quests, a sub-quest opened by itself only once,
// the farm-day loop with the shop reopening unless the quest state changed, the all-quests-done
// message, a won game leaving the town, the talk cursor over opaque pixels only, the balloons,
// and the boxes that stand for screens this build lacks.
#include "game/screens/town_screen.h"

#include <gtest/gtest.h>

#include "game/base/cursor_manager.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/message_screen.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/controls/tooltip.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/screens/adventure_fixture.h"
#include "tests/game/screens/readme_keys.h"

namespace {

using namespace adventure_test;

class TownScreenTest : public AdventureFixture {
protected:
    // The player stands in the givers' town with its three givers.
    std::shared_ptr<TownScreen> open_town(AdventureScreens screens, const std::string& location = givers_town,
                                          int updates = 40) {
        game().enable_town(location);
        game().clear_new_town_enabled();
        game().set_location_name(location);
        game().enter_town();
        auto town = std::make_shared<TownScreen>(
            *session_, [this] { journal.push_back("start day"); }, [this] { journal.push_back("day finished"); },
            std::move(screens));
        game_.screens().push_screen(town.get());
        // The large giver is chosen once the push's fade has ended.
        game_.run(updates);
        return town;
    }
    std::vector<std::string> holder_names(const TownScreen& town) {
        std::vector<std::string> names;
        for (const auto& holder : town.holders())
            names.push_back(holder->name());
        return names;
    }
    Town& town_of(TownScreen& screen) { return screen.town(); }
    tovek::tandry::quests::SubQuest* sub_quest(TownScreen& screen, const std::string& holder) {
        QuestManager::SubQuestSet set;
        if (!screen.town().quest_manager().holder_sub_quests(holder, set))
            return nullptr;
        return *set.begin();
    }
};

TEST_F(TownScreenTest, TheLargeGiverWaitsForTheWholeQuarterSecondPushFade) {
    auto town = open_town(stand_ins(), givers_town, 0);
    int updates = 0;
    while (!town->large_holder() && updates < 100) {
        game_.run(1);
        ++updates;
    }
    // Advanced twice per update, the fade used to end after about 12.
    EXPECT_GE(updates, 22) << "not before the fade's quarter second (25 updates) has about run";
    EXPECT_LE(updates, 26) << "but as soon as it has ended";
    const auto* fade = dynamic_cast<const FaderPushScreenEffect*>(town->push_effect());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->progress(), 1.0f);
}

TEST_F(TownScreenTest, GiversComeFromTheQuestManagerAndTheFirstIsShownLarge) {
    auto town = open_town(stand_ins());
    EXPECT_EQ(holder_names(*town), (std::vector<std::string>{"bob", "carol", "alice"}))
        << "made in name order, alice taken to the back as the large one";
    ASSERT_NE(town->large_holder(), nullptr);
    EXPECT_EQ(town->large_holder()->name(), "alice");
    EXPECT_EQ(town->large_source(), town->holder("alice"));
    game_.run(120);
    EXPECT_FLOAT_EQ(town->holder("alice")->alpha(), 0.0f) << "the small alice faded out";
    EXPECT_TRUE(town->large_holder()->is_fully_shown());
    // A giver whose sub-quests all go leaves the screen, and with it the large picture.
    QuestManager& manager = town->town().quest_manager();
    manager.on_sub_quest_disabled(sub_quest(*town, "alice"));
    town->rebuild_quest_holders();
    EXPECT_EQ(town->holder("alice"), nullptr);
    EXPECT_EQ(town->large_holder(), nullptr);
    EXPECT_EQ(town->large_source(), nullptr);
}

TEST_F(TownScreenTest, TheLargeTalkerTakesTheGiversInTurn) {
    auto town = open_town(stand_ins());
    ASSERT_EQ(town->large_holder()->name(), "alice");
    town->on_holder_click("alice");
    game_.run(2);
    EXPECT_EQ(top_name(), "dialog sa");
    EXPECT_FALSE(town->large_holder()->is_visible());
    EXPECT_EQ(town->last_clicked(), town->holder("alice"));
    close_top();
    EXPECT_EQ(town->large_holder()->name(), "bob");
    game_.run(120);
    EXPECT_FLOAT_EQ(town->holder("alice")->alpha(), 1.0f) << "alice is back among the small givers";
    town->on_holder_click("bob");
    game_.run(2);
    close_top();
    EXPECT_EQ(town->large_holder()->name(), "carol");
    // Carol has two sub-quests: the choice, and returning from it opens nothing.
    town->on_holder_click("carol");
    game_.run(2);
    EXPECT_EQ(top_name(), "choice");
    EXPECT_EQ(choices.size(), 2u);
    close_top();
    EXPECT_EQ(game_.top_screen(), town.get());
    EXPECT_EQ(town->select_screen(), nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"dialog sa", "dialog sb", "choice"}));
    EXPECT_EQ(town->large_holder()->name(), "alice") << "and round again";
}

TEST_F(TownScreenTest, AChoiceOpensItsDialogueWhenTheTownIsTopAgain) {
    auto town = open_town(stand_ins());
    town->on_holder_click("carol");
    game_.run(2);
    ASSERT_EQ(top_name(), "choice");
    chosen = *choices.rbegin();
    close_top();
    EXPECT_EQ(top_name(), "dialog " + chosen->name());
    EXPECT_EQ(town->select_screen(), nullptr);
}

TEST_F(TownScreenTest, ASubQuestOpenedByItselfOpensItsDialogueOnce) {
    game().enable_town(givers_town);
    game().clear_new_town_enabled();
    game().set_location_name(givers_town);
    game().enter_town();
    auto* town_site = dynamic_cast<Town*>(game().current_town().get());
    ASSERT_NE(town_site, nullptr);
    town_site->quest_manager().refresh();
    QuestManager::SubQuestSet set;
    ASSERT_TRUE(town_site->quest_manager().holder_sub_quests("bob", set));
    (*set.begin())->set_opened(true);
    auto town = std::make_shared<TownScreen>(*session_, nullptr, nullptr, stand_ins());
    game_.screens().push_screen(town.get());
    game_.run(40);
    EXPECT_EQ(top_name(), "dialog sb") << "opened without a click";
    EXPECT_FALSE((*set.begin())->opened());
    close_top();
    game_.run(3);
    EXPECT_EQ(game_.top_screen(), town.get()) << "a dialogue that left the sub-quest offered does not come again";
    EXPECT_EQ(journal, (std::vector<std::string>{"dialog sb"}));
}

TEST_F(TownScreenTest, TheFarmDayLoopReopensTheShopUntilTheQuestStateChanges) {
    game().enable_zeda("location_1");
    game().set_comics_shown(true);
    user().add_seen_hint("first_town");
    auto map = std::make_shared<GlobalMapScreen>(*session_, stand_ins());
    game_.screens().push_screen(map.get());
    game_.run(40);
    map->on_town_button("location_1");
    game_.run(40);
    TownScreen* town = map->town_screen();
    ASSERT_NE(town, nullptr);
    ASSERT_TRUE(town->to_zeda().is_enabled());
    // The farmer waits for camomiles: a question whose first answer needs five of them.
    QuestManager& manager = town->town().quest_manager();
    tovek::tandry::quests::Quest* quest = town->town().quests().find("q1_welcome");
    ASSERT_NE(quest, nullptr);
    manager.on_sub_quest_disabled(quest->sub_quest("intro"));
    manager.on_sub_quest_enabled(quest->sub_quest("deliver"));
    const int day = game().day();

    town->on_zeda_button();
    game_.run(2);
    EXPECT_EQ(top_name(), "shop");
    ASSERT_TRUE(start_day);
    // The shop's start button: the shop pops itself, the town starts the day through the map.
    start_day();
    close_top();
    EXPECT_EQ(top_name(), "day");
    EXPECT_EQ(game().day(), day + 1);
    EXPECT_TRUE(town->day_finished_pending());
    // The day ends: the map drops the farm's screen and the shop opens again.
    close_top();
    EXPECT_EQ(map->zeda_screen(), nullptr);
    EXPECT_EQ(top_name(), "shop");
    EXPECT_EQ(journal, (std::vector<std::string>{"shop", "day", "shop"}));

    // Another day, in which the farmer gets something new to say: the player stays in town.
    start_day();
    close_top();
    ASSERT_EQ(top_name(), "day");
    manager.on_sub_quest_enabled(quest->sub_quest("intro"));
    close_top();
    EXPECT_EQ(game_.top_screen(), town);
    EXPECT_EQ(journal.back(), "day");

    // Leaving the shop toward the town keeps the player there too.
    manager.on_sub_quest_disabled(quest->sub_quest("intro"));
    town->on_zeda_button();
    game_.run(2);
    start_day();
    close_top();
    ASSERT_EQ(top_name(), "day");
    shop_to_town = true;
    close_top();
    EXPECT_EQ(top_name(), "shop");
    close_top();
    EXPECT_EQ(game_.top_screen(), town);
    EXPECT_FALSE(town->reopen_shop_pending());
}

TEST_F(TownScreenTest, TheAllQuestsDoneMessageComesOnce) {
    // A town without a quest document (none that the game ships) has nothing left to do; it is
    // the only open town (an open town never visited still has its quests to play).
    const std::string empty_town = "location_6";
    game().disable_town("location_1");
    game().enable_town(empty_town);
    game().clear_new_town_enabled();
    game().set_location_name(empty_town);
    game().enter_town();
    for (const auto& [name, town] : game().towns())
        ASSERT_TRUE(town->all_quests_done()) << name;
    ASSERT_TRUE(game().all_quests_done());
    auto town = std::make_shared<TownScreen>(*session_, nullptr, nullptr, stand_ins());
    game_.screens().push_screen(town.get());
    game_.run(3);
    ASSERT_NE(town->message_screen(), nullptr);
    EXPECT_EQ(game_.top_screen(), town->message_screen());
    EXPECT_EQ(town->message_screen()->text().spot()->text(),
              tovek::tandry::skin()->text("root/tutorial/@game_quests_done"));
    EXPECT_TRUE(game().has_mark("all_quests_done"));
    ASSERT_TRUE(game_.run_until([&] { return town->message_screen()->control()->is_visible(); }, 60));
    game_.press(platform::vk::Return);
    ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == town.get(); }, 60));
    auto* first = town->message_screen();
    game_.screens().push_screen(made("cover").get());
    game_.run(2);
    EXPECT_EQ(town->message_screen(), first) << "no second message";
}

TEST_F(TownScreenTest, AWonGameLeavesTheTown) {
    auto town = open_town(stand_ins());
    auto cover = made("cover");
    game_.screens().push_screen(cover.get());
    game_.run(2);
    game().set_mark("win");
    close_top();
    EXPECT_EQ(game_.stack_size(), 1u);
    EXPECT_FALSE(game().is_in_town());
}

TEST_F(TownScreenTest, TheTalkCursorShowsOverOpaquePixelsOfAGiverInFullView) {
    auto town = open_town(stand_ins());
    game_.run(120);
    // bob stands at (200, 400); his picture's left column is transparent.
    const struct {
        int x, y, kind;
        const char* where;
    } cases[] = {{210, 420, 9, "an opaque pixel"},
                 {200, 420, 1, "the transparent column"},
                 {20, 20, 1, "the town"},
                 {215, 450, 9, "another opaque pixel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        game_.move_mouse(c.x, c.y);
        game_.run(2);
        EXPECT_EQ(app().cursor_manager().kind(), c.kind);
    }
    // A giver in mid-fade takes no mouse.
    game_.move_mouse(20, 20);
    game_.run(2);
    town->holder("bob")->set_alpha(0.5f);
    game_.move_mouse(210, 420);
    game_.run(1);
    EXPECT_EQ(app().cursor_manager().kind(), 1);
}

TEST_F(TownScreenTest, AClickOnAGiverOpensItsDialogue) {
    auto town = open_town(stand_ins());
    game_.run(120);
    game_.click(200, 420);
    game_.run(2);
    EXPECT_EQ(game_.top_screen(), town.get()) << "the transparent column is no click";
    game_.click(210, 420);
    game_.run(2);
    EXPECT_EQ(top_name(), "dialog sb");
}

TEST_F(TownScreenTest, TheTalkerAndFarmBalloons) {
    game().enable_zeda(givers_town);
    auto town = open_town(stand_ins());
    game_.run(120);
    ASSERT_NE(town->talker_balloon(), nullptr) << "the large giver in full view";
    EXPECT_EQ(town->zeda_balloon(), nullptr) << "the farm balloon waits while the talker's is up";
    game_.run(1100);
    EXPECT_EQ(town->zeda_balloon(), nullptr);
    town->on_holder_click("alice");
    EXPECT_TRUE(user().has_seen_hint("town_talker_large"));
    EXPECT_EQ(town->talker_balloon(), nullptr);
    close_top();
    EXPECT_NE(town->zeda_balloon(), nullptr) << "shown once the talker's balloon was clicked away";
    game_.run(150);
    EXPECT_EQ(town->talker_balloon(), nullptr) << "seen, it does not come back";
}

TEST_F(TownScreenTest, TheFarmBalloonComesAfterTenSecondsOnlyWithTheFarmOpen) {
    user().add_seen_hint("town_talker_large");
    auto town = open_town(stand_ins());
    EXPECT_FALSE(town->to_zeda().is_enabled());
    game_.run(600);
    EXPECT_EQ(town->zeda_balloon(), nullptr);
    EXPECT_FLOAT_EQ(town->balloon_countdown(), 10.0f) << "no count without a farm";
    game().enable_zeda(givers_town);
    auto cover = made("cover");
    game_.screens().push_screen(cover.get());
    game_.run(2);
    close_top();
    EXPECT_TRUE(town->to_zeda().is_enabled());
    // The balloon comes when the ten seconds have been counted down to nothing.
    float last = 0.0f;
    ASSERT_TRUE(wait_for_balloon([&] { return town->zeda_balloon() != nullptr; },
                                 [&] { return town->balloon_countdown(); }, last));
    EXPECT_LT(last, 0.05f);
    EXPECT_FLOAT_EQ(town->balloon_countdown(), 10.0f);
    // Opened downwards, it points at 30 pixels below the farm button's middle: its tail, 20
    // pixels in from its right side, on its top edge.
    const tovek::tandry::Tooltip& balloon = *town->zeda_balloon();
    const tovek::math::Point2I button = town->to_zeda().absolute_position();
    const tovek::math::Dimensions2I size = town->to_zeda().dimensions();
    const tovek::math::Point2I point(button.x + size.width / 2, button.y + size.height / 2 + 30);
    EXPECT_TRUE(balloon.is_flipped_vertical());
    EXPECT_FALSE(balloon.is_flipped_horizontal());
    EXPECT_EQ(balloon.position(), tovek::math::Point2I(point.x + 20 - balloon.dimensions().width, point.y));
}

TEST_F(TownScreenTest, TheTownsFrame) {
    user().add_seen_hint("town_talker_large");
    auto town = open_town(stand_ins());
    game_.run(150);
    expect_golden("town");
}

TEST_F(TownScreenTest, EscapeAsksTheTownForTheGameMenu) {
    readme_keys::expect_readme_row(readme_keys::escape_in_a_town);
    auto town = open_town(stand_ins());
    game_.press(platform::vk::Escape);
    game_.run(3);
    EXPECT_EQ(top_name(), "menu");
    EXPECT_FALSE(town->town().is_finished());
}

TEST_F(TownScreenTest, ScreensThisBuildLacksAreToldInABox) {
    game().enable_zeda(givers_town);
    auto town = open_town(AdventureScreens{});
    const struct {
        const char* what;
        std::function<void()> act;
        std::wstring text;
    } cases[] = {{"dialogue", [&] { town->on_holder_click("alice"); }, L"The quest dialogue screen is not built yet."},
                 {"choice", [&] { town->on_holder_click("carol"); }, L"The quest choice screen is not built yet."},
                 {"shop", [&] { town->on_zeda_button(); }, L"The farm shop screen is not built yet."},
                 {"menu", [&] { town->town().finish(); }, L"The game menu screen is not built yet."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        game_.run(2);
        auto* box = game_.top<MessageScreen>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().spot()->text(), c.text);
        ASSERT_TRUE(game_.run_until([&] { return box->control()->is_visible(); }, 60));
        game_.press(platform::vk::Return);
        ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == town.get(); }, 60));
        game_.run(2);
        EXPECT_EQ(game_.top_screen(), town.get()) << "nothing opens again by itself";
    }
    EXPECT_FALSE(town->reopen_shop_pending());
}

}  // namespace
