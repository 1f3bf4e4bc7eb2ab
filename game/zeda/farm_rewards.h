#pragma once
// What the farm pays for quick work on the field, heard on the game's events: the experience
// for gathering and watering with its bonuses for fast work, and one coin for a bug killed on
// a farm without a plant. Every reward given is told on the game's events (`farm_reward`), so
// a view can show it; the rewards come at the same event whether a view listens or not.
//
// Gathering a product within its first second gives a bonus: more than 0.5 s left is level 4,
// more than 0.25 s level 3, else level 2, times the product's experience; the running count of
// such gathers starts again at 1 when a window runs out. Watering works the same way within
// the second after the plant became thirsty, and watering a plant that had 3 seconds of water
// or less left gives twice its experience instead. Watering in the day's first second gives
// nothing. The day's end drops every window and sets both counts to 2; a new day starts them
// at 1. The first time the player runs out of water or of room, the rewards' FirstRunHints
// queue the tutorial's hint (and pour the first barrel's water).
//
//     FarmRewards rewards(game);                       // the game holds one
//     game.events().add_listener(&rewards);
//
// Records only point at the farm's plants: at every update the records of plants their farm
// no longer holds go, so none ever reads a released plant. A gather window only compares its
// product's address and is never read through it.
#include <cstdint>

#include "foundation/insertion_ordered.h"
#include "foundation/math_types.h"
#include "game/zeda/first_run_hints.h"
#include "game/world/game_parts.h"

namespace tovek::harvora {

class Game;
class Zeda;

// One reward, as the game's events tell it.
struct FarmReward {
    enum class Work { gather, pour };
    enum class Bonus { none, fast, economical };

    Work work = Work::gather;
    Bonus bonus = Bonus::none;
    // For a fast bonus: its level (2 to 4) and the running count of fast work it makes.
    int level = 1;
    std::int32_t combo = 1;
    std::int32_t experience = 0;
    // The gathered product's place, or the watered plant's ridge.
    math::Point2I at;
};

class FarmRewards : public FarmRewardsSite {
public:
    // A thirsty plant: its water at the last update, and the farm that holds it.
    struct Thirst {
        float water_left = 0.0f;
        Zeda* farm = nullptr;
    };
    struct PourWindow {
        float left = 1.0f;
        Zeda* farm = nullptr;
    };
    template <class Key, class Record>
    using Records = InsertionOrderedMap<const Key*, Record>;

    explicit FarmRewards(Game& game) : game_(game), first_run_(game) {}
    FarmRewards(const FarmRewards&) = delete;
    FarmRewards& operator=(const FarmRewards&) = delete;

    void on_update(float dt) override;
    void on_bug_die(Bug* bug) override;
    void on_product_appear(Vegetation* vegetation, Product* product) override;
    void on_product_harvest(Vegetation* vegetation, Product* product) override;
    void on_vegetation_hungry(Vegetation* vegetation) override;
    void on_vegetation_poured(Vegetation* vegetation) override;
    void on_day_end() override;
    void on_no_room(Vegetation* vegetation, Product* product) override;
    void on_no_water(Vegetation* vegetation) override;

    // Follows the water of a plant that is thirsty already (a farm read from a save), as if it
    // had just turned thirsty, without a window for a fast bonus.
    void watch_thirst(Vegetation* vegetation) override;
    // A new day on the farm: no record, both counts at 1.
    void start_day() override;
    const FirstRunHints& first_run_hints() const override { return first_run_; }

    const Records<Product, float>& gather_windows() const { return gather_windows_; }
    const Records<Vegetation, PourWindow>& pour_windows() const { return pour_windows_; }
    const Records<Vegetation, Thirst>& thirsty() const { return thirsty_; }
    std::int32_t gather_combo() const { return gather_combo_; }
    std::int32_t pour_combo() const { return pour_combo_; }

private:
    void drop_released();
    void clear_records();
    // Gives the experience and tells it.
    void reward(const FarmReward& reward);

    Game& game_;
    Records<Product, float> gather_windows_;
    Records<Vegetation, PourWindow> pour_windows_;
    Records<Vegetation, Thirst> thirsty_;
    std::int32_t gather_combo_ = 1;
    std::int32_t pour_combo_ = 1;
    FirstRunHints first_run_;
};

}  // namespace tovek::harvora
