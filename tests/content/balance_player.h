#pragma once
// A player of the whole adventure without the developer's keys, for judging the game's numbers:
// on the farm it gathers what is ripe, waters what is thirsty and hits every bug (the farm day
// of the scripted runs, hunting); in the farm shop it sells what no open quest needs, buys water,
// a further barrel while the farm holds less than two waterings a ridge, and plants the
// location's vegetation on empty ridges; in a town it answers every offered
// sub-quest as soon as one of its answers that does something is offered, and else goes on to
// the farm of the furthest town the road has opened. It begins as the adventure script does
// (the first day, the bouquets tutorial) and plays until the game's end.
//
// The balloons-only policy plays the same first days but, in the shop, does only what a balloon
// has pointed at (the first vegetation, the products to sell, the water barrels: once shown, the
// player knows it) until its fifth day is over, then stops.
//
// The casual player plays to the win by the balloons alone (in the shop it also buys the barrel
// and the box once their hints have shown them), acts on the field once a second and misses
// every fifth click; it may leave the field alone on its first days, losing its plants.
//
//     content_test::BalanceScript script(player, reload_folder);
//     script.play_to_the_win();               // or play_five_days_by_the_balloons(),
//                                             // play_to_the_win(BalanceScript::casual())
//     ... run ...
//     script.days_to_win(), script.quest_days(), script.plants_lost_by_day()
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "game/controls/buy_shop_item_control.h"
#include "game/controls/buy_water_control.h"
#include "game/controls/sell_products_control.h"
#include "game/screens/high_scores_screen.h"
#include "game/shop/shop_prices.h"
#include "game/shop/water_storage_shop_item.h"
#include "tests/content/adventure_script.h"

namespace content_test {

class BalanceScript : public AdventureScript {
public:
    // No developer's key is pressed.
    static constexpr bool cheat_keys = false;
    // Days the whole road may take before the run counts as stuck.
    static constexpr int max_days = 40;

    // How a player plays.
    struct Style {
        // Updates between two actions on the field, and every how many clicks there one misses
        // (0: none).
        int pace = farm_pace;
        int miss_every = 0;
        // In the shop, only what a balloon or a hint has shown.
        bool by_the_balloons = false;
        // The field is left alone (plants neither watered nor defended) up to this day.
        int neglected_days = 0;
    };
    // Every rule at once, on the field every 0.4 s.
    static Style perfect() { return {}; }
    // A reaction time of a second, a fifth of the clicks missing, the balloons' lead.
    static Style casual(int neglected_days = 0) { return {100, 5, true, neglected_days}; }

    BalanceScript(Player& player, std::string reload_folder) : AdventureScript(player, std::move(reload_folder)) {
        player_.watch([this] { watch_balance(); });
        day_.hunt_every_bug();
    }

    // From a new profile to the game's end: the adventure's first day and bouquets tutorial,
    // then the policy's loop until the game's end message has been answered.
    void play_to_the_win(const Style& style = perfect()) {
        style_ = style;
        for (FarmDay* day : {&first_day_, &day_}) {
            day->set_pace(style.pace);
            day->miss_every(style.miss_every);
        }
        first_day_.hands_off(style.neglected_days >= 1);
        play_the_first_days();
        player_.add("the road to the win", [this] { return step(style_.by_the_balloons); }, max_days * move_limit);
    }

    // The first day and the bouquets tutorial, then days played by the balloons' lead until the
    // fifth has ended.
    void play_five_days_by_the_balloons() {
        five_days_ = true;
        play_the_first_days();
        player_.add("five days by the balloons", [this] { return step(true); }, 6 * move_limit);
    }

    // The game's day when "win" was set (-1 before), the money the game had earned when the high
    // scores showed, and the day each quest was done.
    int days_to_win() const { return win_day_; }
    int money_earned() const { return money_earned_at_the_win(); }
    const std::map<std::string, int>& quest_days() const { return quest_days_; }
    // Plants that died, by the day they died on.
    const std::map<int, int>& plants_lost_by_day() const { return lost_by_day_; }
    int plants_lost_up_to(int day) const {
        int lost = 0;
        for (const auto& [on, count] : lost_by_day_)
            lost += on <= day ? count : 0;
        return lost;
    }
    // The player's level when each day was over (the last level seen on that day).
    const std::map<int, int>& levels_by_day() const { return levels_by_day_; }
    // The hints whose balloons stopped the field, by day, in the order they came.
    const std::map<int, std::vector<std::string>>& field_hints_by_day() const { return field_hints_by_day_; }
    // The living plants of the farm of each day, as its field was last seen that day.
    const std::map<int, int>& living_at_day_end() const { return living_at_day_end_; }
    // Plants bought in the shop, water bought, products sold, by the policy.
    int plants_bought() const { return plants_bought_; }
    int water_bought() const { return water_bought_; }
    int products_sold() const { return products_sold_; }

private:
    void play_the_first_days() {
        play_the_first_day(player_, first_day_, first_);
        checkpoint("day 1 ended", [this] { return player_.settled<ShopScreenZeda>() != nullptr; });
        // The first-vegetation balloon led to the first camomile, the sell balloon to the
        // bouquets: the player knows both now.
        sell_the_tutorial_bouquet([this] { plant_shown_ = sell_shown_ = true; });
    }

    // With HARVORA_END_TO_END_TRACE set, each decision of the policy that differs from the last
    // is told on standard error.
    void trace(const std::string& what) {
        if (!std::getenv("HARVORA_END_TO_END_TRACE") || what == last_traced_)
            return;
        last_traced_ = what;
        Game* game = player_.session().game();
        std::fprintf(stderr, "update %d, day %d, money %d, experience %d, level %d: %s\n", player_.update(),
                     game ? game->day() : -1, game ? game->money() : -1, game ? game->experience() : -1,
                     game ? game->level() : -1, what.c_str());
    }

    // Notes quests done and plants that died, every update.
    void watch_balance() {
        Game* game = player_.session().game();
        if (!game)
            return;
        for (const auto& [location, site] : game->towns())
            if (auto* town = dynamic_cast<Town*>(site.get()))
                for (const auto& [name, quest] : town->quests().items())
                    if (quest->status() == tovek::tandry::quests::QuestStatus::done && !quest_days_.count(name))
                        quest_days_[name] = game->day();
        if (win_day_ < 0 && game->marks().count("win"))
            win_day_ = game->day();
        levels_by_day_[game->day()] = game->level();
        // A hint's balloon over the farm's field freezes the day until it is answered.
        if (auto* balloon = player_.on_top<TutorialScreen>(); balloon && game->is_in_zeda() && player_.top_age() == 0)
            field_hints_by_day_[game->day()].push_back(balloon->hint());
        // A plant is lost when it dies, or when its ridge empties on the field without it
        // having been seen dead (a withered plant leaves at once); the policy never sells one.
        for (const auto& [location, site] : game->zedas()) {
            auto* farm = dynamic_cast<Zeda*>(site.get());
            if (!farm)
                continue;
            int living = 0;
            for (const auto& plant : farm->planted()) {
                if (plant->is_dead() && dead_.insert(plant.get()).second)
                    ++lost_by_day_[game->day()];
                living += plant->is_dead() ? 0 : 1;
            }
            if (game->is_in_zeda() && game->location_name() == location)
                living_at_day_end_[game->day()] = living;
            for (const auto& ridge : farm->ridges()) {
                const void* now = dynamic_cast<const Vegetation*>(ridge->vegetation().get());
                const void*& before = ridge_plants_[ridge.get()];
                if (before && !now && game->is_in_zeda() && game->location_name() == location &&
                    !dead_.count(before))
                    ++lost_by_day_[game->day()];
                before = now;
            }
        }
    }

    // The policy's move: true once it is over (the game's end answered, or the fifth day over).
    bool step(bool by_the_balloons) {
        Game& game = *player_.session().game();
        if (five_days_ && game.day() > 5 && !game.is_in_zeda() && player_.settled<ShopScreenZeda>())
            return true;
        if (player_.on_top<GameScreen>() || player_.on_top<BugLoadingScreen>() || player_.on_top<LevelUpScreen>() ||
            (player_.on_top<TutorialScreen>() && game.is_in_zeda())) {
            // The challenge day is the helper's alone; a neglecting player leaves its first days.
            Zeda* farm = farm_of(game, game.location_name());
            day_.hands_off((farm && !farm->manual_work_enabled()) || game.day() <= style_.neglected_days);
            day_.step();
            return false;
        }
        // A plant being chosen for the ridge clicked last: the balloon is watched every update.
        if (planting_ && player_.settled<ShopScreenZeda>()) {
            if (choose_vegetation(player_, chooser_age_, crop_of(game.location_name()))) {
                planting_ = false;
                ++plants_bought_;
            } else if (++planting_wait_ > 8 * settle_updates) {
                planting_ = false;  // no balloon came: the shop is looked at again
            }
            return false;
        }
        if (player_.top_age() < settle_updates || player_.top_age() % 20 != 0)
            return false;
        if (auto* end = player_.settled<ContinueDayScreen>()) {
            player_.click_centre(end->cancel_button());
        } else if (auto* message = player_.settled<MessageScreen>()) {
            const bool game_end = win_day_ >= 0 && money_earned_ >= 0;
            player_.click_centre(message->button_set() == MessageScreen::yes_no ? message->yes_button()
                                                                               : message->ok_button());
            return game_end;
        } else if (auto* scores = player_.settled<HighScoresScreen>()) {
            if (money_earned_ < 0)
                money_earned_ = game.money_earned();
            player_.click_centre(scores->ok_button());
        } else if (auto* dialog = player_.settled<QuestDialogScreen>()) {
            answer(*dialog);
        } else if (auto* choice = player_.settled<SelectQuestDialogScreen>()) {
            choose_answerable(*choice);
        } else if (BouquetsScreen* screen = bouquets()) {
            sell(*screen);
        } else if (auto* shop = player_.settled<ShopScreenZeda>()) {
            in_the_shop(*shop, by_the_balloons);
        } else if (auto* town = player_.settled<TownScreen>()) {
            in_town(*town);
        } else if (auto* map = player_.settled<GlobalMapScreen>()) {
            if (const int n = furthest_town(); n > 0)
                player_.click_centre(*map->town_buttons()[static_cast<std::size_t>(n - 1)]->button);
        }
        return false;
    }

    // Each question by its first answer offered, each phrase by its next button.
    void answer(QuestDialogScreen& dialog) {
        if (!dialog.current_page())
            return;
        QuestDialogScreen::DialogPage& page = *dialog.current_page();
        for (const auto& button : page.step_buttons())
            if (button->is_visible()) {
                player_.click_centre(*button);
                return;
            }
        player_.click_centre(page.next_button());
    }

    // A sub-quest can be answered now: its dialogue has no question, or it acts by itself, or
    // an answer that acts is offered.
    static bool answerable(tovek::tandry::quests::SubQuest& sub_quest, QuestManager& manager) {
        if (!sub_quest.actions().empty())
            return true;
        const tovek::tandry::quests::QuestDialog* dialog = sub_quest.dialog();
        const tovek::tandry::quests::QuestDialogQuestion* question = nullptr;
        for (std::size_t i = 0; dialog && i < dialog->size() && !question; ++i)
            question = dialog->question(i);
        if (!question)
            return true;
        for (const auto& answer : question->answers())
            if ((!answer->actions().empty() || answer->dialog()) && answer->is_active(manager))
                return true;
        return false;
    }

    // The holder of the town's first answerable sub-quest, or "".
    std::string answerable_holder(Town& town) {
        for (const auto& [holder, sub_quests] : town.quest_manager().all_holder_sub_quests())
            for (auto* sub_quest : sub_quests)
                if (answerable(*sub_quest, town.quest_manager()))
                    return holder;
        return "";
    }

    Town* current_town() {
        Game& game = *player_.session().game();
        return town_of(game, game.location_name());
    }

    void choose_answerable(SelectQuestDialogScreen& choice) {
        Town* town = current_town();
        for (const auto& [holder, sub_quests] : town ? town->quest_manager().all_holder_sub_quests()
                                                     : std::map<std::string, QuestManager::SubQuestSet>{})
            for (auto* sub_quest : sub_quests) {
                if (!answerable(*sub_quest, town->quest_manager()))
                    continue;
                for (const auto& button : choice.buttons())
                    if (button->label() == sub_quest->header()) {
                        player_.click_centre(*button);
                        return;
                    }
            }
        // Nothing to answer: the return button.
        player_.click_centre(*choice.buttons().back());
    }

    // The furthest town the road has opened whose quests are not all done (the first when
    // every one is).
    int furthest_town() {
        Game& game = *player_.session().game();
        for (int n = 4; n >= 1; --n) {
            const std::string location = "location_" + std::to_string(n);
            Town* town = town_of(game, location);
            if (game.enabled_towns().count(location) && town && !town->all_quests_done())
                return n;
        }
        return game.enabled_towns().count("location_1") ? 1 : 0;
    }

    void in_town(TownScreen& screen) {
        Game& game = *player_.session().game();
        Town* town = current_town();
        if (!town)
            return;
        if (const std::string holder = answerable_holder(*town); !holder.empty()) {
            TownScreen::QuestHolderControl* large = screen.large_holder();
            TownScreen::QuestHolderControl* giver =
                large && large->name() == holder && large->is_fully_shown() ? large : screen.holder(holder);
            trace("town: talk to the " + holder);
            if (giver && giver->is_fully_shown())
                player_.click_centre(*giver);
            return;
        }
        const int here = std::stoi(game.location_name().substr(std::string("location_").size()));
        if (here != furthest_town() || !game.enabled_zedas().count(game.location_name())) {
            trace("town: to the map");
            player_.click_centre(screen.to_global_map());
        } else {
            trace("town: to the farm");
            player_.click_centre(screen.to_zeda());
        }
    }

    // The products an open quest of the road still needs, by name.
    std::map<std::string, int> needed_products() {
        Game& game = *player_.session().game();
        std::map<std::string, int> needed;
        auto open = [&](const std::string& quest) {
            for (const auto& [location, site] : game.towns())
                if (auto* town = dynamic_cast<Town*>(site.get()))
                    if (const auto* found = town->quests().find(quest))
                        return found->status() != tovek::tandry::quests::QuestStatus::done;
            return false;
        };
        const auto keep = [&](const std::string& location, const std::string& quest, const std::string& step,
                              const std::string& item) {
            if (open(quest))
                needed[item] = std::max(needed[item], items_asked(game, location, quest, step, item));
        };
        keep("location_1", "q1_welcome", "deliver", "p_romashka_1");
        if (game.day() <= 4)
            keep("location_1", "market", "sell", "p_romashka_1");
        keep("location_3", "q4_flour", "deliver", "p_sunflower_1");
        keep("location_4", "q5_challenge", "finish", "p_sunflower_1");
        return needed;
    }

    // On the bouquets screen: every product beyond what the quests need sold one by one, then
    // back to the shop.
    void sell(BouquetsScreen& screen) {
        auto* row = dynamic_cast<SellProductsControl*>(screen.sell_control());
        const std::map<std::string, int> needed = needed_products();
        if (row && screen.tutorial_slot() < 0)
            for (const auto& slot : row->slots()) {
                if (slot->is_empty() || !slot->sell_button().is_visible() || !slot->sell_button().is_enabled())
                    continue;
                const std::string name = slot->products().front()->name();
                const auto keep = needed.find(name);
                if (static_cast<int>(slot->products().size()) <= (keep == needed.end() ? 0 : keep->second))
                    continue;
                trace("bouquets: sell " + name);
                player_.click_centre(slot->sell_button());
                ++products_sold_;
                return;
            }
        sold_ = true;
        trace("bouquets: back");
        player_.click_centre(screen.back_button());
    }

    // The vegetation the policy plants on a location's farm.
    static std::string crop_of(const std::string& location) {
        if (location == "location_2")
            return "bluebell";
        if (location == "location_3" || location == "location_4")
            return "sunflower";
        return "romashka";
    }

    void in_the_shop(ShopScreenZeda& shop, bool by_the_balloons) {
        Game& game = *player_.session().game();
        Zeda* farm = farm_of(game, game.location_name());
        if (!farm)
            return;
        // A quest to answer first: back to the town.
        if (Town* town = current_town(); town && !answerable_holder(*town).empty()) {
            trace("shop: to the town, " + answerable_holder(*town) + " can be answered");
            player_.press(platform::vk::Escape);
            return;
        }
        ShopControl& control = shop.shop_control();
        // Water held grows in the shop only by what is bought.
        if (shop_day_ == game.day() && shop_location_ == game.location_name())
            water_bought_ += std::max(0, farm->water_held() - shop_water_);
        shop_water_ = farm->water_held();
        shop_location_ = game.location_name();
        if (shop_day_ != game.day()) {
            shop_day_ = game.day();
            sold_ = false;
            chooser_age_ = 0;
            planting_ = false;
        }
        // A popup open (the water's): buy until the barrels are full.
        if (tovek::tandry::Tooltip* popup = control.popup(); popup && popup->parent()) {
            trace("shop: a popup");
            if (auto* water = dynamic_cast<BuyWaterControl*>(popup->content())) {
                if (water->buy_all_button().is_enabled()) {
                    player_.click_centre(water->buy_all_button());
                } else {
                    player_.click_centre(water->exit_button());
                }
            } else if (auto* standard = dynamic_cast<BuyShopItemControl*>(popup->content())) {
                // The standard popup of what the policy chose to buy (a barrel).
                player_.click_centre(standard->buy_button());
            }
            return;
        }
        // What a balloon has once pointed at, the player does from then on.
        sell_shown_ = sell_shown_ || control.balloon(ShopControl::sell_balloon) != nullptr;
        water_shown_ = water_shown_ || control.balloon(ShopControl::water_balloon) != nullptr;
        plant_shown_ = plant_shown_ || control.balloon(ShopControl::first_vegetation_balloon) != nullptr;
        const bool sell_shown = sell_shown_;
        const bool water_shown = water_shown_;
        const bool plant_shown = plant_shown_;
        // Products to sell: the boxes open the bouquets screen.
        if (!sold_ && farm->products_held().value_or(0) > 0 && (!by_the_balloons || sell_shown)) {
            trace("shop: the boxes, to sell");
            point_or_click_the_first_level(control, boxes_pointed_);
            return;
        }
        // Water: a barrel opens the water popup.
        if (!by_the_balloons || water_shown)
            for (const auto& item : control.items()) {
                auto* barrels = dynamic_cast<WaterStorageShopItem*>(item.get());
                if (barrels && barrels->water_buying_available() && !barrels->water_full() &&
                    barrels->one_water_affordable()) {
                    // The last barrel bought fills last: it has room.
                    trace("shop: water");
                    point_or_click_the_first_level<WaterStorageShopItem>(control, barrels_pointed_, true);
                    return;
                }
            }
        // A further barrel while the farm holds less water than two waterings of each ridge, a
        // further box (the casual player's) while it holds fewer than three flowers a ridge, and
        // the money covers it with a plant to spare.
        const int spare = plant_price(game.location_name());
        if ((!by_the_balloons || seen("barrel")) &&
            farm->water_storage().capacity() < 2 * farm->installed_ridge_count() &&
            buy_the_next_level<WaterStorageShopItem>(control, game.money() - spare)) {
            trace("shop: a barrel");
            return;
        }
        if (by_the_balloons && seen("box") && farm->product_storage_capacity() < 3 * farm->installed_ridge_count() &&
            buy_the_next_level<ProductStorageShopItem>(control, game.money() - spare)) {
            trace("shop: a box");
            return;
        }
        // A plant for an empty ridge while the money lasts (once the shop has been up long
        // enough for its ridges to take a click).
        if ((!by_the_balloons || plant_shown) && game.money() >= plant_price(game.location_name()) &&
            has_an_empty_ridge(*farm)) {
            if (click_an_empty_ridge(player_, game.location_name())) {
                trace("shop: a plant");
                planting_ = true;
                planting_wait_ = 0;
                chooser_age_ = 0;
            }
            return;
        }
        trace("shop: start the day");
        player_.click_centre(shop.start_day_button());
    }

    static bool has_an_empty_ridge(const Zeda& farm) {
        for (const auto& ridge : farm.ridges())
            if (!ridge->vegetation())
                return true;
        return false;
    }

    bool seen(const std::string& hint) {
        const User* user = player_.session().user();
        return user && user->has_seen_hint(hint);
    }

    // The next level of the storage the shop offers, pointed at, or clicked when it was pointed
    // at last time (its standard popup is bought from when it opens), when the money covers it;
    // whether there was one to buy.
    template <class Storage>
    bool buy_the_next_level(ShopControl& control, int money) {
        for (const auto& item : control.items()) {
            auto* storage = dynamic_cast<Storage*>(item.get());
            if (!storage || !storage->next_picture() || money < storage->price())
                continue;
            const ChangeCapacityObject& next = *storage->next_picture();
            const Point2I at =
                next.position() + tovek::math::Vector2I(next.dimensions().width / 2, next.dimensions().height / 2);
            if (next_level_pointed_)
                player_.click(at);
            else
                player_.move_mouse(at);
            next_level_pointed_ = !next_level_pointed_;
            return true;
        }
        return false;
    }

    // The price the shop asks for the location's crop (its catalogue price, the trade skill
    // applied).
    int plant_price(const std::string& location) {
        Game& game = *player_.session().game();
        const auto plant = game.item_creator().create(crop_of(location));
        return plant ? purchase_price(game, plant->buy_price()) : 1 << 20;
    }

    FirstRunNotes day_notes_ = gather_everything();
    FarmDay day_{player_, day_notes_};
    Style style_;
    bool five_days_ = false;
    std::map<std::string, int> quest_days_;
    std::map<int, int> lost_by_day_;
    std::map<int, int> levels_by_day_;
    std::map<int, int> living_at_day_end_;
    std::map<int, std::vector<std::string>> field_hints_by_day_;
    std::set<const void*> dead_;
    std::map<const void*, const void*> ridge_plants_;
    int win_day_ = -1;
    int shop_day_ = -1;
    std::string shop_location_;
    int shop_water_ = 0;
    bool sold_ = false;
    bool planting_ = false;
    int chooser_age_ = 0;
    int planting_wait_ = 0;
    std::string last_traced_;
    bool boxes_pointed_ = false;
    bool barrels_pointed_ = false;
    bool next_level_pointed_ = false;
    bool sell_shown_ = false;
    bool water_shown_ = false;
    bool plant_shown_ = false;
    int plants_bought_ = 0;
    int water_bought_ = 0;
    int products_sold_ = 0;
};

using BalanceRun = ScriptedRun<BalanceScript>;

}  // namespace content_test
