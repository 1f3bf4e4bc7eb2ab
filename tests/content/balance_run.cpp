// The balance of the shipped adventure: a player without the developer's keys (gathering what
// is ripe, watering what is thirsty, hitting every bug, selling what no quest needs, buying water
// and plants, answering every quest as soon as it can be answered) plays from a new profile to
// the win at a fixed seed. It must meet something new every two or three days (the helper and
// the second town by day 6 to 8), win on day 14 to 16, rise at most one level a day on its first
// three days and lose no plant on the first day. A second player follows only the balloons in
// the farm shop for its first five days (so water can be bought only once the bouquets screen
// has been seen) and must lose no plant in them. A casual player (a second to react, a fifth of
// its clicks missing, buying only what the balloons show) wins at the same pace, and at most two
// days later after leaving its field alone for two days, losing every plant.
//
// The figures (days to the win, money earned, the day each quest was done) are printed for the
// content's notes.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <set>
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

std::string levels_text(const BalanceScript& script) {
    std::string text;
    for (const auto& [day, level] : script.levels_by_day())
        text += (text.empty() ? "" : ", ") + std::string("day ") + std::to_string(day) + " level " + std::to_string(level);
    return text;
}

std::string field_hints_text(const BalanceScript& script) {
    std::string text;
    for (const auto& [day, hints] : script.field_hints_by_day())
        for (const std::string& hint : hints)
            text += (text.empty() ? "" : ", ") + std::string("day ") + std::to_string(day) + " " + hint;
    return text.empty() ? "none" : text;
}

std::string losses_text(const BalanceScript& script) {
    std::string text;
    for (const auto& [day, lost] : script.plants_lost_by_day())
        text += (text.empty() ? "" : ", ") + std::to_string(lost) + " on day " + std::to_string(day);
    return text.empty() ? "none" : text;
}

}  // namespace

// The perfect and the casual player win on one of these days; the casual player who loses
// every plant on its first two days may take two days more.
constexpr int first_win_day = 14;
constexpr int last_win_day = 16;

// The run has a process of its own: content.balance.
class balance : public BalanceRun {
protected:
    // The run printed, and judged as every player's: it won, the quests of the road done one
    // after another, the last on the day of the win.
    void expect_a_win(const char* name, const test_support::DemoOutcome& outcome);
    // The pace the perfect and the casual player meet: the win on day 14 to 16, something new
    // every two or three days, at most one level a day at first.
    void expect_the_pace();
};

void balance::expect_a_win(const char* name, const test_support::DemoOutcome& outcome) {
    BalanceScript& script = this->script();
    std::printf("%s: won on day %d, money earned %d; %s; plants lost: %s; bought %d plants and %d water, sold "
                "%d products; %s; hints over the field: %s\n",
                name, script.days_to_win(), script.money_earned(), quest_days_text(script).c_str(),
                losses_text(script).c_str(), script.plants_bought(), script.water_bought(), script.products_sold(),
                levels_text(script).c_str(), field_hints_text(script).c_str());
    ASSERT_EQ(player().stuck(), "") << "moves done: " << ::testing::PrintToString(player().done());
    ASSERT_TRUE(player().finished()) << "moves done: " << ::testing::PrintToString(player().done());
    EXPECT_FALSE(entry().failed());
    EXPECT_FALSE(outcome.stalled);
    EXPECT_GT(script.days_to_win(), 0);
    EXPECT_GT(script.money_earned(), 0);
    int last = 0;
    for (const std::string& quest : road) {
        SCOPED_TRACE(quest);
        ASSERT_EQ(script.quest_days().count(quest), 1u) << quest_days_text(script);
        EXPECT_GE(script.quest_days().at(quest), last);
        last = script.quest_days().at(quest);
    }
    EXPECT_EQ(last, script.days_to_win());
    // The first day stops the field for at most three hints.
    const auto day_1_hints = script.field_hints_by_day().find(1);
    EXPECT_LE(day_1_hints == script.field_hints_by_day().end() ? 0u : day_1_hints->second.size(), 3u)
        << field_hints_text(script);
}

void balance::expect_the_pace() {
    BalanceScript& script = this->script();
    EXPECT_GE(script.days_to_win(), first_win_day);
    EXPECT_LE(script.days_to_win(), last_win_day);
    // Something new every two or three days: the helper and the second town on day 6 to 8, and
    // each quest done within three days of the one before (the market's among them).
    EXPECT_GE(script.quest_days().at("q2_bouquets"), 6) << quest_days_text(script);
    EXPECT_LE(script.quest_days().at("q2_bouquets"), 8) << quest_days_text(script);
    std::set<int> days{1};
    for (const auto& [quest, day] : script.quest_days())
        days.insert(day);
    for (auto day = std::next(days.begin()); day != days.end(); ++day)
        EXPECT_LE(*day - *std::prev(day), 3) << "day " << *day << ": " << quest_days_text(script);
    // At most one level a day on the first three days, counted from the level of the new game
    // (noted before its first day, as day 0).
    ASSERT_EQ(script.levels_by_day().count(0), 1u) << levels_text(script);
    int level = script.levels_by_day().at(0);
    for (int day = 1; day <= 3; ++day) {
        ASSERT_EQ(script.levels_by_day().count(day), 1u) << levels_text(script);
        EXPECT_LE(script.levels_by_day().at(day) - level, 1) << "day " << day << ": " << levels_text(script);
        level = script.levels_by_day().at(day);
    }
}

TEST_F(balance, EveryRuleWinsOnDayFourteenToSixteen) {
    BalanceScript& script = this->script();
    script.play_to_the_win();
    const test_support::DemoOutcome outcome = play("balance", 600000);
    expect_a_win("balance", outcome);
    if (HasFatalFailure())
        return;
    expect_the_pace();

    // No plant lost on the first day: the ridges planted when it began all stand at its end.
    const Checkpoint* day_1 = script.at("day 1 ended");
    ASSERT_NE(day_1, nullptr);
    EXPECT_EQ(day_1->state.planted, script.planted_at_day_1_start()) << day_1->state.text();
    EXPECT_EQ(day_1->state.dead, 0) << day_1->state.text();
    EXPECT_EQ(script.plants_lost_up_to(1), 0) << losses_text(script);

    expect_saves_reload_and_the_game_folder_unchanged(14);
}

TEST_F(balance, ACasualPlayerWinsOnDayFourteenToSixteenToo) {
    BalanceScript& script = this->script();
    script.play_to_the_win(BalanceScript::casual());
    const test_support::DemoOutcome outcome = play("casual", 600000);
    expect_a_win("casual", outcome);
    if (HasFatalFailure())
        return;
    expect_the_pace();
    expect_saves_reload_and_the_game_folder_unchanged(14);
}

// Left alone on days 1 and 2, every plant withers or is eaten; money from the sale of what is
// left, the snails chased off an empty field and the cheap camomile buy the next plants.
TEST_F(balance, ACasualPlayerWhoLosesEveryPlantOnTheFirstTwoDaysStillWins) {
    BalanceScript& script = this->script();
    script.play_to_the_win(BalanceScript::casual(2));
    const test_support::DemoOutcome outcome = play("casual_losses", 600000);
    expect_a_win("casual, every plant lost on days 1 and 2", outcome);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(script.living_at_day_end().count(2), 1u);
    EXPECT_EQ(script.living_at_day_end().at(2), 0) << losses_text(script);
    EXPECT_GT(script.plants_lost_up_to(2), 0) << losses_text(script);
    EXPECT_LE(script.days_to_win(), last_win_day + 2);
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
