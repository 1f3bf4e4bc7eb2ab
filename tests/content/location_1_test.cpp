// Meadowbrook's first days on the shipped game, played by the adventure script from a new
// profile to the farmer's five camomiles delivered: at each checkpoint the screens on the stack
// and the game's state are what the road promises; no plant is lost on the first day; every save
// made as a day changes reads back to the same state and writes the same bytes; the game folder
// stays as it was; the farmer's question, the first day's flower balloon and the bouquets
// tutorial match their golden frames; every tutorial hint on the way points into its cut-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/content/adventure_script.h"

namespace content_test {

// The run has a process of its own, named after its suite: content.location_1.
class location_1 : public AdventureRun {};

TEST_F(location_1, FromANewProfileToTheFirstQuestDelivered) {
    AdventureScript& script = this->script();
    take_frames();
    script.play_to_q1_delivered();
    const test_support::DemoOutcome outcome = play("location_1");
    Player& player = this->player();
    ASSERT_EQ(player.stuck(), "") << "moves done: " << ::testing::PrintToString(player.done());
    ASSERT_TRUE(player.finished()) << "moves done: " << ::testing::PrintToString(player.done());
    EXPECT_FALSE(entry().failed());
    EXPECT_FALSE(outcome.stalled);

    // The first day, as the end-to-end run plays it.
    const FirstRunNotes& day_1 = script.first_day();
    EXPECT_EQ(day_1.camomiles_asked, 5);
    EXPECT_TRUE(day_1.day_1_began_saved);
    EXPECT_GT(day_1.gathered, 0);
    EXPECT_GT(day_1.watered, 0);

    const Checkpoint* ended = script.at("day 1 ended");
    ASSERT_NE(ended, nullptr);
    EXPECT_EQ(ended->stack, (Stack{"menu", "map", "town", "shop"}));
    EXPECT_EQ(ended->state.day, 1) << ended->state.text();
    EXPECT_GT(ended->state.level, 1) << "day 1 reaches level 2: " << ended->state.text();
    EXPECT_EQ(ended->state.farms, (std::set<std::string>{"location_1"}));
    EXPECT_EQ(ended->state.towns, (std::set<std::string>{"location_1"}));
    EXPECT_EQ(ended->state.quests.at("q1_welcome"), "open") << ended->state.text();
    EXPECT_EQ(ended->state.offered.count("farmer:deliver"), 1u) << ended->state.text();
    EXPECT_EQ(ended->state.marks.count("first_vegetation"), 1u) << ended->state.text();
    EXPECT_GT(ended->state.products, 0) << ended->state.text();
    EXPECT_LT(ended->state.products, day_1.camomiles_asked) << "fewer than the farmer asks for";
    // No plant is lost on the first day: the planted ridges of its start all stand, none dead.
    EXPECT_EQ(ended->state.planted, script.planted_at_day_1_start()) << ended->state.text();
    EXPECT_EQ(ended->state.dead, 0) << ended->state.text();

    // The bouquets tutorial makes up four camomiles, ties three into order 0 and sells it.
    const Checkpoint* bouquets = script.at("bouquets");
    const Checkpoint* sold = script.at("bouquet sold");
    ASSERT_NE(bouquets, nullptr);
    ASSERT_NE(sold, nullptr);
    EXPECT_EQ(bouquets->stack, (Stack{"menu", "map", "town", "shop", "bouquets"}));
    EXPECT_EQ(bouquets->state.products, std::max(4, ended->state.products)) << bouquets->state.text();
    EXPECT_EQ(sold->state.products, bouquets->state.products - 3) << sold->state.text();
    EXPECT_GT(sold->state.money, bouquets->state.money) << "the bouquet is paid";
    EXPECT_EQ(sold->seen_hints.count("can_buy_water"), 1u) << "the visit lets water be bought";

    // A second day gathers the rest; the farmer takes five and pays 50.
    const Checkpoint* day_2 = script.at("day 2 ended");
    const Checkpoint* delivered = script.at("q1 delivered");
    ASSERT_NE(day_2, nullptr);
    ASSERT_NE(delivered, nullptr);
    EXPECT_EQ(day_2->stack, (Stack{"menu", "map", "town"})) << "the quest can go on: the town, not the shop";
    EXPECT_EQ(day_2->state.day, 2) << day_2->state.text();
    EXPECT_GE(day_2->state.products, 5) << day_2->state.text();
    EXPECT_EQ(day_2->state.marks.count("shop_ridges"), 1u) << day_2->state.text();
    EXPECT_EQ(delivered->stack, (Stack{"menu", "map", "town"}));
    EXPECT_EQ(delivered->state.quests.at("q1_welcome"), "done") << delivered->state.text();
    EXPECT_EQ(delivered->state.offered.count("farmer:deliver"), 0u) << delivered->state.text();
    EXPECT_EQ(delivered->state.money, day_2->state.money + 50) << delivered->state.text();
    EXPECT_EQ(delivered->state.products, day_2->state.products - 5) << delivered->state.text();
    for (const char* mark : {"shop_box", "shop_barrel"})
        EXPECT_EQ(delivered->state.marks.count(mark), 1u) << mark << "\n" << delivered->state.text();

    // Saves at every new day: read back to the same state, written again byte for byte; nothing
    // is written under the game folder.
    expect_saves_reload_and_the_game_folder_unchanged(2);
    expect_golden_frames({"quest_dialog_farmer_question", "farm_day_1_flower_balloon", "bouquets_tutorial"});
    expect_hints_pointing_into_their_cut_outs(
        {"town_talker", "flower", "bouquets_1", "bouquets_2", "bouquets_3", "bouquets_4", "full_bouquet"});
}

}  // namespace content_test
