// Meadowbrook's first days on the shipped game, played by the adventure script from a new
// profile to the farmer's five camomiles delivered: at each checkpoint the screens on the stack
// and the game's state are what the road promises; no plant is lost on the first day; every save
// made as a day changes reads back to the same state and writes the same bytes; the game folder
// stays as it was; the farmer's question, the first day's flower balloon and the bouquets
// tutorial match their golden frames; every tutorial hint on the way points into its cut-out. And
// the flower count: boxes filled to the brim (more ripe flowers clicked), the farmer paid before
// the first bouquets, the tutorial's bouquet tied; the statistics bar, the boxes, the flower
// stock and the inventory agree at every step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/controls/farm_controls.h"
#include "game/controls/field_control.h"
#include "game/controls/hint_layer_impl.h"
#include "game/controls/item_stat_control.h"
#include "game/controls/sell_products_control.h"
#include "game/controls/shop_control.h"
#include "tandry/config/config_values.h"
#include "tandry/skin/skin.h"
#include "tests/content/adventure_script.h"

namespace content_test {

namespace {

// Days on Meadowbrook until the boxes are full, every ripe flower clicked even then; the
// farmer paid his five before the first visit to the bouquets, then the tutorial's bouquet.
// Every update the statistics bar shown (the town's or the shop's) is compared with the farm's
// inventory, and the bouquets screen's stock with it too.
class FlowerCountScript : public AdventureScript {
public:
    using AdventureScript::AdventureScript;

    void play() {
        player_.watch([this] {
            // Every ripe flower, whatever the farmer asks for.
            full_notes_.camomiles_asked = 1000;
            compare();
        });
        play_the_first_day(player_, full_days_, full_notes_);
        // With the farmer's five gathered, the day's end leads to the town.
        checkpoint("day 1 ended",
                   [this] { return player_.settled<ShopScreenZeda>() || player_.settled<TownScreen>(); });
        play_days_until("days until the boxes are full", full_days_, [this] {
            Zeda* farm = farm_of(*player_.session().game(), "location_1");
            return farm && farm->products_held().value_or(0) >= farm->product_storage_capacity();
        }, false);
        checkpoint("boxes full", [this] { return player_.settled<TownScreen>() != nullptr; });
        talk_to("farmer");
        answer_the_dialogue(player_, "deliver");
        checkpoint("q1 delivered", [this] { return player_.settled<TownScreen>() != nullptr; });
        to_the_farm_shop("to the shop");
        checkpoint("shop after the farmer", [this] { return player_.settled<ShopScreenZeda>() != nullptr; });
        sell_the_tutorial_bouquet();
        checkpoint("shop after the bouquet",
                   [this] { return player_.settled<ShopScreenZeda>() != nullptr && !bouquets(); });
    }

    // The clicks on ripe flowers while the boxes were full, and whether the field said "No room!".
    int clicks_without_room() const { return clicks_without_room_; }
    bool no_room_told() const { return no_room_told_; }
    // Each difference seen, once per kind: "<where>: <shown> against <held>".
    const std::set<std::string>& differences() const { return differences_; }
    // What the bouquets stock showed when the screen first opened, and the text of the hint
    // that explains the stock.
    int stock_on_the_first_visit = -1;
    std::string stock_hint;
    std::set<std::string> shown_hint_names() const {
        std::set<std::string> shown;
        for (const HintShown& hint : hints_shown())
            shown.insert(hint.hint);
        return shown;
    }

private:
    void compare() {
        Game* game = player_.session().game();
        Zeda* farm = game ? farm_of(*game, "location_1") : nullptr;
        if (!farm || game->location_name() != "location_1")
            return;
        const int held = farm->products_held().value_or(0);
        const int room = farm->product_storage_capacity();
        // A gathering click of the day's player noted since the last update, the boxes full.
        if (full_notes_.gathered > last_gathered_ && held >= room)
            ++clicks_without_room_;
        last_gathered_ = full_notes_.gathered;
        if (auto* farm_screen = player_.on_stack<GameScreen>())
            for (const auto& text : farm_screen->farm_controls().field().hint_layer().impl().floating_texts())
                if (text.spot->text() == tovek::tandry::skin()->text("root/events/@no_room"))
                    no_room_told_ = true;
        ItemStatControl* bar = nullptr;
        std::string where;
        if (auto* shop = player_.on_top<ShopScreenZeda>()) {
            bar = &shop->shop_control().stat_bar();
            where = "shop";
        } else if (player_.on_top<TownScreen>()) {
            auto* town = dynamic_cast<SimpleTown*>(town_of(*game, "location_1"));
            bar = town ? town->stat_bar() : nullptr;
            where = "town";
        }
        if (bar && player_.top_age() >= 2) {
            // The bar shows "count / capacity" while the option to show capacities is on.
            const std::wstring wanted = std::to_wstring(held) + (tovek::tandry::option_show_capacity().get() != 0
                                                                      ? L" / " + std::to_wstring(room)
                                                                      : std::wstring());
            if (bar->product_text() != wanted)
                differences_.insert(where + " bar: " + narrow(bar->product_text()) + " against " + narrow(wanted));
        }
        // A flower placed into an order's slot has left the inventory: the stock and the basket
        // hold what the inventory holds.
        if (BouquetsScreen* screen = bouquets(); screen && player_.top_age() >= 2) {
            int stock = 0;
            if (auto* row = dynamic_cast<SellProductsControl*>(screen->sell_control()))
                for (const auto& slot : row->slots())
                    stock += static_cast<int>(slot->products().size());
            const int flowers = static_cast<int>(screen->basket().flowers().size());
            if (stock_on_the_first_visit < 0) {
                stock_on_the_first_visit = stock;
                stock_hint = narrow(tovek::tandry::skin()->text("root/tutorial/@bouquets_2"));
            }
            if (stock != held)
                differences_.insert("bouquets stock: " + std::to_string(stock) + " against " + std::to_string(held));
            if (flowers != held)
                differences_.insert("bouquets basket: " + std::to_string(flowers) + " against " + std::to_string(held));
        }
    }

    static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

    FirstRunNotes full_notes_ = gather_everything();
    FarmDay full_days_{player_, full_notes_};
    int last_gathered_ = 0;
    int clicks_without_room_ = 0;
    bool no_room_told_ = false;
    std::set<std::string> differences_;
};

}  // namespace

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
    EXPECT_EQ(ended->state.level, 1) << "day 1 brings one level, no more: " << ended->state.text();
    EXPECT_EQ(ended->state.farms, (std::set<std::string>{"location_1"}));
    EXPECT_EQ(ended->state.towns, (std::set<std::string>{"location_1"}));
    EXPECT_EQ(ended->state.quests.at("q1_welcome"), "open") << ended->state.text();
    EXPECT_EQ(ended->state.offered.count("farmer:deliver"), 1u) << ended->state.text();
    EXPECT_EQ(ended->state.marks.count("first_vegetation"), 1u) << ended->state.text();
    EXPECT_GT(ended->state.products, 0) << ended->state.text();
    EXPECT_LT(ended->state.products, day_1.camomiles_asked) << "fewer than the farmer asks for";
    // The first day stops its field for three hints at the most.
    std::vector<std::string> day_1_hints;
    for (const HintShown& hint : script.hints_shown())
        if (hint.day == 1 && hint.over_the_field)
            day_1_hints.push_back(hint.hint);
    EXPECT_LE(day_1_hints.size(), 3u) << ::testing::PrintToString(day_1_hints);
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

namespace content_test {

class flower_count : public ScriptedRun<FlowerCountScript> {};

TEST_F(flower_count, TheBarTheBoxesAndTheStockAgreeWithTheInventory) {
    FlowerCountScript& script = this->script();
    script.play();
    const test_support::DemoOutcome outcome = play("flower_count", 200000, 40);
    ASSERT_EQ(player().stuck(), "") << "moves done: " << ::testing::PrintToString(player().done());
    ASSERT_TRUE(player().finished()) << "moves done: " << ::testing::PrintToString(player().done());
    EXPECT_FALSE(outcome.stalled);

    const Checkpoint* full = script.at("boxes full");
    const Checkpoint* delivered = script.at("q1 delivered");
    const Checkpoint* bouquets = script.at("bouquets");
    const Checkpoint* sold = script.at("bouquet sold");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(delivered, nullptr);
    ASSERT_NE(bouquets, nullptr);
    ASSERT_NE(sold, nullptr);
    EXPECT_GT(script.clicks_without_room(), 0) << "ripe flowers were clicked while the boxes were full";
    // Such a click is answered: the first time by the hint that tells the way to make room, then
    // by the field's "No room!".
    EXPECT_EQ(script.shown_hint_names().count("first_no_room"), 1u) << ::testing::PrintToString(script.shown_hint_names());
    EXPECT_TRUE(script.no_room_told());
    EXPECT_EQ(delivered->state.products, full->state.products - 5) << delivered->state.text();
    EXPECT_EQ(delivered->state.quests.at("q1_welcome"), "done") << delivered->state.text();
    // The first visit makes the camomiles up to four for the tutorial: that many stand in the
    // stock, and three of them go into the bouquet, which is paid.
    EXPECT_EQ(bouquets->state.products, std::max(4, delivered->state.products)) << bouquets->state.text();
    EXPECT_EQ(script.stock_on_the_first_visit, bouquets->state.products);
    EXPECT_EQ(sold->state.products, bouquets->state.products - 3) << sold->state.text();
    EXPECT_GT(sold->state.money, bouquets->state.money);
    EXPECT_EQ(script.differences(), std::set<std::string>{});
    // The camomiles the first visit adds are no secret: the bouquets' hint on the basket says so.
    EXPECT_EQ(script.shown_hint_names().count("bouquets_2"), 1u);
    EXPECT_NE(script.stock_hint.find("four camomiles"), std::string::npos) << script.stock_hint;
}

}  // namespace content_test
