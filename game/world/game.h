#pragma once
// The state of one played game of one user: money, experience, level and skill points, the
// day, where the player stands, the farms and towns of every location, the inventories, the
// current weapon, the helper, the skills, the quest marks and the tutorial. The save slot makes
// it (new, or empty for loading) and owns it; the session attaches itself. Farms, towns,
// screens, quests and items reach the rest of the world through it.
//
//     Game game("adventure");                 // a new game: start money, weapon, water, hint
//     game.set_location_name("location_1");
//     game.enter_zeda();
//     game.add_money(120);
//     game.start_new_day();                   // day + 1, marks, the farm's day (with the save)
//
// Farms, towns and the helper are reached through the interfaces of game_parts.h and made by
// the game's GameParts. An operation that needs the current farm or town raises an Exception
// while no location is current; no farm or town is ever made for an empty name. The saved
// record is written and read by write_game and read_game (game_file.h).
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "game/world/bonuses.h"
#include "game/world/bug_animation.h"
#include "game/world/events_broadcaster.h"
#include "game/world/exp_levels.h"
#include "game/world/game_parts.h"
#include "game/world/inventory.h"
#include "game/world/item_creator.h"
#include "game/world/set_mark_by_day.h"
#include "game/world/skill_events.h"
#include "game/world/skill_table.h"
#include "game/world/tutorial_balloons.h"
#include "game/world/weather.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class GameHolder;
class GameSession;
class Weapon;

// Where the player stands: the location's name and whether on its farm or in its town.
struct GameLocation {
    std::string name;
    bool in_zeda = false;
    bool in_town = false;
};

class Game {
public:
    // An empty game for loading: no counters, weapon, holder, enabled locations or hint; the
    // catalogue is not loaded and the skill events keep an empty table.
    explicit Game(GameParts parts);
    // A new game of the kind ("adventure").
    explicit Game(const std::string& kind, GameParts parts);
    // Lets the common parameters stop following the properties first (their values stay).
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Stores the session and hands the current weapon's cursor to the application.
    void attach_session(GameSession* session);
    GameSession* session() const { return session_; }
    const std::string& kind() const { return kind_; }

    // Locations. zeda and town make the farm or town of a name on first use.
    std::shared_ptr<ZedaSite> zeda(const std::string& location);
    std::shared_ptr<TownSite> town(const std::string& location);
    std::shared_ptr<ZedaSite> current_zeda();
    std::shared_ptr<TownSite> current_town();
    // Stores the name and clears both flags.
    void set_location_name(const std::string& location);
    const std::string& location_name() const { return location_.name; }
    const GameLocation& location() const { return location_; }
    bool is_in_zeda() const { return location_.in_zeda; }
    bool is_in_town() const { return location_.in_town; }
    // Sets the in-farm flag and gives the helper (when hired) the current farm.
    std::shared_ptr<ZedaSite> enter_zeda();
    // Clears the in-farm flag; the helper leaves the farm.
    void leave_zeda();
    std::shared_ptr<TownSite> enter_town();
    void leave_town();
    // Adds the town and sets the new-town flag (also when it was enabled already).
    void enable_town(const std::string& location);
    void enable_zeda(const std::string& location);
    // Removes the town; when the player stands in it, leaves it and pops the top screen.
    void disable_town(const std::string& location);
    void disable_zeda(const std::string& location);
    bool town_enabled(const std::string& location) const { return enabled_towns_.count(location) != 0; }
    bool zeda_enabled(const std::string& location) const { return enabled_zedas_.count(location) != 0; }
    const std::set<std::string>& enabled_towns() const { return enabled_towns_; }
    const std::set<std::string>& enabled_zedas() const { return enabled_zedas_; }
    const std::map<std::string, std::shared_ptr<ZedaSite>>& zedas() const { return zedas_; }
    const std::map<std::string, std::shared_ptr<TownSite>>& towns() const { return towns_; }
    bool new_town_enabled() const { return new_town_enabled_; }
    void clear_new_town_enabled() { new_town_enabled_ = false; }
    bool comics_shown() const { return comics_shown_; }
    void set_comics_shown(bool shown) { comics_shown_ = shown; }

    // Items: farm items go to the current farm's inventory, the others to the game's own.
    InventoryManager& inventory_for(const InventoryItem& item);
    // Files the item (a product carrying bonuses is stored nowhere) and counts a bug item down.
    void add_item(const std::shared_ptr<InventoryItem>& item);
    int remove_item(const InventoryItem& item, int n);
    // The game's inventory, and the current farm's when a location is current, drop the taken items.
    void remove_taken_items();
    InventoryManager& inventory() { return inventory_; }
    ItemCreator& item_creator() { return item_creator_; }
    SkillTable& skills() { return skills_; }
    const SkillTable& skills() const { return skills_; }
    SkillEvents& skill_events() { return skill_events_; }
    // What happens on the farm, told to its listeners; the weather's factors; the bonuses.
    GameEvents& events() { return events_; }
    // The experience and coins the farm gives for work on its field; listens to the events.
    // What the farms pay for quick work; null when the game's parts bring none.
    FarmRewardsSite* farm_rewards() { return farm_rewards_.get(); }
    const WhetherCoefficients& whether() const { return whether_; }
    BonusRegistry& bonuses() { return bonuses_; }
    // The pictures of every bug's animations, per animation name (made on first request).
    BugAnimationCache& bug_animations() { return bug_animations_; }
    std::shared_ptr<BugAnimationSelecter> bug_animation_selecter(const std::string& animation) {
        return bug_animations_.selecter(animation);
    }
    // The farm shop's catalogue; create gives fresh items. An Exception when the game's parts
    // bring none.
    const ShopCatalogue& shop_items() const;
    TutorialBalloons& tutorial() { return tutorial_; }
    SetMarkByDay& day_marks() { return day_marks_; }
    const ExpLevels& exp_levels() const { return exp_levels_; }
    // The start values and the bouquet price factor this game was made with.
    const CommonParam& common_param() const;
    const std::shared_ptr<GameHolder>& holder() const { return holder_; }

    // Quest items dropped by bugs.
    void enable_bug_item(const std::string& item, std::int32_t count);
    void reset_bug_item(const std::string& item);
    bool bug_item_enabled(const std::string& item) const;
    std::int32_t bug_item_total(const std::string& item) const;
    std::int32_t bug_item_remaining(const std::string& item) const;
    const std::map<std::string, std::int32_t>& bug_items_remaining() const { return bug_items_remaining_; }
    const std::map<std::string, std::int32_t>& bug_items_total() const { return bug_items_total_; }

    // Money, experience, days.
    std::int32_t money() const { return money_; }
    std::int32_t money_earned() const { return money_earned_; }
    std::int32_t day() const { return day_; }
    std::int32_t experience() const { return experience_; }
    std::int32_t level() const { return level_; }
    std::int32_t skill_points() const { return skill_points_; }
    void set_money(std::int32_t money) { money_ = money; }
    // money += amount, floored at 0; a gain also adds to the money earned.
    void add_money(std::int32_t amount);
    // The level follows the experience; the skill points change by the levels gained.
    void add_experience(std::int32_t amount);
    // Nothing when fewer points are left.
    void spend_skill_points(std::int32_t n);
    // day + 1; the marks due by the new day; the current farm's new day (which saves the game);
    // the game inventory's new-day pass.
    void start_new_day();

    // Weapon, helper, marks, tutorial.
    Weapon* weapon() const { return weapon_.get(); }
    const std::shared_ptr<Weapon>& weapon_ptr() const { return weapon_; }
    // Stores it; with a session, its cursor becomes the application's weapon cursor.
    void set_weapon(std::shared_ptr<Weapon> weapon);
    HelperSite* helper() const { return helper_.get(); }
    const std::shared_ptr<HelperSite>& helper_ptr() const { return helper_; }
    void set_helper(std::shared_ptr<HelperSite> helper) { helper_ = std::move(helper); }
    void set_mark(const std::string& mark) { marks_.insert(mark); }
    void reset_mark(const std::string& mark) { marks_.erase(mark); }
    bool has_mark(const std::string& mark) const { return marks_.count(mark) != 0; }
    const std::set<std::string>& marks() const { return marks_; }
    const std::set<std::string>& reserved_names() const { return reserved_names_; }
    // The vegetation the balloon of a tutorial hint ("flower", "water") points at and acts on,
    // one for each hint: a thirsty plant and a flower on another plant may wait for their
    // balloons together. A weak reference: it reads null once the vegetation is gone.
    void set_tutorial_vegetation(const std::string& hint, const std::shared_ptr<InventoryItem>& vegetation);
    std::shared_ptr<InventoryItem> tutorial_vegetation(const std::string& hint) const;
    // False as soon as one town reports an unfinished quest, or an open town was never made.
    bool all_quests_done() const;

    const GameParts& parts() const { return parts_; }

private:
    friend void write_game(io::OStream& out, const Game& game);
    friend void read_game(io::IStream& in, Game& game);

    // New-game steps 7 and 8: the start vegetation planted on the current farm, the start water.
    void plant_start_vegetation();
    void add_start_water();
    // The location name an operation needs a farm or town of; an Exception while none is current.
    const std::string& current_location(const char* what) const;
    void apply_weapon_cursor();
    // The shop's catalogue and the skill events' counter, from the parts.
    void make_parts_of_the_world();
    void listen_for_farm_events();

    GameParts parts_;
    // The game's own start values when the parts bring none, made on first use.
    mutable std::unique_ptr<CommonParam> own_common_;
    GameSession* session_ = nullptr;
    std::string kind_;
    std::shared_ptr<Weapon> weapon_;
    std::int32_t money_earned_ = 0;
    std::int32_t money_ = 0;
    std::int32_t day_ = 0;
    std::int32_t experience_ = 0;
    std::int32_t level_ = 0;
    std::int32_t skill_points_ = 0;
    ExpLevels exp_levels_;
    SkillTable skills_;
    InventoryManager inventory_;
    ItemCreator item_creator_;
    SkillEvents skill_events_;
    // Declared before the broadcaster it listens on, so it outlives it.
    std::unique_ptr<GameEventsListener> skill_event_counter_;
    std::unique_ptr<FarmRewardsSite> farm_rewards_;
    GameEvents events_;
    WhetherCoefficients whether_;
    BonusRegistry bonuses_;
    // Before the farms, whose bugs show its pictures.
    BugAnimationCache bug_animations_;
    std::map<std::string, std::shared_ptr<TownSite>> towns_;
    std::map<std::string, std::shared_ptr<ZedaSite>> zedas_;
    GameLocation location_;
    std::set<std::string> enabled_towns_;
    std::set<std::string> enabled_zedas_;
    std::map<std::string, std::int32_t> bug_items_remaining_;
    std::map<std::string, std::int32_t> bug_items_total_;
    std::set<std::string> reserved_names_;
    TutorialBalloons tutorial_;
    SetMarkByDay day_marks_;
    bool comics_shown_ = false;
    bool new_town_enabled_ = false;
    std::set<std::string> marks_;
    std::shared_ptr<HelperSite> helper_;
    std::shared_ptr<GameHolder> holder_;
    std::map<std::string, std::weak_ptr<InventoryItem>> tutorial_vegetations_;
    std::unique_ptr<ShopCatalogue> shop_items_;
};

}  // namespace tovek::harvora
