/*
 * Keeps the running state of one game and changes it: farms and towns made on demand, items,
 * money, experience, days and the current weapon. The new-game constructor fills the catalogue
 * before it creates items by name, and makes a location current before it plants. Operations on
 * the current farm or town take the name from location_, raise an Exception while it is empty, and
 * otherwise go through one lookup that makes a site once and keeps it. Quest items of bugs are
 * counted in two parallel maps, which add_item clears when the count runs out.
 */
#include "game/world/game.h"

#include <algorithm>
#include <climits>
#include <ostream>

#include "foundation/exception.h"
#include "foundation/log.h"
#include "game/base/common_param.h"
#include "game/base/cursor_manager.h"
#include "game/base/resource_cache.h"
#include "game/world/game_holder.h"
#include "game/world/item_kinds.h"
#include "game/world/session.h"

namespace tovek::harvora {

namespace {

// Loaded straight into a Weapon by the new-game constructor, not created through the item
// catalogue.
const char* const start_weapon = "simple_sword";
const char* const first_location = "location_1";
// Removing "all" of a quest item takes at most this many.
constexpr int reset_bug_item_limit = 1000;

// Marked noreturn so that its callers need no return value after a refusal.
[[noreturn]] void refuse(const std::string& text) { throw Exception(text.c_str()); }

// The farm or town of a location: the one made before, or a new one, which is kept.
template <class Site, class Make>
std::shared_ptr<Site> site_of(std::map<std::string, std::shared_ptr<Site>>& sites, const Make& make, Game& game,
                              const std::string& location, const std::string& what) {
    // This call stores nothing before the last check has passed, so after a refusal the next call
    // for the same location tries again.
    if (location.empty()) refuse("No " + what + " is made for an empty location name.");
    if (const auto found = sites.find(location); found != sites.end()) return found->second;
    if (!make) refuse("The " + what + " of '" + location + "' cannot be made: this build has no " + what + "s.");
    std::shared_ptr<Site> made = make(game, location);
    if (!made) refuse("The " + what + " of '" + location + "' could not be made.");
    // The site enters the map only after make returns: a maker that asked the game for this same
    // location would not find it and would start a second make.
    sites.emplace(location, made);
    return made;
}

}  // namespace

// parts_ is the first member declared, so it is already filled when item_creator_ and tutorial_
// take their makers from it; the moved-from parameter must not be read there. read_game later sets
// the holder from the record and loads the catalogue with it.
Game::Game(GameParts parts)
    : parts_(std::move(parts)), inventory_(this), item_creator_(parts_.make_vegetation),
      tutorial_(parts_.make_tutorial_balloon) {
    make_parts_of_the_world();
    skills_.load(*skills_document());
    listen_for_farm_events();
}

Game::Game(const std::string& kind, GameParts parts)
    : parts_(std::move(parts)), kind_(kind), inventory_(this), item_creator_(parts_.make_vegetation),
      tutorial_(parts_.make_tutorial_balloon) {
    make_parts_of_the_world();
    const CommonParam& common = common_param();
    // The start gold counts as earned, so both sums begin equal; read_game likewise lifts the
    // earned sum to at least the money.
    money_earned_ = common.gold_at_start();
    money_ = common.gold_at_start();
    skills_.load(*skills_document());
    holder_ = std::make_shared<GameHolder>(this);
    // Needs the holder made just above, and must come before the start vegetation and water, which
    // are created by name from this catalogue.
    item_creator_.load(holder_);
    skill_events_.load(*skills_document());
    // The listeners are in place before the first farm is made, so an event raised during planting
    // would reach them.
    listen_for_farm_events();
    auto weapon = std::make_shared<Weapon>();
    weapon->load(start_weapon);
    add_item(weapon);
    enable_town(first_location);
    // Planting goes to the current farm, which cannot be had under an empty name, so the first
    // location is current for these steps only.
    set_location_name(first_location);
    plant_start_vegetation();
    add_start_water();
    // From here until the next set_location_name, current_zeda and current_town raise an
    // Exception. The farm made for planting stays in zedas_.
    set_location_name("");
    tutorial_.queue_hint("town_location_1", "town_talker");
}

// A missing maker leaves its pointer null, which the users of the pointer check. The makers
// receive the game while its constructor is still running, before the skills, holder and catalogue
// are loaded, so they may keep the reference but not rely on those.
void Game::make_parts_of_the_world() {
    if (parts_.make_shop_catalogue) shop_items_ = parts_.make_shop_catalogue(*this);
    if (parts_.make_skill_event_counter) skill_event_counter_ = parts_.make_skill_event_counter(*this);
    if (parts_.make_farm_rewards) farm_rewards_ = parts_.make_farm_rewards(*this);
}

// The broadcaster gets plain pointers while the unique_ptrs keep ownership, so neither part may be
// replaced while it is registered.
void Game::listen_for_farm_events() {
    if (skill_event_counter_) events_.add_listener(skill_event_counter_.get());
    if (farm_rewards_) events_.add_listener(farm_rewards_.get());
}

const ShopCatalogue& Game::shop_items() const {
    if (!shop_items_) throw Exception("This game has no shop: its parts bring no shop catalogue.");
    return *shop_items_;
}

// The body runs before any member is destroyed, so parts_ is still whole here.
Game::~Game() {
    if (parts_.common != nullptr) parts_.common->release_holder();
}

void Game::plant_start_vegetation() {
    for (const std::string& name : common_param().vegetations_at_start()) {
        std::shared_ptr<InventoryItem> vegetation = item_creator_.create(name);
        // An unknown name costs only that one plant; the rest are still planted.
        if (!vegetation) {
            error_log.default_stream() << "The start vegetation '" << name << "' is not in the item catalogue; skipped"
                                       << std::endl;
            continue;
        }
        // The same shared object is filed first and planted second. The farm is made on first use
        // and found again for the following plants.
        add_item(vegetation);
        current_zeda()->plant_vegetation(vegetation);
    }
}

void Game::add_start_water() {
    const std::string water_name = Water().name();
    for (std::int32_t i = 0; i < common_param().water_at_start(); ++i) {
        std::shared_ptr<InventoryItem> water = item_creator_.create(water_name);
        // The next round would ask for the same name, so one null ends the loop.
        if (!water) break;
        add_item(water);
    }
}

void Game::attach_session(GameSession* session) {
    session_ = session;
    apply_weapon_cursor();
}

// Called when either the weapon or the session is set, so their order does not matter: the cursor
// is handed over once both are there.
void Game::apply_weapon_cursor() {
    if (weapon_ && session_ != nullptr) session_->host().cursor_manager().set_weapon_cursor(weapon_->cursor());
}

// --- Locations ---

std::shared_ptr<ZedaSite> Game::zeda(const std::string& location) {
    return site_of(zedas_, parts_.make_zeda, *this, location, "farm");
}

std::shared_ptr<TownSite> Game::town(const std::string& location) {
    return site_of(towns_, parts_.make_town, *this, location, "town");
}

// The result refers to location_.name itself and changes with the next set_location_name; copy it
// to keep the old name.
const std::string& Game::current_location(const char* what) const {
    if (location_.name.empty()) refuse(std::string(what) + " needs a current location, and none is set.");
    return location_.name;
}

// Parameters brought by the parts win. Otherwise the first call makes the game's own, hence the
// mutable member, and later calls return that same object.
const CommonParam& Game::common_param() const {
    if (parts_.common != nullptr) return *parts_.common;
    if (!own_common_) own_common_ = std::make_unique<CommonParam>();
    return *own_common_;
}

std::shared_ptr<ZedaSite> Game::current_zeda() { return zeda(current_location("The current farm")); }

std::shared_ptr<TownSite> Game::current_town() { return town(current_location("The current town")); }

// The flags describe the named location, so keeping them would place the player on the new
// location's farm or town without an enter call.
void Game::set_location_name(const std::string& location) {
    location_.name = location;
    location_.in_zeda = false;
    location_.in_town = false;
}

std::shared_ptr<ZedaSite> Game::enter_zeda() {
    // Comes first because it may raise: the flag and the helper are then still untouched.
    std::shared_ptr<ZedaSite> farm = current_zeda();
    location_.in_zeda = true;
    if (helper_) helper_->enter_zeda(*farm);
    return farm;
}

void Game::leave_zeda() {
    location_.in_zeda = false;
    if (helper_) helper_->leave_zeda();
}

std::shared_ptr<TownSite> Game::enter_town() {
    std::shared_ptr<TownSite> current = current_town();
    location_.in_town = true;
    return current;
}

void Game::leave_town() { location_.in_town = false; }

void Game::enable_town(const std::string& location) {
    enabled_towns_.insert(location);
    new_town_enabled_ = true;
}

void Game::enable_zeda(const std::string& location) { enabled_zedas_.insert(location); }

// The town object, if made, stays in towns_, so its quests still count in all_quests_done.
void Game::disable_town(const std::string& location) {
    enabled_towns_.erase(location);
    if (location != location_.name || !location_.in_town) return;
    // Cleared before the pop, so code run by the pop already sees the player outside the town.
    location_.in_town = false;
    if (session_ != nullptr) session_->host().pop_screen();
}

void Game::disable_zeda(const std::string& location) { enabled_zedas_.erase(location); }

// --- Items ---

InventoryManager& Game::inventory_for(const InventoryItem& item) {
    // A farm item needs a current location and may cause its farm to be made; other items work
    // without one.
    return item.in_zeda_inventory() ? current_zeda()->inventory() : inventory_;
}

void Game::add_item(const std::shared_ptr<InventoryItem>& item) {
    if (!item || item->carries_bonuses()) return;
    inventory_for(*item).add(item);
    const auto remaining = bug_items_remaining_.find(item->name());
    if (remaining == bug_items_remaining_.end()) return;
    // With 2 enabled, the first item leaves 1 remaining and the second brings 0, which drops both
    // entries. An entry left at 0 by reset_bug_item goes the same way at the next item.
    if (--remaining->second <= 0) {
        // The total goes first: its key is read from the entry that the next line destroys.
        bug_items_total_.erase(remaining->first);
        bug_items_remaining_.erase(remaining);
    }
}

int Game::remove_item(const InventoryItem& item, int n) { return inventory_for(item).remove(item, n); }

void Game::remove_taken_items() {
    inventory_.remove_taken();
    // Only the current farm is swept; without a location this is skipped, as current_zeda would
    // raise.
    if (!location_.name.empty()) current_zeda()->inventory().remove_taken();
}

// --- Bug items ---

void Game::enable_bug_item(const std::string& item, std::int32_t count) {
    if (!item_creator_.contains(item)) item_creator_.add(QuestItem(item));
    // Counts add up: with 3 enabled and 1 found, enabling 2 more gives 4 remaining and a total of
    // 5.
    bug_items_remaining_[item] += count;
    bug_items_total_[item] += count;
}

void Game::reset_bug_item(const std::string& item) {
    if (!item_creator_.contains(item)) item_creator_.add(QuestItem(item));
    // The fresh item is only a pattern that picks the inventory and tells remove what to match.
    if (std::shared_ptr<InventoryItem> one = item_creator_.create(item)) inventory_for(*one).remove(*one, reset_bug_item_limit);
    bug_items_remaining_[item] = 0;
    bug_items_total_[item] = 0;
}

bool Game::bug_item_enabled(const std::string& item) const {
    const auto found = bug_items_remaining_.find(item);
    return found != bug_items_remaining_.end() && found->second > 0;
}

std::int32_t Game::bug_item_total(const std::string& item) const {
    const auto found = bug_items_total_.find(item);
    return found == bug_items_total_.end() ? 0 : found->second;
}

std::int32_t Game::bug_item_remaining(const std::string& item) const {
    const auto found = bug_items_remaining_.find(item);
    return found == bug_items_remaining_.end() ? 0 : found->second;
}

// --- Money, experience, days ---

void Game::add_money(std::int32_t amount) {
    // Summed in 64 bits so that the clamp sees the true result: 50 and -80 give -30, stored as 0.
    // Spending leaves the earned sum alone.
    const std::int64_t money = static_cast<std::int64_t>(money_) + amount;
    money_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(money, 0, INT32_MAX));
    if (amount > 0)
        money_earned_ = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(money_earned_) + amount, INT32_MAX));
}

void Game::add_experience(std::int32_t amount) {
    experience_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(static_cast<std::int64_t>(experience_) + amount, INT32_MIN, INT32_MAX));
    const std::int32_t new_level = exp_levels_.level_for(experience_);
    // With thresholds 100, 300 and 600, going from 90 to 340 experience moves level 0 to 2 and
    // gives 2 points. A loss that lowers the level takes points back by the same difference.
    skill_points_ += new_level - level_;
    level_ = new_level;
}

void Game::spend_skill_points(std::int32_t n) {
    // All or nothing: with 2 points, spending 3 changes nothing, and the caller is not told.
    if (skill_points_ - n >= 0) skill_points_ -= n;
}

void Game::start_new_day() {
    // The day and its marks come first, so the save inside the farm's step already holds them.
    // Call this only with a current location: otherwise the Exception comes after both have moved
    // on.
    ++day_;
    day_marks_.apply(*this, day_);
    // The farm's new-day step ends with the session saving the game, so the save runs before
    // the game inventory's new-day pass below.
    current_zeda()->next_day();
    inventory_.on_new_day();
}

// --- Weapon, quests ---

void Game::set_weapon(std::shared_ptr<Weapon> weapon) {
    weapon_ = std::move(weapon);
    apply_weapon_cursor();
}

void Game::set_tutorial_vegetation(const std::string& hint, const std::shared_ptr<InventoryItem>& vegetation) {
    if (vegetation)
        tutorial_vegetations_.insert_or_assign(hint, vegetation);
    else
        tutorial_vegetations_.erase(hint);
}

std::shared_ptr<InventoryItem> Game::tutorial_vegetation(const std::string& hint) const {
    const auto found = tutorial_vegetations_.find(hint);
    // The entry of a vanished vegetation stays in the map, but lock turns it into null, so callers
    // see no difference from a missing one.
    return found == tutorial_vegetations_.end() ? nullptr : found->second.lock();
}

bool Game::all_quests_done() const {
    // A town is made at its first visit: an open one not visited yet has quests to play.
    for (const std::string& location : enabled_towns_)
        if (!towns_.count(location)) return false;
    // Goes over the towns made, including ones disabled since. With no town open or made the
    // answer is true.
    for (const auto& [name, current] : towns_)
        if (!current->all_quests_done()) return false;
    return true;
}

}  // namespace tovek::harvora
