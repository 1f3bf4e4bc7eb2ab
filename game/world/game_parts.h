#pragma once
// What the game world needs of the parts of a game that live in rooms above it: the farm of a
// location, the town of a location and the hired helper (each saved inside the game's record),
// the vegetation prototypes of the item catalogue, the shop's catalogue, the counting of skill
// events on the farms and the screens the world opens (the tutorial's balloon, the level-up and
// bouquets screens). The game reaches them only through these interfaces, and makes them only
// through the makers of its GameParts, so a module plugs its class in at one place: the game's
// composition root, default_game_parts() (game/app/game_parts.h), which callers that want the
// game's real parts hand to the game themselves.
//
//     GameParts parts = default_game_parts();
//     parts.make_zeda = [](Game& game, const std::string& name) { return std::make_shared<MyFarm>(game, name); };
//     Game game("adventure", parts);
//
// A maker that is missing refuses: the game raises an Exception naming what it could not make.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/world/events_broadcaster.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry {
class BasicScreen;
}

namespace tovek::tandry::screens {
class Screen;
}

namespace tovek::harvora {

class Bouquet;
class CommonParam;
class FirstRunHints;
class Game;
class GameEventsListener;
class GameSession;
class InventoryItem;
class InventoryManager;
class ShopItem;
class TutorialBalloon;
enum class StorageKind;

// The farm of one location as the game world and its items see it.
class ZedaSite {
public:
    virtual ~ZedaSite() = default;

    virtual const std::string& location_name() const = 0;
    // The farm's own inventory (vegetation, products, water, storages, wells, upgrades).
    virtual InventoryManager& inventory() = 0;
    // The farm's new-day step; it ends with the session saving the game.
    virtual void next_day() = 0;
    // Plants the vegetation item on a randomly chosen empty installed ridge; false (the item
    // stays unplanted) when no ridge is free.
    virtual bool plant_vegetation(const std::shared_ptr<InventoryItem>& vegetation) = 0;
    // The capacity of the bought water barrels.
    virtual int water_capacity() const = 0;
    // The storage's next level: its price (0 without one), whether there is one, buying it.
    virtual int next_storage_price(StorageKind kind) const = 0;
    virtual bool can_add_storage_level(StorageKind kind) const = 0;
    virtual void add_storage_level(StorageKind kind) = 0;
    // The farm's flower orders (at most 4), which the bouquets screen fills.
    virtual std::vector<Bouquet>& bouquet_orders() = 0;
    // Puts the named dynamic obstacle on the field.
    virtual void place_dynamic_obstacle(const std::string& name) = 0;
    // What a harvested product's bonuses do: water every ridge, grow a new product on every
    // vegetation, bring the water storage's picture up to the water held.
    virtual void pour_all() = 0;
    virtual void new_product_on_all() = 0;
    virtual void update_water_fill() = 0;
    // The well's control with its pail, timing and capacity.
    virtual void create_well_control(const std::string& pail, std::int32_t delay, std::int32_t fill_time,
                                     std::int32_t water_capacity, std::int32_t pail_height) = 0;
    // The farm's record in the saved game; the reader takes the location name from it.
    virtual void write(io::OStream& out) const = 0;
    virtual void read(io::IStream& in) = 0;
};

// The town of one location.
class TownSite {
public:
    virtual ~TownSite() = default;

    virtual const std::string& name() const = 0;
    // False as soon as its quest registry reports an unfinished quest.
    virtual bool all_quests_done() const = 0;
    virtual void write(io::OStream& out) const = 0;
    virtual void read(io::IStream& in) = 0;
};

// The farm shop's catalogue: a fresh, refreshed clone of the kind's prototype; null for a kind
// it does not have.
class ShopCatalogue {
public:
    virtual ~ShopCatalogue() = default;

    virtual std::shared_ptr<ShopItem> create(const std::string& kind) const = 0;
};

// The hired farm hand.
// What the farms pay for quick work on the field, heard on the game's events (the game holds
// one for all its farms): a farm starting its day and a farm read from a save tell it here.
class FarmRewardsSite : public GameEventsListener {
public:
    // The hints of the player's first run out of water or room, which views ask whether a
    // moment was a hint rather than a warning.
    virtual const FirstRunHints& first_run_hints() const = 0;
    // A new day on the farm.
    virtual void start_day() = 0;
    // Follows the water of a plant that is thirsty already (a farm read from a save).
    virtual void watch_thirst(Vegetation* vegetation) = 0;
};

class HelperSite {
public:
    virtual ~HelperSite() = default;

    // Starts working on the farm the player arrives at: placed on a random free cell.
    virtual void enter_zeda(ZedaSite& zeda) = 0;
    // Goes on working on the farm a game was saved on, read with it: it stands where its
    // record says and keeps the cell the farm's saved way map holds for it.
    virtual void rejoin_zeda(ZedaSite& zeda) = 0;
    // Frees its cell and drops its task.
    virtual void leave_zeda() = 0;
    virtual void write(io::OStream& out) const = 0;
    virtual void read(io::IStream& in) = 0;
};

struct GameParts {
    // A new farm or town of a location, and an empty one that its record is read into.
    std::function<std::shared_ptr<ZedaSite>(Game& game, const std::string& location)> make_zeda;
    std::function<std::shared_ptr<ZedaSite>(Game& game)> make_zeda_for_loading;
    std::function<std::shared_ptr<TownSite>(Game& game, const std::string& location)> make_town;
    std::function<std::shared_ptr<TownSite>(Game& game)> make_town_for_loading;
    // An empty helper that its record is read into.
    std::function<std::shared_ptr<HelperSite>(Game& game)> make_helper_for_loading;
    // A vegetation item of the kind (its type data loaded), for the catalogue; null when the
    // kind cannot be made.
    std::function<std::shared_ptr<InventoryItem>(const std::string& kind)> make_vegetation;
    // Makes the bouquets screen for the game's session, pushes it modally on the application's
    // farm screen system and returns it (the shop's product storage keeps it); empty until the
    // game's screens plug it in, and the shop then refuses to open it.
    std::function<std::shared_ptr<tandry::screens::Screen>(Game& game)> open_bouquets_screen;
    // The farm shop's catalogue of the game; without it the game has no shop.
    std::function<std::unique_ptr<ShopCatalogue>(Game& game)> make_shop_catalogue;
    // The listener that counts what happens on the game's farms into its skill events; without
    // it nothing is counted.
    std::function<std::unique_ptr<GameEventsListener>(Game& game)> make_skill_event_counter;
    // What the farms pay for quick work; without it the field gives no experience for gathering
    // and watering.
    std::function<std::unique_ptr<FarmRewardsSite>(Game& game)> make_farm_rewards;
    // The balloon that shows a tutorial hint; without it no hint is shown.
    std::function<std::unique_ptr<TutorialBalloon>(GameSession& session, const std::string& hint)>
        make_tutorial_balloon;
    // The level-up screen the statistics bar opens (not yet pushed).
    std::function<std::shared_ptr<tandry::BasicScreen>(GameSession& session)> make_level_up_screen;
    // The start values of a new game; null: the game reads its own.
    CommonParam* common = nullptr;
};

}  // namespace tovek::harvora
