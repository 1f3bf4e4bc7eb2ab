// The game world of one user: its edge cases, a new game, and the order of a new day.
#include "game/world/game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/game_random.h"
#include "foundation/property.h"
#include "game/base/common_param.h"
#include "game/world/game_holder.h"
#include "game/world/item_kinds.h"
#include "tandry/properties/property_manager_registry.h"
#include "tests/game/app/game_world_fixtures.h"

namespace {

using game_world_test::DataFolder;
using game_world_test::FakeZeda;
using game_world_test::Journal;
using game_world_test::TestItem;
using tovek::harvora::Game;

// Gives a test its own data folder, journal and game. The field order matters: the game's parts
// keep plain pointers to the journal and to the folder's start values, and fields are destroyed
// last to first, so the game goes before what it points to.
class GameTest : public ::testing::Test {
protected:
    // Replaces the fixture's game. The new one is built before the old one is destroyed, and
    // references from an earlier call dangle afterwards. The journal is not cleared here, so
    // entries of several games add up in it.
    Game& new_game() {
        game_ = std::make_unique<Game>("adventure", game_world_test::fake_parts(&journal_, data_.common()));
        return *game_;
    }

    DataFolder data_;
    Journal journal_;
    std::unique_ptr<Game> game_;
};

TEST_F(GameTest, ANewGame) {
    // Seeded before construction, so that random draws made while the game is built repeat from
    // run to run.
    tovek::game_random().seed(7);
    Game& game = new_game();
    EXPECT_EQ(game.kind(), "adventure");
    // Both amounts come from gold_at_start="150" in the fixture's language properties: the
    // starting gold counts as earned.
    EXPECT_EQ(game.money(), 150);
    EXPECT_EQ(game.money_earned(), 150);
    EXPECT_EQ(game.day(), 0);
    EXPECT_EQ(game.level(), 0);
    ASSERT_NE(game.weapon(), nullptr);
    EXPECT_EQ(std::string(game.weapon()->name()), "simple_sword");
    EXPECT_EQ(game.inventory().find(*game.weapon()).get(), game.weapon()) << "the inventory's sword is current";
    EXPECT_EQ(game.enabled_towns(), (std::set<std::string>{"location_1"}));
    EXPECT_TRUE(game.new_town_enabled());
    EXPECT_TRUE(game.enabled_zedas().empty());
    EXPECT_EQ(game.location_name(), "") << "no location is current afterwards";
    ASSERT_EQ(game.zedas().count("location_1"), 1u) << "the farm of location_1 holds the start items";
    // The cast holds because fake_parts makes its farms as FakeZeda; the count check above keeps
    // at() from throwing.
    auto& farm = static_cast<FakeZeda&>(*game.zedas().at("location_1"));
    EXPECT_EQ(farm.inventory().count("water", "water"), 4);
    ASSERT_EQ(farm.planted.size(), 1u) << "\"nosuch\" is not in the catalogue: skipped";
    EXPECT_EQ(std::string(farm.planted[0]->name()), "romashka");
    // FakeZeda::plant_vegetation records the plant in planted and does not touch the inventory, so
    // this one romashka was stored by the game in addition to the planted one.
    EXPECT_EQ(farm.inventory().count("vegetation", "romashka"), 1);
    EXPECT_EQ(journal_, (Journal{"make_zeda location_1", "plant romashka"}));
    EXPECT_EQ(game.tutorial().queues().at("town_location_1"), (std::list<std::string>{"town_talker"}));
    ASSERT_NE(game.holder(), nullptr);
    EXPECT_EQ(game.holder()->game(), &game);
    EXPECT_EQ(game.skill_events().events().count("gather_product"), 1u) << "the event table was read";
    EXPECT_EQ(game.skills().level("trade"), 0);
}

TEST_F(GameTest, AnEmptyGameForLoadingHasNothing) {
    // This constructor takes the parts without a kind and applies no start values. The empty
    // journal at the end shows that no farm was made or planted either.
    Game game(game_world_test::fake_parts(&journal_, data_.common()));
    EXPECT_EQ(game.money(), 0);
    EXPECT_EQ(game.weapon(), nullptr);
    EXPECT_EQ(game.holder(), nullptr);
    EXPECT_TRUE(game.enabled_towns().empty());
    EXPECT_TRUE(game.tutorial().queues().empty());
    EXPECT_TRUE(game.item_creator().prototypes().empty());
    EXPECT_TRUE(game.skill_events().events().empty());
    EXPECT_TRUE(journal_.empty());
}

TEST_F(GameTest, MoneyExperienceAndSkillPoints) {
    Game& game = new_game();
    // The steps in skills_xml are 100, 200 and 300, and they add up: levels begin at 100, 300 and
    // 600 experience, then after another 300 each time. So 350 gives level 2 (300 <= 350 < 600),
    // and 900 = 600 + 300 gives level 4. A level brings one skill point. A loss stops at 0 (30 -
    // 50 gives 0, not -20) and leaves the earned total alone, while a gain raises both: 150 + 20 =
    // 170.
    const struct {
        const char* what;
        std::function<void(Game&)> act;
        std::int32_t money, earned, experience, level, points;
    } cases[] = {
        {"the money floor", [](Game& g) { g.set_money(30); g.add_money(-50); }, 0, 150, 0, 0, 0},
        {"a gain is earned", [](Game& g) { g.add_money(20); }, 170, 170, 0, 0, 0},
        {"set_money touches only the money", [](Game& g) { g.set_money(5); }, 5, 150, 0, 0, 0},
        {"two thresholds at once", [](Game& g) { g.add_experience(350); }, 150, 150, 350, 2, 2},
        {"spending more than held changes nothing", [](Game& g) { g.add_experience(100); g.spend_skill_points(2); },
         150, 150, 100, 1, 1},
        {"spending what is held", [](Game& g) { g.add_experience(300); g.spend_skill_points(2); }, 150, 150, 300, 2, 0},
        {"beyond the table in steps of the last", [](Game& g) { g.add_experience(900); }, 150, 150, 900, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game per row, as money, experience and points would otherwise carry over into the
        // next row's values.
        Game& fresh = new_game();
        c.act(fresh);
        EXPECT_EQ(fresh.money(), c.money);
        EXPECT_EQ(fresh.money_earned(), c.earned);
        EXPECT_EQ(fresh.experience(), c.experience);
        EXPECT_EQ(fresh.level(), c.level);
        EXPECT_EQ(fresh.skill_points(), c.points);
    }
    (void)game;
}

TEST_F(GameTest, BugItemCounters) {
    Game& game = new_game();
    game.set_location_name("location_1");
    game.enable_bug_item("lost_key", 3);
    EXPECT_TRUE(game.item_creator().contains("lost_key")) << "a quest-item prototype is registered";
    EXPECT_TRUE(game.bug_item_enabled("lost_key"));
    EXPECT_EQ(game.bug_item_total("lost_key"), 3);
    // Adding the item is what counts it down: 3 - 2 leaves 1.
    for (int i = 0; i < 2; ++i) game.add_item(game.item_creator().create("lost_key"));
    EXPECT_EQ(game.bug_item_remaining("lost_key"), 1);
    game.add_item(game.item_creator().create("lost_key"));
    EXPECT_EQ(game.bug_items_remaining().count("lost_key"), 0u) << "both counters erased at 0";
    // The total is asked for by name and gives 0 for an entry that is gone; it does not throw.
    EXPECT_EQ(game.bug_item_total("lost_key"), 0);
    EXPECT_EQ(game.inventory().count("quest_item", "lost_key"), 3) << "quest items go to the game's inventory";

    game.enable_bug_item("feather", 2);
    game.add_item(game.item_creator().create("feather"));
    // A reset differs from finishing the collection: the entries stay in both maps, which at()
    // below depends on, since it throws for a missing key. An item with 0 remaining is not
    // enabled, although its key is present.
    game.reset_bug_item("feather");
    EXPECT_EQ(game.bug_items_remaining().at("feather"), 0) << "the entries stay, with 0";
    EXPECT_EQ(game.bug_items_total().at("feather"), 0);
    EXPECT_FALSE(game.bug_item_enabled("feather"));
    EXPECT_EQ(game.inventory().count("quest_item", "feather"), 0) << "the held ones were removed";
}

TEST_F(GameTest, ItemsGoWhereTheyBelong) {
    Game& game = new_game();
    auto product = std::make_shared<TestItem>("p_rose", "product");
    product->bonuses = true;
    game.set_location_name("location_1");
    game.add_item(product);
    EXPECT_EQ(game.current_zeda()->inventory().count(*product), 0) << "a product with bonuses is stored nowhere";
    // The product is not told that it was added: on_added would have raised this counter.
    EXPECT_EQ(product->added, 0);
    auto plain = std::make_shared<TestItem>("p_rose", "product");
    game.add_item(plain);
    EXPECT_EQ(game.current_zeda()->inventory().count(*plain), 1);
    // Asked for 5 with one held, it removes that one and returns the number really removed.
    EXPECT_EQ(game.remove_item(*plain, 5), 1);
    // The last argument makes this a game item, not a farm item, so it lands in the game's own
    // inventory.
    auto charm = std::make_shared<TestItem>("charm", "quest_item", false);
    game.add_item(charm);
    // Removal takes two steps: the item is marked, and remove_taken_items then drops it from the
    // inventory.
    charm->mark_removed();
    game.remove_taken_items();
    EXPECT_EQ(game.inventory().count(*charm), 0);
    game.set_location_name("");
    EXPECT_THROW(game.add_item(std::make_shared<TestItem>("p_rose", "product")), tovek::Exception)
        << "a farm item needs a current location";
    EXPECT_THROW(game.zeda(""), tovek::Exception);
    EXPECT_THROW(game.town(""), tovek::Exception);
    // The failed lookups must not leave an entry under the empty name, as access with [] on a map
    // would.
    EXPECT_EQ(game.zedas().count(""), 0u);
}

TEST_F(GameTest, LocationsFlagsAndTheHelper) {
    Game& game = new_game();
    auto helper = std::make_shared<game_world_test::FakeHelper>(&journal_);
    game.set_helper(helper);
    game.set_location_name("location_2");
    // Drops the entries from building the game, so that the comparison below starts with this
    // farm.
    journal_.clear();
    // Entering makes the farm on first use and then hands it to the helper, so make_zeda stands
    // before the helper's entry in the journal.
    const auto farm = game.enter_zeda();
    EXPECT_TRUE(game.is_in_zeda());
    EXPECT_EQ(farm->location_name(), "location_2");
    EXPECT_EQ(helper->farm, "location_2");
    game.leave_zeda();
    EXPECT_FALSE(game.is_in_zeda());
    EXPECT_EQ(journal_, (Journal{"make_zeda location_2", "helper enters location_2", "helper leaves"}));
    EXPECT_EQ(game.zeda("location_2"), farm) << "made once";
    game.enter_town();
    EXPECT_TRUE(game.is_in_town());
    game.set_location_name("location_3");
    EXPECT_FALSE(game.is_in_town()) << "a new location clears both flags";
    // Cleared first, so that the flag seen below can only come from enable_town; location_1 has
    // been enabled since the game began.
    game.clear_new_town_enabled();
    game.enable_town("location_1");
    EXPECT_TRUE(game.new_town_enabled()) << "also when it was enabled already";
    game.enable_zeda("location_2");
    EXPECT_TRUE(game.zeda_enabled("location_2"));
    game.disable_zeda("location_2");
    EXPECT_FALSE(game.zeda_enabled("location_2"));
    // The quest check below needs this too: location_1 was never made as a town here, and an
    // enabled town not yet made counts as unfinished.
    game.disable_town("location_1");
    EXPECT_FALSE(game.town_enabled("location_1"));
    EXPECT_TRUE(game.all_quests_done());
    // Asking for the town makes it. location_3 was never enabled, yet its open quests count, so a
    // made town is asked whether it is enabled or not.
    static_cast<game_world_test::FakeTown&>(*game.town("location_3")).done = false;
    EXPECT_FALSE(game.all_quests_done());
}

// A town a quest has just opened, not yet visited, has quests no one has played: the game is not
// done with its quests until that town, once made, says so.
TEST_F(GameTest, AnEnabledTownNotYetVisitedHoldsUnfinishedQuests) {
    Game& game = new_game();
    ASSERT_TRUE(game.town_enabled("location_1"));
    EXPECT_FALSE(game.all_quests_done()) << "the first town, never entered";
    // Called for its effect: it makes the town, and FakeTown reports its quests done by default.
    game.town("location_1");
    EXPECT_TRUE(game.all_quests_done());
    game.enable_town("location_2");
    EXPECT_FALSE(game.all_quests_done()) << "a town opened by a quest";
    game.town("location_2");
    EXPECT_TRUE(game.all_quests_done());
    static_cast<game_world_test::FakeTown&>(*game.town("location_2")).done = false;
    EXPECT_FALSE(game.all_quests_done());
}

TEST_F(GameTest, AGameWithoutGivenStartValuesReadsItsOwnFromTheCurrentProperties) {
    // ASSERT_NE returns from the function it stands in, here just the lambda: after a failure the
    // test itself goes on with the old value.
    const auto set_gold = [](const std::string& gold) {
        tovek::properties::Properties* group = tovek::tandry::lang_property_manager()->find_properties("root/common");
        ASSERT_NE(group, nullptr);
        ASSERT_NE(group->find_property("gold_at_start"), nullptr);
        group->find_property("gold_at_start")->set_value(gold);
    };
    // With null start values the game reads its own from the published language properties, where
    // the fixture's folder has put 150.
    auto first = std::make_unique<Game>("adventure", game_world_test::fake_parts(&journal_, nullptr));
    EXPECT_EQ(first->money(), 150);
    set_gold("40");
    EXPECT_EQ(first->common_param().gold_at_start(), 40) << "followed while the game lives";
    // The first game goes before the next change, so the 70 cannot reach the second one through
    // it.
    first.reset();
    set_gold("70");
    const Game second("adventure", game_world_test::fake_parts(&journal_, nullptr));
    EXPECT_EQ(second.money(), 70) << "the next game reads the properties as they are now";
}

TEST_F(GameTest, TheTutorialVegetationIsAWeakReferenceOfItsHint) {
    Game& game = new_game();
    auto vegetation = std::make_shared<TestItem>("romashka", "vegetation");
    auto thirsty = std::make_shared<TestItem>("romashka", "vegetation");
    game.set_tutorial_vegetation("flower", vegetation);
    game.set_tutorial_vegetation("water", thirsty);
    EXPECT_EQ(game.tutorial_vegetation("flower"), vegetation);
    EXPECT_EQ(game.tutorial_vegetation("water"), thirsty) << "each hint keeps its own";
    EXPECT_EQ(game.tutorial_vegetation("bug"), nullptr);
    // This drops the last strong reference: had the game kept a shared pointer, the lookup below
    // would still find the vegetation.
    vegetation.reset();
    EXPECT_EQ(game.tutorial_vegetation("flower"), nullptr) << "gone with the vegetation";
    game.set_tutorial_vegetation("water", nullptr);
    EXPECT_EQ(game.tutorial_vegetation("water"), nullptr);
}

TEST_F(GameTest, ANewDayRunsItsStepsInOrder) {
    // This second folder becomes the working folder and publishes its properties in place of the
    // fixture's. The game is declared after it and so is destroyed first, while its start values
    // still exist. The document sets the mark "market" for day 1, the day the game reaches from 0.
    DataFolder marked(game_world_test::items_xml, game_world_test::skills_xml,
                      "<root><common gold_at_start=\"10\" water_at_start=\"0\"/>"
                      "<set_mark_by_day><set marks=\"market\"><market day=\"1\"/></set></set_mark_by_day></root>");
    Game game("adventure", game_world_test::fake_parts(&journal_, marked.common()));
    auto trinket = std::make_shared<TestItem>("trinket", "quest_item", false);
    game.add_item(trinket);
    game.set_location_name("location_1");
    auto& farm = static_cast<FakeZeda&>(*game.current_zeda());
    journal_.clear();
    // FakeZeda::next_day calls this right after its own journal entry, in the middle of
    // start_new_day, so it catches the state the farm's day sees: the day is already 1, the mark
    // is set and the trinket's counter is still 0.
    farm.on_next_day = [&] {
        journal_.push_back("day " + std::to_string(game.day()) + (game.has_mark("market") ? " market" : ""));
        journal_.push_back("items told " + std::to_string(trinket->new_days));
    };
    game.start_new_day();
    EXPECT_EQ(journal_, (Journal{"next_day location_1", "day 1 market", "items told 0"}))
        << "day + 1 and the marks before the farm's day, which saves before the inventory's pass";
    EXPECT_EQ(trinket->new_days, 1);
    EXPECT_EQ(farm.days, 1);
    // Without a current location there is no farm whose day could be run, so the call throws.
    game.set_location_name("");
    EXPECT_THROW(game.start_new_day(), tovek::Exception);
}

}  // namespace
