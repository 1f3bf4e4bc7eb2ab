#pragma once
// The sample adventure played by one script, from a new profile on the shipped game, with
// named checkpoints: at each the screen stack and the game state (day, money, water, marks,
// quests, inventories) are noted for the test to judge. The way to the end of the first farm
// day is the end-to-end run's own (tests/game/screens/scripted_player.h); the script goes on
// from there. Every save the game makes when a day changes is read back into a game of its own,
// which must hold the same state and write the same bytes again. A run may take golden frames of
// the screens its stretch of the script reaches: each named, drawn once where its condition
// first holds (after the frames before it), and compared with its golden picture.
//
//     content_test::AdventureScript script(player, folder_for_reloads);
//     script.play_to_q1_delivered();
//     scripted_play::run_scripted(player, entry, settings, demo_path);
//     EXPECT_EQ(script.at("q1 delivered")->state.quests.at("q1_welcome"), "done");
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/path.h"
#include "framework/display/Font.h"
#include "framework/display/MemoryImage.h"
#include "framework/media/AppMediaServices.h"
#include "game/base/high_scores.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/continue_day_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/high_scores_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/select_quest_dialog_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shell/app.h"
#include "game/shop/product_storage_shop_item.h"
#include "game/shop/shop_host.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/inventory.h"
#include "game/world/inventory_item.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bouquet_items.h"
#include "game/zeda/change_capacity_object.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "platform/files.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_registry.h"
#include "tests/content/property_audit.h"
#include "tests/content/shipped_game.h"
#include "tests/game/screens/balloon_watch.h"
#include "tests/game/screens/built_game_folder.h"
#include "tests/game/screens/scripted_player.h"
#include "tests/support/golden_frames.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/fresh_library_state.h"

namespace content_test {

using namespace scripted_play;

// The shipped game folder as the script's runs use it: copied, with the developer's cheat keys
// on in its configuration (M money, E experience, F the day's end).
inline void stage_game_folder(const std::string& folder) {
    game_screens_test::copy_built_game_folder(folder);
    const std::string config = folder + "/config/config.cfg.xml";
    std::string text = FileBytes(config);
    const std::string off = "cheats_enabled=\"false\"";
    const std::size_t at = text.find(off);
    ASSERT_NE(at, std::string::npos) << config;
    text.replace(at, off.size(), "cheats_enabled=\"true\"");
    std::ofstream(config, std::ios::binary | std::ios::trunc) << text;
}

// Each name of an inventory with its count: "product/p_romashka_1 x4, ...".
inline std::string inventory_text(const InventoryManager& inventory) {
    std::ostringstream out;
    const char* separator = "";
    for (const auto& [category, section] : inventory.sections())
        for (const auto& [name, items] : section.items()) {
            if (items.empty())
                continue;
            out << separator << category << "/" << name << " x" << items.size();
            separator = ", ";
        }
    return out.str();
}

// The game's state as a checkpoint notes it.
struct GameState {
    int day = -1;
    int money = -1;
    int experience = -1;
    int level = -1;
    std::string location;
    // Of Meadowbrook's farm: water and products held, ridges planted, plants dead.
    int water = -1;
    int products = -1;
    int planted = -1;
    int dead = -1;
    bool helper = false;
    std::set<std::string> marks;
    std::set<std::string> towns;
    std::set<std::string> farms;
    // Quest name -> "done", "open" (enabled, not done) or "closed".
    std::map<std::string, std::string> quests;
    // "holder:sub-quest" of every sub-quest the towns offer.
    std::set<std::string> offered;
    std::string game_items;
    // Location -> its farm's inventory.
    std::map<std::string, std::string> farm_items;

    std::string text() const {
        std::ostringstream out;
        out << "day " << day << ", money " << money << ", experience " << experience << ", level " << level
            << ", at " << location << "\nlocation_1: water " << water << ", products " << products << ", planted "
            << planted << ", dead " << dead << (helper ? "\nwith a helper" : "") << "\nmarks:";
        for (const std::string& mark : marks)
            out << " " << mark;
        out << "\ntowns:";
        for (const std::string& town : towns)
            out << " " << town;
        out << "\nfarms:";
        for (const std::string& farm : farms)
            out << " " << farm;
        out << "\nquests:";
        for (const auto& [quest, status] : quests)
            out << " " << quest << "=" << status;
        out << "\noffered:";
        for (const std::string& sub_quest : offered)
            out << " " << sub_quest;
        out << "\ngame items: " << game_items;
        for (const auto& [location, items] : farm_items)
            out << "\n" << location << " items: " << items;
        return out.str() + "\n";
    }
};

inline GameState state_of(Game& game) {
    GameState state;
    state.day = game.day();
    state.money = game.money();
    state.experience = game.experience();
    state.level = game.level();
    state.location = game.location_name() + (game.is_in_town() ? " in town" : "") +
                     (game.is_in_zeda() ? " on the farm" : "");
    if (Zeda* farm = farm_of(game, "location_1")) {
        state.water = farm->water_held();
        state.products = farm->products_held().value_or(-1);
        state.planted = farm->planted_ridge_count();
        state.dead = 0;
        for (const auto& plant : farm->planted())
            state.dead += plant->is_dead() ? 1 : 0;
    }
    state.helper = game.helper() != nullptr;
    state.marks = game.marks();
    state.towns = game.enabled_towns();
    state.farms = game.enabled_zedas();
    for (const auto& [location, site] : game.towns()) {
        auto* town = dynamic_cast<Town*>(site.get());
        if (!town)
            continue;
        for (const auto& [name, quest] : town->quests().items())
            state.quests[name] = quest->status() == tovek::tandry::quests::QuestStatus::done
                                     ? "done"
                                     : (quest->enabled() ? "open" : "closed");
        for (const auto& [holder, sub_quests] : town->quest_manager().all_holder_sub_quests())
            for (const auto* sub_quest : sub_quests)
                state.offered.insert(holder + ":" + sub_quest->name());
    }
    state.game_items = inventory_text(game.inventory());
    for (const auto& [location, site] : game.zedas())
        if (auto* farm = dynamic_cast<Zeda*>(site.get()))
            state.farm_items[location] = inventory_text(farm->inventory());
    return state;
}

// Screen stacks as Player::stack_names gives them.
using Stack = std::vector<std::string>;

struct Checkpoint {
    std::string name;
    std::vector<std::string> stack;
    GameState state;
    // The hints the player has seen (a profile's, not the game's).
    std::set<std::string> seen_hints;
};

// A golden frame the run took.
struct GoldenFrame {
    std::string name;
    // "" when it matches its golden picture, or when it was not compared (a note says why).
    std::string difference;
    displaytest::Picture picture;
};

// The high scores' table as the screen drew it after the win: the row it highlights, in which
// colour, and where each row's line begins on the screen.
struct HighScoreRows {
    int new_index = -2;
    std::uint32_t selected_color = 0;
    std::vector<Point2I> rows;
    int row_height = 0;
};

// A tutorial hint as its screen first showed it: the point its balloon points at, the fader's
// shade and the fader's alpha at that point (the shade where the cut-out leaves it, 255 off the
// window), and when and where it came.
struct HintShown {
    std::string hint;
    Point2I point;
    std::uint32_t shade = 0;
    std::uint32_t at_point = 255;
    // The game's day, and whether the balloon stopped a farm's field.
    int day = 0;
    bool over_the_field = false;
};

// A save the game made as its day changed, read back.
struct SaveReload {
    int day = -1;
    // The live game's state when the save was found, and the state of the game read from it.
    std::string saved_state;
    std::string reloaded_state;
    // The read game written again, read and written once more, gave the same bytes: a reload
    // changes only what reading leaves out (a quest's detail starts empty, the placed obstacles
    // are placed again), once.
    bool same_bytes = false;
    std::string error;
};

class AdventureScript {
public:
    // The runs of this script press the developer's keys (M, E, F).
    static constexpr bool cheat_keys = true;

    // Saves are read back in a folder of their own under `reload_folder`.
    AdventureScript(Player& player, std::string reload_folder)
        : player_(player), reload_folder_(std::move(reload_folder)) {
        player_.watch([this] {
            watch_day();
            watch_frames();
            watch_hints();
            balloons_.look(player_.app());
        });
    }

    // The folder of the golden pictures of the script's frames.
    static std::string frames_folder() { return std::string(HARVORA_TEST_FIXTURES) + "/content/screens/"; }
    // The golden frames of the moves added from now on are taken (the versions of the packages
    // they are made with are asked for in the folder).
    void take_frames(const test_support::TempFolder& versions_folder) { versions_folder_ = &versions_folder; }
    // The frames taken, in order, and the names of all those the run was to take.
    const std::vector<GoldenFrame>& frames() const { return frames_; }
    std::vector<std::string> frame_names() const {
        std::vector<std::string> names;
        for (const Golden& golden : goldens_)
            names.push_back(golden.name);
        return names;
    }
    const HighScoreRows& high_score_rows_drawn() const { return high_score_rows_drawn_; }
    // Each tutorial hint the run was shown, in order.
    const std::vector<HintShown>& hints_shown() const { return hints_shown_; }
    // Every balloon the run was shown, with what it covered.
    const BalloonWatch& balloons() const { return balloons_; }

    const std::vector<Checkpoint>& checkpoints() const { return checkpoints_; }
    // The checkpoint of the name; null when the run did not reach it.
    const Checkpoint* at(const std::string& name) const {
        for (const Checkpoint& checkpoint : checkpoints_)
            if (checkpoint.name == name)
                return &checkpoint;
        return nullptr;
    }
    const std::vector<SaveReload>& reloads() const { return reloads_; }
    const FirstRunNotes& first_day() const { return first_; }
    // Plants on Meadowbrook's farm when the first day began and when it ended.
    int planted_at_day_1_start() const { return planted_at_day_1_start_; }

    // A golden frame of the name, taken once its condition holds, the frames before it taken;
    // nothing unless the run takes frames.
    void golden(const std::string& name, std::function<bool()> ready) {
        if (versions_folder_)
            goldens_.push_back({name, std::move(ready)});
    }

    // A move that notes the checkpoint once its condition holds.
    void checkpoint(const std::string& name, std::function<bool()> ready) {
        player_.when(
            "checkpoint " + name, std::move(ready), [this, name] { note(name); });
    }

    // New profile -> new game -> map -> comics -> town 1 -> the farmer's "Gladly!" -> the shop,
    // a camomile bought -> day 1 -> day end -> the shop -> the bouquets tutorial, its bouquet
    // sold -> day 2, camomiles gathered -> the farmer: q1 delivered.
    void play_to_q1_delivered() {
        // The farmer's question a while after it opened: the speaker clear of the roll's
        // rollers, the answers marked as the player's.
        golden("quest_dialog_farmer_question", [this, shown = std::make_shared<int>(0)] {
            auto* dialog = player_.on_top<QuestDialogScreen>();
            bool question = false;
            if (dialog && dialog->current_page())
                for (const auto& button : dialog->current_page()->step_buttons())
                    question = question || button->is_visible();
            *shown = question ? *shown + 1 : 0;
            return *shown == 10;
        });
        // The first day's flower balloon over the farm, its plant, the HUD and the clock.
        golden("farm_day_1_flower_balloon", [this] {
            auto* balloon = player_.on_top<TutorialScreen>();
            return balloon && balloon->hint() == "flower" && just_settled<TutorialScreen>();
        });
        play_the_first_day(player_, first_day_, first_);
        checkpoint("day 1 ended", [this] { return player_.settled<ShopScreenZeda>() != nullptr; });
        golden("bouquets_tutorial", [this] { return just_settled<BouquetsScreen>(); });
        sell_the_tutorial_bouquet();
        // The day starts with every plant watered: enough for the farmer's five before they
        // thirst, with a camomile on the ridge left empty.
        buy_a_camomile(player_);
        start_the_day(player_, "start day 2");
        player_.add("day 2", [this] {
            // Once the farmer's five are stored, the day is ended at once (the cheat key F).
            Zeda* farm = farm_of(*player_.session().game(), "location_1");
            if (!ended_early_ && farm && farm->products_held().value_or(0) >= 5 && player_.settled<GameScreen>() &&
                player_.top_age() % 20 == 0) {
                player_.press('F');
                ended_early_ = true;
            }
            return second_day_.step();
        });
        close_the_day_end(player_);
        // The farmer can be answered now: the day's end leads to the town, not back to the shop.
        checkpoint("day 2 ended", [this] { return player_.settled<TownScreen>() != nullptr; });
        talk_to("farmer");
        answer_the_dialogue(player_, "deliver");
        checkpoint("q1 delivered", [this] { return player_.settled<TownScreen>() != nullptr; });
    }

    // From "q1 delivered": the mayor's q2 asked; money by the cheat key M in the farm shop;
    // days 3 and 4 played (each ended by F once three camomiles are stored for the market); on
    // market day the mayor offers two sub-quests, so a click on the mayor opens the choice
    // screen.
    void play_q2_to_the_market_choice() {
        talk_to("mayor");
        answer_the_dialogue(player_, "q2 ask");
        checkpoint("q2 asked", [this] { return player_.settled<TownScreen>() != nullptr; });
        to_the_farm_shop("to the shop for money");
        player_.when(
            "money by M", [this] { return player_.settled<ShopScreenZeda>() && player_.top_age() % 20 == 0; },
            [this] { player_.press('M'); });
        checkpoint("money", [this] { return player_.session().game()->money() >= 1000; });
        play_a_day("day 3", third_day_, 3);
        checkpoint("day 3 ended", [this] { return player_.settled<ShopScreenZeda>() || player_.settled<TownScreen>(); });
        // Market day is the fourth: the mayor waits for it with the reward.
        back_to_the_town("past the mayor");
        to_the_farm_shop("to the shop for market day");
        play_a_day("day 4", fourth_day_, 3);
        checkpoint("day 4 ended", [this] { return player_.settled<ShopScreenZeda>() || player_.settled<TownScreen>(); });
        back_to_the_town("to the town on market day");
        talk_to("mayor");
        golden("select_quest_mayor", [this] { return just_settled<SelectQuestDialogScreen>(); });
        checkpoint("the mayor's choice", [this] { return player_.settled<SelectQuestDialogScreen>() != nullptr; });
    }

    // From the mayor's choice: the reward (250 coins for a helper; the road to Bluebell Hollow),
    // then, offered alone again, the market's sale of three camomiles.
    void play_the_mayors_reward_and_the_market() {
        choose("A helper for the farm");
        answer_the_dialogue(player_, "q2 reward");
        // The map with Bluebell Hollow's new town and its particles.
        golden("global_map_new_town", [this] {
            return just_settled<GlobalMapScreen>() && player_.session().game()->enabled_towns().count("location_2");
        });
        // A town opened: Meadowbrook leaves for the map, which shows the new town.
        checkpoint("q2 done", [this] { return player_.settled<GlobalMapScreen>() != nullptr; });
        to_the_town(1);
        talk_to("mayor");
        answer_the_dialogue(player_, "market sale");
        checkpoint("market sold", [this] { return player_.settled<TownScreen>() != nullptr; });
    }

    // From "market sold": the map, Bluebell Hollow, the beekeeper's q3 hired by way of its
    // nested "Tell me more", then days on its farm hunting the butterflies until their three
    // lost keys are picked up, and the keys brought to the beekeeper.
    void play_q3_the_lost_keys() {
        player_.when(
            "to the map", [this] { return player_.settled<TownScreen>() && player_.top_age() % 20 == 0; },
            [this] { player_.click_centre(player_.settled<TownScreen>()->to_global_map()); });
        to_the_town(2);
        golden("town_beekeeper_large", [this] {
            auto* town = player_.settled<TownScreen>();
            return town && player_.session().game()->location_name() == "location_2" && town->large_holder() &&
                   town->large_holder()->is_fully_shown();
        });
        talk_to("beekeeper");
        // The nested page of "Tell me more", a while after it opened.
        golden("quest_dialog_nested_page", [this, shown = std::make_shared<int>(0)] {
            auto* dialog = player_.on_top<QuestDialogScreen>();
            const bool nested = dialog && dialog->current_page() && dialog->current_page()->parent();
            *shown = nested ? *shown + 1 : 0;
            return *shown == 10;
        });
        answer_the_dialogue(player_, "q3 hire, told more", 1);
        checkpoint("q3 hired", [this] { return player_.settled<TownScreen>() != nullptr; });
        to_the_farm_shop("to Bluebell Hollow's farm");
        // Bluebell Hollow's farm with the helper and a butterfly in the air (the day's first
        // butterfly comes as the day begins, and the hunt soon ends it).
        golden("farm_helper_butterflies", [this] {
            Game& game = *player_.session().game();
            Zeda* farm = farm_of(game, "location_2");
            if (!farm || !game.is_in_zeda() || !farm->helper() || !player_.settled<GameScreen>())
                return false;
            for (const auto& bug : farm->bugs())
                if (bug->name() == "butterfly" && !bug->is_dead())
                    return true;
            return false;
        });
        key_hunt_.hunt_every_bug();
        play_days_until("days until three keys", key_hunt_, [this] { return lost_keys() >= 3; });
        checkpoint("three keys", [this] { return player_.settled<TownScreen>() != nullptr; });
        talk_to("beekeeper");
        answer_the_dialogue(player_, "q3 keys");
        checkpoint("q3 done", [this] { return player_.settled<GlobalMapScreen>() != nullptr; });
    }

    // From "q3 done": Windmill Hill, the miller's welcome (a scarecrow, a filled barrel, the
    // farm), the tour the town opens by itself, the chat chosen by its label, sunflowers planted
    // and gathered until the miller's count is stored, and the miller's deliver.
    void play_q4_the_sunflowers() {
        to_the_town(3);
        talk_to("miller");
        answer_the_dialogue(player_, "q4 welcome");
        player_.add("the tour", [this] { return take_the_tour(); });
        checkpoint("q4 toured", [this] { return player_.settled<TownScreen>() != nullptr; });
        talk_to("miller");
        choose("A chat with the miller");
        answer_the_dialogue(player_, "q4 chat");
        checkpoint("q4 chatted", [this] { return player_.settled<TownScreen>() != nullptr; });
        to_the_farm_shop("to Windmill Hill's farm");
        // Windmill Hill's farm shop with its signs: boxes, barrels, water and the well.
        golden("shop_windmill_hill", [this] {
            return just_settled<ShopScreenZeda>() && player_.session().game()->location_name() == "location_3";
        });
        // A sunflower on each of the two beds the welcome lays out, watered from the barrel the
        // miller filled and kept from the hill's bugs, until the miller's count is stored.
        for (int ridge = 0; ridge < 2; ++ridge)
            buy_a_plant(player_, "location_3", "sunflower");
        sunflower_days_.hunt_every_bug();
        play_days_until("days until the miller's sunflowers", sunflower_days_, [this] {
            return sunflowers() >= items_asked(*player_.session().game(), "location_3", "q4_flour", "deliver",
                                               "p_sunflower_1");
        });
        checkpoint("the miller's sunflowers", [this] { return player_.settled<TownScreen>() != nullptr; });
        talk_to("miller");
        answer_the_dialogue(player_, "q4 deliver");
        checkpoint("q4 done", [this] { return player_.settled<GlobalMapScreen>() != nullptr; });
    }

    // From "q4 done": Rose Garden, the gardener's intro, the normal days there the gardener
    // waits, the challenge accepted, the challenge day played by the helper alone (no cheat
    // key), and the finish: the win.
    void play_q5_the_challenge() {
        to_the_town(4);
        talk_to("gardener");
        answer_the_dialogue(player_, "q5 intro");
        checkpoint("q5 met", [this] { return player_.settled<TownScreen>() != nullptr; });
        to_the_farm_shop("to Rose Garden's farm");
        play_days_until("the days at Rose Garden", rose_days_, a_day_later(2));
        checkpoint("q5 waited", [this] { return player_.settled<TownScreen>() != nullptr; });
        talk_to("gardener");
        answer_the_dialogue(player_, "q5 challenge");
        checkpoint("q5 challenge", [this] { return player_.settled<TownScreen>() != nullptr; });
        to_the_farm_shop("to the challenge");
        // The challenge day well under way: the helper alone on Rose Garden's farm, the well
        // the challenge placed.
        golden("farm_challenge_day", [this] {
            Game& game = *player_.session().game();
            return game.is_in_zeda() && game.location_name() == "location_4" && game.enabled_zedas().size() == 1 &&
                   player_.settled<GameScreen>() && player_.top_age() == 300;
        });
        challenge_day_.hands_off();
        play_days_until(
            "the challenge day", challenge_day_,
            [this, later = a_day_later()] {
                return later() && !player_.on_top<GameScreen>() && !player_.on_top<BugLoadingScreen>();
            },
            false);
        checkpoint("challenge played", [this] { return player_.settled<TownScreen>() != nullptr; });
        talk_to("gardener");
        answer_the_dialogue(player_, "q5 finish");
        // The town first tells that every task is done, then leaves for the map, which enters
        // the result in the high scores, shows them and then the game's end.
        golden("message_game_quests_done", [this] {
            return just_settled<MessageScreen>() && player_.session().game()->marks().count("all_quests_done");
        });
        checkpoint("q5 done", [this] { return player_.settled<MessageScreen>() != nullptr; });
        answer_the_message("every task done");
        golden("high_scores_new_row", [this] { return just_settled<HighScoresScreen>(); });
        checkpoint("high scores", [this] {
            auto* screen = player_.settled<HighScoresScreen>();
            if (!screen)
                return false;
            high_scores_ = high_score_rows();
            high_score_rows_drawn_ = rows_drawn(*screen);
            money_earned_ = player_.session().game()->money_earned();
            return true;
        });
        player_.when(
            "the high scores' OK", [this] { return player_.settled<HighScoresScreen>() && player_.top_age() % 20 == 0; },
            [this] { player_.click_centre(player_.settled<HighScoresScreen>()->ok_button()); });
        golden("message_game_fin", [this] { return just_settled<MessageScreen>(); });
        checkpoint("game fin", [this] { return player_.settled<MessageScreen>() != nullptr; });
        answer_the_message("the game's end");
        // Free play: the farmer opens every farm and town.
        to_the_town(1);
        talk_to("farmer");
        answer_the_dialogue(player_, "free play");
        checkpoint("all open", [this] {
            return player_.settled<TownScreen>() || player_.settled<GlobalMapScreen>();
        });
    }

    // After free play: a day on each of the four farms, each ended at once (the cheat key F),
    // from its town and back to the map.
    void play_a_free_day_on_each_farm() {
        for (int n = 1; n <= 4; ++n) {
            const std::string location = "location_" + std::to_string(n);
            to_the_town(n);
            to_the_farm_shop("to the farm of " + location);
            play_days_until("a free day on " + location, free_days_, a_day_later());
            checkpoint("free day on " + location, [this] { return player_.settled<TownScreen>() != nullptr; });
            player_.when(
                "from " + location + " to the map",
                [this] { return player_.settled<TownScreen>() && player_.top_age() % 20 == 0; },
                [this] { player_.click_centre(player_.settled<TownScreen>()->to_global_map()); });
        }
    }

    // The adventure's results as the high scores showed them after the win.
    const std::vector<std::string>& high_scores() const { return high_scores_; }
    // The money the game had earned when the high scores showed.
    int money_earned_at_the_win() const { return money_earned_; }

    // The table of the adventure's results as the game holds it: "name days money" rows.
    std::vector<std::string> high_score_rows() {
        std::vector<std::string> rows;
        for (const HighScoreEntry& entry : player_.app().high_scores().high_score_table("adventure").entries())
            rows.push_back(entry.name + " " + std::to_string(entry.days) + " " + std::to_string(entry.money));
        return rows;
    }

    // Where the screen draws its rows, and which it highlights.
    HighScoreRows rows_drawn(HighScoresScreen& screen) {
        HighScoreRows drawn;
        drawn.new_index = screen.new_index();
        drawn.selected_color = screen.selected_color().ToInt();
        drawn.row_height = screen.font() ? screen.font()->GetHeight() : 0;
        const Point2I origin = screen.control()->absolute_position();
        for (std::size_t i = 0; i < high_scores_.size(); ++i) {
            const Point2I row = screen.row_position(static_cast<int>(i));
            drawn.rows.push_back(origin + tovek::math::Vector2I(row.x, row.y));
        }
        return drawn;
    }

    // A goal that holds once the game's day is that many days past the one it was first asked
    // on.
    std::function<bool()> a_day_later(int days = 1) {
        auto first = std::make_shared<int>(-1);
        return [this, first, days] {
            const int day = player_.session().game()->day();
            if (*first < 0)
                *first = day;
            return day >= *first + days;
        };
    }

    int lost_keys() { return player_.session().game()->inventory().count("quest_item", "lost_key"); }
    int sunflowers() {
        Zeda* farm = farm_of(*player_.session().game(), "location_3");
        return farm ? farm->inventory().count("product", "p_sunflower_1") : 0;
    }

protected:
    // The road's steps, which other scripted players of the adventure (the balance run) reuse.

    // The message box on top, once settled, answered by its OK; done when it has gone.
    void answer_the_message(const std::string& what) {
        auto clicked = std::make_shared<bool>(false);
        player_.add(what, [this, clicked] {
            if (*clicked && !player_.on_top<MessageScreen>())
                return true;
            if (auto* message = player_.settled<MessageScreen>(); message && player_.top_age() % 20 == 0) {
                player_.click_centre(message->ok_button());
                *clicked = true;
            }
            return false;
        });
    }

    // One step of farm days played until the goal holds: each day started from the farm shop
    // (its warning answered), played by the day's player and ended at once (the cheat key F)
    // when the goal holds, its end panel closed; then back to the town, where the move is done.
    void play_days_until(const std::string& what, FarmDay& day, std::function<bool()> goal, bool end_early = true) {
        // Days a goal may take before the run counts as stuck.
        constexpr int max_days = 3;
        auto ended = std::make_shared<bool>(false);
        player_.add(what, [this, &day, goal = std::move(goal), ended, end_early] {
            if (player_.on_top<BugLoadingScreen>() || player_.on_top<GameScreen>() ||
                player_.on_top<TutorialScreen>() || player_.on_top<LevelUpScreen>()) {
                if (end_early && !*ended && goal() && player_.settled<GameScreen>() && player_.top_age() % 20 == 0) {
                    player_.press('F');
                    *ended = true;
                }
                day.step();
                return false;
            }
            if (player_.top_age() % 20 != 0)
                return false;
            if (auto* warning = player_.settled<MessageScreen>()) {
                player_.click_centre(warning->yes_button());
            } else if (auto* end = player_.settled<ContinueDayScreen>()) {
                *ended = false;
                player_.click_centre(end->cancel_button());
            } else if (auto* shop = player_.settled<ShopScreenZeda>()) {
                if (goal())
                    player_.press(platform::vk::Escape);
                else
                    player_.click_centre(shop->start_day_button());
            } else if (auto* town = player_.settled<TownScreen>()) {
                if (goal())
                    return true;
                player_.click_centre(town->to_zeda());
            }
            return false;
        }, max_days * move_limit);
    }

    // The miller's tour, which the town opens by itself on a visit after the welcome: answered
    // where it comes; a town without it is left for the map and entered again. Done once the
    // chat and the deliver are offered.
    bool take_the_tour() {
        Game& game = *player_.session().game();
        Town* town = town_of(game, "location_3");
        bool offered = false;
        if (town)
            for (const auto& [holder, sub_quests] : town->quest_manager().all_holder_sub_quests())
                for (const auto* sub_quest : sub_quests)
                    offered = offered || sub_quest->name() == "chat";
        if (offered && player_.settled<TownScreen>())
            return true;
        if (player_.top_age() % 20 != 0)
            return false;
        if (auto* dialog = player_.settled<QuestDialogScreen>()) {
            if (dialog->current_page())
                player_.click_centre(dialog->current_page()->next_button());
        } else if (auto* screen = player_.settled<TownScreen>(); screen && player_.top_age() >= 4 * settle_updates) {
            player_.click_centre(screen->to_global_map());
        } else if (auto* map = player_.settled<GlobalMapScreen>()) {
            player_.click_centre(*map->town_buttons()[2]->button);
        }
        return false;
    }

    // On the choice screen, once settled, the sub-quest button of the label (the order of the
    // buttons does not matter); done when the choice has closed.
    void choose(const std::string& label) {
        auto clicked = std::make_shared<bool>(false);
        player_.add("choose " + label, [this, label, clicked] {
            auto* choice = player_.settled<SelectQuestDialogScreen>();
            if (!choice)
                return *clicked && !player_.on_top<SelectQuestDialogScreen>();
            if (player_.top_age() % 20 != 0)
                return false;
            const std::wstring wanted(label.begin(), label.end());
            for (const auto& button : choice->buttons())
                if (button->label() == wanted) {
                    player_.click_centre(*button);
                    *clicked = true;
                }
            return false;
        });
    }

    // The map's button of town n, once the map is settled; done in that town.
    void to_the_town(int n) {
        player_.add("to town " + std::to_string(n), [this, n] {
            if (player_.settled<TownScreen>() && player_.session().game()->location_name() == "location_" + std::to_string(n))
                return true;
            auto* map = player_.settled<GlobalMapScreen>();
            if (map && player_.top_age() % 20 == 0)
                player_.click_centre(*map->town_buttons()[static_cast<std::size_t>(n - 1)]->button);
            return false;
        });
    }

    // From the farm shop back to the town (Escape); done at once where a day's end led to the
    // town itself (a quest can go on).
    void back_to_the_town(const std::string& what) {
        player_.add(what, [this] {
            if (player_.settled<TownScreen>())
                return true;
            if (player_.settled<ShopScreenZeda>() && player_.top_age() % 20 == 0)
                player_.press(platform::vk::Escape);
            return false;
        });
    }

    // The town's farm button, once the town is settled; done in the farm shop.
    void to_the_farm_shop(const std::string& what) {
        player_.add(what, [this] {
            if (player_.settled<ShopScreenZeda>())
                return true;
            if (auto* town = player_.settled<TownScreen>(); town && player_.top_age() % 20 == 0)
                player_.click_centre(town->to_zeda());
            return false;
        });
    }

    // A day on Meadowbrook from the farm shop back to it, ended by F once that many products
    // are stored.
    void play_a_day(const std::string& what, FarmDay& day, int products_wanted) {
        start_the_day(player_, "start " + what);
        auto ended = std::make_shared<bool>(false);
        player_.add(what, [this, &day, products_wanted, ended] {
            Zeda* farm = farm_of(*player_.session().game(), "location_1");
            auto* field = player_.settled<GameScreen>();
            const bool enough = farm && farm->products_held().value_or(0) >= products_wanted;
            if (!*ended && enough && field && player_.top_age() % 20 == 0) {
                player_.press('F');
                *ended = true;
            }
            return day.step();
        });
        close_the_day_end(player_);
    }

    void note(const std::string& name) {
        const auto& hints = player_.session().user()->seen_hints();
        checkpoints_.push_back({name, player_.stack_names(), state_of(*player_.session().game()),
                                std::set<std::string>(hints.begin(), hints.end())});
        if (std::getenv("HARVORA_END_TO_END_TRACE"))
            std::fprintf(stderr, "%s: %s", name.c_str(), checkpoints_.back().state.text().c_str());
    }

    BouquetsScreen* bouquets() { return player_.on_top<BouquetsScreen>(); }

    // From the farm shop: the bouquets screen opened, the tutorial's bouquet tied and sold (the
    // checkpoints "bouquets" and "bouquet sold"), then back to the shop, where `on_back` runs
    // as the back button is clicked.
    void sell_the_tutorial_bouquet(std::function<void()> on_back = {}) {
        open_the_bouquets();
        checkpoint("bouquets", [this] { return bouquets() != nullptr && player_.top_age() >= settle_updates; });
        tie_the_tutorial_bouquet();
        checkpoint("bouquet sold", [this] {
            BouquetsScreen* screen = bouquets();
            return screen && screen->tutorial_slot() < 0 && !screen->pending_order();
        });
        player_.when(
            "back to the shop", [this] { return bouquets() && player_.top_age() % 20 == 0; },
            [this, on_back = std::move(on_back)] {
                if (on_back)
                    on_back();
                player_.click_centre(bouquets()->back_button());
            });
    }

    // In the farm shop, the first box of the product storage, pointed at and then clicked,
    // opens the bouquets screen.
    void open_the_bouquets() {
        auto pointed = std::make_shared<bool>(false);
        player_.add("the boxes", [this, pointed] {
            if (bouquets())
                return true;
            auto* shop = player_.settled<ShopScreenZeda>();
            if (!shop || player_.top_age() % 20 != 0)
                return false;
            point_or_click_the_first_level(shop->shop_control(), *pointed);
            return false;
        });
    }

    // The first (or last) bought level of the shop's storage (product boxes, water barrels)
    // pointed at, or clicked when it was pointed at last time.
    template <class Storage = ProductStorageShopItem>
    void point_or_click_the_first_level(ShopControl& shop, bool& pointed, bool last = false) {
        for (const auto& item : shop.items()) {
            auto* storage = dynamic_cast<Storage*>(item.get());
            if (!storage || storage->level_pictures().empty())
                continue;
            const ChangeCapacityObject& box =
                last ? *storage->level_pictures().back() : *storage->level_pictures().front();
            const Point2I at =
                box.position() + tovek::math::Vector2I(box.dimensions().width / 2, box.dimensions().height / 2);
            if (pointed)
                player_.click(at);
            else
                player_.move_mouse(at);
            pointed = !pointed;
        }
    }

    // The tutorial's flower carried into the tutorial order's next slot, one at a time: press,
    // move halfway, move onto the slot, release, each on its own update.
    void tie_the_tutorial_bouquet() {
        auto phase = std::make_shared<int>(0);
        auto from = std::make_shared<Point2I>();
        auto to = std::make_shared<Point2I>();
        player_.add("the tutorial bouquet", [this, phase, from, to] {
            BouquetsScreen* screen = bouquets();
            if (!screen || player_.top_age() < settle_updates)
                return false;
            if (*phase == 0) {
                if (screen->tutorial_slot() < 0)
                    return true;
                Zeda* farm = farm_of(*player_.session().game(), "location_1");
                if (!screen->forced_flower() || !farm || player_.top_age() % 10 != 0)
                    return false;
                *from = screen->forced_flower()->position();
                *to = farm->bouquet_order(screen->tutorial_order()).slot_position(screen->tutorial_slot());
                player_.move_mouse(*from);
            } else if (*phase == 1) {
                test_support::PressButton(player_.app(), from->x, from->y, true);
            } else if (*phase == 2) {
                player_.move_mouse(Point2I((from->x + to->x) / 2, (from->y + to->y) / 2));
            } else if (*phase == 3) {
                player_.move_mouse(*to);
            } else {
                test_support::PressButton(player_.app(), to->x, to->y, false);
            }
            *phase = (*phase + 1) % 5;
            return false;
        });
    }

    // A click on the holder in the town, large or small, once fully shown; done when its
    // dialogue or the choice of its sub-quests opens.
    void talk_to(const std::string& holder) {
        player_.add("talk to the " + holder, [this, holder] {
            if (player_.on_top<QuestDialogScreen>() || player_.on_top<SelectQuestDialogScreen>())
                return true;
            auto* town = player_.settled<TownScreen>();
            if (!town || player_.top_age() % 20 != 0)
                return false;
            TownScreen::QuestHolderControl* large = town->large_holder();
            TownScreen::QuestHolderControl* giver =
                large && large->name() == holder && large->is_fully_shown() ? large : town->holder(holder);
            if (giver && giver->is_fully_shown())
                player_.click_centre(*giver);
            return false;
        });
    }

    void watch_hints() {
        auto* screen = player_.on_top<TutorialScreen>();
        // A new hint's screen may take the place of the one before it in memory: the name tells.
        if (!screen || (screen == last_hint_screen_ && screen->hint() == last_hint_))
            return;
        last_hint_screen_ = screen;
        last_hint_ = screen->hint();
        HintShown shown{screen->hint(), screen->pointed_at()};
        if (Game* game = player_.session().game()) {
            shown.day = game->day();
            shown.over_the_field = game->is_in_zeda();
        }
        shown.shade = static_cast<std::uint32_t>(std::clamp(screen->fader_alpha(), 0.0f, 1.0f) * 255.0f + 0.5f);
        Lumo::MemoryImage& fader = screen->fader();
        if (shown.point.x >= 0 && shown.point.y >= 0 && shown.point.x < fader.GetWidth() && shown.point.y < fader.GetHeight())
            shown.at_point = fader.GetBits()[shown.point.y * fader.GetWidth() + shown.point.x] >> 24;
        hints_shown_.push_back(std::move(shown));
    }

    void watch_frames() {
        if (next_golden_ >= goldens_.size() || !goldens_[next_golden_].ready())
            return;
        GoldenFrame frame{goldens_[next_golden_].name, "", test_support::drawn_frame(player_.app())};
        frame.difference = test_support::golden_frame_difference(frames_folder(), frame.name, frame.picture, *versions_folder_);
        frames_.push_back(std::move(frame));
        ++next_golden_;
    }

    // The top screen has been on top for just the settling time: a frame taken then is taken
    // at the same update of its screen in every run.
    template <class Screen>
    bool just_settled() {
        return player_.settled<Screen>() && player_.top_age() == settle_updates;
    }

    // Every day change: the game saves as the day changes; the file is read back.
    void watch_day() {
        GameSession& session = player_.session();
        Game* game = session.game();
        if (!game)
            return;
        if (game->day() == 1 && game->is_in_zeda() && planted_at_day_1_start_ < 0)
            if (Zeda* farm = farm_of(*game, "location_1"))
                planted_at_day_1_start_ = farm->planted_ridge_count();
        if (Zeda* farm = farm_of(*game, "location_1"); farm && std::getenv("HARVORA_END_TO_END_TRACE")) {
            std::map<const void*, std::string> now;
            for (const auto& plant : farm->planted())
                now[plant.get()] = "life " + std::to_string(plant->life()) + (plant->is_hungry() ? ", hungry" : "") +
                                   (plant->is_dead() ? ", dead" : "");
            for (const auto& [plant, last] : traced_plants_)
                if (!now.count(plant))
                    std::fprintf(stderr, "update %d: day %d, a plant left (%s), water %d, bugs %zu\n", player_.update(),
                                 game->day(), last.c_str(), farm->water_held(), farm->bugs().size());
            traced_plants_ = std::move(now);
        }
        // Traced: the farm of the location every 500 updates.
        if (std::getenv("HARVORA_END_TO_END_TRACE") && player_.update() % 500 == 0)
            if (Zeda* farm = farm_of(*game, game->location_name())) {
                std::fprintf(stderr, "update %d: %s day %d time left %.1f, planted %d, products %d, water %d, bugs %zu, in zeda %d\n",
                             player_.update(), game->location_name().c_str(), game->day(), farm->time_left(),
                             farm->planted_ridge_count(), farm->products_held().value_or(-1), farm->water_held(),
                             farm->bugs().size(), game->is_in_zeda());
            }
        if (game->day() == last_day_)
            return;
        last_day_ = game->day();
        if (last_day_ <= 0)
            return;
        reloads_.push_back(reload(*game, session.save_slot()->file_path("adventure")));
    }

    SaveReload reload(Game& game, const std::string& saved) {
        SaveReload result;
        result.day = game.day();
        result.saved_state = state_of(game).text();
        const std::string folder = reload_folder_ + "/day_" + std::to_string(result.day);
        std::filesystem::create_directories(folder);
        const auto read = platform::read_file(saved);
        const std::string bytes = read ? std::string(read->begin(), read->end()) : std::string();
        if (bytes.empty()) {
            result.error = "no saved game at " + saved;
            return result;
        }
        {
            std::ofstream out(folder + "/adventure.game", std::ios::binary);
            out << bytes;
        }
        SaveSlot slot(folder, game.parts());
        if (!slot.load("adventure")) {
            result.error = "the save of day " + std::to_string(result.day) + " did not load";
            return result;
        }
        if (!slot.save()) {
            result.error = "the reloaded game of day " + std::to_string(result.day) + " did not save";
            return result;
        }
        const std::string written = FileBytes(folder + "/adventure.game");
        const std::string again_folder = folder + "/again";
        std::filesystem::create_directories(again_folder);
        {
            std::ofstream out(again_folder + "/adventure.game", std::ios::binary);
            out << written;
        }
        SaveSlot again(again_folder, game.parts());
        if (!again.load("adventure") || !again.save()) {
            result.error = "the reloaded game of day " + std::to_string(result.day) + " did not load and save again";
            return result;
        }
        result.same_bytes = FileBytes(again_folder + "/adventure.game") == written;
        // The game saves as the day begins, before the towns look at their quests again (a day
        // mark may open one, as market day does); the map and the town do that for the read
        // game as they do for the live one.
        for (const std::string& location : slot.game()->enabled_towns())
            if (Town* town = town_of(*slot.game(), location))
                town->quest_manager().refresh();
        result.reloaded_state = state_of(*slot.game()).text();
        return result;
    }

    static FirstRunNotes gather_everything() {
        FirstRunNotes notes;
        notes.camomiles_asked = 1000;
        return notes;
    }

    Player& player_;
    std::string reload_folder_;
    FirstRunNotes first_;
    FarmDay first_day_{player_, first_};
    // The second day gathers every camomile it can.
    FirstRunNotes second_notes_ = gather_everything();
    FarmDay second_day_{player_, second_notes_};
    FirstRunNotes third_notes_ = gather_everything();
    FarmDay third_day_{player_, third_notes_};
    FirstRunNotes fourth_notes_ = gather_everything();
    FarmDay fourth_day_{player_, fourth_notes_};
    FirstRunNotes key_notes_ = gather_everything();
    FarmDay key_hunt_{player_, key_notes_};
    FirstRunNotes sunflower_notes_ = gather_everything();
    FarmDay sunflower_days_{player_, sunflower_notes_};
    FirstRunNotes rose_notes_ = gather_everything();
    FarmDay rose_days_{player_, rose_notes_};
    FirstRunNotes challenge_notes_;
    FarmDay challenge_day_{player_, challenge_notes_};
    FirstRunNotes free_notes_;
    FarmDay free_days_{player_, free_notes_};
    std::vector<Checkpoint> checkpoints_;
    struct Golden {
        std::string name;
        std::function<bool()> ready;
    };
    const test_support::TempFolder* versions_folder_ = nullptr;
    std::vector<Golden> goldens_;
    std::vector<HintShown> hints_shown_;
    BalloonWatch balloons_;
    const TutorialScreen* last_hint_screen_ = nullptr;
    std::string last_hint_;
    std::size_t next_golden_ = 0;
    std::vector<GoldenFrame> frames_;
    HighScoreRows high_score_rows_drawn_;
    std::vector<std::string> high_scores_;
    int money_earned_ = -1;
    std::vector<SaveReload> reloads_;
    int last_day_ = 0;
    std::map<const void*, std::string> traced_plants_;
    bool ended_early_ = false;
    int planted_at_day_1_start_ = -1;
};

// A script's run on a staged copy of the shipped game folder, recorded as a demo that draws
// only the script's golden frames (and every `frame_every` updates when asked). The folder has
// the cheat keys on where the script says it uses them (`Script::cheat_keys`). The property
// audit may listen from the start-up on.
template <class Script>
class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override {
        if constexpr (Script::cheat_keys)
            stage_game_folder(game_folder_.path());
        else
            game_screens_test::copy_built_game_folder(game_folder_.path());
        shipped_ = FolderFiles(game_folder_.path());
        Lumo::SetAppMedia(&media_);
    }
    void TearDown() override {
        audit_.reset();
        Lumo::SetAppMedia(nullptr);
        tovek::set_module_path("");
    }

    const std::string& game_folder() const { return game_folder_.path(); }

    // The property audit listens on both managers once the program has read its property
    // files and made its skins, before the game's session and first screen, until the
    // shutdown begins (the managers go with the application).
    void audit_properties() { audit_wanted_ = true; }
    // The audit's findings, one per line; "" when it found nothing.
    const std::string& audit_findings() const { return audit_findings_; }

    // The script's golden frames of the moves added from now on are taken.
    void take_frames() { script_.take_frames(work_); }
    // Each golden frame the run was to take was taken and matches its picture.
    void expect_golden_frames(const std::vector<std::string>& names) {
        EXPECT_EQ(script_.frame_names(), names);
        std::vector<std::string> taken;
        for (const GoldenFrame& frame : script_.frames()) {
            taken.push_back(frame.name);
            EXPECT_EQ(frame.difference, "") << frame.name;
        }
        EXPECT_EQ(taken, names) << "frames not reached where the script takes them";
    }

    // Each hint shown leaves the point its balloon points at clearer than its shade: its
    // cut-out lies there. The hints of the names were among them.
    void expect_hints_pointing_into_their_cut_outs(const std::set<std::string>& among) {
        std::set<std::string> shown;
        for (const HintShown& hint : script_.hints_shown()) {
            shown.insert(hint.hint);
            EXPECT_LT(hint.at_point, hint.shade)
                << hint.hint << ": the balloon points at " << hint.point.x << "; " << hint.point.y << ", in the shade";
        }
        for (const std::string& name : among)
            EXPECT_EQ(shown.count(name), 1u) << name << " was not shown";
    }

    // Every save made at a new day (at least that many) read back to the same state and written
    // again byte for byte, and nothing written under the game folder.
    void expect_saves_reload_and_the_game_folder_unchanged(std::size_t at_least) {
        ASSERT_GE(script_.reloads().size(), at_least);
        for (const SaveReload& reload : script_.reloads()) {
            SCOPED_TRACE("day " + std::to_string(reload.day));
            EXPECT_EQ(reload.error, "");
            EXPECT_EQ(reload.reloaded_state, reload.saved_state);
            EXPECT_TRUE(reload.same_bytes);
        }
        EXPECT_EQ(FolderFiles(game_folder()), shipped());
    }
    // The staged folder's files before the run.
    const std::map<std::string, std::string>& shipped() const { return shipped_; }
    GameEntry& entry() { return entry_; }
    Player& player() { return player_; }
    Script& script() { return script_; }

    // The runs of one process share their per-user folders (the framework finds them once per
    // process): from now on this run's are the folder's, instead of a fresh one.
    void use_user_folders(std::string folder) { user_folders_ = std::move(folder); }

    // Plays the script's moves from the program's first start; the window is closed after the
    // last (or after that many updates). Nothing is drawn unless asked for (every `frame_every`
    // updates); drawing only shows the game.
    test_support::DemoOutcome play(const std::string& name, int max_updates = 200000, int frame_every = 1 << 30) {
        player_.add("close the program", [this] {
            player_.close_program();
            return true;
        });
        run_.game_folder = game_folder_.path();
        run_.user_folders = user_folders_;
        run_.frame_every = frame_every;
        run_.max_updates = max_updates;
        return run_scripted(player_, entry_, run_, work_.file(name + ".dmo"));
    }
    // The demo the program recorded while playing, played back by the program on the user
    // folders as that run found them (empty), drawing where the run drew.
    test_support::DemoOutcome replay(const std::string& name) {
        for (const auto& entry : std::filesystem::directory_iterator(user_folders_))
            std::filesystem::remove_all(entry.path());
        const tandry_test::FreshLibraryState run_state;
        EntrySettings settings;
        settings.program_folder = game_folder_.path();
        GameEntry entry(std::move(settings));
        test_support::DemoOutcome played = replay_scripted(entry, run_, work_.file(name + ".dmo"));
        EXPECT_FALSE(entry.failed());
        return played;
    }

private:
    EntrySettings entry_settings(const std::string& folder) {
        EntrySettings settings;
        settings.program_folder = folder;
        settings.on_step = [this](std::string_view step) {
            if (step == "session" && audit_wanted_)
                audit_ = std::make_unique<PropertyAudit>();
            if (step == "skin_caches" && audit_) {
                audit_findings_.clear();
                for (const std::string& line : audit_->findings())
                    audit_findings_ += line + "\n";
                audit_.reset();
            }
        };
        return settings;
    }

    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder game_folder_{"harvora-adventure-game"};
    test_support::TempFolder work_{"harvora-adventure"};
    std::string user_folders_ = work_.make_folder("user");
    RunSettings run_;
    std::map<std::string, std::string> shipped_;
    Lumo::MediaServices media_;
    bool audit_wanted_ = false;
    std::unique_ptr<PropertyAudit> audit_;
    std::string audit_findings_ = "the audit never ran to the shutdown";
    GameEntry entry_{entry_settings(game_folder_.path())};
    Player player_{entry_};
    Script script_{player_, work_.make_folder("reloads")};
};

using AdventureRun = ScriptedRun<AdventureScript>;

}  // namespace content_test
