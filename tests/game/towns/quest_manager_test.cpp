/*
 * Drives a QuestManager with single quest commands and checks what they do to the game and its
 * farm. Actions go through on_action and conditions through check_condition, often from tables in
 * which each row gets a fresh TownGame. world_digest turns the state into one text, and two equal
 * digests show that a command changed nothing or that a stored state came back. Message boxes are
 * recorded as well, because the manager shows one for a command it does not know. The last tests
 * cover store_state and restore_state, where a restore gives different results with and without a
 * store before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "game/towns/quest_manager.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/zeda/ridge.h"
#include "game/zeda/zeda.h"
#include "platform/message_box.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_command.h"
#include "tests/game/towns/town_test_support.h"
#include "tests/support/recorded_message_boxes.h"

namespace {

using tovek::harvora::Game;
using tovek::harvora::QuestManager;
using tovek::harvora::Zeda;
using tovek::tandry::quests::QuestCommand;

int water_count(Zeda& farm) { return farm.inventory().count("water", "water"); }

// What the actions may change, as one text.
std::string world_digest(Game& game, Zeda& farm) {
    // Only what is written here can be noticed by a comparison. Whether the farm has a well is not
    // part of it, so the well has a test of its own, and the helper and the bug items appear only
    // as a presence and a number of entries.
    std::ostringstream out;
    out << "money " << game.money() << " marks";
    for (const auto& mark : game.marks())
        out << ' ' << mark;
    out << " zedas";
    for (const auto& name : game.enabled_zedas())
        out << ' ' << name;
    out << " towns";
    for (const auto& name : game.enabled_towns())
        out << ' ' << name;
    out << " helper " << (game.helper() != nullptr) << " bug items " << game.bug_items_remaining().size();
    out << " barrels " << farm.water_storage().barrel_count() << '/' << farm.water_storage().max_barrels();
    out << " boxes " << farm.product_storage().box_count() << '/' << farm.product_storage().max_boxes();
    out << " pests " << farm.bug_arriver().pests_key();
    // Three flags without spaces between them, each a 0 or a 1; the first is the permission to buy
    // a well, not the well itself.
    out << " well " << farm.can_buy_well() << farm.buy_water_enabled() << farm.manual_work_enabled();
    out << " ridges " << farm.installed_ridge_count() << '/' << farm.ridge_count() << " planted "
        << farm.planted_ridge_count() << " buy";
    for (const auto& name : farm.buyable_vegetations())
        out << ' ' << name;
    out << " water " << water_count(farm) << " hoes " << game.inventory().count("weapon", "golden_hoe")
        << " vegetation " << farm.inventory().count("vegetation", "bluebell");
    return out.str();
}

struct ActionCase {
    QuestCommand command;
    std::function<void(Game&, Zeda&)> check;
};

TEST(QuestManagerActions, EveryActionChangesTheGameAsItSays) {
    // Names come as a list parted by semicolons, where spaces, repeats and unknown names do no
    // harm. A missing count in add_items means one item, and a large one is cut: 20000 waters add
    // max_added_items to the 5 already there. 'True' with a capital letter counts as false.
    const std::vector<ActionCase> cases = {
        {{"add_items", {{"name", "money"}, {"count", "50"}}}, [](Game& g, Zeda&) { EXPECT_EQ(g.money(), 110); }},
        {{"add_items", {{"name", "money"}}}, [](Game& g, Zeda&) { EXPECT_EQ(g.money(), 61); }},
        {{"add_items", {{"name", "water"}, {"count", "2"}}}, [](Game&, Zeda& f) { EXPECT_EQ(water_count(f), 7); }},
        {{"add_items", {{"name", "water"}, {"count", "20000"}}},
         [](Game&, Zeda& f) { EXPECT_EQ(water_count(f), 5 + QuestManager::max_added_items); }},
        {{"remove_items", {{"name", "money; water; nosuch"}, {"count", "2"}}},
         [](Game& g, Zeda& f) {
             // The count applies to each name by itself: 60 - 2 leaves 58 money and 5 - 2 leaves 3
             // waters, while 'nosuch' is passed over. Taking more than there is, as the next row
             // does, stops at 0.
             EXPECT_EQ(g.money(), 58);
             EXPECT_EQ(water_count(f), 3);
         }},
        {{"remove_items", {{"name", "money"}, {"count", "100"}}}, [](Game& g, Zeda&) { EXPECT_EQ(g.money(), 0); }},
        {{"set_money", {{"count", "7"}}}, [](Game& g, Zeda&) { EXPECT_EQ(g.money(), 7); }},
        {{"set_pests_key", {{"key", "summer"}}},
         [](Game&, Zeda& f) { EXPECT_EQ(f.bug_arriver().pests_key(), "summer"); }},
        {{"enable_zeda", {{"name", "location_2; location_3"}}},
         [](Game& g, Zeda&) {
             // No zeda is enabled at the start, so the two names are the whole set.
             EXPECT_EQ(g.enabled_zedas(), (std::set<std::string>{"location_2", "location_3"}));
         }},
        {{"enable_town", {{"name", "location_2;location_2"}}},
         [](Game& g, Zeda&) {
             // location_1 is a town enabled from the start and stays so; naming location_2 twice
             // adds it once.
             EXPECT_EQ(g.enabled_towns(), (std::set<std::string>{"location_1", "location_2"}));
         }},
        {{"disable_town", {{"name", "location_1"}}}, [](Game& g, Zeda&) { EXPECT_TRUE(g.enabled_towns().empty()); }},
        {{"disable_zeda", {{"name", "location_1"}}}, [](Game& g, Zeda&) { EXPECT_TRUE(g.enabled_zedas().empty()); }},
        {{"set_mark", {{"mark", "a"}}}, [](Game& g, Zeda&) { EXPECT_TRUE(g.has_mark("a")); }},
        {{"reset_mark", {{"mark", "seen"}}}, [](Game& g, Zeda&) { EXPECT_FALSE(g.has_mark("seen")); }},
        {{"enable_helper", {}}, [](Game& g, Zeda&) { EXPECT_NE(g.helper(), nullptr); }},
        {{"disable_helper", {}}, [](Game& g, Zeda&) { EXPECT_EQ(g.helper(), nullptr); }},
        {{"enable_bug_item", {{"item", "key"}, {"count", "3"}}},
         [](Game& g, Zeda&) {
             EXPECT_EQ(g.bug_item_remaining("key"), 3);
             EXPECT_TRUE(g.item_creator().contains("key"));
         }},
        {{"reset_bug_item", {{"item", "feather"}}},
         [](Game& g, Zeda&) { EXPECT_EQ(g.bug_item_remaining("feather"), 0); }},
        {{"remove_all_vegetations", {}}, [](Game&, Zeda& f) { EXPECT_EQ(f.planted_ridge_count(), 0); }},
        {{"remove_vegetation", {{"name", "romashka; romashka"}}},
         [](Game&, Zeda& f) { EXPECT_EQ(f.planted_ridge_count(), 1) << "the bluebell stays"; }},
        {{"remove_vegetation", {{"name", "bluebell"}}}, [](Game&, Zeda& f) { EXPECT_EQ(f.planted_ridge_count(), 1); }},
        {{"add_vegetation", {{"name", "bluebell; nosuch"}}},
         [](Game&, Zeda& f) { EXPECT_EQ(f.planted_ridge_count(), 3); }},
        {{"enable_buy_vegetation", {{"name", "romashka_big"}}},
         [](Game&, Zeda& f) {
             const auto& buy = f.buyable_vegetations();
             EXPECT_NE(std::find(buy.begin(), buy.end(), "romashka_big"), buy.end());
         }},
        {{"disable_buy_vegetation", {{"name", "cactus"}}},
         [](Game&, Zeda& f) {
             const auto& buy = f.buyable_vegetations();
             EXPECT_EQ(std::find(buy.begin(), buy.end(), "cactus"), buy.end());
         }},
        {{"enable_buy_well", {{"enable", "true"}}}, [](Game&, Zeda& f) { EXPECT_TRUE(f.can_buy_well()); }},
        {{"add_well", {}}, [](Game&, Zeda& f) { EXPECT_TRUE(f.has_well()); }},
        {{"enable_buy_water", {{"enable", "false"}}}, [](Game&, Zeda& f) { EXPECT_FALSE(f.buy_water_enabled()); }},
        {{"enable_manual_work", {{"enable", "True"}}}, [](Game&, Zeda& f) { EXPECT_FALSE(f.manual_work_enabled()); }},
        {{"set_max_barrels", {{"count", "2"}}}, [](Game&, Zeda& f) { EXPECT_EQ(f.water_storage().max_barrels(), 2); }},
        {{"set_barrels", {{"count", "2"}}},
         [](Game&, Zeda& f) {
             // The count is the number of barrels, not of waters; the water then goes up to the
             // farm's capacity.
             EXPECT_EQ(f.water_storage().barrel_count(), 2);
             EXPECT_EQ(water_count(f), f.water_capacity()) << "the barrels are filled";
         }},
        {{"set_max_boxes", {{"count", "1"}}}, [](Game&, Zeda& f) { EXPECT_EQ(f.product_storage().max_boxes(), 1); }},
        {{"set_boxes", {{"count", "2"}}}, [](Game&, Zeda& f) { EXPECT_EQ(f.product_storage().box_count(), 2); }},
        {{"set_ridges", {{"installed", "2"}, {"not_installed", "2"}}},
         [](Game&, Zeda& f) {
             // ridge_count takes in the ridges that are not installed: 2 + 2 = 4.
             EXPECT_EQ(f.installed_ridge_count(), 2);
             EXPECT_EQ(f.ridge_count(), 4);
         }},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.command.name + " " + (c.command.params.empty() ? "" : c.command.params.begin()->second));
        town_test::TownGame world;
        Game& game = world.game();
        Zeda& farm = world.farm();
        // Five waters (the start's), a mark, a bluebell beside the start's romashka.
        ASSERT_EQ(water_count(farm), 5);
        game.set_mark("seen");
        world.manager().on_action({"add_vegetation", {{"name", "bluebell"}}});
        // The vegetation rows count from these two: removing either name leaves 1, and one more
        // bluebell makes 3.
        ASSERT_EQ(farm.planted_ridge_count(), 2);
        // Fixes the sum the money rows start from, for instance 60 + 50 = 110.
        game.set_money(60);
        // Without a helper to begin with, the check for a null helper would hold even if the
        // action did nothing.
        if (c.command.name == "disable_helper")
            world.manager().on_action({"enable_helper", {}});
        test_support::RecordedMessageBoxes boxes;
        world.manager().on_action(c.command);
        c.check(game, farm);
        // An unknown action would show a box, so an empty list also proves that the row names an
        // action the manager knows.
        EXPECT_TRUE(platform::shown_message_boxes().empty());
    }
}

TEST(QuestManagerActions, AnActionWithoutItsRequiredParameterChangesNothing) {
    // Besides missing parameters, the rows hold unknown item names and counts of 0 and below.
    // set_ridges needs both its numbers, so either one alone must leave the ridges as they are.
    // golden_hoe serves for the bad counts because the digest counts it.
    const std::vector<QuestCommand> cases = {
        {"enable_bug_item", {{"item", "key"}}},
        {"enable_bug_item", {{"count", "1"}}},
        {"reset_bug_item", {}},
        {"add_items", {{"count", "5"}}},
        {"add_items", {{"name", "nosuch"}}},
        {"add_items", {{"name", "golden_hoe"}, {"count", "0"}}},
        {"add_items", {{"name", "golden_hoe"}, {"count", "-3"}}},
        {"remove_items", {{"count", "1"}}},
        {"remove_items", {{"name", "nosuch"}}},
        {"set_money", {}},
        {"set_pests_key", {}},
        {"enable_zeda", {}},
        {"enable_town", {}},
        {"disable_zeda", {}},
        {"disable_town", {}},
        {"set_mark", {}},
        {"reset_mark", {}},
        {"remove_vegetation", {}},
        {"add_vegetation", {}},
        {"enable_buy_vegetation", {}},
        {"disable_buy_vegetation", {}},
        {"enable_buy_well", {}},
        {"enable_buy_water", {}},
        {"enable_manual_work", {}},
        {"set_max_barrels", {}},
        {"set_barrels", {}},
        {"set_max_boxes", {}},
        {"set_boxes", {}},
        {"set_ridges", {{"installed", "1"}}},
        {"set_ridges", {{"not_installed", "1"}}},
        {"add_vegetation", {{"name", "nosuch"}}},
    };
    for (const QuestCommand& command : cases) {
        SCOPED_TRACE(command.name);
        town_test::TownGame world;
        const std::string before = world_digest(world.game(), world.farm());
        test_support::RecordedMessageBoxes boxes;
        world.manager().on_action(command);
        EXPECT_EQ(world_digest(world.game(), world.farm()), before);
        // A known action that lacks something is skipped without a message; the box is kept for
        // unknown names.
        EXPECT_TRUE(platform::shown_message_boxes().empty());
    }
}

TEST(QuestManagerActions, AddVegetationWithEveryRidgePlantedLeavesTheInventoryAsItWas) {
    town_test::TownGame world;
    Game& game = world.game();
    // One of the three installed ridges is planted at the start, so two bluebells fill the rest.
    for (int i = 0; i < 2; ++i)
        world.manager().on_action({"add_vegetation", {{"name", "bluebell"}}});
    ASSERT_EQ(world.farm().planted_ridge_count(), 3);
    const std::string before = world_digest(game, world.farm());
    // A bluebell that finds no ridge must not end up in the inventory either.
    const int bluebells = world.farm().inventory().count("vegetation", "bluebell");
    world.manager().on_action({"add_vegetation", {{"name", "bluebell"}}});
    EXPECT_EQ(world_digest(game, world.farm()), before);
    EXPECT_EQ(world.farm().inventory().count("vegetation", "bluebell"), bluebells);
}

TEST(QuestManagerActions, SetBarrelsFillsTheBarrelsWhateverWaterThereWas) {
    // Starts from no water, from a little and from more: the action has to end at the capacity
    // each time, not add a fixed amount to what is held.
    for (const int held : {0, 3, 40}) {
        town_test::TownGame world;
        Zeda& farm = world.farm();
        // Asks for more than the farm holds, to clear the five waters of the start before the
        // exact number is put in.
        farm.inventory().remove(tovek::harvora::Water(), 1000);
        for (int i = 0; i < held; ++i)
            farm.inventory().add(std::make_shared<tovek::harvora::Water>());
        world.manager().on_action({"set_barrels", {{"count", "3"}}});
        EXPECT_EQ(farm.water_storage().barrel_count(), 3);
        EXPECT_EQ(water_count(farm), farm.water_capacity()) << held;
    }
}

TEST(QuestManagerActions, AnUnknownActionShowsItsNameInABox) {
    town_test::TownGame world;
    const std::string before = world_digest(world.game(), world.farm());
    test_support::RecordedMessageBoxes boxes;
    world.manager().on_action({"fly_away", {{"to", "moon"}}});
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_EQ(platform::shown_message_boxes()[0].title, "Can't find quest action");
    // Only the name is shown; the parameter 'moon' does not appear.
    EXPECT_EQ(platform::shown_message_boxes()[0].text, "fly_away");
    EXPECT_EQ(world_digest(world.game(), world.farm()), before);
}

struct ConditionCase {
    QuestCommand command;
    bool expected;
};

TEST(QuestManagerConditions, EveryConditionAsATable) {
    // have_items holds from the exact count upwards: 60 money meets 60 but not 61, and 5 waters
    // meet 5 but not 6. An unknown name fails even for a count of 0, and a missing parameter makes
    // the condition false instead of showing a box. A day_delay of 0 holds at its first
    // evaluation, while a delay of 1 does not.
    const std::vector<ConditionCase> cases = {
        {{"have_items", {{"name", "money"}, {"count", "60"}}}, true},
        {{"have_items", {{"name", "money"}, {"count", "61"}}}, false},
        {{"have_items", {{"name", "water"}, {"count", "5"}}}, true},
        {{"have_items", {{"name", "water"}, {"count", "6"}}}, false},
        {{"have_items", {{"name", "simple_sword"}, {"count", "1"}}}, true},
        {{"have_items", {{"name", "nosuch"}, {"count", "0"}}}, false},
        {{"have_items", {{"name", "money"}}}, false},
        {{"have_items", {{"count", "0"}}}, false},
        {{"have_mark", {{"mark", "seen"}}}, true},
        {{"have_mark", {{"mark", "unseen"}}}, false},
        {{"have_mark", {}}, false},
        {{"have_empty_ridge", {}}, true},
        {{"day_delay", {{"delay", "0"}, {"id", "a"}}}, true},
        {{"day_delay", {{"delay", "1"}, {"id", "a"}}}, false},
        {{"day_delay", {{"id", "a"}}}, false},
        {{"day_delay", {{"delay", "0"}}}, false},
    };
    // Evaluating day_delay writes its start into the manager, so the rows that share the id 'a'
    // get separate worlds.
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.command.name + " " + (c.command.params.empty() ? "" : c.command.params.begin()->second));
        town_test::TownGame world;
        world.game().set_mark("seen");
        test_support::RecordedMessageBoxes boxes;
        EXPECT_EQ(world.manager().check_condition(c.command), c.expected);
        EXPECT_TRUE(platform::shown_message_boxes().empty());
    }
}

TEST(QuestManagerConditions, DebugQuestsMakesHaveItemsHoldEvenWithoutParameters) {
    town_test::TownGame world;
    town_test::DebugQuests debug;
    // In debug mode have_items gives true whatever its parameters are, so an empty list and an
    // unknown item pass alike.
    EXPECT_TRUE(world.manager().check_condition({"have_items", {}}));
    EXPECT_TRUE(world.manager().check_condition({"have_items", {{"name", "nosuch"}, {"count", "9"}}}));
    EXPECT_FALSE(world.manager().check_condition({"have_mark", {{"mark", "x"}}})) << "only have_items";
}

TEST(QuestManagerConditions, HaveEmptyRidgeIsFalseWhenEveryRidgeIsPlanted) {
    town_test::TownGame world;
    // These two and the romashka of the start fill the three installed ridges. The fourth ridge is
    // not installed and does not count as an empty one.
    for (int i = 0; i < 2; ++i)
        world.manager().on_action({"add_vegetation", {{"name", "bluebell"}}});
    EXPECT_FALSE(world.manager().check_condition({"have_empty_ridge", {}}));
}

TEST(QuestManagerConditions, AnUnknownConditionIsFalseAndShowsItsName) {
    town_test::TownGame world;
    test_support::RecordedMessageBoxes boxes;
    EXPECT_FALSE(world.manager().check_condition({"is_sunny", {}}));
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_EQ(platform::shown_message_boxes()[0].title, "Can't find quest condition");
    EXPECT_EQ(platform::shown_message_boxes()[0].text, "is_sunny");
}

TEST(QuestManagerConditions, DayDelayCountsFromTheFirstEvaluation) {
    town_test::TownGame world;
    // The first evaluation notes the current day, here 0, under the id. With a delay of 2 the
    // condition is false on day 0 and day 1 and true on day 2.
    const QuestCommand wait{"day_delay", {{"delay", "2"}, {"id", "w"}}};
    EXPECT_FALSE(world.manager().check_condition(wait));
    world.game().start_new_day();
    EXPECT_FALSE(world.manager().check_condition(wait));
    world.game().start_new_day();
    EXPECT_TRUE(world.manager().check_condition(wait));
    // Later evaluations must not move the start, or the delay would never run out.
    EXPECT_EQ(world.manager().delay_starts().at("w"), 0);
}

TEST(QuestManagerState, StoreThenRestorePutsTheLentStateBack) {
    town_test::TownGame world;
    Game& game = world.game();
    Zeda& farm = world.farm();
    // One enabled zeda and the key 'spring' differ from what restore_state gives without a stored
    // state, so falling back on those defaults would show up in the last comparison.
    game.enable_zeda("location_1");
    farm.set_buy_water_enabled(false);
    farm.bug_arriver().set_pests_key("spring");
    const std::string before = world_digest(game, farm);
    world.manager().on_action({"store_state", {}});
    // Storing raises this flag and restoring lowers it again, so one snapshot serves one restore.
    EXPECT_TRUE(world.manager().zeda_snapshot().stored);
    EXPECT_EQ(world.manager().zeda_snapshot().money, 60);
    EXPECT_EQ(world.manager().zeda_snapshot().installed_ridges, 3);
    EXPECT_EQ(world.manager().zeda_snapshot().ridges, 4);
    // Lends other values through ordinary actions; set_ridges, for example, turns 3 of 4 ridges
    // installed into 4 of 4.
    for (const QuestCommand& lend :
         std::vector<QuestCommand>{{"set_money", {{"count", "999"}}},
                                   {"set_max_barrels", {{"count", "1"}}},
                                   {"set_boxes", {{"count", "2"}}},
                                   {"enable_buy_water", {{"enable", "true"}}},
                                   {"enable_manual_work", {{"enable", "false"}}},
                                   {"set_ridges", {{"installed", "4"}, {"not_installed", "0"}}},
                                   {"enable_helper", {}},
                                   {"set_pests_key", {{"key", "lent"}}}})
        world.manager().on_action(lend);
    // Without a real change here, the equal digests at the end would prove nothing.
    ASSERT_NE(world_digest(game, farm), before);
    world.manager().on_action({"restore_state", {}});
    EXPECT_FALSE(world.manager().zeda_snapshot().stored);
    EXPECT_EQ(world_digest(game, farm), before);
}

TEST(QuestManagerState, RestoreGivesBackOrTakesAwayTheLentWell) {
    // Both directions are needed: the quest lends a well to a farm without one, or takes away the
    // one it had. The digest does not show the well, so has_well is asked directly.
    for (const bool had_well : {false, true}) {
        SCOPED_TRACE(had_well ? "the farm had a well" : "the farm had none");
        town_test::TownGame world;
        Zeda& farm = world.farm();
        if (had_well)
            world.manager().on_action({"add_well", {}});
        ASSERT_EQ(farm.has_well(), had_well);
        world.manager().on_action({"store_state", {}});
        world.manager().on_action({had_well ? "remove_well" : "add_well", {}});
        ASSERT_NE(farm.has_well(), had_well) << "the quest lent or took the well";
        world.manager().on_action({"restore_state", {}});
        EXPECT_EQ(farm.has_well(), had_well);
    }
}

TEST(QuestManagerState, RestoreWithoutStoreOpensEveryLocation) {
    town_test::TownGame world;
    Game& game = world.game();
    Zeda& farm = world.farm();
    farm.bug_arriver().set_pests_key("autumn");
    // With no stored state, restore_state falls back to an open game: all four locations for farms
    // and towns, a helper and the right to buy a well.
    world.manager().on_action({"restore_state", {}});
    const std::set<std::string> all{"location_1", "location_2", "location_3", "location_4"};
    EXPECT_EQ(game.enabled_zedas(), all);
    EXPECT_EQ(game.enabled_towns(), all);
    EXPECT_NE(game.helper(), nullptr);
    EXPECT_TRUE(farm.can_buy_well());
    EXPECT_EQ(farm.bug_arriver().pests_key(), "");
    EXPECT_EQ(farm.product_storage().max_boxes(), 2) << "held to the storage's levels";
    EXPECT_EQ(farm.water_storage().max_barrels(), 3);
}

}  // namespace
