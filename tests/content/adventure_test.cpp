// The adventure beyond Meadowbrook's first quest, played by the same script from a new profile:
// the mayor's q2 asked, money from the cheat key, market day with the mayor's choice of the
// reward and the sale (chosen by label); Bluebell Hollow: the beekeeper's q3 through its nested
// page, butterflies hunted until their three lost keys are picked up; Windmill Hill: the
// miller's welcome and the tour the town opens, the chat chosen on the choice screen, the
// miller's sunflowers; Rose Garden: the gardener's challenge, whose day the helper plays alone; the win
// with the every-task-done notice, the high scores and the game's end; the farmer's free play.
// At each checkpoint the screens and the game's state are what the road promises; every save
// made as a day changes reads back to the same state and writes the same bytes; the game folder
// stays as it was; the screens of the way match their golden frames (the high scores with the
// new row highlighted); every tutorial hint shown points into its cut-out; the property audit
// finds nothing. The program's own demo of the run, played back, leaves the same files and the
// same last frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/content/adventure_script.h"

namespace content_test {

namespace {

// The count an inventory text ("product/p_sunflower_1 x4, ...") gives the name; 0 without it.
int items_of(const std::string& inventory, const std::string& name) {
    const std::size_t at = inventory.find(name + " x");
    return at == std::string::npos ? 0 : std::atoi(inventory.c_str() + at + name.size() + 2);
}

}  // namespace

// The run has a process of its own, named after its suite: content.adventure.
class adventure : public AdventureRun {
protected:
    // Each channel within a few steps: the core of a glyph drawn in the colour (its edges are
    // blended with what lies below).
    static bool near_colour(std::uint32_t pixel, std::uint32_t colour) {
        for (const int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFFu) - static_cast<int>((colour >> shift) & 0xFFu)) > 24)
                return false;
        return true;
    }

    // The high scores' frame shows the new result's row, and only it, in the highlight colour.
    void expect_the_new_row_highlighted() {
        const HighScoreRows& drawn = script().high_score_rows_drawn();
        EXPECT_EQ(drawn.new_index, 0) << "the new result heads the table";
        ASSERT_EQ(drawn.rows.size(), 10u);
        ASSERT_GT(drawn.row_height, 0);
        const GoldenFrame* frame = nullptr;
        for (const GoldenFrame& taken : script().frames())
            frame = taken.name == "high_scores_new_row" ? &taken : frame;
        ASSERT_NE(frame, nullptr);
        // A row's band: its line, no deeper than the next row's top.
        const int band = std::min(drawn.row_height, drawn.rows[1].y - drawn.rows[0].y);
        ASSERT_GT(band, 0);
        ASSERT_LE(drawn.rows.back().y + band, frame->picture.height);
        std::vector<int> highlighted;
        for (std::size_t row = 0; row < drawn.rows.size(); ++row) {
            int pixels = 0;
            for (int y = drawn.rows[row].y; y < drawn.rows[row].y + band; ++y)
                for (int x = 0; x < frame->picture.width; ++x)
                    pixels += near_colour(frame->picture.argb[static_cast<std::size_t>(y * frame->picture.width + x)],
                                          drawn.selected_color);
            if (pixels > 20)
                highlighted.push_back(static_cast<int>(row));
        }
        EXPECT_EQ(highlighted, std::vector<int>{drawn.new_index}) << "rows drawn in the highlight colour";
    }
};

TEST_F(adventure, FromTheFirstQuestToTheWinAndFreePlay) {
    AdventureScript& script = this->script();
    audit_properties();
    script.play_to_q1_delivered();
    take_frames();
    script.play_q2_to_the_market_choice();
    script.play_the_mayors_reward_and_the_market();
    script.play_q3_the_lost_keys();
    script.play_q4_the_sunflowers();
    script.play_q5_the_challenge();
    script.play_a_free_day_on_each_farm();
    const test_support::DemoOutcome outcome = play("adventure");
    ASSERT_EQ(player().stuck(), "") << "moves done: " << ::testing::PrintToString(player().done());
    ASSERT_TRUE(player().finished()) << "moves done: " << ::testing::PrintToString(player().done());
    EXPECT_FALSE(entry().failed());
    EXPECT_FALSE(outcome.stalled);

    const Checkpoint* delivered = script.at("q1 delivered");
    const Checkpoint* asked = script.at("q2 asked");
    ASSERT_NE(delivered, nullptr);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->stack, (Stack{"menu", "map", "town"}));
    EXPECT_EQ(asked->state.quests.at("q2_bouquets"), "open") << asked->state.text();
    EXPECT_EQ(asked->state.offered.count("mayor:reward"), 1u) << asked->state.text();
    EXPECT_EQ(asked->state.money, delivered->state.money) << "asking pays nothing";

    const Checkpoint* money = script.at("money");
    ASSERT_NE(money, nullptr);
    EXPECT_EQ(money->state.money, asked->state.money + 1000) << "the cheat key M gives 1000";

    // Market day: the mayor has the reward and the sale to offer.
    const Checkpoint* day_4 = script.at("day 4 ended");
    const Checkpoint* choice = script.at("the mayor's choice");
    ASSERT_NE(day_4, nullptr);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(day_4->state.day, 4) << day_4->state.text();
    EXPECT_EQ(choice->state.marks.count("market_day"), 1u) << choice->state.text();
    EXPECT_EQ(choice->state.offered, (std::set<std::string>{"mayor:reward", "mayor:sell"})) << choice->state.text();
    EXPECT_EQ(choice->stack.back(), "other") << "the choice screen over the town";

    // The reward chosen by its label: a helper, the well in the shop, Bluebell Hollow's town.
    const Checkpoint* rewarded = script.at("q2 done");
    ASSERT_NE(rewarded, nullptr);
    EXPECT_EQ(rewarded->state.quests.at("q2_bouquets"), "done") << rewarded->state.text();
    EXPECT_TRUE(rewarded->state.helper) << rewarded->state.text();
    EXPECT_EQ(rewarded->state.marks.count("shop_well"), 1u) << rewarded->state.text();
    EXPECT_EQ(rewarded->state.towns, (std::set<std::string>{"location_1", "location_2"})) << rewarded->state.text();
    EXPECT_EQ(rewarded->state.money, choice->state.money) << "the mayor takes no money";
    EXPECT_EQ(rewarded->stack, (Stack{"menu", "map"})) << "the town leaves for the map";
    EXPECT_EQ(rewarded->state.offered, (std::set<std::string>{"beekeeper:hire", "mayor:sell"}))
        << rewarded->state.text();
    // Then the sale, now alone: three camomiles for 40 coins.
    const Checkpoint* sold = script.at("market sold");
    ASSERT_NE(sold, nullptr);
    EXPECT_EQ(sold->stack, (Stack{"menu", "map", "town"}));
    EXPECT_EQ(sold->state.quests.at("market"), "done") << sold->state.text();
    EXPECT_EQ(sold->state.money, rewarded->state.money + 40) << sold->state.text();
    EXPECT_EQ(sold->state.products, rewarded->state.products - 3) << sold->state.text();
    EXPECT_EQ(sold->state.offered, (std::set<std::string>{"beekeeper:hire"})) << sold->state.text();

    // Bluebell Hollow: the beekeeper hires the player (through the nested page), gives the
    // golden hoe and lets the butterflies carry the keys; three keys bring Windmill Hill.
    const Checkpoint* hired = script.at("q3 hired");
    ASSERT_NE(hired, nullptr);
    EXPECT_EQ(hired->stack, (Stack{"menu", "map", "town"}));
    EXPECT_EQ(hired->state.farms, (std::set<std::string>{"location_1", "location_2"})) << hired->state.text();
    EXPECT_NE(hired->state.game_items.find("weapon/golden_hoe x1"), std::string::npos) << hired->state.text();
    EXPECT_EQ(hired->state.offered.count("beekeeper:keys"), 1u) << hired->state.text();
    const Checkpoint* keys = script.at("three keys");
    const Checkpoint* q3 = script.at("q3 done");
    ASSERT_NE(keys, nullptr);
    ASSERT_NE(q3, nullptr);
    EXPECT_NE(keys->state.game_items.find("quest_item/lost_key x3"), std::string::npos) << keys->state.text();
    EXPECT_EQ(q3->state.quests.at("q3_keys"), "done") << q3->state.text();
    EXPECT_EQ(q3->state.game_items.find("lost_key"), std::string::npos) << q3->state.text();
    EXPECT_EQ(q3->state.money, keys->state.money + 120) << q3->state.text();
    EXPECT_EQ(q3->state.towns, (std::set<std::string>{"location_1", "location_2", "location_3"})) << q3->state.text();

    // Windmill Hill: the welcome gives the farm, a scarecrow and a filled barrel; the tour the
    // town opens offers the chat and the deliver (the choice screen); the miller's sunflowers
    // open Rose Garden.
    const Checkpoint* toured = script.at("q4 toured");
    const Checkpoint* chatted = script.at("q4 chatted");
    const Checkpoint* sunflowers = script.at("the miller's sunflowers");
    const Checkpoint* q4 = script.at("q4 done");
    ASSERT_NE(toured, nullptr);
    ASSERT_NE(chatted, nullptr);
    ASSERT_NE(sunflowers, nullptr);
    ASSERT_NE(q4, nullptr);
    EXPECT_EQ(toured->state.offered.count("miller:chat"), 1u) << toured->state.text();
    EXPECT_EQ(toured->state.offered.count("miller:deliver"), 1u) << toured->state.text();
    EXPECT_EQ(toured->state.offered.count("miller:tour"), 0u) << "the tour closes itself\n" << toured->state.text();
    EXPECT_EQ(toured->state.farms.count("location_3"), 1u) << toured->state.text();
    EXPECT_NE(toured->state.farm_items.at("location_3").find("scarecrow"), std::string::npos) << toured->state.text();
    EXPECT_NE(toured->state.farm_items.at("location_3").find("water/water x8"), std::string::npos) << toured->state.text();
    EXPECT_EQ(chatted->state.offered.count("miller:chat"), 0u) << chatted->state.text();
    EXPECT_NE(sunflowers->state.farm_items.at("location_3").find("p_sunflower_1"), std::string::npos)
        << sunflowers->state.text();
    EXPECT_EQ(q4->state.quests.at("q4_flour"), "done") << q4->state.text();
    EXPECT_EQ(q4->state.money, sunflowers->state.money + 150) << q4->state.text();
    EXPECT_EQ(q4->state.towns.count("location_4"), 1u) << q4->state.text();

    // Rose Garden: the gardener's intro gives the farm; two days later the challenge strips the game
    // to one bare farm whose helper alone gathers three sunflowers in a day; the finish restores
    // the game and sets "win".
    const Checkpoint* met = script.at("q5 met");
    const Checkpoint* waited = script.at("q5 waited");
    const Checkpoint* challenge = script.at("q5 challenge");
    const Checkpoint* played = script.at("challenge played");
    const Checkpoint* won = script.at("q5 done");
    ASSERT_NE(met, nullptr);
    ASSERT_NE(waited, nullptr);
    ASSERT_NE(challenge, nullptr);
    ASSERT_NE(played, nullptr);
    ASSERT_NE(won, nullptr);
    EXPECT_EQ(met->state.farms.count("location_4"), 1u) << met->state.text();
    EXPECT_EQ(waited->state.day, met->state.day + 2) << waited->state.text();
    EXPECT_EQ(challenge->state.day, waited->state.day) << "the challenge waits two days\n" << challenge->state.text();
    EXPECT_EQ(challenge->state.money, 100) << challenge->state.text();
    EXPECT_EQ(challenge->state.farms, (std::set<std::string>{"location_4"})) << challenge->state.text();
    EXPECT_EQ(challenge->state.towns, (std::set<std::string>{"location_1", "location_4"})) << challenge->state.text();
    EXPECT_EQ(challenge->state.farm_items.at("location_4"), "vegetation/bluebell x1, vegetation/sunflower x2, water/water x10")
        << challenge->state.text();
    EXPECT_EQ(played->state.day, challenge->state.day + 1) << played->state.text();
    EXPECT_GE(items_of(played->state.farm_items.at("location_4"), "product/p_sunflower_1"), 3)
        << "the helper alone gathers three sunflowers\n" << played->state.text();
    EXPECT_EQ(won->state.quests.at("q5_challenge"), "done") << won->state.text();
    EXPECT_EQ(won->state.marks.count("win"), 1u) << won->state.text();
    EXPECT_EQ(won->state.money, waited->state.money) << "the stored game comes back\n" << won->state.text();
    EXPECT_EQ(won->state.towns.size(), 4u) << won->state.text();
    EXPECT_EQ(won->state.farms.size(), 4u) << won->state.text();
    // Every task done: the town's notice first (the mark set), then the map's high scores with
    // the new row, then the game's end.
    EXPECT_EQ(won->stack, (Stack{"menu", "map", "town", "other"})) << "the every-task-done notice over the town";
    EXPECT_EQ(won->state.marks.count("all_quests_done"), 1u) << won->state.text();
    const Checkpoint* scores = script.at("high scores");
    const Checkpoint* fin = script.at("game fin");
    ASSERT_NE(scores, nullptr);
    ASSERT_NE(fin, nullptr);
    EXPECT_EQ(scores->stack, (Stack{"menu", "map", "other"}));
    EXPECT_EQ(scores->state.marks.count("highscored"), 1u) << scores->state.text();
    // Eight days beat every shipped row: the new result heads the table of ten.
    ASSERT_EQ(script.high_scores().size(), 10u);
    EXPECT_EQ(script.high_scores().front(),
              "Ann " + std::to_string(won->state.day) + " " + std::to_string(script.money_earned_at_the_win()));
    EXPECT_EQ(fin->stack, (Stack{"menu", "map", "other"})) << "the game's end over the map";
    expect_the_new_row_highlighted();
    // Free play: the farmer's last quest opens the whole valley.
    const Checkpoint* open = script.at("all open");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->state.quests.at("open_all_locations"), "done") << open->state.text();
    const std::set<std::string> valley{"location_1", "location_2", "location_3", "location_4"};
    EXPECT_EQ(open->state.towns, valley) << open->state.text();
    EXPECT_EQ(open->state.farms, valley) << open->state.text();

    // A day on each farm of the open valley.
    int day = open->state.day;
    for (const char* location : {"location_1", "location_2", "location_3", "location_4"}) {
        SCOPED_TRACE(location);
        const Checkpoint* free_day = script.at(std::string("free day on ") + location);
        ASSERT_NE(free_day, nullptr);
        EXPECT_EQ(free_day->state.day, ++day) << free_day->state.text();
        EXPECT_EQ(free_day->state.location, std::string(location) + " in town") << free_day->state.text();
        EXPECT_EQ(free_day->stack, (Stack{"menu", "map", "town"}));
    }

    expect_saves_reload_and_the_game_folder_unchanged(12);
    expect_golden_frames({"select_quest_mayor", "global_map_new_town", "town_beekeeper_large", "quest_dialog_nested_page",
                          "farm_helper_butterflies", "shop_windmill_hill", "farm_challenge_day", "message_game_quests_done",
                          "high_scores_new_row", "message_game_fin"});
    // The hints of the farm, its shop and the bouquets each point into their cut-out.
    expect_hints_pointing_into_their_cut_outs({"town_talker", "helper", "bug", "flower", "water", "start_day", "box",
                                               "barrel", "new_ridge", "well", "bouquets_1", "bouquets_2", "bouquets_3",
                                               "bouquets_4", "full_bouquet"});
    // Every balloon of the way lies beside what it points at: its box over no button, sign,
    // price or count, its tail where its screen meant it to point.
    EXPECT_GE(script.balloons().seen().size(), 20u) << script.balloons().listing();
    EXPECT_EQ(script.balloons().faults(), "") << script.balloons().listing();
    // Every key a holder read along the way is shipped, in the file of the manager that reads it.
    EXPECT_EQ(audit_findings(), "");

    // The demo the program recorded of the whole adventure replays it: the same saved games,
    // profile and high scores, and the same last frame.
    const test_support::DemoOutcome replayed = replay("adventure");
    EXPECT_FALSE(replayed.stalled);
    EXPECT_EQ(replayed.updates, outcome.updates);
    EXPECT_EQ(scripted_play::file_differences(replayed.files, outcome.files), "");
    ASSERT_FALSE(outcome.lastFrame.empty());
    EXPECT_TRUE(replayed.lastFrame == outcome.lastFrame) << "the last frames differ";
}

}  // namespace content_test
