// The balance of the shipped adventure: a player without the developer's keys (gathering what
// is ripe, watering what is thirsty, hitting every bug, selling what no quest needs, buying water
// and plants, answering every quest as soon as it can be answered) plays from a new profile to
// the win at a fixed seed. It must win in 15 to 25 days and lose no plant on the first day. A
// second player follows only the balloons in the farm shop for its first five days (so water can
// be bought only once the bouquets screen has been seen) and must lose no plant in them.
//
// The figures (days to the win, money earned, the day each quest was done) are printed for the
// content's notes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/content/balance_player.h"

namespace content_test {

namespace {

// The road's quests in their order.
const std::vector<std::string> road = {"q1_welcome", "q2_bouquets", "q3_keys", "q4_flour", "q5_challenge"};

std::string quest_days_text(const BalanceScript& script) {
    std::string text;
    for (const auto& [quest, day] : script.quest_days())
        text += (text.empty() ? "" : ", ") + quest + " day " + std::to_string(day);
    return text;
}

std::string losses_text(const BalanceScript& script) {
    std::string text;
    for (const auto& [day, lost] : script.plants_lost_by_day())
        text += (text.empty() ? "" : ", ") + std::to_string(lost) + " on day " + std::to_string(day);
    return text.empty() ? "none" : text;
}

}  // namespace

// The run has a process of its own: content.balance.
class balance : public BalanceRun {};

TEST_F(balance, EveryRuleWinsInFifteenToTwentyFiveDays) {
    BalanceScript& script = this->script();
    script.play_to_the_win();
    const test_support::DemoOutcome outcome = play("balance", 600000);
    std::printf("balance: won on day %d, money earned %d; %s; plants lost: %s; bought %d plants and %d water, sold "
                "%d products\n",
                script.days_to_win(), script.money_earned(), quest_days_text(script).c_str(),
                losses_text(script).c_str(), script.plants_bought(), script.water_bought(), script.products_sold());
    ASSERT_EQ(player().stuck(), "") << "moves done: " << ::testing::PrintToString(player().done());
    ASSERT_TRUE(player().finished()) << "moves done: " << ::testing::PrintToString(player().done());
    EXPECT_FALSE(entry().failed());
    EXPECT_FALSE(outcome.stalled);

    EXPECT_GE(script.days_to_win(), 15);
    EXPECT_LE(script.days_to_win(), 25);
    EXPECT_GT(script.money_earned(), 0);
    // The quests of the road were done one after another, the last on the day of the win.
    int last = 0;
    for (const std::string& quest : road) {
        SCOPED_TRACE(quest);
        ASSERT_EQ(script.quest_days().count(quest), 1u) << quest_days_text(script);
        EXPECT_GE(script.quest_days().at(quest), last);
        last = script.quest_days().at(quest);
    }
    EXPECT_EQ(last, script.days_to_win());

    // No plant lost on the first day: the ridges planted when it began all stand at its end.
    const Checkpoint* day_1 = script.at("day 1 ended");
    ASSERT_NE(day_1, nullptr);
    EXPECT_EQ(day_1->state.planted, script.planted_at_day_1_start()) << day_1->state.text();
    EXPECT_EQ(day_1->state.dead, 0) << day_1->state.text();
    EXPECT_EQ(script.plants_lost_up_to(1), 0) << losses_text(script);

    expect_saves_reload_and_the_game_folder_unchanged(15);
}

TEST_F(balance, FollowingTheBalloonsLosesNoPlantInFiveDays) {
    BalanceScript& script = this->script();
    script.play_five_days_by_the_balloons();
    const test_support::DemoOutcome outcome = play("balloons", 200000);
    std::printf("balloons: plants lost: %s; bought %d plants and %d water, sold %d products; %s\n",
                losses_text(script).c_str(), script.plants_bought(), script.water_bought(), script.products_sold(),
                quest_days_text(script).c_str());
    ASSERT_EQ(player().stuck(), "") << "moves done: " << ::testing::PrintToString(player().done());
    ASSERT_TRUE(player().finished()) << "moves done: " << ::testing::PrintToString(player().done());
    EXPECT_FALSE(entry().failed());
    EXPECT_FALSE(outcome.stalled);

    EXPECT_EQ(script.plants_lost_up_to(5), 0) << losses_text(script);
    // The balloons led to the bouquets screen, which lets water be bought.
    const Checkpoint* tutorial = script.at("bouquet sold");
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->seen_hints.count("can_buy_water"), 1u);
    expect_saves_reload_and_the_game_folder_unchanged(5);
}

}  // namespace content_test
